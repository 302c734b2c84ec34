/*
 * Builds the standard personnel card as two sheets of equal size and writes them to disk. The card
 * holds what is shown; the reference holds field names with their type codes in the cells to the
 * right, and the photo descriptor. The field list is parsed from the design text, BuildDefaultCard
 * lays it out, and the marking functions then derive each cell's state from both sheets. Marking
 * has to come after the texts are placed, because an empty card cell is what counts as an input
 * cell.
 */
#include "core/card/default_card.h"

#include "core/files/files.h"
#include "core/text/text.h"

namespace kelvra {
namespace {

// The roster's default table-style design: name!type!length entries joined by "&".
constexpr const char* kDefaultDesign =
    "在职职位!10!10&文化程度!10!10&所学专业!10!10&岗位!10!10&性别!10!6&出生年月!8!14&职称!10!10&"
    "民族!10!10&婚况!10!10&籍贯!10!10&身高!10!6&体重!10!6&入本单位时间!8!18&参加工作时间!8!18&"
    "原工作单位!10!30&毕业学校!10!24&银行帐号!10!20&养老保险帐号!10!20&医疗保险帐号!10!20&"
    "身份证号码!10!22&手机号码!10!15&电子邮件!10!20&住宅电话!10!14&家庭住址!10!30&户口所在地!10!16";
constexpr const char* kDefaultClauses = "个人简历&家庭成员&奖惩记录&培训记录";

constexpr int kPairsPerRow = 3;
// Three pairs of label and value fill columns 1 to 6, so the photo is in column 7.
constexpr int kPhotoColumn = kPairsPerRow * 2 + 1;
constexpr int kPhotoRows = 5;
constexpr int kLabelWidth = 234;  // 90 px at 2.6 units per pixel
constexpr int kValueWidth = 338;  // 130 px
constexpr int kPhotoWidth = 364;  // 140 px
constexpr int kFieldRowHeight = 26;
constexpr int kTitleRowHeight = 40;
constexpr int kClauseRowHeight = 90;
constexpr int kBoxStyle = 63;

}  // namespace

std::vector<CardFieldSpec> DefaultCardFields() {
  std::vector<CardFieldSpec> fields = {{"档案编号", "10"}, {"姓名", "10"}};
  for (const auto& entry : SplitText(kDefaultDesign, "&")) {
    auto parts = SplitText(entry, "!");
    if (parts.size() < 2) continue;
    // Type "8" is kept and any other becomes "10"; the length part is not used. "出生年月!8!14" gives
    // {"出生年月", "8"}.
    fields.push_back({parts[0], parts[1] == "8" ? "8" : "10"});
  }
  fields.push_back({"部门", "12"});
  return fields;
}

std::vector<std::string> DefaultCardClauses() { return SplitText(kDefaultClauses, "&"); }

void BuildDefaultCard(const std::vector<CardFieldSpec>& fields,
                      const std::vector<std::string>& clauses, CardSheet* card,
                      CardSheet* reference) {
  // 部门 gets a row of its own with a wide value cell: its text is a whole department path.
  std::vector<CardFieldSpec> plain;
  // Points into the caller's vector, which is not changed here. If several fields have this name,
  // the last one is placed.
  const CardFieldSpec* department = nullptr;
  for (const auto& f : fields) {
    if (f.name == "部门")
      department = &f;
    else
      plain.push_back(f);
  }
  // Rounds up: the default list has 27 plain fields and fills 9 rows, while a 28th would open a
  // tenth.
  int fieldRows = static_cast<int>((plain.size() + kPairsPerRow - 1) / kPairsPerRow);
  // The photo spans rows 2 to 6, so a short field list still needs five rows for that merge to fit
  // beside it.
  if (fieldRows < kPhotoRows) fieldRows = kPhotoRows;
  int rows = 1 + fieldRows + (department ? 1 : 0) + static_cast<int>(clauses.size());
  *card = CardSheet(rows, kPhotoColumn);
  *reference = CardSheet(rows, kPhotoColumn);

  card->SetCellText(1, 1, "人 事 登 记 卡");
  card->Merge(1, 1, 1, kPhotoColumn);
  card->SetRowHeight(1, kTitleRowHeight);
  for (int c = 1; c <= kPhotoColumn; ++c)
    card->SetColumnWidth(c, c == kPhotoColumn ? kPhotoWidth : (c % 2 ? kLabelWidth : kValueWidth));

  auto place = [&](int row, int col, const CardFieldSpec& f) {
    // The card gets the name alone. Its value cell at col + 1 stays empty, and MarkCardCellsForUse
    // later opens it for input because of that.
    card->SetCellText(row, col, f.name);
    reference->SetCellText(row, col, f.name);
    reference->SetCellText(row, col + 1, f.typeCode);
  };
  for (size_t i = 0; i < plain.size(); ++i) {
    int row = 2 + static_cast<int>(i) / kPairsPerRow;
    // Labels fall on the odd columns 1, 3 and 5. Field index 4 goes to row 2 + 4 / 3 = 3 and
    // column 1 + 2 * 1 = 3.
    int col = 1 + 2 * (static_cast<int>(i) % kPairsPerRow);
    place(row, col, plain[i]);
  }
  for (int r = 2; r <= 1 + fieldRows; ++r) card->SetRowHeight(r, kFieldRowHeight);

  // Photo area: the top rows of the last column, one merged cell.
  card->SetCellText(2, kPhotoColumn, kPhotoDescriptor);
  // The reference needs the descriptor too: the marking functions look for the photo cell there,
  // not on the card.
  reference->SetCellText(2, kPhotoColumn, kPhotoDescriptor);
  card->Merge(2, kPhotoColumn, 1 + kPhotoRows, kPhotoColumn);

  // With the default 9 field rows, 部门 takes row 11 and the four clauses rows 12 to 15.
  int row = 2 + fieldRows;
  if (department) {
    place(row, 1, *department);
    card->Merge(row, 2, row, kPhotoColumn);
    card->SetRowHeight(row, kFieldRowHeight);
    ++row;
  }
  for (const auto& clause : clauses) {
    place(row, 1, {clause, "12"});
    card->Merge(row, 2, row, kPhotoColumn);
    card->SetRowHeight(row, kClauseRowHeight);
    ++row;
  }
  card->SetStyle(2, 1, rows, kPhotoColumn, kBoxStyle);
  // Copied once all heights and widths of the card are set, so that both sheets line up.
  reference->CopyMetricsFrom(*card);
  MarkCardCellsForUse(card, *reference);
}

void MarkCardCellsForUse(CardSheet* card, const CardSheet& reference) {
  for (int r = 1; r <= card->RowCount(); ++r)
    for (int c = 1; c <= card->ColumnCount(); ++c) {
      // The photo test comes first: that card cell holds the descriptor text and would otherwise
      // be locked like a label. Its mark is left as it was. Cells hidden under a merged area are
      // empty and so are treated as input cells.
      if (reference.CellText(r, c) == kPhotoDescriptor) {
        card->SetReadOnly(r, c, false);
        card->SetPictureMode(r, c, 3);
      } else if (card->CellText(r, c).empty()) {
        card->SetReadOnly(r, c, false);
        card->SetMark(r, c, 1);
      } else {
        card->SetReadOnly(r, c, true);
        card->SetMark(r, c, 0);
      }
    }
}

void MarkCardCellsForDesign(CardSheet* card, const CardSheet& reference) {
  for (int r = 1; r <= card->RowCount(); ++r)
    for (int c = 1; c <= card->ColumnCount(); ++c) {
      // In design every cell can be edited, labels included. The marks still tell empty cells (1)
      // from filled ones (0), as in use.
      card->SetReadOnly(r, c, false);
      if (reference.CellText(r, c) == kPhotoDescriptor)
        card->SetPictureMode(r, c, 1);
      else
        card->SetMark(r, c, card->CellText(r, c).empty() ? 1 : 0);
    }
}

std::string DefaultCardFile() {
  CardSheet card, reference;
  BuildDefaultCard(DefaultCardFields(), DefaultCardClauses(), &card, &reference);
  return card.Save();
}

std::string DefaultReferenceFile() {
  CardSheet card, reference;
  BuildDefaultCard(DefaultCardFields(), DefaultCardClauses(), &card, &reference);
  return reference.Save();
}

bool SaveCardSheetFile(const std::string& path, const CardSheet& sheet, std::string* error) {
  return WriteWholeFile(path, sheet.Save(), error);
}

bool LoadCardSheetFile(const std::string& path, CardSheet* sheet, std::string* error) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes, error)) return false;
  return sheet->Load(bytes, error);
}

bool WriteDefaultCardFilesIfMissing(const std::string& hrFolder, std::string* error) {
  const std::string card = hrFolder + "\\drk.grd";
  if (IsRegularFile(card)) return true;
  // The card file is written last because its presence is the sign that the defaults exist. If the
  // reference fails, && skips the card, and the next call tries both again.
  return WriteWholeFile(hrFolder + "\\czy.grd", DefaultReferenceFile(), error) &&
         WriteWholeFile(card, DefaultCardFile(), error);
}

}  // namespace kelvra
