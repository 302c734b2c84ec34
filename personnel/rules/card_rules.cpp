/*
 * Treats a personnel card as two grids of equal size: the card shows labels and values, and the
 * reference holds, at the same coordinates, codes telling what each value cell takes. The
 * reference decides a cell's editor, while CardBindings ties a value cell to a table field through
 * the label on its left. FillCard puts a person's texts into the cells, and CardValues collects
 * them again for a record write. CardDesign edits both grids in step, and the load and save
 * functions refuse a pair whose sizes differ.
 */
#include "personnel/rules/card_rules.h"

#include <algorithm>

#include "core/card/default_card.h"
#include "core/files/files.h"
#include "core/text/text.h"
#include "personnel/rules/table_swap.h"

namespace kelvra::personnel {

namespace {

bool IsDepartmentValueCell(const CardSheet& reference, int r, int c) {
  return reference.CellText(r, c - 1) == kDepartmentField;
}

const FieldDef* FieldNamed(const std::vector<FieldDef>& fields, std::string_view name) {
  if (name.empty()) return nullptr;
  for (const FieldDef& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}

std::string LastPathPart(const std::string& path) {
  const size_t at = path.rfind('\\');
  return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace

// The photo mark must match exactly, before trimming. Otherwise the text is read as a number: 8 is
// a date, 12 a memo, 0 or blank nothing, and any other number, such as 3, plain text.
CellDescriptor DescriptorOf(std::string_view text) {
  if (text == kPhotoDescriptor) return CellDescriptor::Photo;
  const std::string trimmed = TrimText(text);
  if (trimmed.empty()) return CellDescriptor::None;
  const double code = TextToNumber(trimmed);
  if (code == 0) return CellDescriptor::None;
  if (code == 8) return CellDescriptor::Date;
  if (code == 12) return CellDescriptor::Memo;
  return CellDescriptor::Text;
}

// Scans row by row from the left and stops at the first memo cell, whose row starts the clauses. A
// photo or number cell after that point is not found; a place not found stays 0. The first photo
// and the first number win.
CardPlaces FindCardPlaces(const CardSheet& reference) {
  CardPlaces places;
  for (int r = 1; r <= reference.RowCount(); ++r)
    for (int c = 1; c <= reference.ColumnCount(); ++c) {
      const std::string& text = reference.CellText(r, c);
      if (text == kPhotoDescriptor && places.photoRow == 0) {
        places.photoRow = r;
        places.photoCol = c;
        continue;
      }
      // The value cell is the one to the right of the label, so a label in the last column has
      // none and is passed over.
      if (text == kNumberField && places.numberRow == 0 && c < reference.ColumnCount()) {
        places.numberRow = r;
        places.numberCol = c + 1;
        continue;
      }
      if (DescriptorOf(text) != CellDescriptor::Memo || IsDepartmentValueCell(reference, r, c))
        continue;
      // The photo field's type code beside the photo cell is no clause.
      if (reference.CellText(r, c - 1) == kPhotoDescriptor) continue;
      places.firstClauseRow = r;
      return places;
    }
  return places;
}

// The order of the tests matters: photo and department cells keep their editors even below the
// first clause row. With that row at 6, a date cell in row 5 gets the date editor and one in row 6
// the clause editor. When no clause row was found, every remaining cell is a clause.
CellEditor EditorOfCell(const CardSheet& reference, const CardPlaces& places, int r, int c) {
  if (!reference.Valid(r, c)) return CellEditor::None;
  const std::string& d = reference.CellText(r, c);
  if (d == kPhotoDescriptor) return CellEditor::Photo;
  if (IsDepartmentValueCell(reference, r, c)) return CellEditor::Department;
  if (places.firstClauseRow == 0 || r >= places.firstClauseRow) return CellEditor::Clause;
  return DescriptorOf(d) == CellDescriptor::Date ? CellEditor::Date : CellEditor::Choice;
}

// Adds up the columns merged to the right of c, then scales and cuts to a whole number. Columns of
// 130 and 135 units give 265 / 2.6 = 101, less an inset of 4 = 97. A negative result becomes 0.
int CellEditorWidth(const CardSheet& card, int r, int c, int inset) {
  int units = card.ColumnWidth(c);
  for (int k = c; k < card.ColumnCount() && card.IsMergedWithRight(r, k); ++k)
    units += card.ColumnWidth(k + 1);
  return std::max(0, static_cast<int>(units / 2.6) - inset);
}

std::string CheckCardMatch(const CardSheet& card, const CardSheet& reference) {
  // Tested first, because two empty sheets would otherwise count as matching.
  if (card.RowCount() == 0 || card.ColumnCount() == 0) return "人事登记卡是空的";
  if (card.RowCount() != reference.RowCount() || card.ColumnCount() != reference.ColumnCount())
    return "人事登记卡(" + std::to_string(card.RowCount()) + "行" +
           std::to_string(card.ColumnCount()) + "列)与参照表(" +
           std::to_string(reference.RowCount()) + "行" + std::to_string(reference.ColumnCount()) +
           "列)不一致";
  return "";
}

// Needs both grids: the code comes from the reference, the field name from the card cell to its
// left, which is why columns start at 2. The photo is left out here, since CardValues takes its
// path separately.
std::vector<CardBinding> CardBindings(const CardSheet& card, const CardSheet& reference,
                                      const std::vector<FieldDef>& fields) {
  std::vector<CardBinding> out;
  for (int r = 1; r <= reference.RowCount(); ++r)
    for (int c = 2; c <= reference.ColumnCount(); ++c) {
      const CellDescriptor d = DescriptorOf(reference.CellText(r, c));
      if (d == CellDescriptor::None || d == CellDescriptor::Photo) continue;
      const FieldDef* f = FieldNamed(fields, card.CellText(r, c - 1));
      if (!f || f->name == kPhotoField) continue;
      out.push_back({r, c, f->name, f->type, f->type == FieldType::Text ? f->width : 0});
    }
  return out;
}

void FillCard(CardSheet* card, const std::vector<FieldDef>& fields, const PersonTexts& person) {
  for (int r = 1; r <= card->RowCount(); ++r)
    for (int c = 2; c <= card->ColumnCount(); ++c) {
      // Only blank cells are written, which protects the printed labels. A card still holding one
      // person's texts therefore keeps them, so another person needs a fresh copy.
      if (!card->CellText(r, c).empty()) continue;
      const std::string& label = card->CellText(r, c - 1);
      if (label == kPhotoField || !FieldNamed(fields, label)) continue;
      auto it = person.find(label);
      if (it == person.end()) continue;
      // A department stored as A\B\C shows as C.
      card->SetCellText(r, c, label == kDepartmentField ? LastPathPart(it->second) : it->second);
    }
}

std::vector<std::pair<std::string, std::string>> CardValues(
    const CardSheet& card, const std::vector<CardBinding>& bindings,
    const std::vector<FieldDef>& fields, const std::string& photoPath,
    const std::string& departmentPath) {
  std::map<std::string, std::string> byName;
  for (const CardBinding& b : bindings) byName[b.field] = card.CellText(b.row, b.col);
  // These two replace whatever the cells gave. The card shows only the last part of the department
  // path, so reading it back from there would lose the levels above.
  if (FieldNamed(fields, kPhotoField)) byName[kPhotoField] = photoPath;
  if (FieldNamed(fields, kDepartmentField)) byName[kDepartmentField] = departmentPath;
  std::vector<std::pair<std::string, std::string>> out;
  // The result follows the table's field order, and fields that are not on the card are left out.
  for (const FieldDef& f : fields) {
    auto it = byName.find(f.name);
    if (it != byName.end()) out.push_back(*it);
  }
  return out;
}

std::string CheckCardForSave(const CardPlaces& places, const CardSheet& card) {
  if (places.numberRow == 0 || !card.Valid(places.numberRow, places.numberCol))
    return "卡片上没有档案编号栏，请先在卡片设计中放入档案编号";
  const std::string number = TrimText(card.CellText(places.numberRow, places.numberCol));
  if (number.empty()) return "档案编号不能为空，请填写";
  return "";
}

// Returns -1 when there is nowhere to go. With 5 rows, 3 gives 2, 0 gives -1, no selection gives
// the first row, and an outdated 7 gives the last row, 4.
int PreviousRosterRow(int selected, int rowCount) {
  if (rowCount <= 0) return -1;
  if (selected < 0) return 0;
  if (selected >= rowCount) return rowCount - 1;
  return selected == 0 ? -1 : selected - 1;
}

int NextRosterRow(int selected, int rowCount) {
  if (rowCount <= 0) return -1;
  if (selected < 0) return 0;
  if (selected >= rowCount) return rowCount - 1;
  // A selection past the end was handled above, so this gives -1 just for the last row itself.
  return selected >= rowCount - 1 ? -1 : selected + 1;
}

bool CardDesign::InsertRowAbove(int r) {
  if (!card.Valid(r, 1) || !card.InsertRows(r) || !reference.InsertRows(r)) return false;
  if (r > 1) card.SetStyle(r - 1, 1, r - 1, card.ColumnCount(), kRowLineStyle);
  return true;
}

bool CardDesign::InsertRowBelow(int r) {
  if (!card.Valid(r, 1) || !card.InsertRows(r + 1) || !reference.InsertRows(r + 1)) return false;
  card.SetStyle(r + 1, 1, r + 1, card.ColumnCount(), kRowLineStyle);
  return true;
}

bool CardDesign::DeleteRow(int r) {
  // The last remaining row stays, because CheckCardMatch refuses a card without rows.
  if (!card.Valid(r, 1) || card.RowCount() <= 1) return false;
  return card.DeleteRows(r) && reference.DeleteRows(r);
}

bool CardDesign::InsertColumnBefore(int c) {
  if (!card.Valid(1, c) || !card.InsertColumns(c) || !reference.InsertColumns(c)) return false;
  if (c > 1 && card.RowCount() >= 2) card.SetStyle(2, c - 1, card.RowCount(), c - 1, kBoxStyle);
  return true;
}

bool CardDesign::InsertColumnAfter(int c) {
  if (!card.Valid(1, c) || !card.InsertColumns(c + 1) || !reference.InsertColumns(c + 1))
    return false;
  // The box style starts at row 2, so row 1 is left as it is and a card of one row gets no boxes.
  if (card.RowCount() >= 2) card.SetStyle(2, c + 1, card.RowCount(), c + 1, kBoxStyle);
  return true;
}

bool CardDesign::DeleteColumn(int c) {
  if (!card.Valid(1, c) || card.ColumnCount() <= 1) return false;
  return card.DeleteColumns(c) && reference.DeleteColumns(c);
}

bool CardDesign::Merge(int r1, int c1, int r2, int c2) {
  if (!card.Valid(r1, c1) || !card.Valid(r2, c2)) return false;
  // The card goes first, so a merge it refuses leaves the reference untouched.
  if (!card.Merge(r1, c1, r2, c2)) return false;
  reference.Merge(r1, c1, r2, c2);
  return true;
}

bool CardDesign::Split(int r, int c, int r2, int c2) {
  const CellRange* area = card.MergeAt(r, c);
  if (!area) return false;
  // Copied before the split, because area points at the card's own merge, which the split removes.
  const CellRange range = *area;
  card.Split(r, c);
  reference.Split(r, c);
  (void)r2;
  (void)c2;
  card.SetStyle(range.row1, range.col1, range.row2, range.col2, kBoxStyle);
  return true;
}

// Writes the pair that CardBindings looks for. Picking a date field with code 8 at (2,1) puts the
// name there in both grids and 8 at (2,2) in the reference, so card cell (2,2) takes the date. An
// empty name clears the code too. In the last column there is no room for a code, so nothing is
// bound.
void CardDesign::PickField(int r, int c, const std::string& name, const std::string& typeCode) {
  if (!card.Valid(r, c)) return;
  card.SetCellText(r, c, name);
  reference.SetCellText(r, c, name);
  if (reference.Valid(r, c + 1)) reference.SetCellText(r, c + 1, name.empty() ? "" : typeCode);
}

std::string SaveCardFiles(const RosterFiles& files, const CardDesign& design) {
  std::string bad = CheckCardMatch(design.card, design.reference);
  if (!bad.empty()) return bad;
  // Works on copies, so marking the cells and copying the metrics do not alter the design still
  // being edited.
  CardSheet card = design.card;
  CardSheet reference = design.reference;
  MarkCardCellsForUse(&card, reference);
  reference.CopyMetricsFrom(card);

  HrFolderChange change(files, kCardDesignOperation);
  std::string error;
  // Both sheets are staged before the one commit, since a new card beside an old reference could
  // differ in size and be refused on loading.
  if (!change.Begin(&error) || !change.StageFile("drk.grd", card.Save(), &error) ||
      !change.StageFile("czy.grd", reference.Save(), &error) || !change.Commit(&error))
    return "卡片文件写入失败：" + error;
  return "";
}

std::string SaveCardFiles(const std::string& hrFolder, const CardDesign& design) {
  RosterFiles files;
  files.programFolder = PathParent(hrFolder);
  files.hrFolder = hrFolder;
  return SaveCardFiles(files, design);
}

std::string LoadCardFiles(const std::string& hrFolder, CardSheet* card, CardSheet* reference) {
  CardSheet c, r;
  std::string error;
  if (!LoadCardSheetFile(hrFolder + "\\drk.grd", &c, &error))
    return "卡片文件drk.grd不能读取：" + error;
  if (!LoadCardSheetFile(hrFolder + "\\czy.grd", &r, &error))
    return "参照文件czy.grd不能读取：" + error;
  std::string bad = CheckCardMatch(c, r);
  if (!bad.empty()) return bad;
  *card = std::move(c);
  *reference = std::move(r);
  return "";
}

}  // namespace kelvra::personnel
