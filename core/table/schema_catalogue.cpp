/*
 * Holds the field lists, folders and file names of the program's tables and turns them into paths
 * and empty file images. BuildCatalogue puts each schema together through Make, which also lays
 * out the fields; the list is built once and then only read, by key or by file name. Tables whose
 * fields depend on settings, such as the roster and the product tables, appear in a default form
 * and are marked variable; RosterFields, WageItemScratchFields and ProductFields make the lists
 * for other settings. Field order matters, because records are appended elsewhere by position.
 */
#include "core/table/schema_catalogue.h"

#include <cmath>

#include "core/text/datetime.h"
#include "core/text/text.h"

namespace kelvra {

// Entries are joined by "&", and each is name, type and width joined by "!". RosterFields takes
// type 8 as a date and any other as text, so 性别!10!6 becomes a text field of width 6, while the 14
// in 出生年月!8!14 is not used.
const char* const kDefaultFieldDesignList =
    "在职职位!10!10&文化程度!10!10&所学专业!10!10&岗位!10!10&性别!10!6&出生年月!8!14&职称!10!10&"
    "民族!10!10&婚况!10!10&籍贯!10!10&身高!10!6&体重!10!6&入本单位时间!8!18&参加工作时间!8!18&"
    "原工作单位!10!30&毕业学校!10!24&银行帐号!10!20&养老保险帐号!10!20&医疗保险帐号!10!20&"
    "身份证号码!10!22&手机号码!10!15&电子邮件!10!20&住宅电话!10!14&家庭住址!10!30&户口所在地!10!16";
// RosterFields makes one memo field of each name.
const char* const kDefaultClauseList = "个人简历&家庭成员&奖惩记录&培训记录";

namespace {

// Shorthand for the field lists below. Only text fields carry a width; the other types pass 0.
FieldDef T(const char* name, int width) { return {name, FieldType::Text, width, 0}; }
FieldDef M(const char* name) { return {name, FieldType::Memo, 0, 0}; }
FieldDef B(const char* name) { return {name, FieldType::ByteSet, 0, 0}; }
FieldDef I(const char* name) { return {name, FieldType::Integer, 0, 0}; }
FieldDef D(const char* name) { return {name, FieldType::Double, 0, 0}; }
FieldDef S(const char* name) { return {name, FieldType::Single, 0, 0}; }
FieldDef DT(const char* name) { return {name, FieldType::DateTime, 0, 0}; }
FieldDef L(const char* name) { return {name, FieldType::Logical, 0, 0}; }

// LayoutFields works on the list in place. SchemaTableImage later reads the offset of the last
// field, so a schema's fields have to pass through here first.
std::vector<FieldDef> Laid(std::vector<FieldDef> f) {
  uint32_t len = 0;
  std::string err;
  LayoutFields(&f, &len, &err);
  return f;
}

// The first-run setup appends the administrator group's node by position, so a change of order
// here must be matched there.
std::vector<FieldDef> TreeFields() {
  using namespace tree_fields;
  return {T(kCaption, 50), I(kImage), I(kSelectedImage), I(kValue), I(kFlag), I(kDepth)};
}
// CreateDefaultOperators appends its record in this order and leaves the last field, the unit,
// unset.
std::vector<FieldDef> OperatorFields() {
  using namespace operator_fields;
  return {T(kGroup, 30),  M(kNames),    M(kPasswords), M(kRightNames),
          M(kRightFlags), B(kReserved), M(kUnit)};
}
// 年 and 月 are text here but numbers in VoucherFields and PeriodFields, so code that sets them must
// pass strings for wage tables. gzjl, jlbf and lsgz share this layout and change together.
std::vector<FieldDef> MonthWageFields() {
  return {T("帐套", 40), T("年", 10),     T("月", 10),   M("数据"),
          M("表头"),     T("分割号", 10), T("应发", 20), T("应扣", 20)};
}
// Shared by pz and pzbf, so a field added here appears in both.
std::vector<FieldDef> VoucherFields() {
  return {D("年"),         D("月"),         D("日"),           I("号"),           I("行号"),
          T("标记", 4),    T("摘要", 80),   T("科目", 40),     T("总账科目", 40), T("明细科目", 60),
          D("借方金额"),   D("贷方金额"),   T("标志", 4),      D("金额"),         D("本币金额"),
          D("数量"),       D("单价"),       T("结算方式", 20), T("票号", 20),     T("制单人", 20),
          T("审核人", 20), T("记账人", 20), T("备注", 40),     T("工资结构", 40), L("过账")};
}
std::vector<FieldDef> ClaimFields() { return {I("编号"), DT("日期"), M("表头"), M("内容")}; }
std::vector<FieldDef> PeriodFields() {
  return {I("年"), I("月"), I("日"), T("科目", 40), T("摘要", 80), D("借方"), D("贷方")};
}
std::vector<FieldDef> ProductBase() {
  return {T("商品编号", 20), T("商品名称", 60), T("扩展方式", 40), M("表头"),    M("价格"),
          M("总条码"),       M("图片"),         M("合计数量"),     M("合计金额")};
}
// Gives spkc and tcb the column pairs K1, K2 and K3 in their default form.
std::vector<std::string> DemoWarehouses() { return {"1", "2", "3"}; }

// The file name comes from the key, so "pswd" gives pswd.edb. The variable flag marks tables whose
// real fields or file name depend on data known only at run time.
TableSchema Make(const char* key, const char* folder, std::vector<FieldDef> fields,
                 bool variable = false) {
  TableSchema s;
  s.key = key;
  s.folder = folder;
  s.file = std::string(key) + ".edb";
  s.fields = Laid(std::move(fields));
  s.variable = variable;
  return s;
}

std::vector<TableSchema> BuildCatalogue() {
  std::vector<TableSchema> c;
  // Operators and rights.
  TableSchema pswd = Make("pswd", "rgk", OperatorFields());
  // With a fixed creation time and store value, SchemaTableImage passes the same header values on
  // every run instead of the current time and a derived offset.
  pswd.image_created = MakeDate(2012, 9, 27, 0, 41, 43);
  pswd.image_store_value = 47;
  c.push_back(pswd);
  c.push_back(Make("ztfl", "rgk", TreeFields()));
  c.push_back(Make("lsqx", "lsk", OperatorFields()));
  // Personnel.
  std::vector<FieldDef> roster = RosterFields(kDefaultFieldDesignList, kDefaultClauseList);
  c.push_back(Make("hmc", "rsk", roster, true));
  c.push_back(Make("lssj", "lsk", roster, true));
  c.push_back(Make("lsrssjk", "lsk", roster, true));
  c.push_back(Make("rsbm", "rsk", TreeFields()));
  c.push_back(Make("rssz", "rsk", TreeFields()));
  c.push_back(Make("lssz", "lsk", TreeFields()));
  c.push_back(Make("tcyg", "rsk", {T("姓名", 20)}));
  // Payroll.
  c.push_back(Make("gzzt", "gzk",
                   {T("帐套", 40), M("姓名"), M("加方"), M("减方"), M("编号"), T("总账科目", 40),
                    T("明细科目", 60)}));
  c.push_back(Make("gzjl", "gzk", MonthWageFields()));
  c.push_back(Make("jlbf", "lsk", MonthWageFields()));
  c.push_back(Make("lsgz", "lsk", MonthWageFields()));
  // With no wage items the scratch table has just 月 and 累计; the item columns depend on the wage
  // set in use.
  c.push_back(Make("xcsjk", "lsk", WageItemScratchFields(0), true));
  c.push_back(Make("lssjk", "lsk", {T("档案编号", 10), T("姓名", 20)}));
  c.push_back(Make("pz", "hsk", VoucherFields()));
  c.push_back(Make("pzbf", "lsk", VoucherFields()));
  // Commission.
  c.push_back(Make("zetc", "tck", {D("下限"), D("上限"), D("比例")}));
  c.push_back(
      Make("fcbl", "tck",
           {T("方案名称", 20), T("下限", 20), T("上限", 20), T("降低", 20), T("比例", 20)}));
  c.push_back(Make("glyg", "tck", {T("客户名称", 80), T("业务员", 20), T("方案名称", 20)}));
  {
    // The product columns come first and the two commission fields follow, so their positions move
    // with the number of warehouses.
    std::vector<FieldDef> tcb = ProductFields(DemoWarehouses());
    tcb.push_back(T("提成比例", 2000));
    tcb.push_back(L("方式"));
    c.push_back(Make("tcb", "tck", tcb, true));
  }
  {
    TableSchema sales =
        Make("spltw", "xsk",
             {T("单号", 20), DT("日期"), T("客户名称", 80), T("商品编号", 20), D("数量"), D("金额"),
              T("提成人", 20), T("提成关联", 40), D("提成金额")},
             true);
    sales.file = "spltw.edb";  // preceded by the year code, see SalesLineFileName
    c.push_back(sales);
  }
  // Travel.
  c.push_back(Make("clbx", "hsk", ClaimFields()));
  c.push_back(Make("clcx", "lsk", ClaimFields()));
  // Accounting.
  TableSchema zzkm = Make(
      "zzkm", "hsk",
      {T("总账科目", 18), T("方向", 2), T("快捷方式", 20), B("备用"), T("编号", 20), I("属性")});
  zzkm.image_created = MakeDate(2013, 1, 23, 12, 1, 36);
  zzkm.image_store_value = 68;
  c.push_back(zzkm);
  c.push_back(Make("slkm", "hsk",
                   {T("科目编号", 20), T("科目级次", 10), T("总账科目", 18), T("明细科目", 80),
                    D("金额"), T("标志", 10)}));
  c.push_back(Make("bb", "hsk", PeriodFields()));
  c.push_back(Make("mxbb", "hsk", PeriodFields()));
  c.push_back(Make("zzk", "hsk", PeriodFields()));
  c.push_back(Make("管理费用fzpz", "hsk", PeriodFields()));
  // Goods, suppliers and customers (sibling modules' tables that this system writes or reads).
  c.push_back(Make("flsz", "spk", TreeFields()));
  c.push_back(Make("spkc", "spk", ProductFields(DemoWarehouses()), true));
  c.push_back(Make("cksz", "spk", {T("编号", 10), T("仓库名称", 30)}));
  c.push_back(Make("gyfl", "gyk", TreeFields()));
  c.push_back(
      Make("gysz", "gyk",
           {T("供应商编号", 10), T("供应商名称", 80), T("助记码", 10), T("联系人", 20),
            T("电话", 20), T("合同编号", 20), T("应付款", 20), T("地址", 100), T("所属地区", 40)}));
  c.push_back(Make("fqsz", "khk", {I("区域编号"), T("区域名称", 20)}));
  c.push_back(Make("khjb", "khk",
                   {T("级别名称", 20), T("可赊账", 4), T("可退货", 4), T("折扣", 10),
                    T("可积分", 4), T("积分额度", 10), T("可透支", 4), T("透支比例", 10),
                    T("可升级", 4), DT("开始日期"), DT("结束日期")}));
  c.push_back(Make(
      "khsz", "khk",
      {T("单位编号", 10), T("单位名称", 80), T("联系人", 20), T("会员级别", 20), T("合同编号", 20),
       T("会员卡号", 20), T("地址", 100), T("月均消费", 20), T("信用额度", 20), T("电话", 20),
       T("所属区域", 20), T("应收款", 20), T("邮政编码", 10), T("助记码", 10), T("折扣", 10)}));
  return c;
}

}  // namespace

// The order is fixed: file number and name, the designed fields, 部门 and 照片, one memo per clause,
// then 应收款. Each designed entry is padded to three parts, so a short one can still be read by
// index.
std::vector<FieldDef> RosterFields(std::string_view design_list, std::string_view clause_list) {
  std::vector<FieldDef> f = {T("档案编号", 10), T("姓名", 20)};
  for (const std::string& entry : SplitText(design_list, "&")) {
    std::vector<std::string> parts = SplitText(entry, "!");
    while (parts.size() < 3) parts.emplace_back();
    FieldDef d;
    d.name = parts[0];
    if (parts[1] == "8") {
      d.type = FieldType::DateTime;
    } else {
      d.type = FieldType::Text;
      double w = TextToNumber(parts[2]);
      // The range is checked before the cast, because converting a double that does not fit the
      // integer type is undefined. A width of 24 is kept; 70000, a negative number or a value that
      // is not finite becomes 0.
      d.width = std::isfinite(w) && w > 0 && w < 65536 ? static_cast<int32_t>(w) : 0;
    }
    f.push_back(std::move(d));
  }
  f.push_back(M("部门"));
  f.push_back(M("照片"));
  for (const std::string& clause : SplitText(clause_list, "&"))
    f.push_back({clause, FieldType::Memo, 0, 0});
  f.push_back(D("应收款"));
  return f;
}

// A count of 2 gives 月, 段1, 段2 and 累计; a count of 0 or less gives only the first and the last.
std::vector<FieldDef> WageItemScratchFields(int item_count) {
  std::vector<FieldDef> f = {T("月", 20)};
  for (int i = 1; i <= item_count; ++i)
    f.push_back({"段" + std::to_string(i), FieldType::Single, 0, 0});
  f.push_back(S("累计"));
  return f;
}

// Each warehouse adds a pair of memo fields after the nine base fields, in the order given: "2"
// adds K2数量 and K2金额. Duplicate numbers are not filtered, so the caller must pass distinct ones.
std::vector<FieldDef> ProductFields(const std::vector<std::string>& warehouse_numbers) {
  std::vector<FieldDef> f = ProductBase();
  for (const std::string& n : warehouse_numbers) {
    f.push_back({"K" + n + "数量", FieldType::Memo, 0, 0});
    f.push_back({"K" + n + "金额", FieldType::Memo, 0, 0});
  }
  return f;
}

// The digits 1 to 9 become a to i, and any other character, 0 included, becomes j: "2025" gives
// bjbespltw.edb.
std::string SalesLineFileName(std::string_view year_text) {
  std::string code;
  for (char ch : year_text)
    code.push_back(ch >= '1' && ch <= '9' ? static_cast<char>('a' + (ch - '1')) : 'j');
  return code + "spltw.edb";
}

// Built on the first call and kept until the program ends, so references and pointers into the
// list stay valid. C++ makes this first initialisation run once even when threads call together.
const std::vector<TableSchema>& AllTableSchemas() {
  static const std::vector<TableSchema> catalogue = BuildCatalogue();
  return catalogue;
}

// Both "pswd" and "pswd.edb" find the same schema. The result points into the shared catalogue and
// must not be freed; it is null when nothing matches.
const TableSchema* FindTableSchema(std::string_view key) {
  for (const TableSchema& s : AllTableSchemas())
    if (s.key == key || s.file == key) return &s;
  return nullptr;
}

// An unknown table, an unknown field and a field that is not text all give 0, which
// TextFieldLimitMessage takes as no limit.
int SchemaTextWidth(std::string_view key, std::string_view field) {
  const TableSchema* s = FindTableSchema(key);
  if (!s) return 0;
  for (const FieldDef& f : s->fields)
    if (f.name == field) return f.type == FieldType::Text ? f.width : 0;
  return 0;
}

// Counts bytes, not characters, so the text must already be in an encoding with two bytes per
// Chinese character for the wording to hold. With width 10, ten bytes give an empty result and
// eleven give the message.
std::string TextFieldLimitMessage(std::string_view label, std::string_view text, int width) {
  if (width <= 0 || text.size() <= static_cast<size_t>(width)) return {};
  return std::string(label) + "最多" + std::to_string(width) + "个字节（一个汉字占2个字节），现在是" +
         std::to_string(text.size()) + "个字节";
}

// A separator is added only where one is lacking, so the program folder may end with it or not. An
// empty program folder gives a relative path.
std::string SchemaPath(const TableSchema& schema, const std::string& program_folder, char sep) {
  std::string p = program_folder;
  if (!p.empty() && p.back() != sep) p.push_back(sep);
  if (!schema.folder.empty()) p += schema.folder + sep;
  return p + schema.file;
}

// A zero in either image value means none is recorded: the creation time is then the current time
// and the store value the offset of the last field.
std::string SchemaTableImage(const TableSchema& schema) {
  double created = schema.image_created != 0 ? schema.image_created : Now();
  uint32_t store = schema.image_store_value;
  if (store == 0 && !schema.fields.empty())
    store = static_cast<uint32_t>(schema.fields.back().offset);
  return MakeTableImage(schema.fields, created, store);
}

// Follows the same rule for the creation time, so a table with a recorded time carries it in both
// its files.
std::string SchemaMemoImage(const TableSchema& schema) {
  return MakeMemoImage(schema.image_created != 0 ? schema.image_created : Now());
}

}  // namespace kelvra
