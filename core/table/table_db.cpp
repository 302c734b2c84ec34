// The TableDatabase operations on the current table: creating and opening tables, the current
// record, field reads and writes, appends, searches and delete marks. Rebuilds, copies and index
// files have files of their own (table_rebuild.cpp, table_copy.cpp, table_index.cpp).
#include "core/table/table_db.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/files/file_seam.h"
#include "core/table/table_db_internal.h"
#include "core/text/text.h"

namespace kelvra {

namespace table_store {

// Keeps a list of open tables and one current table, on which the record and field operations
// work. Opening or selecting a table makes it current; its position runs from 0 to the record
// count, where the count itself means past the end, while callers see record and field numbers
// from 1. Reads go through the table's single record buffer, and writes also update the in-memory
// indexes and then give the table a chance to commit. Failures leave a message in lastError_, and
// closing a table commits it and saves its indexes.
std::string NormalizePath(const std::string& p) {
  std::string s = p;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The second byte of a GBK character can have the value of a backslash. Stepping over both
    // bytes keeps such a character from being changed into another one.
    if (IsGbkLeadByte(c) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (c == '\\') s[i] = '/';
  }
  return s;
}

// Returns the zero-based field index, or -1 with a message in err.
int ResolveField(OpenTableState* t, const FieldRef& f, std::string* err) {
  int n = static_cast<int>(t->header.fields.size());
  int idx = -1;
  if (f.ByName()) {
    auto it = t->byName.find(f.Name());
    if (it == t->byName.end()) {
      *err = "字段不存在：" + f.Name();
      return -1;
    }
    return it->second;
  }
  // With 5 fields, position 1 gives index 0, and position 1 counted from the end gives 5 - 1 = 4,
  // the last field. Position 0 becomes -1 or 5 and is refused by the range check.
  idx = f.CountsFromEnd() ? n - f.Position() : f.Position() - 1;
  if (idx < 0 || idx >= n) {
    *err = "字段序号超出范围：" + std::to_string(f.Position());
    return -1;
  }
  return idx;
}

// Tests one record image against a condition; the deleted mark is not looked at, so callers check
// it themselves.
bool Matches(OpenTableState* t, const uint8_t* r, const FieldDef& f, const TableCondition& c) {
  switch (c.kind) {
    case TableCondition::Kind::NumberEquals:
      // Numbers within 1e-7 count as equal, so that rounding in a stored value does not hide a
      // match. FindNext widens its index range by the same amount, and the two must stay in step.
      return std::fabs(t->FieldNumber(r, f) - c.number) <= 1e-7;
    case TableCondition::Kind::TextEquals: {
      std::string s;
      return t->FieldText(r, f, &s) && s == c.text;
    }
    case TableCondition::Kind::TextPrefix: {
      std::string s;
      return t->FieldText(r, f, &s) && s.compare(0, c.text.size(), c.text) == 0 &&
             s.size() >= c.text.size();
    }
  }
  return false;
}

}  // namespace table_store

using table_store::IsNumericType;
using table_store::Matches;
using table_store::NormalizePath;
using table_store::NumberKey;
using table_store::ResolveField;
using table_store::TextToBool;

// "gzk/gzjl.edb" gives "gzk/gzjl.edt".
std::string MemoPathOf(const std::string& tablePath) {
  size_t dot = tablePath.find_last_of('.');
  size_t sep = tablePath.find_last_of("/\\");
  // A dot before the last separator belongs to a folder: "a.b/c" has no extension and becomes
  // "a.b/c.edt", not "a.edt".
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
    return tablePath + ".edt";
  return tablePath.substr(0, dot) + ".edt";
}

TableDatabase::TableDatabase() = default;
// Tables still open are committed and their indexes saved here, but a failure at this point can no
// longer be reported to the caller.
TableDatabase::~TableDatabase() { CloseAll(); }

// Always returns false, so a bool method can record its message and leave in one statement.
bool TableDatabase::Fail(std::string message) {
  lastError_ = std::move(message);
  return false;
}

// The guard at the start of most operations: what names the action for the message, and nullptr
// tells the caller to give up.
OpenTableState* TableDatabase::Current(const char* what) {
  if (!current_) {
    lastError_ = std::string("没有当前表，不能") + what;
    return nullptr;
  }
  return current_;
}

// Both paths are normalised, so a table opened with backslashes is also found with forward
// slashes.
OpenTableState* TableDatabase::FindOpen(const std::string& path) {
  std::string n = NormalizePath(path);
  for (auto& t : tables_)
    if (NormalizePath(t->path) == n) return t.get();
  return nullptr;
}

void TableDatabase::SetDirtyPageLimit(size_t pages) {
  // A limit of 0 is raised to 1. The value is kept for tables opened later and passed on to those
  // already open.
  dirtyLimit_ = pages ? pages : 1;
  for (auto& t : tables_) t->dirtyLimit = dirtyLimit_;
}

// Log, swap and half-made files at this path belong to the table that stood there before, and must
// be gone before a new one takes its place.
static void RemoveLeftovers(const std::string& path) {
  const StoreFileChanges storeChanges;
  DeleteFileAt(path + ".wal");
  DeleteFileAt(path + ".swp");
  DeleteFileAt(path + ".new");
  DeleteFileAt(MemoPathOf(path) + ".new");
}

// Writes an empty table and its memo file but does not open them; the caller does that.
bool TableDatabase::CreateTable(const std::string& path, const std::vector<FieldDef>& fields) {
  const StoreFileChanges storeChanges;
  // An open table of this name is closed first, because its state would otherwise describe a file
  // that has been replaced. Close works on the current table, so after this no table is current.
  if (OpenTableState* open = FindOpen(path)) {
    current_ = open;
    Close();
  }
  std::vector<FieldDef> laid = fields;
  uint32_t reclen = 0;
  std::string why;
  if (!LayoutFields(&laid, &reclen, &why)) return Fail("创建表失败：" + path + "（" + why + "）");
  // One reading of the clock serves both files, so the table and its memo carry the same time.
  double now = Now();
  RemoveLeftovers(path);
  if (!WriteWholeFile(path, MakeTableImage(laid, now, static_cast<uint32_t>(laid.back().offset)),
                      nullptr) ||
      !WriteWholeFile(MemoPathOf(path), MakeMemoImage(now), nullptr))
    return Fail("创建表失败：" + path);
  return true;
}

// Writes the table file alone; an existing memo file stays as it is.
bool TableDatabase::WriteTableImage(const std::string& path, std::string_view bytes) {
  const StoreFileChanges storeChanges;
  if (OpenTableState* open = FindOpen(path)) {
    current_ = open;
    Close();
  }
  RemoveLeftovers(path);
  if (!WriteWholeFile(path, bytes, nullptr)) return Fail("写入文件失败：" + path);
  return true;
}

bool TableDatabase::OpenWithKey(const std::string& path, const TableKeyFinder& findKey) {
  return OpenWith(path, {}, &findKey, {});
}

bool TableDatabase::Open(const std::string& path, std::string_view password,
                         const std::vector<std::string>& indexPaths) {
  return OpenWith(path, password, nullptr, indexPaths);
}

// Shared by both ways of opening: findKey is null when the caller gives a password, and the
// password is empty when the caller gives a key finder.
bool TableDatabase::OpenWith(const std::string& path, std::string_view password,
                             const TableKeyFinder* findKey,
                             const std::vector<std::string>& indexPaths) {
  current_ = nullptr;  // a failed open leaves no current table
  // A table is held open once. Opening it again reuses its state, adds the indexes it does not
  // have yet and goes back to the first record.
  if (OpenTableState* open = FindOpen(path)) {
    for (const std::string& ip : indexPaths) {
      bool have = false;
      for (const IndexState& ix : open->indexes)
        have |= NormalizePath(ix.path) == NormalizePath(ip);
      if (have) continue;
      IndexState ix;
      ix.path = ip;
      if (!open->LoadIndex(ix)) return Fail(open->err);
      open->indexes.push_back(std::move(ix));
      // The first index loaded becomes the current one; an index already chosen stays chosen.
      if (open->currentIndex < 0) open->currentIndex = 0;
    }
    open->current = 0;  // as after any open, the first record is current
    current_ = open;
    return true;
  }
  // The new state joins the list only after its files and all its indexes have loaded, so an early
  // return simply drops it.
  auto t = std::make_unique<OpenTableState>();
  t->path = path;
  t->memoPath = MemoPathOf(path);
  t->walPath = path + ".wal";
  t->dirtyLimit = dirtyLimit_;
  if (!t->OpenFiles(password, findKey)) return Fail(t->err);
  for (const std::string& ip : indexPaths) {
    IndexState ix;
    ix.path = ip;
    if (!t->LoadIndex(ix)) return Fail(t->err);
    t->indexes.push_back(std::move(ix));
  }
  if (!t->indexes.empty()) t->currentIndex = 0;
  // The pointer is taken before the move. It stays valid as the list grows, because the list holds
  // owning pointers and the state itself does not move.
  current_ = t.get();
  tables_.push_back(std::move(t));
  return true;
}

// The old table is closed before the new one is tried, so if the open fails neither is current.
bool TableDatabase::OpenInPlace(const std::string& path, std::string_view password) {
  if (current_) Close();
  return Open(path, password);
}

bool TableDatabase::IsOpen(const std::string& path) { return FindOpen(path) != nullptr; }

// A path that is not open leaves no current table, rather than the previous one.
bool TableDatabase::Select(const std::string& path) {
  current_ = FindOpen(path);
  if (!current_) return Fail("表没有打开：" + path);
  return true;
}

// The reason stays in lastError_ until another operation writes its own message there.
void TableDatabase::ClearCurrent(std::string_view reason) {
  current_ = nullptr;
  lastError_ = std::string(reason);
}

bool TableDatabase::HasCurrent() const { return current_ != nullptr; }
std::string TableDatabase::CurrentPath() const { return current_ ? current_->path : std::string(); }

// The table leaves the list even when saving fails, so afterwards it is closed either way and the
// result only tells whether everything was written.
bool TableDatabase::Close() {
  OpenTableState* t = Current("关闭");
  if (!t) return false;
  bool ok = t->Commit();
  // SaveIndexes stands on the left so that it runs even after a failed commit.
  ok = t->SaveIndexes() && ok;
  // The message is copied now because erasing the entry below destroys the table's state.
  if (!ok) lastError_ = t->err;
  for (auto it = tables_.begin(); it != tables_.end(); ++it) {
    if (it->get() == t) {
      tables_.erase(it);
      break;
    }
  }
  current_ = nullptr;
  return ok;
}

void TableDatabase::CloseAll() {
  // This ends even when a table cannot be saved, since Close removes it from the list regardless.
  while (!tables_.empty()) {
    current_ = tables_.back().get();
    Close();
  }
  current_ = nullptr;
}

// Commits the table's data but does not call SaveIndexes; Close does that.
bool TableDatabase::Flush() {
  OpenTableState* t = Current("保存");
  if (!t) return false;
  if (!t->Commit()) return Fail(t->err);
  return true;
}

// Records marked deleted are counted too, because deleting only sets a mark in the record.
uint32_t TableDatabase::RecordCount() {
  OpenTableState* t = Current("统计记录");
  return t ? t->Count() : 0;
}

// False for an empty table, whose position 0 is already past the end.
bool TableDatabase::First() {
  OpenTableState* t = Current("移动记录");
  if (!t) return false;
  t->current = 0;
  return t->Count() > 0;
}

bool TableDatabase::Next() {
  OpenTableState* t = Current("移动记录");
  if (!t) return false;
  // The position stops at the count. With 3 records it goes 0, 1, 2, 3, and further calls stay at
  // 3 and return false. Records marked deleted are not skipped.
  if (t->current < t->Count()) t->current++;
  return !t->AtEnd();
}

bool TableDatabase::GoTo(uint32_t n) {
  OpenTableState* t = Current("移动记录");
  if (!t) return false;
  if (n < 1 || n > t->Count()) {
    // A bad number moves past the end instead of staying put, so a caller that ignores the result
    // does not work on the old record.
    t->current = t->Count();
    return Fail("记录号超出范围：" + std::to_string(n));
  }
  t->current = n - 1;
  return true;
}

bool TableDatabase::Eof() {
  if (!current_) {
    lastError_ = "没有当前表";
    // Reporting the end when there is no table lets a loop that runs until Eof stop.
    return true;
  }
  return current_->AtEnd();
}

// Past the end this gives the record count plus 1; 0 means there is no current table.
uint32_t TableDatabase::RecordNumber() {
  OpenTableState* t = Current("取记录号");
  return t ? t->current + 1 : 0;
}

int TableDatabase::FieldCount() {
  OpenTableState* t = Current("取字段");
  return t ? static_cast<int>(t->header.fields.size()) : 0;
}

std::string TableDatabase::FieldName(int position) {
  OpenTableState* t = Current("取字段");
  if (!t) return {};
  if (position < 1 || position > int(t->header.fields.size())) {
    Fail("字段序号超出范围：" + std::to_string(position));
    return {};
  }
  return t->header.fields[size_t(position - 1)].name;
}

// A position out of range also gives Text and sets no message, so check it against FieldCount
// first.
FieldType TableDatabase::FieldTypeOf(int position) {
  OpenTableState* t = Current("取字段");
  if (!t || position < 1 || position > int(t->header.fields.size())) return FieldType::Text;
  return t->header.fields[size_t(position - 1)].type;
}

int TableDatabase::FieldWidth(int position) {
  OpenTableState* t = Current("取字段");
  if (!t || position < 1 || position > int(t->header.fields.size())) return 0;
  return t->header.fields[size_t(position - 1)].width;
}

// Returns a position counted from 1; 0 means the name is unknown, and no message is set for that.
int TableDatabase::FieldPosition(std::string_view name) {
  OpenTableState* t = Current("取字段");
  if (!t) return 0;
  auto it = t->byName.find(std::string(name));
  return it == t->byName.end() ? 0 : it->second + 1;
}

// An empty result can mean an empty field or a failed read; ReadText tells the two apart.
std::string TableDatabase::GetText(const FieldRef& field) {
  std::string out;
  ReadText(field, &out);
  return out;
}

bool TableDatabase::ReadText(const FieldRef& field, std::string* out) {
  out->clear();
  OpenTableState* t = Current("读字段");
  if (!t) return false;
  int idx = ResolveField(t, field, &lastError_);
  if (idx < 0) return false;
  if (t->AtEnd()) return Fail("已到表尾，没有当前记录");
  if (!t->LoadRecord(t->current)) return Fail(t->err);
  if (!t->FieldText(t->rec.data(), t->header.fields[size_t(idx)], out)) {
    // A failed read may have left part of the text behind, and callers are to get nothing rather
    // than a piece.
    out->clear();
    return Fail(t->err);
  }
  return true;
}

// 0 is returned on failure as well as for a stored zero.
double TableDatabase::GetNumber(const FieldRef& field) {
  OpenTableState* t = Current("读字段");
  if (!t) return 0;
  int idx = ResolveField(t, field, &lastError_);
  if (idx < 0) return 0;
  if (t->AtEnd()) {
    Fail("已到表尾，没有当前记录");
    return 0;
  }
  if (!t->LoadRecord(t->current)) {
    Fail(t->err);
    return 0;
  }
  return t->FieldNumber(t->rec.data(), t->header.fields[size_t(idx)]);
}

DateValue TableDatabase::GetDate(const FieldRef& field) {
  OpenTableState* t = Current("读字段");
  if (!t) return kEmptyDate;
  int idx = ResolveField(t, field, &lastError_);
  if (idx < 0) return kEmptyDate;
  const FieldDef& f = t->header.fields[size_t(idx)];
  // A numeric field's number is taken as the date value itself; other fields are parsed as text.
  if (IsNumericType(f.type)) return GetNumber(field);
  DateValue d = kEmptyDate;
  TextToDate(GetText(field), &d);
  return d;
}

bool TableDatabase::GetBool(const FieldRef& field) {
  OpenTableState* t = Current("读字段");
  if (!t) return false;
  int idx = ResolveField(t, field, &lastError_);
  if (idx < 0) return false;
  const FieldDef& f = t->header.fields[size_t(idx)];
  // For numeric fields anything but zero is true; other fields go through TextToBool.
  if (IsNumericType(f.type)) return GetNumber(field) != 0;
  return TextToBool(GetText(field));
}

namespace {
// The fields a write cut, handed from the open table to the database when the write returns
// (whether it succeeded or not).
class CutNotes {
 public:
  // Clearing first keeps cuts noted by an earlier operation out of this one's list.
  CutNotes(OpenTableState* t, std::vector<std::string>* out) : t_(t), out_(out) {
    t_->cutFields.clear();
  }
  // Runs on each return after the object is made, so the caller's list is filled even when the
  // write stops half way.
  ~CutNotes() {
    out_->swap(t_->cutFields);
    t_->cutFields.clear();
  }
  CutNotes(const CutNotes&) = delete;
  CutNotes& operator=(const CutNotes&) = delete;

