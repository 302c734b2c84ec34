// Index files: building, writing and loading the index of an open table, and the TableDatabase
// operations on them.
#include <cstring>

#include "core/files/byte_order.h"
#include "core/files/crc32.h"
#include "core/files/file_seam.h"
#include "core/table/table_db_internal.h"

namespace kelvra {

using table_store::kIndexVersion;
using table_store::NormalizePath;
using table_store::ResolveField;

void OpenTableState::IndexRemove(IndexState& ix, const std::string& key, uint32_t recno) {
  // Records with equal keys share a range, so the record number picks the entry. The loop must end
  // after the erase, which makes the iterator invalid.
  auto range = ix.map.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == recno) {
      ix.map.erase(it);
      break;
    }
  }
}

// Every record number gets an entry, with no look at the deletion mark; LoadIndex relies on this
// when it compares the map's size with recordCount. A failed read leaves the map partly filled.
bool OpenTableState::BuildIndex(IndexState& ix) {
  ix.map.clear();
  const FieldDef& f = header.fields[size_t(ix.fieldPos)];
  std::vector<uint8_t> r;
  for (uint32_t i = 0; i < header.recordCount; ++i) {
    if (!ReadRecord(i, &r)) return false;
    ix.map.emplace(FieldKey(r.data(), f), i);
  }
  ix.dirty = true;
  return true;
}

std::string OpenTableState::EncodeIndexBody(const IndexState& ix) {
  std::string body;
  // The count comes first, then key length, key and record number for each entry; an entry with
  // key "ab" takes 4 + 2 + 4 = 10 bytes.
  AppendU32(&body, static_cast<uint32_t>(ix.map.size()));
  for (const auto& [key, recno] : ix.map) {
    AppendU32(&body, static_cast<uint32_t>(key.size()));
    body += key;
    AppendU32(&body, recno);
  }
  return body;
}

bool OpenTableState::WriteIndex(IndexState& ix) {
  const StoreFileChanges storeChanges;
  std::string out = "KENX";
  AppendU32(&out, kIndexVersion);
  AppendU32(&out, header.Enciphered() ? kTableFlagEnciphered : 0);
  // LoadIndex compares this counter with the table's to tell whether the index is stale.
  AppendU32(&out, header.changeCounter);
  AppendU32(&out, static_cast<uint32_t>(ix.field.size()));
  out += ix.field;
  std::string body = EncodeIndexBody(ix);
  if (header.Enciphered()) {
    std::string sealed(body.size() + kTableNonceSize + kTableTagSize, '\0');
    if (!cipher->Seal(reinterpret_cast<const uint8_t*>(body.data()), body.size(), header.salt, 16,
                      reinterpret_cast<uint8_t*>(sealed.data()))) {
      err = "加密失败";
      return false;
    }
    body.swap(sealed);
  }
  AppendU32(&out, static_cast<uint32_t>(body.size()));
  out += body;
  // The check value covers everything before it, sealed body included, so LoadIndex can test it
  // before deciphering.
  AppendU32(&out, Crc32(out.data(), out.size()));
  if (!WriteWholeFile(ix.path, out, nullptr)) {
    err = "写入索引文件失败：" + ix.path;
    return false;
  }
  // Cleared only after the write succeeds, so SaveIndexes tries a failed index again.
  ix.dirty = false;
  return true;
}

bool OpenTableState::LoadIndex(IndexState& ix) {
  std::string bytes;
  if (!ReadWholeFile(ix.path, &bytes, nullptr)) {
    err = "无法读取索引文件：" + ix.path;
    return false;
  }
  auto damaged = [&] {
    err = "索引文件已损坏：" + ix.path;
    return false;
  };
  // 28 is the smallest possible size: 20 fixed bytes, an empty name, 4 for the body length and 4
  // for the check value.
  if (bytes.size() < 28 || std::memcmp(bytes.data(), "KENX", 4) != 0 ||
      LoadU32(bytes.data() + 4) != kIndexVersion)
    return damaged();
  if (LoadU32(bytes.data() + bytes.size() - 4) != Crc32(bytes.data(), bytes.size() - 4))
    return damaged();
  const size_t end = bytes.size() - 4;
  uint32_t flags = LoadU32(bytes.data() + 8);
  uint32_t counter = LoadU32(bytes.data() + 12);
  uint32_t nameLen = LoadU32(bytes.data() + 16);
  size_t pos = 20;
  // Bounding nameLen first keeps nameLen + 4 from wrapping.
  if (nameLen > kFieldNameSize || end - pos < nameLen + 4) return damaged();
  ix.field.assign(bytes.data() + pos, nameLen);
  pos += nameLen;
  uint32_t bodyLen = LoadU32(bytes.data() + pos);
  pos += 4;
  if (end - pos != bodyLen) return damaged();
  auto it = byName.find(ix.field);
  if (it == byName.end()) {
    err = "索引文件的字段不在表中：" + ix.path;
    return false;
  }
  ix.fieldPos = it->second;
  // BuildIndex reads fieldPos, so it must be set before this. A sealing state or change counter
  // that differs from the table's leads to a rebuild in memory, not an error; the index then stays
  // dirty until it is written.
  if (((flags & kTableFlagEnciphered) != 0) != header.Enciphered()) return BuildIndex(ix);
  if (counter != header.changeCounter) return BuildIndex(ix);  // stale: the table changed
  std::string body(bytes.data() + pos, bodyLen);
  if (header.Enciphered()) {
    // Tested before the subtraction, which would wrap for a shorter body.
    if (body.size() < kTableNonceSize + kTableTagSize) return damaged();
    std::string plain(body.size() - kTableNonceSize - kTableTagSize, '\0');
    if (!cipher->Open(reinterpret_cast<const uint8_t*>(body.data()), plain.size(), header.salt, 16,
                      reinterpret_cast<uint8_t*>(plain.data())))
      return damaged();
    body.swap(plain);
  }
  if (body.size() < 4) return damaged();
  uint32_t n = LoadU32(body.data());
  size_t at = 4;
  ix.map.clear();
  for (uint32_t i = 0; i < n; ++i) {
    if (body.size() - at < 4) return damaged();
    uint32_t klen = LoadU32(body.data() + at);
    at += 4;
    // Added in 64 bits: a klen of 4294967295 plus 4 would be 3 in 32 bits and pass.
    if (body.size() - at < uint64_t(klen) + 4) return damaged();
    std::string key(body.data() + at, klen);
    at += klen;
    uint32_t recno = LoadU32(body.data() + at);
    at += 4;
    if (recno >= header.recordCount) return damaged();
    ix.map.emplace(std::move(key), recno);
  }
  // No bytes may be left over, and the number of entries must match the table.
  if (at != body.size() || ix.map.size() != header.recordCount) return damaged();
  ix.dirty = false;
  return true;
}

