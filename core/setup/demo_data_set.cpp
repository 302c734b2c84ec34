#include "core/setup/demo_data_set.h"

#include <set>

#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/table/schema_catalogue.h"
#include "core/table/table_db.h"
#include "core/text/text.h"

namespace kelvra {
namespace {

struct Account {
  const char* name;
  const char* direction;
  const char* shortcut;
  const char* number;
  int attribute;  // 1 assets, 2 liabilities, 4 revenue, 5 costs and expenses
};
// The accounts the wage voucher posts to (管理费用 / 工资 against 现金) and the receivable and
// payable accounts whose detail accounts the demonstration data replaces, with their neighbours.
const Account kAccounts[] = {
    {"现金", "借", "XJ", "1001", 1},
    {"银行存款", "借", "YHCK", "1002", 1},
    {"应收账款", "借", "YSZK", "1122", 1},
    {"库存商品", "借", "KCSP", "1405", 1},
    {"应付账款", "贷", "YFZK", "2202", 2},
    {"应付工资", "贷", "YFGZ", "2211", 2},
    {"主营业务收入", "贷", "ZYYWSR", "6001", 4},
    {"销售费用", "借", "XSFY", "6601", 5},
    {"管理费用", "借", "GLFY", "6602", 5},
};
struct Detail {
  const char* number;
  const char* ledger;
  const char* name;
  double amount;
  const char* flag;
};
const Detail kDetails[] = {
    {"100201", "银行存款", "工商银行", 52000, "真 "},
    {"112201", "应收账款", "北京华联商贸", 3600, "真 "},
    {"220201", "应付账款", "上海光明食品", 2800, "假 "},
    {"660201", "管理费用", "工资", 0, "真 "},
    {"660202", "管理费用", "办公费", 0, "真 "},
    {"660203", "管理费用", "差旅费", 0, "真 "},
    {"660101", "销售费用", "工资", 0, "真 "},
};

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// The products with their stock kept per warehouse in a matrix: row captions (the sizes) by
// column captions (the kinds), as the goods module keeps them. `stock` holds the quantities of
// each warehouse, row by row.
struct Product {
  const char* number;
  const char* name;
  const char* rows;     // row captions, "!" between them
  const char* columns;  // column captions
  const char* price;
  const char* barCode;
  double unitPrice;
  std::vector<std::vector<std::vector<double>>> stock;  // warehouse, row, column
};
const Product kProducts[] = {
    {"SP001",
     "矿泉水",
     "550ml!1.5L",
     "单瓶!整箱",
     "1.50",
     "6901234500011",
     1.5,
     {{{40, 5}, {20, 2}}, {{30, 0}, {10, 1}}, {{20, 0}, {0, 0}}}},
    {"SP002",
     "洗衣粉",
     "500g!1kg",
     "普通!加酶!浓缩",
     "12.80",
     "6901234500028",
     12.8,
     {{{10, 6, 4}, {8, 5, 2}}, {{6, 4, 0}, {5, 0, 0}}, {{5, 3, 2}, {0, 0, 0}}}},
    {"SP003",
     "电饭煲",
     "3L!4L",
     "白色!银色",
     "199.00",
     "6901234500035",
     199,
     {{{2, 1}, {1, 1}}, {{1, 0}, {1, 0}}, {{1, 0}, {0, 0}}}},
};
// Every product keeps its stock matrices and their amounts (flags 1 and 2); prices, bar codes
// and pictures are one value each, not matrices (flags 3 to 5).
constexpr char kProductExtension[] = "1|1|0|0|0|0|0|0";

using Cells = std::vector<std::vector<std::string>>;

std::string CellsText(const Cells& cells) {
  std::vector<std::string> rows;
  for (const auto& r : cells) rows.push_back(JoinText(r, "!"));
  return JoinText(rows, "&");
}

// J rows of K values, each row closed by its sum, and a last row of the column sums: the
// matrix as the repair computes it from the cells' texts.
Cells StockMatrix(const std::vector<std::vector<double>>& values) {
  const size_t j = values.size(), k = values.empty() ? 0 : values[0].size();
  Cells m(j + 1, std::vector<std::string>(k + 1));
  for (size_t r = 0; r < j; ++r) {
    double sum = 0;
    for (size_t c = 0; c < k; ++c) {
      m[r][c] = NumberToText(values[r][c]);
      sum += TextToNumber(m[r][c]);
    }
    m[r][k] = NumberToText(sum);
  }
  for (size_t c = 0; c <= k; ++c) {
    double sum = 0;
    for (size_t r = 0; r < j; ++r) sum += TextToNumber(m[r][c]);
    m[j][c] = NumberToText(sum);
  }
  return m;
}

// The warehouses' matrices added cell by cell; `columnSums` makes the last row the column sums
// of the others again.
Cells SumMatrices(const std::vector<Cells>& each, bool columnSums) {
  const size_t rows = each[0].size(), cols = each[0][0].size();
  std::vector<std::vector<double>> sum(rows, std::vector<double>(cols, 0.0));
  for (const Cells& m : each)
    for (size_t r = 0; r < rows; ++r)
      for (size_t c = 0; c < cols; ++c) sum[r][c] += TextToNumber(m[r][c]);
  if (columnSums)
    for (size_t c = 0; c < cols; ++c) {
      double s = 0;
      for (size_t r = 0; r + 1 < rows; ++r) s += sum[r][c];
      sum[rows - 1][c] = s;
    }
  Cells out(rows);
  for (size_t r = 0; r < rows; ++r)
    for (double v : sum[r]) out[r].push_back(NumberToText(v));
  return out;
}

// The record of a product in the field order of spkc.edb: number, name, extension, 表头, price,
// bar code, picture, the two totals, then quantity and amount of each warehouse.
std::vector<TableValue> ProductRecord(const Product& p) {
  std::vector<Cells> quantities, amounts;
  for (const auto& w : p.stock) {
    quantities.push_back(StockMatrix(w));
    std::vector<std::vector<double>> money = w;
    for (auto& row : money)
      for (double& v : row) v *= p.unitPrice;
    amounts.push_back(StockMatrix(money));
  }
  std::vector<TableValue> v = {p.number,
                               p.name,
                               kProductExtension,
                               std::string(p.rows) + "&" + p.columns,
                               p.price,
                               p.barCode,
                               "",
                               CellsText(SumMatrices(quantities, true)),
                               CellsText(SumMatrices(amounts, false))};
  for (size_t w = 0; w < p.stock.size(); ++w) {
    v.emplace_back(CellsText(quantities[w]));
    v.emplace_back(CellsText(amounts[w]));
  }
  return v;
}

class Writer {
 public:
  Writer(std::string ys, std::string password)
      : ys_(std::move(ys)), password_(std::move(password)) {}

