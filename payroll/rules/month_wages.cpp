#include "payroll/rules/month_wages.h"

#include <utility>

#include "core/files/files.h"
#include "core/table/table_io.h"
#include "core/text/money.h"
#include "core/text/text.h"
#include "payroll/rules/wage_account_set.h"
#include "payroll/rules/wage_voucher.h"

namespace kelvra {

std::optional<MonthWageRecord> FindMonthWageRecord(TableDatabase& db, const std::string& path,
                                                   std::string_view password,
                                                   std::string_view setName, std::string_view year,
                                                   std::string_view month, bool* readable,
                                                   std::string* error) {
  if (readable) *readable = false;
  if (error) error->clear();
  auto fail = [&]() -> std::optional<MonthWageRecord> {
    if (error) *error = db.LastError().empty() ? std::string("未知错误") : db.LastError();
    db.Close();
    return std::nullopt;
  };
  if (!db.Open(path, password)) return fail();
  std::optional<MonthWageRecord> found;
  for (db.First(); !db.Eof(); db.Next()) {
    bool deleted = false;
    std::string y, m, set;
    if (!db.ReadDeleted(&deleted) ||
        (!deleted && (!db.ReadText("年", &y) || !db.ReadText("月", &m) ||
                      !db.ReadText("帐套", &set))))
      return fail();
    if (deleted || y != year || m != month || set != setName) continue;
    MonthWageRecord r;
    r.setName = std::string(setName);
    r.year = std::string(year);
    r.month = std::string(month);
    if (!db.ReadText("数据", &r.data) || !db.ReadText("表头", &r.header)) return fail();
    r.splitCount = static_cast<int>(TextToNumber(db.GetText("分割号")));
    r.grossCents = LeadingCents(db.GetText("应发"));
    r.deductionCents = LeadingCents(db.GetText("应扣"));
    found = std::move(r);
    break;
  }
  db.Close();
  if (readable) *readable = true;
  return found;
}

bool ReadMonthWageRecords(TableDatabase& db, const std::string& path, std::string_view password,
                          std::vector<MonthWageRecord>* records) {
  records->clear();
  if (!db.Open(path, password)) return false;
  bool ok = true;
  for (db.First(); !db.Eof(); db.Next()) {
    bool deleted = false;
    if (!db.ReadDeleted(&deleted)) {
      ok = false;
      break;
    }
    if (deleted) continue;
    MonthWageRecord r;
    if (!db.ReadText("帐套", &r.setName) || !db.ReadText("年", &r.year) ||
        !db.ReadText("月", &r.month) || !db.ReadText("数据", &r.data) ||
        !db.ReadText("表头", &r.header)) {
      ok = false;
      break;
    }
    r.splitCount = static_cast<int>(TextToNumber(db.GetText("分割号")));
    r.grossCents = LeadingCents(db.GetText("应发"));
    r.deductionCents = LeadingCents(db.GetText("应扣"));
    records->push_back(std::move(r));
  }
  db.Close();
  if (!ok) records->clear();
  return ok;
}

bool WriteMonthWageRecord(TableDatabase& db, const std::string& path, std::string_view password,
                          const MonthWageRecord& r) {
  if (!db.Open(path, password)) return false;
  bool found = false;
  for (db.First(); !db.Eof(); db.Next()) {
    if (!db.IsDeleted() && db.GetText("年") == r.year && db.GetText("月") == r.month &&
        db.GetText("帐套") == r.setName) {
      found = true;
      break;
    }
  }
  std::string split = std::to_string(r.splitCount);
  bool ok;
  if (found) {
    // The stored header and its split count always go together, so a month keeps reading
    // with the items it was saved with.
    ok = db.SetFields({{"表头", r.header},
                       {"数据", r.data},
                       {"分割号", split},
                       {"应发", FormatCents(r.grossCents)},
                       {"应扣", FormatCents(r.deductionCents)}});
  } else {
    ok = db.Append({r.setName, r.year, r.month, r.data, r.header, split, FormatCents(r.grossCents),
                    FormatCents(r.deductionCents)});
  }
  ok = ok && db.TextsFit();  // a cut set name or year would not be found again
  ok = ok && db.Flush();
  bool closed = db.Close();
  return ok && closed;
}

int WageYear(std::string_view text) {
  std::string t = TrimText(text);
  if (t.size() != 4) return 0;
  for (char c : t)
    if (c < '0' || c > '9') return 0;
  int year = std::stoi(t);
  return year >= 2000 && year <= 3000 ? year : 0;
}

int WageMonth(std::string_view text) {
  if (text.empty() || text.size() > 2) return 0;
  for (char c : text)
    if (c < '0' || c > '9') return 0;
  int month = std::stoi(std::string(text));
  return month >= 1 && month <= 12 ? month : 0;
}

std::string MonthWageFileName(std::string_view setName, std::string_view year,
                              std::string_view month) {
  return std::string(setName) + std::string(year) + "年" + std::string(month) + "月";
}

const char* MonthWageSaveMessage(MonthWageSaveOutcome outcome) {
  switch (outcome) {
    case MonthWageSaveOutcome::Saved: return "保持成功";
    case MonthWageSaveOutcome::MissingTime: return "请填写时间";
    case MonthWageSaveOutcome::BadYear: return "年度应在2000至3000之间";
    case MonthWageSaveOutcome::MissingSet: return "请选择帐套";
    case MonthWageSaveOutcome::Failed: break;
  }
  return "保存失败";
}

namespace {

// The note of a save under way: one line per file, "<file>\t<its copy>".
std::string NotePath(const std::string& programFolder) {
  return JoinPath(JoinPath(programFolder, "lsk"), "gzbc.swp");
}

using FilePairs = std::vector<std::pair<std::string, std::string>>;

bool CopyChecked(const std::string& from, const std::string& to) {
  std::string bytes, back;
  return TableReadWholeFile(from, &bytes) && TableWriteFileAtomic(to, bytes) &&
         TableReadWholeFile(to, &back) && back == bytes;
}

// Puts each copy back over its file, with whatever logs the store left beside the file removed
// first (they belong to the cut-off save), then removes the note.
bool RestorePairs(const FilePairs& pairs, const std::string& note) {
  bool ok = true;
  for (const auto& [file, copy] : pairs) {
    for (const char* leftover : {".wal", ".swp", ".new"})
      ok = TableRemoveFile(file + leftover) && ok;
    std::string bytes;
    ok = TableReadWholeFile(copy, &bytes) && TableWriteFileAtomic(file, bytes) && ok;
  }
  return ok && TableRemoveFile(note);
}

FilePairs ReadNote(const std::string& text) {
  FilePairs pairs;
  for (const std::string& line : SplitAtByteCopy(text, '\n')) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    pairs.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return pairs;
}

MonthWageSaveOutcome Fail(std::string* detail, std::string why) {
  if (detail) *detail = std::move(why);
  return MonthWageSaveOutcome::Failed;
}

}  // namespace

bool RecoverMonthWageSave(const std::string& programFolder) {
  std::string note = NotePath(programFolder);
  if (!TableFileExists(note)) return true;
  std::string text;
  if (!TableReadWholeFile(note, &text)) return false;
  return RestorePairs(ReadNote(text), note);
}

MonthWageSaveOutcome SaveMonthWages(TableDatabase& db, const MonthWageSaveRequest& q,
                                    std::string* detail) {
  if (TrimText(q.yearText).empty() || q.monthText.empty()) return MonthWageSaveOutcome::MissingTime;
  int year = WageYear(q.yearText), month = WageMonth(q.monthText);
  if (year == 0) return MonthWageSaveOutcome::BadYear;
  if (month == 0) return MonthWageSaveOutcome::MissingTime;
  if (q.setName.empty() || !CheckAccountSetName(q.setName, {}).empty())
    return MonthWageSaveOutcome::MissingSet;
  if (!RecoverMonthWageSave(q.programFolder)) return Fail(detail, "上次未完成的保存无法恢复");

  std::string gzzt = JoinPath(q.payrollFolder, "gzzt.edb");
  std::string gzjl = JoinPath(q.payrollFolder, "gzjl.edb");
  std::string pz = JoinPath(q.accountingFolder, "pz.edb");
  std::optional<WageAccountSet> set = FindWageAccountSet(db, gzzt, q.password, q.setName);
  if (!set) return MonthWageSaveOutcome::MissingSet;
  // Opening settles what an earlier cut-off write left in the store's logs, so the files
  // copied below are the tables as they stand.
  for (const std::string& table : {gzjl, pz}) {
    if (!db.Open(table, q.password)) return Fail(detail, db.LastError());
    if (!db.Close()) return Fail(detail, db.LastError());
  }

  std::string lsk = JoinPath(q.programFolder, "lsk");
  MakeFolderPath(lsk);
  FilePairs pairs = {{pz, JoinPath(lsk, "pzbf.edb")},
                     {MemoPathOf(pz), JoinPath(lsk, "pzbf.edt")},
                     {gzjl, JoinPath(lsk, "jlbf.edb")},
                     {MemoPathOf(gzjl), JoinPath(lsk, "jlbf.edt")}};
  std::string monthFile =
      JoinPath(q.payrollFolder, MonthWageFileName(q.setName, q.yearText, q.monthText));
  if (TableFileExists(monthFile)) pairs.emplace_back(monthFile, JoinPath(lsk, "wjbf"));
  std::string noteText;
  for (const auto& [file, copy] : pairs) {
    if (!CopyChecked(file, copy)) return Fail(detail, "无法复制" + file);
    noteText += file + "\t" + copy + "\n";
  }
  std::string note = NotePath(q.programFolder);
  if (!TableWriteFileAtomic(note, noteText)) return Fail(detail, "无法写入" + note);

  MonthWageRecord record;
  record.setName = q.setName;
  record.year = TrimText(q.yearText);
  record.month = q.monthText;
  record.data = q.data;
  record.header = q.header;
  record.splitCount = q.splitCount;
  record.grossCents = q.grossCents;
  record.deductionCents = q.deductionCents;
  std::string why;
  bool ok = WriteMonthWageRecord(db, gzjl, q.password, record);
  if (!ok) why = "工资记录：" + db.LastError();
  if (ok) {
    WageVoucher voucher;
    voucher.year = year;
    voucher.month = month;
    voucher.day = VoucherDay(year, month, q.todaysDay);
    voucher.setName = q.setName;
    voucher.ledgerAccount = set->ledgerAccount;
    voucher.detailAccount = set->detailAccount;
    voucher.netCents = q.netCents;
    voucher.operatorName = q.operatorName;
    ok = PostWageVoucher(db, pz, q.password, voucher);
    if (!ok) why = "凭证：" + db.LastError();
  }
  db.CloseAll();
  if (ok && TableRemoveFile(note)) return MonthWageSaveOutcome::Saved;
  if (ok) why = "无法删除" + note;
  RestorePairs(pairs, note);
  return Fail(detail, why);
}

}  // namespace kelvra
