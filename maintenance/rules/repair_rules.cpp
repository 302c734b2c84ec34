/*
 * Repairs damaged product records and rebuilds the customer indexes. For products, the warehouse
 * numbers are read first; RepairGoodsRecord then plans the writes of one record from the texts it
 * reads, and RepairGoodsTable carries them out in one pass over the table. Matrix texts are parsed
 * into cells, brought to the size given by the header captions, summed and joined again. The
 * routines work on one shared database object and close a table before the next is opened. Log
 * lines wait until the outcome for the whole table is known.
 */
#include "maintenance/rules/repair_rules.h"

#include "core/files/files.h"
#include "core/text/text.h"
#include "maintenance/rules/product_header.h"

namespace kelvra {

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A TextTable as rows of cells (no size fixed).
Rows ParseTable(std::string_view text) {
  Rows rows;
  for (const std::string& r : SplitText(text, "&")) rows.push_back(SplitText(r, "!"));
  return rows;
}

// Copies only the overlap of the parsed text and the wanted size, so missing cells stay empty and
// surplus ones fall away: for 2 by 2, "a!b!c&d" gives the rows (a, b) and (d, empty). Sizes must
// not be negative, as they are cast to size_t.
Rows SizedTable(std::string_view text, int rows, int cols) {
  Rows parsed = ParseTable(text);
  Rows out(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(cols)));
  for (size_t r = 0; r < out.size() && r < parsed.size(); ++r)
    for (size_t c = 0; c < out[r].size() && c < parsed[r].size(); ++c) out[r][c] = parsed[r][c];
  return out;
}

// Rows joined by "&", cells by "!"; a row or text ending in a separator gets one blank.
std::string TableText(const Rows& rows) {
  std::string out;
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string row = JoinText(rows[r], "!");
    // A row of "d" and an empty cell joins to "d!" and becomes "d! ".
    if (EndsWithText(row, "!")) row += ' ';
    if (r > 0) out += '&';
    out += row;
  }
  // Reached when the last row is a single empty cell: "a&" becomes "a& ".
  if (EndsWithText(out, "&")) out += ' ';
  return out;
}

std::string ResultLine(const char* what, const std::string& number, const std::string& name,
                       bool repaired) {
  return std::string("\r\n") + what + "    商品编号：" + number + "    商品名称：" + name +
         "    修复结果：" + (repaired ? "成功" : "失败");
}

// A null error means the caller does not want the text.
void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::string WarehouseQuantityField(const std::string& n) { return "K" + n + "数量"; }
std::string WarehouseAmountField(const std::string& n) { return "K" + n + "金额"; }

std::vector<std::string> RepairExtensionFlags(std::string_view text, int count, int* invalid) {
  std::vector<std::string> flags = SplitText(RemoveBlanks(text), "|");
  // Flags that are missing come in as empty strings, which the check below turns into "0" and
  // counts: "1|2" with count 8 reports six invalid flags.
  flags.resize(static_cast<size_t>(count));
  int bad = 0;
  for (int i = 1; i <= count; ++i) {
    std::string& f = flags[static_cast<size_t>(i) - 1];
    // Flag 1 was settled in the first round, so an invalid one already acts as "0" here. Flags 2
    // to 4 are then set before the check and add nothing to the count: "x|7|1" with count 3
    // becomes "0|0|0" with one invalid flag.
    if (i >= 2 && i <= 4 && flags[0] == "0") f = "0";
    if (f != "0" && f != "1" && f != "2") {
      f = "0";
      ++bad;
    }
  }
  if (invalid) *invalid = bad;
  return flags;
}

std::string FitTextTable(std::string_view text, int rows, int cols) {
  if (text.empty()) return " ";
  return TableText(SizedTable(text, rows, cols));
}

std::string RebuildStockMatrix(std::string_view text, int rows, int cols) {
  Rows m = SizedTable(text, rows + 1, cols + 1);
  for (int r = 0; r < rows; ++r) {
    double sum = 0;
    for (int c = 0; c < cols; ++c) sum += TextToNumber(m[r][c]);
    m[r][cols] = NumberToText(sum);
  }
  // Must follow the row sums, because this loop also runs over the sum column and makes the corner
  // the grand total. Rows 1, 2 and 3, 4 give the row sums 3 and 7, then the column sums 4, 6 and
  // 10.
  for (int c = 0; c <= cols; ++c) {
    double sum = 0;
    for (int r = 0; r < rows; ++r) sum += TextToNumber(m[r][c]);
    m[rows][c] = NumberToText(sum);
  }
  return TableText(m);
}

