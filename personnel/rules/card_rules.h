// The registration card as the roster editor and the card designer use it: what each cell of
// the reference grid says about its card cell, which value cells bind which roster fields, the
// card filled from a person, the checks before a person is written, the designer's row, column
// and merge steps applied to the card and its reference grid alike, and the two card files
// written together.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/card/card_sheet.h"
#include "core/table/table_format.h"
#include "personnel/rules/roster_files.h"

namespace kelvra::personnel {

inline constexpr char kNumberField[] = "档案编号";
inline constexpr char kDepartmentField[] = "部门";
inline constexpr char kPhotoField[] = "照片";

// What the reference grid's text says about the card cell at the same place.
enum class CellDescriptor { None, Text, Date, Memo, Photo };
CellDescriptor DescriptorOf(std::string_view text);

// The editor a card cell gets.
enum class CellEditor { None, Photo, Department, Choice, Date, Clause };

// The fixed places of a card, found in its reference grid (rows and columns from 1, 0 for none).
struct CardPlaces {
  int photoRow = 0, photoCol = 0;
  int numberRow = 0, numberCol = 0;  // the value cell right of the 档案编号 label
  int firstClauseRow = 0;            // rows from here on hold clause texts; 0 for none
};
// Scans rows top-down, cells left to right. The first "12" cell that is no department value
// cell, no photo cell and not the photo cell's right neighbour starts the clause rows; photo and
// number cells are only taken before it.
CardPlaces FindCardPlaces(const CardSheet& reference);

// The editor of card cell (r, c).
CellEditor EditorOfCell(const CardSheet& reference, const CardPlaces& places, int r, int c);

// The width in pixels of the cell editor: the cell's column and the columns merged to its right,
// in sheet units divided by 2.6, less `inset`.
int CellEditorWidth(const CardSheet& card, int r, int c, int inset);

// "" when the card and its reference grid fit together, else the reason the user sees.
std::string CheckCardMatch(const CardSheet& card, const CardSheet& reference);

// A value cell bound to a roster field: its reference text is a non-zero number and the label
// to its left names a field of the table.
struct CardBinding {
  int row = 0, col = 0;
  std::string field;
  FieldType type = FieldType::Text;
  int width = 0;  // text fields: bytes the field holds
};
std::vector<CardBinding> CardBindings(const CardSheet& card, const CardSheet& reference,
                                      const std::vector<FieldDef>& fields);

// One person as the card shows it: field texts by name (dates as the store's text, empty dates
// empty).
using PersonTexts = std::map<std::string, std::string>;

// Fills the empty cells whose left neighbour names a field; 部门 shows the last part of its path.
void FillCard(CardSheet* card, const std::vector<FieldDef>& fields, const PersonTexts& person);

// The values the card writes, by field name, in table order: the bound cells, then 照片 and 部门
// from the editor's boxes.
std::vector<std::pair<std::string, std::string>> CardValues(
    const CardSheet& card, const std::vector<CardBinding>& bindings,
    const std::vector<FieldDef>& fields, const std::string& photoPath,
    const std::string& departmentPath);

// "" when the card may be written, else the message naming the fault: no number cell, an empty
// 档案编号. (Each value against its field's width is checked by the write itself, on the open
// table: AddCardPerson, ModifyCardPerson.)
std::string CheckCardForSave(const CardPlaces& places, const CardSheet& card);

// Rows of the roster to page to: the row or -1 when the end is reached. Nothing selected pages
// to the first row; a selection past the end to the last.
int PreviousRosterRow(int selected, int rowCount);
int NextRosterRow(int selected, int rowCount);

// --- the designer --------------------------------------------------------------------------
inline constexpr int kRowLineStyle = 53;
inline constexpr int kBoxStyle = 63;

struct CardDesign {
  CardSheet card;
  CardSheet reference;

  // Row and column steps at the current cell (r, c), on both sheets.
  bool InsertRowAbove(int r);
  bool InsertRowBelow(int r);
  bool DeleteRow(int r);
  bool InsertColumnBefore(int c);
  bool InsertColumnAfter(int c);
  bool DeleteColumn(int c);
  bool Merge(int r1, int c1, int r2, int c2);
  bool Split(int r, int c, int r2, int c2);
  // Binds a field (or, with an empty name, unbinds) at (r, c): the card and reference cell get
  // the name, the reference cell to the right the type code.
  void PickField(int r, int c, const std::string& name, const std::string& typeCode);
};

// The name of the card save that a recovery after a crash tells the user (the window's caption).
inline constexpr char kCardDesignOperation[] = "人事登记卡设计";

// Writes the card and the reference grid marked for the record card as one change: both are
// written beside the old files, then both replace them together (HrFolderChange); on any
// failure neither file is changed. "" or the reason.
std::string SaveCardFiles(const RosterFiles& files, const CardDesign& design);
// The same for the personnel folder `hrFolder` of the program folder that holds it.
std::string SaveCardFiles(const std::string& hrFolder, const CardDesign& design);
// Loads both files; "" or the reason (missing, damaged, not matching).
std::string LoadCardFiles(const std::string& hrFolder, CardSheet* card, CardSheet* reference);

}  // namespace kelvra::personnel