  // Creates the catalogue table (under `file` when given) with the password and opens it.
  bool Create(const TableSchema& schema, const std::string& file = "") {
    const std::string folder = JoinPath(ys_, schema.folder);
    if (!MakeFolderPath(folder)) return Fail("cannot make " + folder);
    path_ = JoinPath(folder, file.empty() ? schema.file : file);
    if (!db_.CreateTable(path_, schema.fields) || !db_.Open(path_) || !db_.SetPassword(password_))
      return Fail(path_ + ": " + db_.LastError());
    return true;
  }
  bool Create(const char* key) {
    const TableSchema* s = FindTableSchema(key);
    return s ? Create(*s) : Fail(std::string("no table ") + key);
  }
  // An index file beside the table just created, on one of its fields.
  bool Index(const std::string& file, const char* field) {
    return db_.CreateIndex(JoinPath(PathParent(path_), file), field) ||
           Fail(path_ + ": " + db_.LastError());
  }
  bool Add(const std::vector<TableValue>& values) {
    return db_.Append(values) || Fail(path_ + ": " + db_.LastError());
  }
  bool Done() { return db_.Close() || Fail(path_ + ": " + db_.LastError()); }
  const std::string& error() const { return error_; }

 private:
  bool Fail(const std::string& text) {
    error_ = text;
    db_.CloseAll();
    return false;
  }
  std::string ys_, password_, path_, error_;
  TableDatabase db_;
};

}  // namespace

bool BuildDemoDataSet(const std::string& ysFolder, const std::string& tablePassword,
                      DateValue recorded, std::string* error) {
  if (!MakeFolderPath(ysFolder)) return Fail(error, "cannot make " + ysFolder);
  Writer w(ysFolder, tablePassword);
  const CivilDate d = SplitDate(recorded);
  // Tables made further below, with records or index files.
  const std::set<std::string> withRecords = {"flsz",  "cksz", "spkc", "zzkm", "slkm",
                                             "bb",    "mxbb", "pz",   "zzk",  "管理费用fzpz",
                                             "spltw", "khsz", "zetc", "gzzt"};
  // Every table that the program reads from its folders: all of the catalogue but the scratch and
  // history tables of lsk and the operator tables that first-run setup writes.
  for (const TableSchema& s : AllTableSchemas()) {
    if (s.folder == "lsk" || s.folder == "rgk" || withRecords.count(s.key)) continue;
    if (!w.Create(s) || !w.Done()) return Fail(error, w.error());
  }
  // Folders of the sibling modules that hold no table of this program.
  for (const char* folder : {"cgk", "cwk", "dzk"})
    if (!MakeFolderPath(JoinPath(ysFolder, folder))) return Fail(error, "cannot make a folder");

  // The customer table is kept with its three index files (the repair and the demonstration data
  // open it together with them).
  bool ok = w.Create("khsz") && w.Index("dwbh.enx", "单位编号") && w.Index("qy.enx", "所属区域") &&
            w.Index("dwmc.enx", "单位名称") && w.Done();
  ok = ok && w.Create("flsz") && w.Add({"全部商品", 0, 0, 1, 3, 1}) &&
       w.Add({"食品饮料", 1, 1, 2, 2, 2}) && w.Add({"日用百货", 1, 1, 3, 2, 2}) &&
       w.Add({"家用电器", 1, 1, 4, 0, 2}) && w.Done();
  // Two wage account sets (members, earning and deduction items, posting accounts): the payroll
  // window opens on them and builds their months' tables.
  ok = ok && w.Create("gzzt") &&
       w.Add({"管理人员", "张伟!王芳!李娜", "基本工资!岗位津贴!奖金", "养老保险!个人所得税",
              "0001!0002!0003", "管理费用", "工资"}) &&
       w.Add({"生产人员", "刘洋!陈静!杨军!赵敏", "计件工资!加班费!夜班补贴", "养老保险",
              "0004!0005!0006!0007", "管理费用", "工资"}) &&
       w.Done();
  // Commission tiers by the month's sales total (bounds exclusive); the demonstration data writes
  // every other commission table, not this one.
  ok = ok && w.Create("zetc") && w.Add({0.0, 10000.0, 0.01}) && w.Add({10000.0, 50000.0, 0.02}) &&
       w.Add({50000.0, 100000000.0, 0.03}) && w.Done();
  ok = ok && w.Create("cksz") && w.Add({"1", "一号仓库"}) && w.Add({"2", "二号仓库"}) &&
       w.Add({"3", "三号仓库"}) && w.Done();
  if (ok && (ok = w.Create("spkc"))) {
    for (const Product& p : kProducts) ok = ok && w.Add(ProductRecord(p));
    ok = ok && w.Done();
  }
  if (ok && (ok = w.Create("zzkm"))) {
    for (const Account& a : kAccounts)
      ok = ok && w.Add({a.name, a.direction, a.shortcut, TableValue(), a.number, a.attribute});
    ok = ok && w.Done();
  }
  if (ok && (ok = w.Create("slkm"))) {
    for (const Detail& x : kDetails)
      ok = ok && w.Add({x.number, "2", x.ledger, x.name, x.amount, x.flag});
    ok = ok && w.Done();
  }
  // The accounting periods (their dates are moved to the current period at first run).
  struct Line {
    const char* account;
    const char* text;
    double debit, credit;
  };
  const Line lines[] = {{"现金", "提取备用金", 5000, 0},
                        {"银行存款", "提取备用金", 0, 5000},
                        {"管理费用", "购买办公用品", 860, 0},
                        {"现金", "购买办公用品", 0, 860}};
  for (const char* key : {"bb", "mxbb", "zzk", "管理费用fzpz"}) {
    if (!ok || !(ok = w.Create(key))) break;
    for (const Line& l : lines)
      ok = ok && w.Add({d.year, d.month, d.day, l.account, l.text, l.debit, l.credit});
    ok = ok && w.Done();
  }
  // One ordinary voucher of two lines (the wage vouchers are written by the payroll).
  ok = ok && w.Create("pz") &&
       w.Add({d.year, d.month, d.day, 1,  1,      "",     "提取备用金", "现金", "现金",
              "",     5000.0,  0.0,   "", 5000.0, 5000.0, 0.0,          0.0,    "现金支票",
              "",     "系统",  "",    "", "",     "",     false}) &&
       w.Add({d.year,     d.month, d.day,  1,  2,      "",     "提取备用金", "银行存款", "银行存款",
              "工商银行", 0.0,     5000.0, "", 5000.0, 5000.0, 0.0,          0.0,        "现金支票",
              "",         "系统",  "",     "", "",     "",     false}) &&
       w.Done();
  // This year's sales lines, which the commission fill reads.
  if (ok) {
    const TableSchema* sales = FindTableSchema("spltw");
    const int year = SplitDate(Now()).year;
    std::string file = SalesLineFileName(std::to_string(year));
    ok = sales && w.Create(*sales, file) &&
         w.Add({"XS0001", TableValue::Date(MakeDate(year, 1, 8)), "北京华联商贸", "SP001", 200.0,
                300.0, "", "", 0.0}) &&
         w.Add({"XS0002", TableValue::Date(MakeDate(year, 1, 15)), "北京华联商贸", "SP003", 10.0,
                1990.0, "", "", 0.0}) &&
         w.Done();
  }
  return ok || Fail(error, w.error());
}

bool WriteAccountConfiguration(const std::string& iniPath, std::string* error) {
  std::vector<std::string> first, detail;
  for (const Account& a : kAccounts)
    first.push_back(std::string(a.name) + "," + a.direction + "," + a.shortcut + ",," + a.number +
                    "," + std::to_string(a.attribute));
  for (const Detail& x : kDetails)
    detail.push_back(std::string(x.ledger) + "," + x.name + "," + x.flag);
  return WriteIniText(iniPath, "配置", "一级", JoinText(first, "/"), error) &&
         WriteIniText(iniPath, "配置", "明细", JoinText(detail, "/"), error);
}

}  // namespace kelvra