std::string SumStockMatrices(const std::vector<std::string>& texts, int rows, int cols,
                             bool recomputeLastRow) {
  std::vector<std::vector<double>> sum(static_cast<size_t>(rows) + 1,
                                       std::vector<double>(static_cast<size_t>(cols) + 1, 0.0));
  for (const std::string& t : texts) {
    // Bringing each text to the same size first keeps the indexes below within both tables.
    Rows m = SizedTable(t, rows + 1, cols + 1);
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c <= cols; ++c) sum[r][c] += TextToNumber(m[r][c]);
  }
  // Replaces the added-up last rows, so that a wrong stored column sum cannot carry over into the
  // total.
  if (recomputeLastRow)
    for (int c = 0; c <= cols; ++c) {
      double s = 0;
      for (int r = 0; r < rows; ++r) s += sum[r][c];
      sum[rows][c] = s;
    }
  Rows out(sum.size());
  for (size_t r = 0; r < sum.size(); ++r)
    for (double v : sum[r]) out[r].push_back(NumberToText(v));
  return TableText(out);
}

ProductRepair RepairGoodsRecord(const std::function<std::string(const std::string&)>& read,
                                const std::vector<std::string>& warehouses, int flagCount) {
  using namespace product_fields;
  ProductRepair out;
  std::vector<std::string> flags =
      RepairExtensionFlags(read(kExtension), flagCount, &out.invalidFlags);
  // Flags are numbered from 1, the vector from 0. The reference lets the code below change a flag
  // before the list is joined and written.
  auto flag = [&](int i) -> std::string& { return flags[static_cast<size_t>(i) - 1]; };

  const std::string headerText = read(kHeader);
  const ProductHeader header = ParseProductHeader(headerText);
  const int j = static_cast<int>(header.rows.size());
  const int k = static_cast<int>(header.columns.size());
  // Without captions on both sides the matrix has no size, so flags 1 to 5 are switched off and
  // the stock fields are left alone.
  if (j < 1 || k < 1) {
    if (!headerText.empty()) {
      out.writes.emplace_back(kHeader, "");
      out.headerCleared = true;
    }
    for (int i = 1; i <= 5 && i <= flagCount; ++i) flag(i) = "0";
  } else if (flag(1) == "1") {
    // Prices, bar codes and pictures follow the matrix: J rows of K cells.
    const std::pair<const char*, int> sized[] = {{kPrices, 3}, {kBarCodes, 4}, {kPictures, 5}};
    // Each field is resized only when its own flag is "1": 3 for prices, 4 for bar codes, 5 for
    // pictures.
    for (const auto& [field, i] : sized)
      if (i <= flagCount && flag(i) == "1")
        out.writes.emplace_back(field, FitTextTable(read(field), j, k));
    std::vector<std::string> quantities, amounts;
    for (const std::string& w : warehouses) {
      std::string q = RebuildStockMatrix(read(WarehouseQuantityField(w)), j, k);
      out.writes.emplace_back(WarehouseQuantityField(w), q);
      quantities.push_back(q);
      std::string a = read(WarehouseAmountField(w));
      // Otherwise the stored amounts enter the total as read and are not written back.
      if (flag(2) == "1") {
        a = RebuildStockMatrix(a, j, k);
        out.writes.emplace_back(WarehouseAmountField(w), a);
      }
      amounts.push_back(a);
    }
    out.writes.emplace_back(kTotalQuantity, SumStockMatrices(quantities, j, k, true));
    // Keeps the added-up last rows, which matters when flag 2 is off and the amounts above were
    // not rebuilt.
    out.writes.emplace_back(kTotalAmount, SumStockMatrices(amounts, j, k, false));
  }
  // Written for every record, also when flag 1 is off and nothing else is planned.
  out.writes.emplace_back(kExtension, JoinText(flags, "|"));
  return out;
}

std::string ExtensionErrorLine(const std::string& number, const std::string& name, bool repaired) {
  return ResultLine("扩展方式错误", number, name, repaired);
}

std::string HeaderErrorLine(const std::string& number, const std::string& name, bool repaired) {
  return ResultLine("表头错误", number, name, repaired);
}

std::string RepairLogBlock(const std::string& timeText, const std::string& summary) {
  return "\r\n" + timeText + "\r\n" + summary;
}

bool RepairCustomerIndexes(TableDatabase& db, const std::string& folder, std::string_view password,
                           std::string* error) {
  if (!db.Open(JoinPath(folder, "khsz.edb"), password)) {
    SetError(error, db.LastError());
    return false;
  }
  // The first failure ends the chain and the loop below then skips its calls, so LastError still
  // belongs to the step that failed.
  bool ok = db.CreateIndex(JoinPath(folder, "dwbh.enx"), customer_fields::kNumber) &&
            db.CreateIndex(JoinPath(folder, "qy.enx"), customer_fields::kRegion) &&
            db.CreateIndex(JoinPath(folder, "dwmc.enx"), customer_fields::kName);
  for (const char* index : {"dwbh", "dwmc", "qy"})
    ok = ok && db.UseIndex(JoinPath(folder, index)) && db.RebuildIndex();
  if (!ok) SetError(error, db.LastError());
  // Close stands first so that it also runs after a failure.
  ok = db.Close() && ok;
  return ok;
}

