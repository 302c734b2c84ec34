/*
 * Converts a roster design between grid rows, "&" and "!" separated lists, table fields and the
 * report's column list. ValidateDesign is the gate: it keeps separators out of names and text
 * lengths numeric, which the builders rely on without checking again. RosterFieldsOf and
 * BuildFieldTableText must list the fields in the same order, because FieldTableMatches compares
 * them position by position.
 */
#include "personnel/rules/field_design.h"

#include "core/text/text.h"
#include "core/text/text_table.h"

namespace kelvra::personnel {

namespace {

// The lists have no escaping, so a name holding either sign would be split into extra rows or
// cells when read back.
bool HasSeparator(std::string_view name) {
  return FindText(name, "&") != std::string_view::npos ||
         FindText(name, "!") != std::string_view::npos;
}

// True when the text is a whole number from 1 to the limit.
bool IsLengthText(std::string_view text, int* value) {
  // At most six digits keep v within an int. Nothing is trimmed here, unlike in ReadWholeNumber,
  // so " 20" is refused.
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > kMaxTextFieldLength) return false;
  *value = v;
  return true;
}

std::string CheckName(std::string_view name, std::string_view what) {
  std::string label(what);
  if (name.empty()) return label + "不能为空";
  // This also catches a name made of blanks alone, which the empty test lets through.
  if (TrimText(name) != name) return label + "“" + std::string(name) + "”前后不能有空格";
  if (HasSeparator(name)) return label + "“" + std::string(name) + "”不能含有“&”或“!”";
  // The size is in bytes, hence the two limits in the message: a Chinese character takes two
  // bytes, a letter one.
  if (name.size() > kFieldNameSize)
    return label + "“" + std::string(name) + "”太长（最多10个汉字或20个字母）";
  return {};
}

}  // namespace

const std::vector<std::string>& FixedRosterNames() {
  static const std::vector<std::string> names = {"档案编号", "姓名", "部门", "照片", "应收款"};
  return names;
}

