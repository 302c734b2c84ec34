// The registration card's rules that need no window: the default card and reference grid for
// the default roster fields, and the cell marking for design and for use in the record card.
#pragma once
#include <string>
#include <vector>

#include "core/card/card_sheet.h"

namespace kelvra {

// A roster field as the card binds it: its name and the table store's type code as text
// ("10" text, "8" date, "12" memo, "6" double, "3" integer).
struct CardFieldSpec {
  std::string name;
  std::string typeCode;
};

// The card descriptor that marks the photo cell.
inline constexpr const char* kPhotoDescriptor = "照片";

// Fields of the default roster design as the card shows them: 档案编号, 姓名, the designed
// fields in design order, then 部门. Clauses are listed separately.
std::vector<CardFieldSpec> DefaultCardFields();
std::vector<std::string> DefaultCardClauses();

// Lays out a card for the given fields and clauses: a title row, label/value pairs three to a
// row, a photo area at the right, the department row and one clause row per clause. The
// reference grid gets the field names in the label cells and the type codes in the value cells.
void BuildDefaultCard(const std::vector<CardFieldSpec>& fields,
                      const std::vector<std::string>& clauses, CardSheet* card,
                      CardSheet* reference);

// Saved state: empty cells editable with mark 1, the photo cell editable in picture mode 3,
// every other cell with text read-only with mark 0.
void MarkCardCellsForUse(CardSheet* card, const CardSheet& reference);
// Design state: every cell editable; empty cells mark 1, the photo cell picture mode 1, others mark
// 0.
void MarkCardCellsForDesign(CardSheet* card, const CardSheet& reference);

// The bytes of the default drk.grd (card) and czy.grd (reference grid).
std::string DefaultCardFile();
std::string DefaultReferenceFile();

// Card files on disk. Saving replaces the file whole (a crash leaves the old or the new file);
// loading fails with a reason on a missing or damaged file and leaves the sheet unchanged.
bool SaveCardSheetFile(const std::string& path, const CardSheet& sheet, std::string* error);
bool LoadCardSheetFile(const std::string& path, CardSheet* sheet, std::string* error);

// When `hrFolder`\drk.grd is missing, writes the default drk.grd and czy.grd there (czy.grd
// even when it exists, so the two always match). True when nothing was missing or both were
// written.
bool WriteDefaultCardFilesIfMissing(const std::string& hrFolder, std::string* error);

}  // namespace kelvra
