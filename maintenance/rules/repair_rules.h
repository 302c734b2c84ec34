// The repair of the sibling modules' tables: the three index files of the customer table in khk,
// and the extension data of every product in spk (extension flags, per-warehouse stock matrices,
// their totals), with the lines of the repair log.
//
// The product table is copied with its memo file before the first write; every write is checked,
// and a failed one puts the copy back, so the table is either wholly repaired or as it was.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/table/table_db.h"

namespace kelvra {

namespace product_fields {  // spk\spkc.edb
constexpr const char* kNumber = "商品编号";
constexpr const char* kName = "商品名称";
constexpr const char* kExtension = "扩展方式";
constexpr const char* kHeader = "表头";
constexpr const char* kPrices = "价格";
constexpr const char* kBarCodes = "总条码";
constexpr const char* kPictures = "图片";
constexpr const char* kTotalQuantity = "合计数量";
constexpr const char* kTotalAmount = "合计金额";
}  // namespace product_fields
namespace warehouse_fields {  // spk\cksz.edb
constexpr const char* kNumber = "编号";
constexpr const char* kName = "仓库名称";
}  // namespace warehouse_fields
namespace customer_fields {  // khk\khsz.edb
constexpr const char* kNumber = "单位编号";
constexpr const char* kRegion = "所属区域";
constexpr const char* kName = "单位名称";
}  // namespace customer_fields

inline constexpr char kRepairLogName[] = "数据修复错误记录.txt";
inline constexpr int kExtensionFlagCount = 8;

// The per-warehouse matrix fields: "K" + number + "数量" / "金额".
std::string WarehouseQuantityField(const std::string& warehouseNumber);
std::string WarehouseAmountField(const std::string& warehouseNumber);

// Blanks removed, split at "|", cut or filled to `count` flags; a flag that is not "0", "1" or
// "2" becomes "0" and counts as invalid; with flag 1 "0", flags 2 to 4 become "0".
std::vector<std::string> RepairExtensionFlags(std::string_view text, int count, int* invalid);

// A TextTable brought to `rows` rows of `cols` cells (missing ones empty, extra ones dropped); an
// empty text gives a single blank.
std::string FitTextTable(std::string_view text, int rows, int cols);
// A stock matrix of J+1 rows of K+1 cells with the row sums in cell K+1 and the column sums in
// row J+1 recomputed from cells (1..J, 1..K); other cells keep their text.
std::string RebuildStockMatrix(std::string_view text, int rows, int cols);
// The cell-by-cell sum of the warehouses' matrices (J+1 rows of K+1 cells; empty counts 0); with
// `recomputeLastRow` the last row becomes the column sums of rows 1..J.
std::string SumStockMatrices(const std::vector<std::string>& texts, int rows, int cols,
                             bool recomputeLastRow);

// One product record: what the repair writes, and what it found.
struct ProductRepair {
  std::vector<std::pair<std::string, std::string>> writes;  // field, new text, in write order
  int invalidFlags = 0;
  bool headerCleared = false;  // a 表头 without row or column captions was emptied
};
ProductRepair RepairGoodsRecord(const std::function<std::string(const std::string&)>& read,
                                const std::vector<std::string>& warehouseNumbers,
                                int flagCount = kExtensionFlagCount);

// "扩展方式错误    商品编号：…    商品名称：…    修复结果：成功" (or 失败).
std::string ExtensionErrorLine(const std::string& number, const std::string& name, bool repaired);
std::string HeaderErrorLine(const std::string& number, const std::string& name, bool repaired);
// The block appended to the log: CR LF, the time, CR LF, then the lines (each begins with CR LF).
std::string RepairLogBlock(const std::string& timeText, const std::string& summary);

// Rebuilds khk\dwbh.enx, qy.enx and dwmc.enx of khk\khsz.edb; the records are not changed.
bool RepairCustomerIndexes(TableDatabase& db, const std::string& customerFolder,
                           std::string_view password, std::string* error);

struct GoodsRepairResult {
  std::string summary;  // the error lines, each beginning with CR LF
  bool ok = false;      // every write succeeded (else the table was put back)
  int products = 0;
};
// Repairs every product of spk\spkc.edb against the warehouses of spk\cksz.edb. A table without
// the fields of every warehouse, or a warehouse table without records, is refused untouched.
// `beforeWrite` (tests) may fail a write by field name.
GoodsRepairResult RepairGoodsTable(
    TableDatabase& db, const std::string& goodsFolder, std::string_view password,
    std::string* error, const std::function<bool(const std::string& field)>& beforeWrite = {});

}  // namespace kelvra