std::vector<DesignRow> ParseFieldDesignList(std::string_view text) {
  TextTableCells cells;
  TextToTable(&cells, text, "&", "!", 0, 3);
  std::vector<DesignRow> rows;
  for (int r = 1; r <= cells.Rows(); ++r) {
    DesignRow row;
    row.name = cells.At(r, 1);
    row.typeName = cells.At(r, 2) == "8" ? kDateTypeName : kTextTypeName;
    row.length = cells.At(r, 3);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string BuildFieldDesignList(const std::vector<DesignRow>& rows) {
  std::string out;
  for (const DesignRow& row : rows) {
    if (!out.empty()) out += "&";
    // Any type other than the date type is written as "10". The length is written for dates too,
    // so it comes back into the grid on parsing.
    out += row.name + "!" + (row.typeName == kDateTypeName ? "8" : "10") + "!" + row.length;
  }
  return out;
}

std::vector<std::string> ParseClauseList(std::string_view text) { return SplitText(text, "&"); }

std::string BuildClauseList(const std::vector<std::string>& clauses) {
  return JoinText(clauses, "&");
}

int IsNameTaken(const std::vector<std::string>& names, std::string_view text) {
  for (const std::string& n : names)
    if (n == text) return 1;
  return 0;
}

std::string ValidateDesign(const std::vector<DesignRow>& rows,
                           const std::vector<std::string>& clauses) {
  // This copy of the fixed names grows with each accepted name, so one lookup finds a clash with a
  // fixed name, an earlier row or an earlier clause.
  std::vector<std::string> seen = FixedRosterNames();
  for (size_t i = 0; i < rows.size(); ++i) {
    const DesignRow& row = rows[i];
    std::string where = "第" + std::to_string(i + 1) + "行的栏目名称";
    std::string bad = CheckName(row.name, where);
    if (!bad.empty()) return bad;
    if (IsNameTaken(seen, row.name)) return "栏目名称“" + row.name + "”重复，请修改";
    seen.push_back(row.name);
    if (row.typeName != kTextTypeName && row.typeName != kDateTypeName)
      return "栏目“" + row.name + "”的类型须为“文本型”或“日期型”";
    int length = 0;
    // Only text rows need a length; a date row passes with the cell empty, since RosterFieldsOf
    // gives dates width 0.
    if (row.typeName == kTextTypeName && !IsLengthText(row.length, &length))
      return "栏目“" + row.name + "”的长度须为1至" + std::to_string(kMaxTextFieldLength) + "的整数";
  }
  for (const std::string& clause : clauses) {
    std::string bad = CheckName(clause, "条款名称");
    if (!bad.empty()) return bad;
    if (IsNameTaken(seen, clause)) return "栏目名称“" + clause + "”重复，请修改";
    seen.push_back(clause);
  }
  return {};
}

std::vector<FieldDef> RosterFieldsOf(const std::vector<DesignRow>& rows,
                                     const std::vector<std::string>& clauses) {
  std::vector<FieldDef> f = {{"档案编号", FieldType::Text, 10, 0},
                             {"姓名", FieldType::Text, 20, 0}};
  for (const DesignRow& row : rows) {
    if (row.typeName == kDateTypeName) {
      f.push_back({row.name, FieldType::DateTime, 0, 0});
    } else {
      int length = 0;
      // The result is not tested because ValidateDesign has accepted the text; for an unchecked
      // design the length would stay 0 and give a text field of no width.
      IsLengthText(row.length, &length);
      f.push_back({row.name, FieldType::Text, length, 0});
    }
  }
  f.push_back({"部门", FieldType::Memo, 0, 0});
  f.push_back({"照片", FieldType::Memo, 0, 0});
  for (const std::string& clause : clauses) f.push_back({clause, FieldType::Memo, 0, 0});
  f.push_back({"应收款", FieldType::Double, 0, 0});
  return f;
}

std::string BuildFieldTableText(const std::vector<DesignRow>& rows,
                                const std::vector<std::string>& clauses) {
  // The order here must follow RosterFieldsOf. A text row 职务 of length 20 and a clause 奖惩 give
  // "档案编号!10!1&姓名!20!1&职务!20!1&部门!18!0&照片!18!0&奖惩!18!0&应收款!10!0".
  std::string text = "档案编号!10!1&姓名!20!1";
  for (const DesignRow& row : rows) {
    if (row.typeName == kDateTypeName)
      text += "&" + row.name + "!18!1";
    else
      text += "&" + row.name + "!" + row.length + "!1";
  }
  text += "&部门!18!0&照片!18!0";
  for (const std::string& clause : clauses) text += "&" + clause + "!18!0";
  text += "&应收款!10!0";
  return text;
}

std::string DeriveFieldTableText(const std::vector<FieldDef>& fields) {
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldDef& f = fields[i];
    // i counts from 0, so fields 1 to 14 start as shown. A memo among them is hidden below but
    // still uses up its place, so a later field does not move up.
    std::string width = "18", shown = i + 1 <= 14 ? "1" : "0";
    if (f.type == FieldType::Memo) {
      shown = "0";
    } else if (f.type == FieldType::Text) {
      width = std::to_string(f.width);
    }
    if (!text.empty()) text += "&";
    text += f.name + "!" + width + "!" + shown;
  }
  return text;
}

FieldTable ParseFieldTable(std::string_view text) {
  TextTableCells cells;
  TextToTable(&cells, text, "&", "!", 0, 3);
  FieldTable table;
  for (int r = 1; r <= cells.Rows(); ++r)
    table.push_back({cells.At(r, 1), cells.At(r, 2), cells.At(r, 3)});
  return table;
}

std::vector<std::vector<std::string>> FieldTableCells(const FieldTable& table) {
  std::vector<std::vector<std::string>> cells;
  for (const FieldColumn& c : table) cells.push_back({c.name, c.width, c.shown});
  return cells;
}

std::string FieldTableToText(const FieldTable& table) {
  return TableToText(FieldTableCells(table), "&", "!");
}

// Only names and their order count; differing widths or shown flags do not make the list mismatch,
// so a user's column settings can stay.
bool FieldTableMatches(const FieldTable& table, const std::vector<FieldDef>& fields) {
  if (table.size() != fields.size()) return false;
  for (size_t i = 0; i < fields.size(); ++i)
    if (table[i].name != fields[i].name) return false;
  return true;
}

std::string TableToText(const std::vector<std::vector<std::string>>& cells,
                        std::string_view rowSeparator, std::string_view cellSeparator) {
  std::string out;
  for (size_t r = 0; r < cells.size(); ++r) {
    std::string row = JoinText(cells[r], cellSeparator);
    // The cells "a" and "" join to "a!" and become "a! ", so the row does not end in a separator.
    if (!cellSeparator.empty() && EndsWithText(row, cellSeparator)) row += " ";
    if (r > 0) out += rowSeparator;
    out += row;
  }
  // The same for the whole text: a last row that is empty leaves "a&", which becomes "a& ".
  if (!rowSeparator.empty() && EndsWithText(out, rowSeparator)) out += " ";
  if (out.empty()) out = " ";
  return out;
}

}  // namespace kelvra::personnel
