#include "payroll/rules/month_wages.h"

#include <utility>

#include "core/files/file_seam.h"
#include "core/files/files.h"
#include "core/files/journal.h"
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

// ---------------------------------------------------------------- the save

// The path of `full` below the program folder ("gzk\gzjl.edb"); false when it does not lie
// below it.
bool BelowProgramFolder(const std::string& programFolder, const std::string& full,
                        std::string* relative) {
  std::string root = programFolder;
  while (!root.empty() && EndsWithSeparator(root)) root.pop_back();
  if (root.empty() || full.size() <= root.size() + 1 ||
      !SameTextIgnoreCase(std::string_view(full).substr(0, root.size()), root) ||
      (full[root.size()] != '\\' && full[root.size()] != '/'))
    return false;
  *relative = full.substr(root.size() + 1);
  return !relative->empty();
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameTextIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Removes what the table store can leave beside a staged copy of a table or memo file (its log,
// its swap marker, the new files of a rewrite, the temporary file of a whole write), so a
// staged copy is always built afresh and nothing of it outlives its save. False when one stays.
bool RemoveStagedLeftovers(const std::string& staged) {
  const StoreFileChanges storeChanges;
  const std::string folder = PathParent(staged);
  const std::string prefix = PathFileName(staged) + ".";
  std::vector<FolderEntry> entries;
  if (!ListFolder(folder, &entries)) return !IsDirectory(folder);
  bool ok = true;
  for (const FolderEntry& e : entries)
    if (!e.isFolder && StartsWithIgnoreCase(e.name, prefix))
      ok = DeleteFileAt(JoinPath(folder, e.name)) && ok;
  return ok;
}

// Removes the temporary files a whole write of `file` leaves when it is cut off ("<name>.tmp"
// and digits).
bool RemoveTemporariesOf(const std::string& file) {
  const StoreFileChanges storeChanges;
  const std::string folder = PathParent(file);
  const std::string prefix = PathFileName(file) + ".tmp";
  std::vector<FolderEntry> entries;
  if (!ListFolder(folder, &entries)) return !IsDirectory(folder);
  bool ok = true;
  for (const FolderEntry& e : entries) {
    if (e.isFolder || e.name.size() == prefix.size() || !StartsWithIgnoreCase(e.name, prefix))
      continue;
    bool digits = true;
    for (size_t i = prefix.size(); i < e.name.size(); ++i)
      digits = digits && e.name[i] >= '0' && e.name[i] <= '9';
    if (digits) ok = DeleteFileAt(JoinPath(folder, e.name)) && ok;
  }
  return ok;
}

// The first leftover of the table store beside a staged table or its memo, or "".
std::string StagedLeftover(const std::string& stagedTable) {
  const std::string memo = MemoPathOf(stagedTable);
  for (const std::string& path :
       {stagedTable + ".wal", stagedTable + ".swp", stagedTable + ".new", memo + ".new"})
    if (IsRegularFile(path)) return path;
  return {};
}

// Copies a table file to its staged path, which nothing else reads: written there directly,
// flushed and read back (a cut-off copy is the staged content itself, which the journal drops).
bool CopyToStaged(const std::string& from, const std::string& to) {
  std::string bytes, back;
  if (!ReadWholeFile(from, &bytes, nullptr)) return false;
  {
    FileHandle f;
    if (!f.Open(to, FileHandle::Mode::kCreateTruncate)) return false;
    if ((!bytes.empty() && !f.WriteAt(0, bytes.data(), bytes.size())) || !f.Sync()) return false;
  }
  return ReadWholeFile(to, &back, nullptr) && back == bytes;
}

MonthWageSaveOutcome Fail(std::string* detail, std::string why) {
  if (detail) *detail = std::move(why);
  return MonthWageSaveOutcome::Failed;
}

// The lines of the voucher of a year, month and set in a voucher table; -1 when it cannot be
// read.
int VoucherLineCount(TableDatabase& db, const std::string& path, std::string_view password,
                     int year, int month, const std::string& setName) {
  if (!db.Open(path, password)) return -1;
  int n = 0;
  bool ok = true;
  for (db.First(); !db.Eof(); db.Next()) {
    bool deleted = false;
    std::string set;
    if (!db.ReadDeleted(&deleted) || !db.ReadText("工资结构", &set)) {
      ok = false;
      break;
    }
    if (!deleted && set == setName && db.GetNumber("年") == year && db.GetNumber("月") == month)
      ++n;
  }
  return db.Close() && ok ? n : -1;
}

// ---------------------------------------------------------------- the older form

// The note of an older-form save under way: one line per file, "<file>\t<its copy>", both
// absolute paths of the program folder as it was then.
std::string OldNotePath(const std::string& programFolder) {
  return JoinPath(JoinPath(programFolder, "lsk"), "gzbc.swp");
}

// True for the name of a month file: set name, four digits, "年", the month 1-12, "月".
bool IsMonthFileName(const std::string& name) {
  static const std::string nian = "年", yue = "月";
  if (name.size() < yue.size() || name.compare(name.size() - yue.size(), yue.size(), yue) != 0)
    return false;
  size_t end = name.size() - yue.size(), digits = end;
  // Digits are never part of a two-byte character, so the texts around them start characters.
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  if (WageMonth(name.substr(digits, end - digits)) == 0) return false;
  if (digits < nian.size() + 4 || name.compare(digits - nian.size(), nian.size(), nian) != 0)
    return false;
  size_t yearEnd = digits - nian.size();
  for (size_t i = yearEnd - 4; i < yearEnd; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return yearEnd > 4;  // a set name before the year
}

// The file and its copy of one line of an older note, as paths below the program folder
// ("gzk\gzjl.edb", "lsk\jlbf.edb"); false when the line names anything else.
bool KnownOldPair(const std::string& file, const std::string& copy, std::string* fileRelative,
                  std::string* copyRelative) {
  struct Known {
    const char *folder, *name, *copy;
  };
  static const Known kKnown[] = {{"gzk", "gzjl.edb", "jlbf.edb"},
                                 {"gzk", "gzjl.edt", "jlbf.edt"},
                                 {"hsk", "pz.edb", "pzbf.edb"},
                                 {"hsk", "pz.edt", "pzbf.edt"}};
  const std::string fileName = PathFileName(file), fileFolder = PathParent(file);
  const std::string copyName = PathFileName(copy), copyFolder = PathParent(copy);
  // Both lie in folders of the same program folder.
  if (!SameTextIgnoreCase(PathParent(fileFolder), PathParent(copyFolder)) ||
      !SameTextIgnoreCase(PathFileName(copyFolder), "lsk"))
    return false;
  const std::string folder = PathFileName(fileFolder);
  for (const Known& k : kKnown) {
    if (SameTextIgnoreCase(folder, k.folder) && SameTextIgnoreCase(fileName, k.name) &&
        SameTextIgnoreCase(copyName, k.copy)) {
      *fileRelative = std::string(k.folder) + "\\" + k.name;
      *copyRelative = std::string("lsk\\") + k.copy;
      return true;
    }
  }
  if (SameTextIgnoreCase(folder, "gzk") && IsMonthFileName(fileName) &&
      SameTextIgnoreCase(copyName, "wjbf")) {
    *fileRelative = "gzk\\" + fileName;
    *copyRelative = "lsk\\wjbf";
    return true;
  }
  return false;
}

std::string OldSaveFailure(const std::string& why) {
  return std::string("上次中断的“") + kMonthWageSaveOperation + "”无法撤销：" + why +
         "\r\n数据未作任何改动；请勿删除临时目录 lsk 中的文件，并与管理员联系。";
}

}  // namespace

MonthWageSaveRecovery RecoverMonthWageSave(const std::string& programFolder) {
  const StoreFileChanges storeChanges;
  MonthWageSaveRecovery r;
  // What a cut-off save left beside its staged copies belongs to nothing once the journal has
  // put that save right; while the journal's note stands, nothing here is touched.
  if (!PathExists(JoinPath(programFolder, kJournalNoteName)))
    for (const char* staged :
         {"gzk\\~jn.gzjl.edb", "gzk\\~jn.gzjl.edt", "hsk\\~jn.pz.edb", "hsk\\~jn.pz.edt"})
      RemoveStagedLeftovers(JoinPath(programFolder, staged));

  const std::string note = OldNotePath(programFolder);
  if (!IsRegularFile(note)) {
    // Copies of the older form without their note belong to a save that ended (or to a start
    // that put them back and was cut off before it removed them): nothing reads them.
    for (const char* copy : {"pzbf.edb", "pzbf.edt", "jlbf.edb", "jlbf.edt", "wjbf"})
      DeleteFileAt(JoinPath(JoinPath(programFolder, "lsk"), copy));
    return r;
  }
  r.ok = false;
  std::string text;
  if (!ReadWholeFile(note, &text, nullptr)) {
    r.message = OldSaveFailure("无法读取 " + note);
    return r;
  }
  // Every line must name one of the save's files and its copy; anything else refuses the note.
  std::vector<std::pair<std::string, std::string>> pairs;  // full paths here: file, copy
  for (std::string line : SplitAtByteCopy(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const size_t tab = line.find('\t');
    std::string fileRelative, copyRelative;
    if (tab == std::string::npos ||
        !KnownOldPair(line.substr(0, tab), line.substr(tab + 1), &fileRelative, &copyRelative)) {
      r.message = OldSaveFailure("记录 " + note + " 中的“" + line +
                                 "”不是工资保存所备份的文件，无法判断应当恢复什么");
      return r;
    }
    for (const auto& p : pairs)
      if (SameTextIgnoreCase(p.first, JoinPath(programFolder, fileRelative))) {
        r.message = OldSaveFailure("记录 " + note + " 中的文件重复：" + fileRelative);
        return r;
      }
    pairs.emplace_back(JoinPath(programFolder, fileRelative),
                       JoinPath(programFolder, copyRelative));
  }
  // Every copy must be there before anything is put back.
  std::vector<std::string> copies;
  for (const auto& [file, copy] : pairs) {
    std::string bytes;
    if (!ReadWholeFile(copy, &bytes, nullptr)) {
      r.message = OldSaveFailure("备份文件 " + copy + " 不存在或无法读取");
      return r;
    }
    copies.push_back(std::move(bytes));
  }
  // What the store left beside a file belongs to the cut-off save: it goes first, so no later
  // open replays it over the copy.
  for (const auto& [file, copy] : pairs) {
    for (const char* leftover : {".swp", ".wal", ".new"})
      if (!DeleteFileAt(file + leftover)) {
        r.message = OldSaveFailure("无法删除 " + file + leftover);
        return r;
      }
    // And what an earlier start left when it was cut off while it put this file back.
    if (!RemoveTemporariesOf(file)) {
      r.message = OldSaveFailure("无法删除 " + file + ".tmp*");
      return r;
    }
  }
  for (size_t i = 0; i < pairs.size(); ++i) {
    std::string back;
    if (!WriteWholeFile(pairs[i].first, copies[i], nullptr) ||
        !ReadWholeFile(pairs[i].first, &back, nullptr) || back != copies[i]) {
      // The note stays: the next start puts the copies back again.
      r.message = std::string("上次中断的“") + kMonthWageSaveOperation + "”无法撤销：无法把 " +
                  pairs[i].second + " 放回 " + pairs[i].first +
                  "。\r\n原有数据在临时目录 lsk 中，请勿删除其中的文件，并与管理员联系。";
      return r;
    }
  }
  if (!DeleteFileAt(note)) {
    r.message = std::string("上次中断的“") + kMonthWageSaveOperation +
                "”已经撤销，但无法删除记录 " + note +
                "。\r\n请勿删除临时目录 lsk 中的文件，并与管理员联系。";
    return r;
  }
  for (const auto& [file, copy] : pairs) DeleteFileAt(copy);
  r.ok = true;
  r.message = std::string("上次中断的“") + kMonthWageSaveOperation +
              "”已经撤销，工资记录和凭证保持该次保存之前的样子。";
  return r;
}

MonthWageSaveOutcome SaveMonthWages(TableDatabase& db, const MonthWageSaveRequest& q,
                                    std::string* detail) {
  if (TrimText(q.yearText).empty() || q.monthText.empty()) return MonthWageSaveOutcome::MissingTime;
  int year = WageYear(q.yearText), month = WageMonth(q.monthText);
  if (year == 0) return MonthWageSaveOutcome::BadYear;
  if (month == 0) return MonthWageSaveOutcome::MissingTime;
  if (q.setName.empty() || !CheckAccountSetName(q.setName, {}).empty())
    return MonthWageSaveOutcome::MissingSet;
  // A cut-off save of the older form that the start could not undo would copy its files back
  // over this save at the next start: nothing is saved while its note stands.
  if (IsRegularFile(OldNotePath(q.programFolder)))
    return Fail(detail, std::string("上次中断的“") + kMonthWageSaveOperation + "”尚未撤销（" +
                            OldNotePath(q.programFolder) + "），为保护数据，本次保存没有进行");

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
  db.CloseAll();  // the live tables are swapped out below: none of them may stay open

  // The four files, each copied to its staged path.
  struct Staged {
    std::string live, relative, staged;
  };
  std::vector<Staged> files;
  for (const std::string& live : {gzjl, MemoPathOf(gzjl), pz, MemoPathOf(pz)}) {
    Staged f{live, {}, {}};
    if (!BelowProgramFolder(q.programFolder, live, &f.relative))
      return Fail(detail, "文件不在程序目录之内：" + live);
    files.push_back(std::move(f));
  }
  FileJournal journal(q.programFolder, kMonthWageSaveOperation);
  std::string why;
  auto fail = [&](std::string what) {
    db.CloseAll();
    std::string undo;
    // Abandoning removes the staged copies with whatever the store left beside them.
    if (!journal.Abandon(&undo)) what += "\r\n" + undo;
    return Fail(detail, std::move(what));
  };
  if (!journal.Begin(&why)) return Fail(detail, why);
  // The four staged names go into the note with one write.
  std::vector<std::string> relatives, stagedPaths;
  for (const Staged& f : files) relatives.push_back(f.relative);
  if (!journal.Stage(relatives, &stagedPaths, &why)) return fail(why);
  for (size_t i = 0; i < files.size(); ++i) files[i].staged = stagedPaths[i];
  // Staging removed whatever an earlier run left at and beside those names.
  for (Staged& f : files)
    if (!CopyToStaged(f.live, f.staged)) return fail("无法复制 " + f.live);
  const std::string stagedGzjl = files[0].staged, stagedPz = files[2].staged;

  MonthWageRecord record;
  record.setName = q.setName;
  record.year = TrimText(q.yearText);
  record.month = q.monthText;
  record.data = q.data;
  record.header = q.header;
  record.splitCount = q.splitCount;
  record.grossCents = q.grossCents;
  record.deductionCents = q.deductionCents;
  if (!WriteMonthWageRecord(db, stagedGzjl, q.password, record))
    return fail("工资记录：" + db.LastError());
  WageVoucher voucher;
  voucher.year = year;
  voucher.month = month;
  voucher.day = VoucherDay(year, month, q.todaysDay);
  voucher.setName = q.setName;
  voucher.ledgerAccount = set->ledgerAccount;
  voucher.detailAccount = set->detailAccount;
  voucher.netCents = q.netCents;
  voucher.operatorName = q.operatorName;
  if (!PostWageVoucher(db, stagedPz, q.password, voucher)) return fail("凭证：" + db.LastError());
  db.CloseAll();

  // The copies, closed, must read back whole: the record as written, the voucher's two lines,
  // and nothing of the store's own logs left beside them.
  bool readable = false;
  std::optional<MonthWageRecord> back = FindMonthWageRecord(
      db, stagedGzjl, q.password, record.setName, record.year, record.month, &readable);
  if (!readable) return fail("工资记录：" + db.LastError());
  if (!back || back->data != record.data || back->header != record.header)
    return fail("工资记录写入后读回不符：" + stagedGzjl);
  const int lines = VoucherLineCount(db, stagedPz, q.password, year, month, q.setName);
  if (lines < 0) return fail("凭证：" + db.LastError());
  if (lines != 2) return fail("凭证写入后读回不符：" + stagedPz);
  db.CloseAll();
  for (const std::string& table : {stagedGzjl, stagedPz}) {
    const std::string leftover = StagedLeftover(table);
    if (!leftover.empty()) return fail("暂存的表留下了未完成的文件：" + leftover);
  }

  if (!journal.Commit(&why)) return Fail(detail, why);
  return MonthWageSaveOutcome::Saved;
}

}  // namespace kelvra