bool OpenTableState::SaveIndexes() {
  bool ok = true;
  // WriteIndex stands before ok, so one failure doesn't keep the remaining dirty indexes from
  // being written.
  for (IndexState& ix : indexes)
    if (ix.dirty) ok = WriteIndex(ix) && ok;
  return ok;
}

bool TableDatabase::CreateIndex(const std::string& indexPath, const std::string& field) {
  OpenTableState* t = Current("建立索引");
  if (!t) return false;
  int idx = ResolveField(t, FieldRef(field), &lastError_);
  if (idx < 0) return false;
  // Committing first settles the change counter that WriteIndex stores; a commit of these changes
  // afterwards would advance it and make the new index stale.
  if (!t->Commit()) return Fail(t->err);
  std::string n = NormalizePath(indexPath);
  IndexState* ix = nullptr;
  // An index already open under this path is refilled instead of being listed twice.
  for (IndexState& existing : t->indexes)
    if (NormalizePath(existing.path) == n) ix = &existing;
  if (!ix) {
    t->indexes.emplace_back();
    ix = &t->indexes.back();
    ix->path = indexPath;
  }
  ix->field = t->header.fields[size_t(idx)].name;
  ix->fieldPos = idx;
  if (!t->BuildIndex(*ix) || !t->WriteIndex(*ix)) return Fail(t->err);
  if (t->currentIndex < 0) t->currentIndex = static_cast<int>(t->indexes.size()) - 1;
  return true;
}

namespace {
// The index path without its extension, and its bare name.
std::string WithoutExtension(const std::string& p) {
  size_t dot = p.find_last_of('.');
  size_t sep = p.find_last_of('/');
  // A dot before the last slash belongs to a folder: "a.b/c" stays whole, while "a.b/c.idx"
  // becomes "a.b/c".
  return dot == std::string::npos || (sep != std::string::npos && dot < sep) ? p : p.substr(0, dot);
}
std::string BareName(const std::string& p) {
  size_t sep = p.find_last_of('/');
  return WithoutExtension(sep == std::string::npos ? p : p.substr(sep + 1));
}
}  // namespace

bool TableDatabase::UseIndex(const std::string& index) {
  OpenTableState* t = Current("使用索引");
  if (!t) return false;
  std::string n = NormalizePath(index);
  // Each pass tries all indexes before the next, looser one: full path, path without extension,
  // bare name. A full path thus wins over an earlier index that matches only by bare name.
  for (int pass = 0; pass < 3; ++pass) {
    for (size_t i = 0; i < t->indexes.size(); ++i) {
      std::string have = NormalizePath(t->indexes[i].path);
      bool match = pass == 0   ? have == n
                   : pass == 1 ? WithoutExtension(have) == n
                               : BareName(have) == n;
      if (match) {
        t->currentIndex = static_cast<int>(i);
        return true;
      }
    }
  }
  return Fail("索引没有打开：" + index);
}

bool TableDatabase::RebuildIndex() {
  OpenTableState* t = Current("重建索引");
  if (!t) return false;
  if (t->currentIndex < 0) return Fail("没有当前索引");
  // Pending changes go in first for the same reason as in CreateIndex.
  if (!t->Commit()) return Fail(t->err);
  IndexState& ix = t->indexes[size_t(t->currentIndex)];
  if (!t->BuildIndex(ix) || !t->WriteIndex(ix)) return Fail(t->err);
  return true;
}

bool TableDatabase::RebuildIndexes() {
  OpenTableState* t = Current("重建索引");
  if (!t) return false;
  if (!t->Commit()) return Fail(t->err);
  // Stops at the first failure, unlike SaveIndexes; the indexes before it are already written.
  for (IndexState& ix : t->indexes)
    if (!t->BuildIndex(ix) || !t->WriteIndex(ix)) return Fail(t->err);
  return true;
}

}  // namespace kelvra
