// The roster's field design: the designed table-style fields (FieldDesignList), the clause list,
// the column list built from them (FieldTableText) and its parsed form (FieldTable).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/table/table_format.h"

namespace kelvra::personnel {

inline constexpr char kDesignSection[] = "创建字段表";
inline constexpr char kDesignListKey[] = "表格字段";
inline constexpr char kClauseListKey[] = "条款字段";
inline constexpr char kFieldTableKey[] = "字段名";
inline constexpr char kTextTypeName[] = "文本型";
inline constexpr char kDateTypeName[] = "日期型";
inline constexpr int kMaxTextFieldLength = 255;

// The names every roster has, in the order the design window lists them.
const std::vector<std::string>& FixedRosterNames();

// One row of the design grid as the user left it: 栏目名称, 栏目类型, 栏目长度.
struct DesignRow {
  std::string name;
  std::string typeName;  // "文本型" or "日期型"
  std::string length;    // as typed
};

// FieldDesignList -> design rows (type "8" is a date, anything else text).
std::vector<DesignRow> ParseFieldDesignList(std::string_view text);
// Design rows -> FieldDesignList ("name!10!length" or "name!8!length", joined by "&").
std::string BuildFieldDesignList(const std::vector<DesignRow>& rows);
// The clause list split at "&".
std::vector<std::string> ParseClauseList(std::string_view text);
std::string BuildClauseList(const std::vector<std::string>& clauses);

// 1 when some element equals the text byte for byte.
int IsNameTaken(const std::vector<std::string>& names, std::string_view text);

// What is wrong with a design, as the message the user sees; "" when it can be saved. Checks
// names (present, no "&" or "!", at most 20 bytes, no blanks around them, unique among the
// fixed names, the rows and the clauses), types (exactly "文本型" or "日期型") and text lengths
// (a whole number from 1 to 255).
std::string ValidateDesign(const std::vector<DesignRow>& rows,
                           const std::vector<std::string>& clauses);

// The roster's fields in table order: 档案编号, 姓名, the rows, 部门, 照片, the clauses, 应收款.
// Only for a design that ValidateDesign accepted.
std::vector<FieldDef> RosterFieldsOf(const std::vector<DesignRow>& rows,
                                     const std::vector<std::string>& clauses);

// One column of the roster report.
struct FieldColumn {
  std::string name;
  std::string width;  // in characters, as text
  std::string shown;  // "0" hides the column, anything else shows it
  bool Shown() const { return shown != "0"; }
};
using FieldTable = std::vector<FieldColumn>;

// The column list a design save writes: every field shown except 部门, 照片, the clauses and
// 应收款; date fields 18 wide.
std::string BuildFieldTableText(const std::vector<DesignRow>& rows,
                                const std::vector<std::string>& clauses);
// The column list derived from a table's own fields at first use: memos 18 wide and hidden, text
// fields their own width, others 18; fields 15 and later hidden.
std::string DeriveFieldTableText(const std::vector<FieldDef>& fields);

// FieldTableText -> FieldTable (rows "&", cells "!", 3 columns).
FieldTable ParseFieldTable(std::string_view text);
// FieldTable -> FieldTableText (TableToText with "&" and "!").
std::string FieldTableToText(const FieldTable& table);
// The rows as plain cells (name, width, shown), as the report column builder takes them.
std::vector<std::vector<std::string>> FieldTableCells(const FieldTable& table);
// True when the column list names exactly the table's fields in the table's order.
bool FieldTableMatches(const FieldTable& table, const std::vector<FieldDef>& fields);

// The inverse of TextToTable: cells joined by the cell separator, rows by the row separator, a
// row or the whole text that would end in a separator getting one trailing space; an empty table
// gives a single space.
std::string TableToText(const std::vector<std::vector<std::string>>& cells,
                        std::string_view rowSeparator, std::string_view cellSeparator);

}  // namespace kelvra::personnel
