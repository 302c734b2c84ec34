// Copying records between two tables, fields matched by name.
#include <utility>
#include <vector>

#include "core/table/table_db_internal.h"

namespace kelvra {

using table_store::Matches;
using table_store::NormalizePath;
using table_store::ResolveField;

namespace {
// Copies records between two tables of one TableDatabase by pairing fields of the same name. Both
// entry points first collect the numbers of the wanted source records, then hand that list to one
// append routine, which reads the paired fields as typed values, stores them in a fresh target
// record and enters it in the target's indexes. A table opened just for the copy is closed again
// afterwards, and the caller's current table becomes current again.
struct FieldMap {
  std::vector<std::pair<int, int>> pairs;  // (source index, target index)
};
// A source field without a namesake in the target is left out. Source fields A, B, C and target
// fields C, A give the pairs (0,1) and (2,0).
FieldMap MatchByName(OpenTableState* src, OpenTableState* dst) {
  FieldMap m;
  for (size_t i = 0; i < src->header.fields.size(); ++i) {
    auto it = dst->byName.find(src->header.fields[i].name);
    if (it != dst->byName.end()) m.pairs.emplace_back(int(i), it->second);
  }
  return m;
}

// Touches ok only for text and byte values, so the caller must set it to true beforehand.
TableValue ValueOf(OpenTableState* src, const uint8_t* r, const FieldDef& f, bool* ok) {
  std::string text;
  switch (f.type) {
    case FieldType::Integer:
    case FieldType::Single:
    case FieldType::Double: return TableValue(src->FieldNumber(r, f));
    case FieldType::DateTime: return TableValue::Date(src->FieldNumber(r, f));
    case FieldType::Logical: return TableValue(src->FieldNumber(r, f) != 0);
    case FieldType::ByteSet:
      *ok = src->FieldText(r, f, &text);
      return TableValue::Bytes(std::move(text));
    default: *ok = src->FieldText(r, f, &text); return TableValue(std::move(text));
  }
}

// Appends the given records of `src` to `dst`, fields matched by name.
bool AppendRecords(OpenTableState* src, OpenTableState* dst, const std::vector<uint32_t>& order,
                   std::string* err) {
  FieldMap m = MatchByName(src, dst);
  std::vector<uint8_t> r, out;
  for (uint32_t i : order) {
    if (!src->ReadRecord(i, &r)) {
      *err = src->err;
      return false;
    }
    // Zero bytes stand in target fields that have no partner, and a zero first byte means the
    // record is not marked deleted.
    out.assign(dst->header.recordLength, 0);
    for (auto [si, di] : m.pairs) {
      bool ok = true;
      TableValue v = ValueOf(src, r.data(), src->header.fields[size_t(si)], &ok);
      if (!ok) {
        *err = src->err;
        return false;
      }
      if (!dst->StoreValue(out.data(), dst->header.fields[size_t(di)], v)) {
        *err = dst->err;
        return false;
      }
    }
    // The new record's number is the old count. The count is raised only after the write succeeds,
    // so a failed write leaves no counted record behind.
    uint32_t recno = dst->Count();
    if (recno == UINT32_MAX - 1 || !dst->data.Write(uint64_t(recno) * dst->header.recordLength,
                                                    out.data(), out.size(), &dst->err)) {
      *err = dst->err.empty() ? "表已满" : dst->err;
      return false;
    }
    dst->header.recordCount++;
    dst->headerDirty = true;
    for (IndexState& ix : dst->indexes) {
      ix.map.emplace(dst->FieldKey(out.data(), dst->header.fields[size_t(ix.fieldPos)]), recno);
      ix.dirty = true;
    }
    if (!dst->MaybeCommit()) {
      *err = dst->err;
      return false;
    }
  }
  dst->current = dst->Count() ? dst->Count() - 1 : 0;
  // The record buffer no longer matches the current record. UINT32_MAX says it holds none, and the
  // limit above keeps any real record from having that number.
  dst->recNo = UINT32_MAX;
  return true;
}
}  // namespace

// Returns the number of records copied; 0 means either that nothing matched or that the copy
// failed, with the reason in lastError_.
uint32_t TableDatabase::CopyMatchingTo(const std::string& targetPath, const TableCondition& c,
                                       std::string_view targetPassword) {
  OpenTableState* src = Current("复制记录");
  if (!src) return 0;
  int idx = ResolveField(src, FieldRef(c.field), &lastError_);
  if (idx < 0) return 0;
  if (NormalizePath(targetPath) == NormalizePath(src->path)) {
    Fail("复制的目标不能是表自身");
    return 0;
  }
  const FieldDef& f = src->header.fields[size_t(idx)];
  // The whole selection is made before the target is opened or written, so a source record that
  // cannot be read stops the copy with the target unchanged.
  std::vector<uint32_t> order;
  std::vector<uint8_t> r;
  for (uint32_t i = 0; i < src->Count(); ++i) {
    if (!src->ReadRecord(i, &r)) {
      Fail(src->err);
      return 0;
    }
    if (r[0] != kRecordDeletedMark && Matches(src, r.data(), f, c)) order.push_back(i);
  }
  OpenTableState* dst = FindOpen(targetPath);
  bool openedHere = false;
  if (!dst) {
    if (!Open(targetPath, targetPassword)) {
      // A failed open leaves no current table, so the source has to be put back here.
      current_ = src;
      return 0;
    }
    dst = current_;
    openedHere = true;
  }
  current_ = src;
  std::string err;
  bool ok = AppendRecords(src, dst, order, &err);
  if (openedHere) {
    current_ = dst;
    // Close works on the current table and stands left of the && so that it runs even when the
    // append failed.
    ok = Close() && ok;
    current_ = src;
  }
  if (!ok) {
    Fail(err.empty() ? lastError_ : err);
    return 0;
  }
  return static_cast<uint32_t>(order.size());
}

// Here the current table is the target and the path names the source, the reverse of
// CopyMatchingTo. Records marked deleted are not taken over.
bool TableDatabase::AppendFrom(const std::string& path, std::string_view password) {
  OpenTableState* dst = Current("追加记录");
  if (!dst) return false;
  if (NormalizePath(path) == NormalizePath(dst->path)) return Fail("不能把表追加到自身");
  OpenTableState* src = FindOpen(path);
  bool openedHere = false;
  if (!src) {
    if (!Open(path, password)) {
      current_ = dst;
      return false;
    }
    src = current_;
    openedHere = true;
  }
  current_ = dst;
  std::vector<uint32_t> order;
  std::vector<uint8_t> r;
  bool ok = true;
  std::string err;
  for (uint32_t i = 0; i < src->Count(); ++i) {
    if (!src->ReadRecord(i, &r)) {
      err = src->err;
      ok = false;
      break;
    }
    if (r[0] != kRecordDeletedMark) order.push_back(i);
  }
  ok = ok && AppendRecords(src, dst, order, &err);
  if (openedHere) {
    current_ = src;
    Close();
    current_ = dst;
  }
  if (!ok) return Fail(err);
  return true;
}

}  // namespace kelvra
