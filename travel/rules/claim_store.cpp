/*
 * Keeps travel claims in a password-protected table and copies one month's claims into a working
 * table to choose from. EnsureClaimTable has to have made the claim table before the saving and
 * searching routines can open it, and FindMonthSheets has to have filled the working table before
 * LoadWorkingClaim can find anything there. The routines share the caller's TableDatabase and move
 * its cursor, so no position carries over from one call to the next. Saving appends first and
 * deletes afterwards, which keeps a claim on disk throughout a replacement.
 */
#include "travel/rules/claim_store.h"

#include <cmath>

#include "core/crypto/cipher.h"
#include "core/files/files.h"
#include "core/table/schema_catalogue.h"
#include "core/table/table_open.h"
#include "core/text/datetime.h"
#include "core/text/keyed_collection.h"
#include "core/text/text.h"

namespace kelvra {

namespace {

// The claim table's fields, as the catalogue names them: 编号, 日期, 表头, 内容.
const std::string& ClaimField(size_t i) {
  // The list is built once and not changed afterwards, so the references below stay valid. Padding
  // to four gives empty names when the schema is missing, instead of an index past the end. Those
  // references are bound during static initialisation, so FindTableSchema has to work that early.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    if (const TableSchema* s = FindTableSchema("clbx"))
      for (const FieldDef& f : s->fields) n.push_back(f.name);
    n.resize(4);
    return n;
  }();
  return names[i];
}
const std::string& kNumber = ClaimField(0);
const std::string& kDate = ClaimField(1);
const std::string& kHeader = ClaimField(2);
const std::string& kContent = ClaimField(3);

bool Open(TableDatabase& db, const std::string& path, const ModuleKeys& keys) {
  return OpenDataTable(db, path, keys.storedTablePassword, keys.keyText);
}

void Say(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Reads the record under the cursor, so the caller must have moved to one first.
TravelSheetRecord CurrentClaim(TableDatabase& db) {
  TravelSheetRecord r;
  r.number = static_cast<int32_t>(db.GetNumber(kNumber));
  r.date = db.GetDate(kDate);
  r.header = db.GetText(kHeader);
  r.content = db.GetText(kContent);
  return r;
}

}  // namespace

bool EnsureClaimTable(TableDatabase& db, const std::string& path, const ModuleKeys& keys,
                      std::string* error) {
  if (PathExists(path)) return true;
  const TableSchema* schema = FindTableSchema("clbx");
  if (!schema || !db.CreateTable(path, schema->fields)) {
    Say(error, "不能建立差旅费表：" + db.LastError());
    return false;
  }
  std::string password;
  // The chain stops at the first step that fails, and the plain password is wiped whichever step
  // that was. Close is tried only while a table is open, since the Open itself may have failed.
  bool ok = TablePasswordText(keys, &password) && db.Open(path) && db.SetPassword(password);
  WipeText(&password);
  if (!ok) Say(error, "不能设置差旅费表的密码：" + db.LastError());
  if (db.HasCurrent() && !db.Close()) ok = false;
  return ok;
}

ClaimSaveResult SaveClaim(TableDatabase& db, const std::string& path, const ModuleKeys& keys,
                          const TravelSheetRecord& record,
                          const std::function<bool()>& confirmReplace, std::string* error) {
  if (!Open(db, path, keys)) {
    Say(error, db.LastError());
    return ClaimSaveResult::kFailed;
  }
  const TableCondition same = TableCondition::Number(kNumber, record.number);
  db.First();
  const bool exists = db.FindNext(same);
  // An empty confirmReplace counts as a refusal, so an existing claim is not replaced without a
  // yes.
  if (exists && !(confirmReplace && confirmReplace())) {
    db.Close();
    return ClaimSaveResult::kCancelled;
  }
  // The new claim first: should the append fail, the old one is still there.
  if (!db.Append({TableValue(record.number), TableValue::Date(std::floor(record.date)),
                  TableValue(record.header), TableValue(record.content)})) {
    Say(error, db.LastError());
    db.Close();
    return ClaimSaveResult::kFailed;
  }
  bool ok = true;
  if (exists) {
    // The appended record matches the same condition, so its record number is noted to spare it
    // from the deletion. Replacing 7 in a table holding 7, 8 gives 7, 8, 7 after the append and 8,
    // 7 after the purge.
    const uint32_t added = db.RecordNumber();
    db.First();
    while (db.FindNext(same)) {
      if (db.RecordNumber() != added && !db.DeleteCurrent()) ok = false;
      // Without this step FindNext would stop at the record just handled again.
      if (!db.Next()) break;
    }
    if (ok && !db.Purge()) ok = false;
  }
  if (!ok) Say(error, db.LastError());
  if (!db.Close()) {
    // An error text from the deletion or purge is kept in preference to the one from Close.
    if (ok) Say(error, db.LastError());
    ok = false;
  }
  return ok ? ClaimSaveResult::kSaved : ClaimSaveResult::kFailed;
}

MonthSearch FindMonthSheets(TableDatabase& db, const std::string& claimPath,
                            const std::string& workPath, const ModuleKeys& keys, int year,
                            int month) {
  MonthSearch out;
  if (!Open(db, claimPath, keys)) {
    out.failed = true;
    out.error = db.LastError();
    return out;
  }
  out.anyStored = db.RecordCount() > 0;
  if (!out.anyStored) {
    db.Close();
    return out;
  }
  const bool copied = db.CopyInto(workPath, [&](const TableRecordView& r) {
    CivilDate d = SplitDate(r.Number(kDate));
    return d.year == year && d.month == month;
  });
  // The text is fetched before Close and the next Open can replace it; the empty check below then
  // leaves it alone.
  if (!copied) out.error = db.LastError();
  db.Close();
  if (!copied || !Open(db, workPath, keys)) {
    out.failed = true;
    if (out.error.empty()) out.error = db.LastError();
    return out;
  }
  out.anyInMonth = db.RecordCount() > 0;
  KeyedCollection<bool> listed;
  for (db.First(); !db.Eof(); db.Next()) {
    if (db.IsDeleted()) continue;
    std::string number = db.GetText(kNumber);
    if (listed.Add(number, true)) out.numbers.push_back(number);
  }
  db.Close();
  return out;
}

bool LoadWorkingClaim(TableDatabase& db, const std::string& workPath, const ModuleKeys& keys,
                      const std::string& numberText, TravelSheetRecord* out) {
  if (!Open(db, workPath, keys)) return false;
  db.First();
  const bool found = db.FindNext(TableCondition::Number(kNumber, TextToNumber(numberText)));
  // When no record matches, `*out` keeps what it held.
  if (found) *out = CurrentClaim(db);
  db.Close();
  return found;
}

std::vector<TravelSheetRecord> ReadAllClaims(TableDatabase& db, const std::string& path,
                                             const ModuleKeys& keys) {
  std::vector<TravelSheetRecord> out;
  // An empty result can therefore also mean that the table did not open.
  if (!Open(db, path, keys)) return out;
  for (db.First(); !db.Eof(); db.Next()) {
    if (!db.IsDeleted()) out.push_back(CurrentClaim(db));
  }
  db.Close();
  return out;
}

}  // namespace kelvra