GoodsRepairResult RepairGoodsTable(TableDatabase& db, const std::string& folder,
                                   std::string_view password, std::string* error,
                                   const std::function<bool(const std::string&)>& beforeWrite) {
  using namespace product_fields;
  GoodsRepairResult result;
  // The warehouses, in table order.
  std::vector<std::string> warehouses;
  if (!db.Open(JoinPath(folder, "cksz.edb"), password)) {
    SetError(error, "仓库表无法打开：" + db.LastError());
    return result;
  }
  for (bool more = db.First(); more && !db.Eof(); more = db.Next())
    warehouses.push_back(TrimText(db.GetText(warehouse_fields::kNumber)));
  db.Close();
  // With no warehouses the totals would be sums over nothing and would replace the stored ones
  // with zeros.
  if (warehouses.empty()) {
    SetError(error, "仓库表中没有仓库，商品表没有修复");
    return result;
  }

  const std::string table = JoinPath(folder, "spkc.edb");
  const std::string memo = MemoPathOf(table);
  if (!db.Open(table, password)) {
    SetError(error, "商品表无法打开：" + db.LastError());
    return result;
  }
  // Checked before any copy or write; position 0 is taken as a missing field.
  std::vector<std::string> needed = {kNumber,   kName,     kExtension,     kHeader,     kPrices,
                                     kBarCodes, kPictures, kTotalQuantity, kTotalAmount};
  for (const auto& w : warehouses) {
    needed.push_back(WarehouseQuantityField(w));
    needed.push_back(WarehouseAmountField(w));
  }
  for (const auto& f : needed)
    if (db.FieldPosition(f) == 0) {
      db.Close();
      SetError(error, "商品表缺少字段：" + f);
      return result;
    }
  db.Close();

  // The copy that a failed write puts back.
  const std::string tableCopy = TemporaryNameBeside(table);
  const std::string memoCopy = TemporaryNameBeside(memo);
  // Remembered for the way back, which may only copy a memo file that was set aside here.
  const bool hasMemo = IsRegularFile(memo);
  if (!CopyFileOver(table, tableCopy) || (hasMemo && !CopyFileOver(memo, memoCopy))) {
    DeleteFileAt(tableCopy);
    DeleteFileAt(memoCopy);
    SetError(error, "商品表无法备份，没有修复");
    return result;
  }

  struct Line {
    const char* what;
    std::string number, name;
  };
  std::vector<Line> lines;
  bool ok = db.Open(table, password);
  std::string failure = ok ? "" : db.LastError();
  for (bool more = ok && db.First(); ok && more && !db.Eof(); more = db.Next()) {
    ++result.products;
    auto read = [&](const std::string& f) { return db.GetText(f); };
    const std::string number = db.GetText(kNumber), name = db.GetText(kName);
    // All values of the record are worked out before its first SetValue, so none is computed from
    // a text just written.
    ProductRepair repair = RepairGoodsRecord(read, warehouses);
    for (int i = 0; i < repair.invalidFlags; ++i) lines.push_back({"扩展方式错误", number, name});
    if (repair.headerCleared) lines.push_back({"表头错误", number, name});
    for (const auto& [field, value] : repair.writes) {
      // The break leaves this record and ok ends the outer loop. The reason is stored at once,
      // because Next still runs one more time before ok is tested.
      if ((beforeWrite && !beforeWrite(field)) || !db.SetValue(field, TableValue(value))) {
        ok = false;
        failure = "商品" + number + "的" + field + "无法写入：" + db.LastError();
        break;
      }
    }
  }
  ok = ok && db.Flush();
  if (!ok && failure.empty()) failure = db.LastError();
  ok = db.Close() && ok;

  if (!ok) {
    // Comes before the copying so that the database does not hold the files open while they are
    // overwritten.
    db.CloseAll();
    bool back = CopyFileOver(tableCopy, table) && (!hasMemo || CopyFileOver(memoCopy, memo));
    failure += back ? "，商品表已恢复原样" : "，商品表无法恢复，备份在 " + tableCopy;
    // If copying back fails, both copies stay, since they hold the data from before the repair.
    if (back) {
      DeleteFileAt(tableCopy);
      DeleteFileAt(memoCopy);
    }
  } else {
    DeleteFileAt(tableCopy);
    DeleteFileAt(memoCopy);
  }
  // Every line gets the outcome of the whole table: after a failure even records that were written
  // without error are shown as 失败.
  for (const auto& l : lines) result.summary += ResultLine(l.what, l.number, l.name, ok);
  if (!ok) {
    result.summary += "\r\n数据修复失败：" + failure;
    SetError(error, failure);
  }
  result.ok = ok;
  return result;
}

}  // namespace kelvra