 private:
  OpenTableState* t_;
  std::vector<std::string>* out_;
};

// Writes one field of record `recno`, keeping the indexes current.
bool WriteField(OpenTableState* t, uint32_t recno, int idx, const TableValue& v) {
  if (!t->LoadRecord(recno)) return false;
  const FieldDef& f = t->header.fields[size_t(idx)];
  // The old keys must be read before the write changes the record. There is one entry per index,
  // empty for an index on another field, so both lists can be walked with the same position.
  std::vector<std::string> oldKeys;
  for (IndexState& ix : t->indexes)
    oldKeys.push_back(ix.fieldPos == idx ? t->FieldKey(t->rec.data(), f) : std::string());
  // StoreValue works on a record image; give it a scratch copy of the record.
  std::vector<uint8_t> scratch = t->rec;
  // A value that cannot be stored spoils only the scratch copy; the record buffer stays as it was.
  if (!t->StoreValue(scratch.data(), f, v)) return false;
  if (!t->WriteRecordBytes(recno, static_cast<uint32_t>(f.offset), scratch.data() + f.offset,
                           FieldStorageSize(f.type, f.width)))
    return false;
  // The entry under the old key is removed and one under the new key added. The new key is read
  // from the record buffer, so this relies on WriteRecordBytes having updated it.
  for (size_t i = 0; i < t->indexes.size(); ++i) {
    IndexState& ix = t->indexes[i];
    if (ix.fieldPos != idx) continue;
    t->IndexRemove(ix, oldKeys[i], recno);
    ix.map.emplace(t->FieldKey(t->rec.data(), f), recno);
    ix.dirty = true;
  }
  return true;
}
}  // namespace

bool TableDatabase::SetValue(const FieldRef& field, const TableValue& value) {
  // Cleared before the first check, so that an early return does not leave the cuts of the
  // previous write on show.
  cutFields_.clear();
  OpenTableState* t = Current("写字段");
  if (!t) return false;
  int idx = ResolveField(t, field, &lastError_);
  if (idx < 0) return false;
  if (t->AtEnd()) return Fail("已到表尾，没有当前记录");
  CutNotes notes(t, &cutFields_);
  if (!WriteField(t, t->current, idx, value)) return Fail(t->err);
  if (!t->MaybeCommit()) return Fail(t->err);
  return true;
}

bool TableDatabase::SetFields(const std::vector<std::pair<std::string, TableValue>>& values) {
  cutFields_.clear();
  OpenTableState* t = Current("写字段");
  if (!t) return false;
  if (t->AtEnd()) return Fail("已到表尾，没有当前记录");
  CutNotes notes(t, &cutFields_);
  for (const auto& [name, v] : values) {
    int idx = ResolveField(t, FieldRef(name), &lastError_);
    if (idx < 0) return false;
    if (!WriteField(t, t->current, idx, v)) return Fail(t->err);
  }
  // The commit check comes once, after the last field, rather than after each field.
  if (!t->MaybeCommit()) return Fail(t->err);
  return true;
}

bool TableDatabase::SetFieldsAll(const std::vector<std::pair<std::string, TableValue>>& values) {
  cutFields_.clear();
  OpenTableState* t = Current("写字段");
  if (!t) return false;
  CutNotes notes(t, &cutFields_);
  // Names are resolved before the first write, so an unknown name changes no record.
  std::vector<int> idx;
  for (const auto& [name, v] : values) {
    int i = ResolveField(t, FieldRef(name), &lastError_);
    if (i < 0) return false;
    idx.push_back(i);
  }
  // Records marked deleted are written as well. The commit check follows each finished record,
  // which lets a long run commit along the way.
  for (uint32_t r = 0; r < t->Count(); ++r) {
    for (size_t k = 0; k < values.size(); ++k)
      if (!WriteField(t, r, idx[k], values[k].second)) return Fail(t->err);
    if (!t->MaybeCommit()) return Fail(t->err);
  }
  return true;
}

// Values go to the fields by position. With fewer values than fields, the remaining fields keep
// zero bytes.
bool TableDatabase::Append(const std::vector<TableValue>& values) {
  cutFields_.clear();
  OpenTableState* t = Current("添加记录");
  if (!t) return false;
  CutNotes notes(t, &cutFields_);
  if (values.size() > t->header.fields.size()) return Fail("添加的值多于字段数");
  if (t->Count() == UINT32_MAX - 1) return Fail("表已满");
  // The new record is made in the record buffer, which then holds the current record.
  t->recNo = UINT32_MAX;
  // The zeroed first byte makes the record a live one. While it is being built the buffer is
  // flagged as holding no record, so a failure below cannot pass off a half-made record as a
  // stored one.
  t->rec.assign(t->header.recordLength, 0);
  uint8_t* r = t->rec.data();
  // The values are read ahead: a caller's record is often just made, and not in the cache.
  const size_t ahead = 4;
  for (size_t i = 0; i < values.size() && i < ahead; ++i) __builtin_prefetch(&values[i]);
  for (size_t i = 0; i < values.size(); ++i) {
    if (i + ahead < values.size()) __builtin_prefetch(&values[i + ahead]);
    if (i + 1 < values.size()) __builtin_prefetch(values[i + 1].Text().data());
    if (!t->StoreValue(r, t->header.fields[i], values[i])) return Fail(t->err);
  }
  uint32_t recno = t->Count();
  // The offset is worked out in 64 bits: 50,000,000 records of 100 bytes reach 5,000,000,000,
  // which no longer fits in 32.
  if (!t->data.Write(uint64_t(recno) * t->header.recordLength, r, t->rec.size(), &t->err))
    return Fail(t->err);
  t->header.recordCount++;
  t->headerDirty = true;
  t->recNo = recno;
  t->current = recno;
  for (IndexState& ix : t->indexes) {
    ix.map.emplace(t->FieldKey(r, t->header.fields[size_t(ix.fieldPos)]), recno);
    ix.dirty = true;
  }
  if (!t->MaybeCommit()) return Fail(t->err);
  return true;
}

bool TableDatabase::AppendBlank() { return Append({}); }

// Searches from the current record onwards, that record included, so a caller must step past a
// match before looking for the next. When nothing is found the position is past the end.
bool TableDatabase::FindNext(const TableCondition& c) {
  OpenTableState* t = Current("查找");
  if (!t) return false;
  int idx = ResolveField(t, FieldRef(c.field), &lastError_);
  if (idx < 0) {
    t->current = t->Count();
    return false;
  }
  const FieldDef& f = t->header.fields[size_t(idx)];
  // With the current index on this field, look the candidates up in it.
  if (t->currentIndex >= 0 && t->indexes[size_t(t->currentIndex)].fieldPos == idx) {
    IndexState& ix = t->indexes[size_t(t->currentIndex)];
    bool numeric = IsNumericType(f.type);
    std::multimap<std::string, uint32_t>::iterator lo, hi;
    bool usable = true;
    if (c.kind == TableCondition::Kind::NumberEquals && numeric) {
      // Searching for 5 takes the keys from 4.9999999 to 5.0000001, the tolerance that Matches
      // allows.
      lo = ix.map.lower_bound(NumberKey(c.number - 1e-7));
      hi = ix.map.upper_bound(NumberKey(c.number + 1e-7));
    } else if (c.kind == TableCondition::Kind::TextEquals && !numeric) {
      std::tie(lo, hi) = ix.map.equal_range(c.text);
    } else if (c.kind == TableCondition::Kind::TextPrefix && !numeric) {
      // Keys with the same prefix stand next to each other, so the range starts at the first key
      // not below the prefix and runs until a key no longer begins with it.
      lo = ix.map.lower_bound(c.text);
      hi = lo;
      while (hi != ix.map.end() && hi->first.compare(0, c.text.size(), c.text) == 0) ++hi;
    } else {
      usable = false;
    }
    if (usable) {
      std::vector<uint32_t> cands;
      for (auto it = lo; it != hi; ++it)
        if (it->second >= t->current) cands.push_back(it->second);
      // The index yields candidates in key order. Sorting by record number makes this path return
      // the same match as the plain scan below, the first one in the table.
      std::sort(cands.begin(), cands.end());
      for (uint32_t r : cands) {
        if (!t->LoadRecord(r)) return Fail(t->err);
        // Deleting leaves index entries in place, so a candidate may be a deleted record.
        if (t->rec[0] == kRecordDeletedMark) continue;
        if (!Matches(t, t->rec.data(), f, c)) continue;
        t->current = r;
        return true;
      }
      t->current = t->Count();
      return false;
    }
  }
  for (uint32_t r = t->current; r < t->Count(); ++r) {
    if (!t->LoadRecord(r)) {
      t->current = t->Count();
      return Fail(t->err);
    }
    if (t->rec[0] == kRecordDeletedMark) continue;
    if (Matches(t, t->rec.data(), f, c)) {
      t->current = r;
      return true;
    }
  }
  t->current = t->Count();
  return false;
}

static bool SetMark(OpenTableState* t, uint32_t recno, uint8_t mark) {
  if (!t->LoadRecord(recno)) return false;
  // A record that already carries the mark is not written again.
  if (t->rec[0] == mark) return true;
  return t->WriteRecordBytes(recno, 0, &mark, 1);
}

// The record keeps its place, its number and its index entries, so Undelete has only the mark to
// reset. The position stays on the deleted record.
bool TableDatabase::DeleteCurrent() {
  OpenTableState* t = Current("删除记录");
  if (!t) return false;
  if (t->AtEnd()) return Fail("已到表尾，没有当前记录");
  if (!SetMark(t, t->current, kRecordDeletedMark) || !t->MaybeCommit()) return Fail(t->err);
  return true;
}

// Returns how many records were marked; after a failure this is the number done so far, and those
// marks stay.
uint32_t TableDatabase::DeleteMatching(const TableCondition& c) {
  OpenTableState* t = Current("删除记录");
  if (!t) return 0;
  uint32_t keep = t->current, n = 0;
  // FindNext searches from the current position, so the run starts at the first record; the
  // caller's position is put back at the end.
  t->current = 0;
  while (FindNext(c)) {
    if (!SetMark(t, t->current, kRecordDeletedMark)) {
      Fail(t->err);
      break;
    }
    ++n;
    t->current++;
    if (!t->MaybeCommit()) {
      Fail(t->err);
      break;
    }
  }
  t->current = std::min(keep, t->Count());
  return n;
}

bool TableDatabase::Undelete() {
  OpenTableState* t = Current("恢复记录");
  if (!t) return false;
  if (t->AtEnd()) return Fail("已到表尾，没有当前记录");
  if (!SetMark(t, t->current, 0) || !t->MaybeCommit()) return Fail(t->err);
  return true;
}

// False also covers having no current record and a failed read; ReadDeleted reports those
// separately.
bool TableDatabase::IsDeleted() {
  OpenTableState* t = Current("读记录");
  if (!t || t->AtEnd()) return false;
  if (!t->LoadRecord(t->current)) return Fail(t->err);
  return t->rec[0] == kRecordDeletedMark;
}

// The result tells whether the mark could be read, and the mark itself goes to deleted, which is
// false after a failure.
bool TableDatabase::ReadDeleted(bool* deleted) {
  *deleted = false;
  OpenTableState* t = Current("读记录");
  if (!t) return false;
  if (t->AtEnd()) return Fail("已到表尾，没有当前记录");
  if (!t->LoadRecord(t->current)) return Fail(t->err);
  *deleted = t->rec[0] == kRecordDeletedMark;
  return true;
}

}  // namespace kelvra
