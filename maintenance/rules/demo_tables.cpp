/*
 * Keeps a list that pairs each live path with its working path, and sends every table opened here
 * through it. Files are staged first, then opened and filled, and Commit or Discard ends the run.
 * The journal is started by the first file staged and is not used at all inside an enclosing
 * change, where both paths of a pair are the same. Each failing step goes through Fail, so callers
 * can stop at the first false and read Error().
 */
#include "maintenance/rules/demo_tables.h"

#include "core/crypto/cipher.h"
#include "core/files/files.h"
#include "core/text/text.h"

namespace kelvra {

DemoTables::DemoTables(TableDatabase& db, std::string password, std::string programFolder,
                       bool insideChange)
    : db_(db),
      password_(std::move(password)),
      programFolder_(std::move(programFolder)),
      insideChange_(insideChange) {}

DemoTables::~DemoTables() {
  if (!committed_) Discard();
  WipeText(&password_);
}

// Keeps the first reason only, so failures that follow from it do not hide the cause.
bool DemoTables::Fail(const std::string& reason) {
  if (error_.empty()) error_ = reason;
  return false;
}

// An interrupted earlier change is recovered before a new journal begins. If Begin fails the
// pointer is cleared, so Commit and Discard do not act on a journal that never started.
bool DemoTables::BeginJournal() {
  if (journal_) return true;
  const JournalRecovery recovery = RecoverJournal(programFolder_);
  if (recovery.outcome == JournalRecovery::Outcome::kFailed) return Fail(recovery.message);
  journal_ = std::make_unique<FileJournal>(programFolder_, "演示数据");
  std::string why;
  if (!journal_->Begin(&why)) {
    journal_.reset();
    return Fail(why);
  }
  return true;
}

bool DemoTables::StageFile(const std::string& file) {
  if (insideChange_) {
    files_.push_back({file, file});
    return true;
  }
  if (!BeginJournal()) return false;
  // The journal names its steps relative to the program folder.
  std::string root = programFolder_;
  if (root.empty() || (root.back() != '\\' && root.back() != '/')) root += '\\';
  if (file.size() <= root.size() || !SameTextIgnoreCase(file.substr(0, root.size()), root))
    return Fail("文件不在程序目录之内：" + file);
  std::string work, why;
  if (!journal_->Stage(file.substr(root.size()), &work, &why)) return Fail(why);
  if (IsRegularFile(file) && !CopyFileOver(file, work)) return Fail("不能复制 " + file);
  files_.push_back({file, work});
  return true;
}

bool DemoTables::StageTable(const std::string& table, const std::vector<std::string>& indexes) {
  if (!IsRegularFile(table)) return Fail("缺少数据表 " + table);
  if (!StageFile(table)) return false;
  const std::string memo = MemoPathOf(table);
  if (IsRegularFile(memo) && !StageFile(memo)) return false;
  std::vector<std::string> work;
  for (const std::string& index : indexes) {
    if (!IsRegularFile(index)) return Fail("缺少索引文件 " + index);
    if (!StageFile(index)) return false;
    work.push_back(Work(index));
  }
  // Keyed by the working path, because Open translates the table name before it looks up the
  // indexes.
  indexes_.emplace_back(Work(table), std::move(work));
  return true;
}

// Compares the text exactly, so callers must spell a path as they did when staging it; any other
// spelling comes back unchanged.
std::string DemoTables::Work(const std::string& live) const {
  for (const Staged& s : files_)
    if (s.live == live) return s.work;
  return live;
}

bool DemoTables::Open(const std::string& table) {
  const std::string work = Work(table);
  std::vector<std::string> indexes;
  for (const auto& entry : indexes_)
    if (entry.first == work) indexes = entry.second;
  if (!db_.Open(work, password_, indexes)) return Fail(table + ": " + db_.LastError());
  return true;
}

// The width is compared in bytes, not characters. Numbers are measured as the text they turn into;
// other kinds leave the text empty and pass.
bool DemoTables::CheckWidth(int position, const TableValue& value) {
  if (position > db_.FieldCount())
    return Fail(db_.CurrentPath() + ": 没有第" + std::to_string(position) + "个字段");
  if (db_.FieldTypeOf(position) != FieldType::Text) return true;
  std::string text;
  if (value.ValueKind() == TableValue::Kind::Text)
    text = value.Text();
  else if (value.ValueKind() == TableValue::Kind::Number)
    text = NumberToText(value.Number());
  const int width = db_.FieldWidth(position);
  if (static_cast<int>(text.size()) <= width) return true;
  return Fail(PathFileName(db_.CurrentPath()) + " 的字段" + db_.FieldName(position) + "（宽度" +
              std::to_string(width) + "）放不下“" + text + "”");
}

// All values are checked before the record is added, so a refused value leaves no half-filled
// record behind.
bool DemoTables::Append(const std::vector<TableValue>& values) {
  for (size_t i = 0; i < values.size(); ++i)
    if (!CheckWidth(static_cast<int>(i) + 1, values[i])) return false;
  // With 3 set, two appends pass and the third fails; the counter is then 0 and later appends go
  // through again.
  if (failAfter_ > 0 && --failAfter_ == 0)
    return Fail(PathFileName(db_.CurrentPath()) + ": 磁盘已满，不能添加记录");
  if (!db_.Append(values)) return Fail(PathFileName(db_.CurrentPath()) + ": " + db_.LastError());
  return true;
}

bool DemoTables::Set(const std::string& field, const TableValue& value, bool optional) {
  const int position = db_.FieldPosition(field);
  if (position == 0) return optional || Fail(PathFileName(db_.CurrentPath()) + " 没有字段" + field);
  if (!CheckWidth(position, value)) return false;
  if (!db_.SetValue(position, value))
    return Fail(PathFileName(db_.CurrentPath()) + ": " + db_.LastError());
  return true;
}

// The tables are closed first, so that the files are complete and free to be replaced. If the
// journal refuses, committed_ stays false and the destructor still discards the copies.
bool DemoTables::Commit() {
  db_.CloseAll();
  if (journal_) {
    std::string why;
    if (!journal_->Commit(&why)) return Fail(why);
    journal_.reset();
  }
  committed_ = true;
  return true;
}

void DemoTables::Discard() {
  db_.CloseAll();
  if (journal_) journal_->Abandon();
  journal_.reset();
}

}  // namespace kelvra
