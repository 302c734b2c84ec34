// The catalogue against the field lists the system's tables are described with.
#include "core/table/schema_catalogue.h"

#include <gtest/gtest.h>

#include <set>

#include "core/table/table_db.h"
#include "core/tests/table_test_util.h"

namespace kelvra {
namespace {

using testing_table::U8;

// One expected field. An empty name leaves the name unchecked and a width of -1 leaves the width
// unchecked, for fields where only the type and the place are laid down. Types without a length of
// their own are listed with width 0.
struct Want {
  const char* name;
  FieldType type;
  int width;  // -1: no fixed width
};
constexpr FieldType kT = FieldType::Text, kM = FieldType::Memo, kB = FieldType::ByteSet,
                    kI = FieldType::Integer, kD = FieldType::Double, kS = FieldType::Single,
                    kDT = FieldType::DateTime, kL = FieldType::Logical;

// Compares one catalogue entry field by field, in order. A failed ASSERT ends only this helper, so
// the calling test goes on with its next table.
void Expect(const char* key, const char* folder, const std::vector<Want>& want) {
  const TableSchema* s = FindTableSchema(key);
  ASSERT_NE(s, nullptr) << U8(key);
  EXPECT_EQ(s->folder, folder) << U8(key);
  // Must come before the loop, which indexes both lists by the same counter.
  ASSERT_EQ(s->fields.size(), want.size()) << U8(key);
  for (size_t i = 0; i < want.size(); ++i) {
    if (want[i].name[0]) {
      EXPECT_EQ(s->fields[i].name, want[i].name) << U8(key) << " field " << i + 1;
    }
    // Type and position are compared even where no name is given; messages count the fields from
    // 1.
    EXPECT_EQ(s->fields[i].type, want[i].type) << U8(key) << " field " << i + 1;
    if (want[i].width >= 0) {
      EXPECT_EQ(s->fields[i].width, want[i].width) << U8(key) << " field " << i + 1;
    }
  }
}

TEST(SchemaCatalogue, OperatorsAndTrees) {
  Expect("pswd", "rgk",
         {{"分组", kT, 30},
          {"姓名", kM, 0},
          {"密码", kM, 0},
          {"名称", kM, 0},
          {"权限", kM, 0},
          {"备用", kB, 0},
          {"单位", kM, 0}});
  // Six tables share this layout, so a change to the common tree fields shows up in each of them.
  // The caption's width is left open.
  std::vector<Want> tree = {{"标题", kT, -1},    {"图片索引", kI, 0}, {"选中图片", kI, 0},
                            {"项目数值", kI, 0}, {"标志", kI, 0},     {"层次", kI, 0}};
  Expect("ztfl", "rgk", tree);
  Expect("rsbm", "rsk", tree);
  Expect("rssz", "rsk", tree);
  Expect("flsz", "spk", tree);
  Expect("gyfl", "gyk", tree);
  Expect("lssz", "lsk", tree);
}

TEST(SchemaCatalogue, RosterDefaultHas34Fields) {
  const TableSchema* s = FindTableSchema("hmc");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->fields.size(), 34u);
  EXPECT_EQ(s->fields[0].name, "档案编号");
  EXPECT_EQ(s->fields[0].width, 10);
  EXPECT_EQ(s->fields[1].name, "姓名");
  EXPECT_EQ(s->fields[1].width, 20);
  EXPECT_EQ(s->fields[2].name, "在职职位");
  EXPECT_EQ(s->fields[6].name, "性别");
  EXPECT_EQ(s->fields[6].width, 6);
  EXPECT_EQ(s->fields[7].name, "出生年月");
  EXPECT_EQ(s->fields[7].type, kDT);
  EXPECT_EQ(s->fields[14].type, kDT);  // 入本单位时间
  EXPECT_EQ(s->fields[26].name, "户口所在地");
  EXPECT_EQ(s->fields[26].width, 16);
  std::vector<std::string> tail;
  // The last seven fields, 27 to 33, follow the 27 that come from the design rows. Their order is
  // checked as a whole.
  for (size_t i = 27; i < 34; ++i) tail.push_back(s->fields[i].name);
  EXPECT_EQ(tail, (std::vector<std::string>{"部门", "照片", "个人简历", "家庭成员", "奖惩记录",
                                            "培训记录", "应收款"}));
  EXPECT_EQ(s->fields[27].type, kM);
  EXPECT_EQ(s->fields[33].type, kD);
  // These tables must keep the roster's number of fields, so a field added to the default has to
  // appear in all three.
  for (const char* same : {"lssj", "lsrssjk"}) EXPECT_EQ(FindTableSchema(same)->fields.size(), 34u);
  // A design without rows.
  std::vector<FieldDef> bare = RosterFields("", "甲&乙");
  // Two names come from the second argument and five fields exist without any design, which makes
  // 7. The named ones start at index 4, behind the first four fixed fields.
  ASSERT_EQ(bare.size(), 7u);
  EXPECT_EQ(bare[4].name, "甲");
  // A design row without a length cannot be created, and the creation says why.
  std::vector<FieldDef> bad = RosterFields("无长度!10!", "");
  TableDatabase db;
  testing_table::TempFolder dir;
  // The faulty row is passed on by RosterFields and refused only when the table is created, so
  // callers must check the result of CreateTable.
  EXPECT_FALSE(db.CreateTable(dir.Path("r.edb"), bad));
  EXPECT_FALSE(db.LastError().empty());
}

// Covers every position, where the test before picks out some, so a swapped pair or a changed
// width is reported at its field number.
TEST(SchemaCatalogue, RosterDefaultFieldByField) {
  // The roster's default design: name, type and width of all 34 fields.
  Expect("hmc", "rsk",
         {{"档案编号", kT, 10},     {"姓名", kT, 20},         {"在职职位", kT, 10},
          {"文化程度", kT, 10},     {"所学专业", kT, 10},     {"岗位", kT, 10},
          {"性别", kT, 6},          {"出生年月", kDT, 0},     {"职称", kT, 10},
          {"民族", kT, 10},         {"婚况", kT, 10},         {"籍贯", kT, 10},
          {"身高", kT, 6},          {"体重", kT, 6},          {"入本单位时间", kDT, 0},
          {"参加工作时间", kDT, 0}, {"原工作单位", kT, 30},   {"毕业学校", kT, 24},
          {"银行帐号", kT, 20},     {"养老保险帐号", kT, 20}, {"医疗保险帐号", kT, 20},
          {"身份证号码", kT, 22},   {"手机号码", kT, 15},     {"电子邮件", kT, 20},
          {"住宅电话", kT, 14},     {"家庭住址", kT, 30},     {"户口所在地", kT, 16},
          {"部门", kM, 0},          {"照片", kM, 0},          {"个人简历", kM, 0},
          {"家庭成员", kM, 0},      {"奖惩记录", kM, 0},      {"培训记录", kM, 0},
          {"应收款", kD, 0}});
}

TEST(SchemaCatalogue, Payroll) {
  Expect("gzzt", "gzk",
         {{"帐套", kT, -1},
          {"姓名", kM, 0},
          {"加方", kM, 0},
          {"减方", kM, 0},
          {"编号", kM, 0},
          {"总账科目", kT, -1},
          {"明细科目", kT, -1}});
  // The three monthly wage tables are held to one layout, with the two memo fields in the middle
  // and text around them.
  std::vector<Want> month = {{"帐套", kT, -1}, {"年", kT, -1},  {"月", kT, -1},
                             {"数据", kM, 0},  {"表头", kM, 0}, {"分割号", kT, -1},
                             {"应发", kT, -1}, {"应扣", kT, -1}};
  Expect("gzjl", "gzk", month);
  Expect("lsgz", "lsk", month);
  Expect("jlbf", "lsk", month);
  const TableSchema* pz = FindTableSchema("pz");
  ASSERT_NE(pz, nullptr);
  EXPECT_EQ(pz->folder, "hsk");
  ASSERT_EQ(pz->fields.size(), 25u);
  EXPECT_EQ(pz->fields[0].name, "年");
  EXPECT_EQ(pz->fields[1].name, "月");
  EXPECT_EQ(pz->fields[2].name, "日");
  EXPECT_EQ(pz->fields[3].name, "号");
  EXPECT_EQ(pz->fields[23].name, "工资结构");
  EXPECT_EQ(pz->fields[24].type, kL);
  // The loops take indexes from 0 and print numbers from 1. Indexes 15 to 18 and 20 to 22 are in
  // none of the lists, so their types are not pinned here.
  for (int i : {0, 1, 2, 10, 11, 13, 14}) EXPECT_EQ(pz->fields[size_t(i)].type, kD) << i + 1;
  for (int i : {5, 6, 7, 8, 9, 12, 19, 23}) EXPECT_EQ(pz->fields[size_t(i)].type, kT) << i + 1;
  for (int i : {3, 4})
    EXPECT_EQ(pz->fields[size_t(i)].type, kI) << i + 1;  // 号 and the line number
  std::vector<FieldDef> x = WageItemScratchFields(3);
  // Three items give five fields: the month in front, one field per item, and the total at the
  // end. Item 3 therefore stands at index 3 and the total at index 4.
  ASSERT_EQ(x.size(), 5u);
  EXPECT_EQ(x[0].name, "月");
  EXPECT_EQ(x[0].width, 20);
  EXPECT_EQ(x[3].name, "段3");
  EXPECT_EQ(x[3].type, kS);
  EXPECT_EQ(x[4].name, "累计");
  Expect("lssjk", "lsk", {{"档案编号", kT, 10}, {"姓名", kT, 20}});
}

TEST(SchemaCatalogue, CommissionTravelAccounts) {
  // The names are left open here, so this fixes only the number of fields and their type.
  Expect("zetc", "tck", {{"", kD, 0}, {"", kD, 0}, {"", kD, 0}});
  Expect("fcbl", "tck", {{"", kT, -1}, {"", kT, -1}, {"", kT, -1}, {"降低", kT, -1}, {"", kT, -1}});
  Expect("glyg", "tck", {{"", kT, -1}, {"", kT, -1}, {"", kT, -1}});
  Expect("tcyg", "rsk", {{"姓名", kT, -1}});
  const TableSchema* tcb = FindTableSchema("tcb");
  ASSERT_NE(tcb, nullptr);
  // Counted from the end, because the number of fields in front of these two is not fixed by this
  // test.
  EXPECT_EQ(tcb->fields[tcb->fields.size() - 2].name, "提成比例");
  EXPECT_EQ(tcb->fields[tcb->fields.size() - 2].type, kT);
  EXPECT_EQ(tcb->fields.back().name, "方式");
  EXPECT_EQ(tcb->fields.back().type, kL);
  const TableSchema* sales = FindTableSchema("spltw");
  ASSERT_NE(sales, nullptr);
  // A set is used because only the presence of these fields matters, not their order or what else
  // the table holds.
  std::set<std::string> names;
  for (const FieldDef& f : sales->fields) names.insert(f.name);
  for (const char* n : {"提成人", "日期", "提成关联", "金额", "提成金额"})
    EXPECT_TRUE(names.count(n)) << U8(n);
  // The year goes in front of the table name with a letter for each digit: 2 gives b, 0 gives j
  // and 4 gives d, so 2024 becomes bjbd.
  EXPECT_EQ(SalesLineFileName("2024"), "bjbdspltw.edb");
  std::vector<Want> claim = {{"编号", kI, 0}, {"日期", kDT, 0}, {"表头", kM, 0}, {"内容", kM, 0}};
  Expect("clbx", "hsk", claim);
  Expect("clcx", "lsk", claim);
  Expect("zzkm", "hsk",
         {{"总账科目", kT, 18},
          {"方向", kT, 2},
          {"快捷方式", kT, 20},
          {"备用", kB, 0},
          {"编号", kT, 20},
          {"属性", kI, 0}});
  Expect("slkm", "hsk",
         {{"", kT, -1},
          {"", kT, -1},
          {"总账科目", kT, -1},
          {"明细科目", kT, -1},
          {"", kD, 0},
          {"", kT, -1}});
  // These four tables come from different entries but must all begin with year, month and day, in
  // this order.
  for (const char* k : {"bb", "mxbb", "zzk", "管理费用fzpz"}) {
    const TableSchema* s = FindTableSchema(k);
    ASSERT_NE(s, nullptr) << U8(k);
    EXPECT_EQ(s->folder, "hsk");
    EXPECT_EQ(s->fields[0].name, "年");
    EXPECT_EQ(s->fields[1].name, "月");
    EXPECT_EQ(s->fields[2].name, "日");
  }
}

TEST(SchemaCatalogue, SiblingModuleTables) {
  const TableSchema* spkc = FindTableSchema("spkc");
  ASSERT_NE(spkc, nullptr);
  std::vector<FieldDef> p = ProductFields({"7", "9"});
  // Guards the index arithmetic below: with fewer than four fields the unsigned subtraction would
  // wrap around.
  ASSERT_GE(p.size(), 4u);
  // Each warehouse number adds its own fields at the end, in the order of the list. For 7 and 9
  // the last four run from the quantity of 7 to the amount of 9.
  EXPECT_EQ(p[p.size() - 4].name, "K7数量");
  EXPECT_EQ(p[p.size() - 1].name, "K9金额");
  std::set<std::string> names;
  for (const FieldDef& f : p) names.insert(f.name);
  for (const char* n : {"商品编号", "商品名称", "扩展方式", "表头", "价格", "总条码", "图片",
                        "合计数量", "合计金额"})
    EXPECT_TRUE(names.count(n)) << U8(n);
  Expect("cksz", "spk", {{"编号", kT, -1}, {"仓库名称", kT, -1}});
  const TableSchema* khsz = FindTableSchema("khsz");
  ASSERT_NE(khsz, nullptr);
  ASSERT_EQ(khsz->fields.size(), 15u);
  EXPECT_EQ(khsz->fields[0].name, "单位编号");
  EXPECT_EQ(khsz->fields[1].name, "单位名称");
  EXPECT_EQ(khsz->fields[10].name, "所属区域");
  EXPECT_EQ(FindTableSchema("gysz")->fields.size(), 9u);
  EXPECT_EQ(FindTableSchema("fqsz")->fields.size(), 2u);
  const TableSchema* khjb = FindTableSchema("khjb");
  ASSERT_EQ(khjb->fields.size(), 11u);
  EXPECT_EQ(khjb->fields[9].type, kDT);
  EXPECT_EQ(khjb->fields[10].type, kDT);
}

TEST(SchemaCatalogue, EveryTableCanBeCreated) {
  testing_table::TempFolder dir;
  TableDatabase db;
  std::set<std::string> keys;
  for (const TableSchema& s : AllTableSchemas()) {
    // The insert reports false for a key already seen, so two entries with the same key fail here;
    // a lookup by key could return only one of them.
    EXPECT_TRUE(keys.insert(s.key).second) << U8(s.key);
    std::string path = dir.Path(s.file);
    ASSERT_TRUE(db.CreateTable(path, s.fields)) << U8(s.key) << " " << U8(db.LastError());
    ASSERT_TRUE(db.Open(path)) << U8(s.key);
    EXPECT_EQ(db.FieldCount(), int(s.fields.size()));
    // The blank record is there for the step below: it makes the table non-empty before the image
    // replaces it.
    ASSERT_TRUE(db.AppendBlank());
    db.Close();
    // The table is closed before its file is replaced. The image describes an empty table, so the
    // record count must fall from 1 to 0 on reopening.
    ASSERT_TRUE(db.WriteTableImage(path, SchemaTableImage(s)));
    ASSERT_TRUE(db.Open(path)) << U8(s.key);
    EXPECT_EQ(db.RecordCount(), 0u);
    db.Close();
  }
  EXPECT_EQ(SchemaPath(*FindTableSchema("gzjl"), "C:\\prog"), "C:\\prog\\gzk\\gzjl.edb");
  // An unknown key gives a null pointer, which callers must test before they use the fields.
  EXPECT_EQ(FindTableSchema("nosuch"), nullptr);
}

TEST(SchemaCatalogue, TypedTextsAreCheckedAgainstTheirField) {
  // The width is in bytes, and the table may be named with or without its file extension. The
  // result is 0 for a memo, an unknown field and an unknown table alike.
  EXPECT_EQ(SchemaTextWidth("gzzt", "帐套"), 40);
  EXPECT_EQ(SchemaTextWidth("gzzt.edb", "明细科目"), 60);
  EXPECT_EQ(SchemaTextWidth("gzzt", "姓名"), 0);  // a memo
  EXPECT_EQ(SchemaTextWidth("gzzt", "没有"), 0);
  EXPECT_EQ(SchemaTextWidth("nosuch", "帐套"), 0);
  const std::string twenty(40, 'a');
  EXPECT_EQ(TextFieldLimitMessage("帐套名称", twenty, 40), "");
  // 38 letters and one two-byte character make exactly 40 bytes, which still fits; the limit
  // itself is allowed.
  EXPECT_EQ(TextFieldLimitMessage("帐套名称", std::string(38, 'a') + "名", 40), "");
  // Here the character comes on top of 40 letters, so the text has 42 bytes and the message names
  // both numbers.
  EXPECT_EQ(U8(TextFieldLimitMessage("明细科目", twenty + "一", 40)),
            U8("明细科目最多40个字节（一个汉字占2个字节），现在是42个字节"));
  // A limit of 0 means no limit, which fits the 0 that SchemaTextWidth returns for memo fields.
  EXPECT_EQ(TextFieldLimitMessage("x", std::string(1000, 'x'), 0), "");
}

}  // namespace
}  // namespace kelvra
