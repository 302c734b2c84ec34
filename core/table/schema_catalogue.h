// The schema catalogue: every table the system names, with its folder, file name and fields in
// order. First-run setup, the demonstration data and the modules create tables from it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/table/table_format.h"

namespace kelvra {

// Field names that code reads and writes by name; the catalogue's field lists use the same
// constants.
namespace operator_fields {  // pswd.edb, one record per operator group
constexpr const char* kGroup = "分组";
constexpr const char* kNames = "姓名";
constexpr const char* kPasswords = "密码";
constexpr const char* kRightNames = "名称";
constexpr const char* kRightFlags = "权限";
constexpr const char* kReserved = "备用";
constexpr const char* kUnit = "单位";
}  // namespace operator_fields
namespace tree_fields {  // tree tables (ztfl.edb and the other group trees)
constexpr const char* kCaption = "标题";
constexpr const char* kImage = "图片索引";
constexpr const char* kSelectedImage = "选中图片";
constexpr const char* kValue = "项目数值";
constexpr const char* kFlag = "标志";
constexpr const char* kDepth = "层次";
}  // namespace tree_fields

struct TableSchema {
  std::string key;               // the file name without ".edb": "gzjl", "hmc", "管理费用fzpz"
  std::string folder;            // sub-folder of the program folder: "gzk", "rsk", "lsk" ...
  std::string file;              // "gzjl.edb"
  std::vector<FieldDef> fields;  // offsets filled in
  // For the tables that the system writes from a fixed image of an empty table: the image's
  // creation time and the store value at bytes 20-23 (0 for the others).
  double image_created = 0;
  uint32_t image_store_value = 0;
  // True when the field list depends on the installation (roster design, warehouses, wage
  // items); `fields` then holds the default.
  bool variable = false;
};

const std::vector<TableSchema>& AllTableSchemas();
// By key ("gzjl") or by file name ("gzjl.edb"); nullptr when unknown.
const TableSchema* FindTableSchema(std::string_view key_or_file);

// The width in bytes of a text field of a catalogue table; 0 when the table or the field is
// unknown or the field is not a text field.
int SchemaTextWidth(std::string_view key_or_file, std::string_view field);

// A typed text checked against a text field of `width` bytes before it is written: "" when its
// GBK bytes fit, else the message naming the field and its limit ("帐套名称最多40个字节（一个
// 汉字占2个字节），现在是42个字节"). A width of 0 or less fits everything.
std::string TextFieldLimitMessage(std::string_view label, std::string_view text, int width);

// "<folder>\<file>" below a program folder (separator as given).
std::string SchemaPath(const TableSchema& schema, const std::string& program_folder,
                       char separator = '\\');

// The empty-table image of a catalogue table (for pswd and zzkm byte for byte the fixed image).
std::string SchemaTableImage(const TableSchema& schema);
std::string SchemaMemoImage(const TableSchema& schema);

// The roster's fields from a FieldDesignList ("name!type!length&...") and a clause list
// ("a&b&..."): 档案编号, 姓名, the designed fields, 部门, 照片, one memo per clause, 应收款.
std::vector<FieldDef> RosterFields(std::string_view design_list, std::string_view clause_list);
extern const char* const kDefaultFieldDesignList;
extern const char* const kDefaultClauseList;

// The statistics scratch table: 月, 段1 .. 段n (single), 累计 (single).
std::vector<FieldDef> WageItemScratchFields(int item_count);

// The product table with one quantity and one amount field per warehouse number, in order.
std::vector<FieldDef> ProductFields(const std::vector<std::string>& warehouse_numbers);

// The yearly sales-line table's file name: the year's digits mapped to letters + "spltw.edb".
std::string SalesLineFileName(std::string_view year_text);

}  // namespace kelvra
