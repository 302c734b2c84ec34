// Rebuilds (purge, empty, a new password, sorted and filtered copies): the new files are written
// beside the target, then swapped in.
#include <algorithm>
#include <cstring>

#include "core/files/byte_order.h"
#include "core/files/file_seam.h"
#include "core/table/table_db_internal.h"

namespace kelvra {

using table_store::NormalizePath;
using table_store::ResolveField;
using table_store::StreamWriter;

namespace {

// A record buffer seen through TableRecordView, for the filters of SortInto.
class BufferView : public TableRecordView {
 public:
  BufferView(OpenTableState* t, const uint8_t* r) : t_(t), r_(r) {}
  const FieldDef* Field(const FieldRef& f) const {
    int idx = -1;
    int n = static_cast<int>(t_->header.fields.size());
    if (f.ByName()) {
      auto it = t_->byName.find(f.Name());
      if (it != t_->byName.end()) idx = it->second;
    } else if (f.CountsFromEnd()) {
      idx = n - f.Position();
    } else {
      idx = f.Position() - 1;
    }
    if (idx < 0 || idx >= n) return nullptr;
    return &t_->header.fields[size_t(idx)];
  }
  std::string Text(const FieldRef& field) const override {
    const FieldDef* f = Field(field);
    std::string out;
    if (f) t_->FieldText(r_, *f, &out);
    return out;
  }
  double Number(const FieldRef& field) const override {
    const FieldDef* f = Field(field);
    return f ? t_->FieldNumber(r_, *f) : 0;
  }

 private:
  OpenTableState* t_;
  const uint8_t* r_;
};

struct CryptoSetting {
  bool enciphered = false;
  uint32_t iterations = 0;
  uint8_t salt[16] = {};
  uint8_t verifier[32] = {};
  TablePageCipher* cipher = nullptr;
};

// Writes `order` (record numbers of `src`) as a complete new table at `target`. With
// `copyMemo` false only the table file is rewritten and the records keep their memo references
// (the purge of a table whose memo file holds little garbage). `held`, when given, holds the
// records of `order` one after another as the caller already read them.
bool WriteRebuilt(OpenTableState* src, const std::vector<uint32_t>& order,
                  const std::string& target, const CryptoSetting& cs, std::string* err,
                  bool copyMemo = true, uint32_t garbage = 0,
                  const std::vector<uint8_t>* held = nullptr) {
  const StoreFileChanges storeChanges;
  TableHeader h = src->header;
  h.recordCount = static_cast<uint32_t>(order.size());
  h.flags = cs.enciphered ? kTableFlagEnciphered : 0;
  h.kdfIterations = cs.enciphered ? cs.iterations : 0;
  std::memcpy(h.salt, cs.salt, 16);
  std::memcpy(h.verifier, cs.verifier, 32);
  h.changeCounter = src->header.changeCounter + 1;
  h.memoGarbage = copyMemo ? 0 : garbage;
  std::string memoTarget = MemoPathOf(target);
  std::string newEdb = target + ".new", newEdt = memoTarget + ".new";
  FileHandle edb, edt;
  if (!edb.Open(newEdb, FileHandle::Mode::kCreateTruncate) ||
      (copyMemo && !edt.Open(newEdt, FileHandle::Mode::kCreateTruncate))) {
    *err = "无法创建文件：" + newEdb;
    DeleteFileAt(newEdb);
    return false;
  }
  StreamWriter records(&edb, h.HeaderSize(), cs.enciphered, cs.cipher, h.salt, 0);
  StreamWriter memos(&edt, kMemoHeaderSize, cs.enciphered, cs.cipher, h.salt, 1);
  std::vector<const FieldDef*> memoFields;
  for (const FieldDef& f : h.fields)
    if (FieldUsesMemo(f.type)) memoFields.push_back(&f);
  const size_t mf = copyMemo ? memoFields.size() : 0;
  // Memos are copied in table order (one sequential pass), records then follow `order`.
  std::vector<uint32_t> asc = order;
  bool ascending = std::is_sorted(order.begin(), order.end());
  if (!ascending) std::sort(asc.begin(), asc.end());
  std::vector<uint32_t> refs(mf ? asc.size() * mf : 0, 0);
  uint32_t nextBlock = 1;
  std::vector<uint8_t> r;
  std::string content;
  bool ok = true;
  auto copyMemos = [&](size_t pos) -> bool {
    for (size_t m = 0; m < mf; ++m) {
      if (!src->ReadMemo(LoadU32(r.data() + memoFields[m]->offset), &content)) {
        *err = src->err;
        return false;
      }
      if (content.empty()) continue;
      uint32_t blocks =
          static_cast<uint32_t>((content.size() + 8 + kMemoBlockSize - 1) / kMemoBlockSize);
      uint8_t head[8];
      StoreU32(head, static_cast<uint32_t>(content.size()));
      StoreU32(head + 4, blocks);
      static const char zeros[kMemoBlockSize] = {};
      size_t pad = size_t(blocks) * kMemoBlockSize - 8 - content.size();
      if (!memos.Write(head, 8) || !memos.Write(content.data(), content.size()) ||
          !memos.Write(zeros, pad)) {
        *err = "写入备注文件失败";
        return false;
      }
      refs[pos * mf + m] = nextBlock;
      nextBlock += blocks;
    }
    return true;
  };
  // Out of order, the records are read once in table order and kept in memory when that stays
  // moderate (64 MB), so the sorted pass does not read the file at random.
  const size_t reclen = h.recordLength;
  std::vector<uint8_t> stash;
  if (!ascending && uint64_t(asc.size()) * reclen <= (64u << 20)) stash.resize(asc.size() * reclen);
  if (!ascending && (mf || !stash.empty())) {
    for (size_t pos = 0; pos < asc.size() && ok; ++pos) {
      if (!src->ReadRecord(asc[pos], &r)) {
        *err = src->err;
        ok = false;
        break;
      }
      if (mf) ok = copyMemos(pos);
      if (!stash.empty()) std::memcpy(stash.data() + pos * reclen, r.data(), reclen);
    }
  }
  for (size_t i = 0; i < order.size() && ok; ++i) {
    size_t stashPos = 0;
    if (held) {
      r.assign(held->begin() + long(i * reclen), held->begin() + long((i + 1) * reclen));
    } else if (!stash.empty()) {
      stashPos = size_t(std::lower_bound(asc.begin(), asc.end(), order[i]) - asc.begin());
      r.assign(stash.begin() + long(stashPos * reclen),
               stash.begin() + long((stashPos + 1) * reclen));
    } else if (!src->ReadRecord(order[i], &r)) {
      *err = src->err;
      ok = false;
      break;
    }
    if (mf) {
      size_t pos = i;
      if (ascending) {
        if (!copyMemos(pos)) {
          ok = false;
          break;
        }
      } else {
        pos = size_t(std::lower_bound(asc.begin(), asc.end(), order[i]) - asc.begin());
      }
      for (size_t m = 0; m < mf; ++m)
        StoreU32(r.data() + memoFields[m]->offset, refs[pos * mf + m]);
    }
    if (!records.Write(r.data(), r.size())) {
      *err = "写入表文件失败";
      ok = false;
    }
  }
  std::string hb = EncodeTableHeader(h);
  ok = ok && records.Finish() && edb.WriteAt(0, hb.data(), hb.size()) && edb.Sync();
  if (copyMemo) {
    MemoHeader mh;
    mh.created = src->memoPresent ? src->memoHeader.created : h.created;
    mh.nextBlock = nextBlock;
    mh.flags = h.flags;
    std::string mb = EncodeMemoHeader(mh);
    ok = ok && memos.Finish() && edt.WriteAt(0, mb.data(), mb.size()) && edt.Sync();
  }
  edb.Close();
  edt.Close();
  if (!ok) {
    if (err->empty()) *err = "写入表文件失败（磁盘已满或不可写）：" + target;
    DeleteFileAt(newEdb);
    DeleteFileAt(newEdt);
    return false;
  }
  // Swap: the marker makes the two renames one step for a crash.
  DeleteFileAt(target + ".wal");
  if (!WriteWholeFile(target + ".swp", "1", nullptr)) {
    *err = "写入表文件失败：" + target;
    DeleteFileAt(newEdb);
    DeleteFileAt(newEdt);
    return false;
  }
  if (NormalizePath(target) == NormalizePath(src->path)) {
    // Windows refuses to replace a file that is open: let go of the old files first (the caller
    // opens the new ones).
    src->data.file.Close();
    src->memo.file.Close();
  }
  if ((copyMemo && !ReplaceFileWith(newEdt, memoTarget)) || !ReplaceFileWith(newEdb, target)) {
    *err = "替换表文件失败：" + target;
    return false;  // the marker stays; the next open completes the swap
  }
  SyncFolder(PathParent(target));
  DeleteFileAt(target + ".swp");
  return true;
}

CryptoSetting SameCrypto(OpenTableState* t) {
  CryptoSetting cs;
  cs.enciphered = t->header.Enciphered();
  cs.iterations = t->header.kdfIterations;
  std::memcpy(cs.salt, t->header.salt, 16);
  std::memcpy(cs.verifier, t->header.verifier, 32);
  cs.cipher = t->cipher.get();
  return cs;
}

// Reopens a table's files after its own files were replaced.
bool Reload(OpenTableState* t, std::unique_ptr<TablePageCipher> cipher) {
  t->data.file.Close();
  t->memo.file.Close();
  t->data.Reset();
  t->memo.Reset();
  t->cipher = std::move(cipher);
  t->recNo = UINT32_MAX;
  t->headerDirty = t->memoHeaderDirty = false;
  std::vector<IndexState> indexes = std::move(t->indexes);
  t->byName.clear();
  // Open again without a password check: the key is already in hand.
  std::string path = t->path;
  if (!t->data.file.Open(path, FileHandle::Mode::kReadWrite)) {
    t->err = "无法打开表文件：" + path;
    return false;
  }
  int64_t size = t->data.file.Size();
  std::string fixed(kTableFixedHeader, '\0');
  uint32_t hs = 0;
  std::string why;
  if (size < kTableFixedHeader || !t->data.file.ReadAt(0, fixed.data(), fixed.size()) ||
      !PeekTableHeaderSize(fixed, &hs, &why)) {
    t->err = "表文件已损坏：" + path;
    return false;
  }
  std::string whole(hs, '\0');
  if (!t->data.file.ReadAt(0, whole.data(), whole.size()) ||
      !ParseTableHeader(whole, &t->header, &why)) {
    t->err = "表文件已损坏：" + path;
    return false;
  }
  t->SetUpPaged(&t->data, hs, 0);
  t->data.logical = t->data.diskLogical = uint64_t(t->header.recordCount) * t->header.recordLength;
  if (!t->OpenMemo()) return false;
  for (size_t i = 0; i < t->header.fields.size(); ++i)
    t->byName.emplace(t->header.fields[i].name, int(i));
  t->current = 0;
  t->indexes = std::move(indexes);
  for (IndexState& ix : t->indexes)
    if (!t->BuildIndex(ix)) return false;
  return true;
}

}  // namespace

bool TableDatabase::Purge() {
  OpenTableState* t = Current("清除删除的记录");
  if (!t) return false;
  std::vector<uint32_t> live;
  std::vector<uint8_t> r;
  uint64_t garbage = t->header.memoGarbage;
  for (uint32_t i = 0; i < t->Count(); ++i) {
    if (!t->ReadRecord(i, &r)) return Fail(t->err);
    if (r[0] != kRecordDeletedMark) {
      live.push_back(i);
      continue;
    }
    for (const FieldDef& f : t->header.fields)
      if (FieldUsesMemo(f.type)) garbage += t->MemoBlocks(LoadU32(r.data() + f.offset));
  }
  if (live.size() == t->Count()) return true;  // nothing marked
  // The memo file is compacted once half of it is garbage; otherwise only the table file is.
  uint64_t used = t->memoPresent ? t->memoHeader.nextBlock - 1 : 0;
  bool compact = t->memoHeaderDirty || t->memo.dirty > 0 || garbage * 2 > used;
  if (!compact && !t->Commit()) return Fail(t->err);
  if (!WriteRebuilt(t, live, t->path, SameCrypto(t), &t->err, compact,
                    uint32_t(std::min<uint64_t>(garbage, 0xFFFFFFFFu))))
    return Fail(t->err);
  if (!Reload(t, std::move(t->cipher))) return Fail(t->err);
  if (!t->SaveIndexes()) return Fail(t->err);
  return true;
}

bool TableDatabase::Empty() {
  OpenTableState* t = Current("清空");
  if (!t) return false;
  if (!WriteRebuilt(t, {}, t->path, SameCrypto(t), &t->err)) return Fail(t->err);
  if (!Reload(t, std::move(t->cipher))) return Fail(t->err);
  if (!t->SaveIndexes()) return Fail(t->err);
  return true;
}

bool TableDatabase::SetPassword(std::string_view password) {
  OpenTableState* t = Current("设置密码");
  if (!t) return false;
  CryptoSetting cs;
  std::unique_ptr<TablePageCipher> cipher;
  if (!password.empty()) {
    cs.enciphered = true;
    cs.iterations = kTableKdfIterations;
    TableRandomBytes(cs.salt, sizeof cs.salt);
    TableKeyMaterial km;
    if (!DeriveTableKey(password, cs.salt, cs.iterations, &km)) return Fail("无法设置表密码");
    std::memcpy(cs.verifier, km.verifier, 32);
    cipher = std::make_unique<TablePageCipher>();
    bool ok = cipher->SetKey(km.key);
    std::memset(&km, 0, sizeof km);
    if (!ok) return Fail("无法设置表密码");
    cs.cipher = cipher.get();
  }
  std::vector<uint32_t> all(t->Count());
  for (uint32_t i = 0; i < t->Count(); ++i) all[i] = i;
  if (!WriteRebuilt(t, all, t->path, cs, &t->err)) return Fail(t->err);
  if (!Reload(t, std::move(cipher))) return Fail(t->err);
  if (!t->SaveIndexes()) return Fail(t->err);
  return true;
}

bool TableDatabase::SortInto(const std::string& target, const std::string& sortField,
                             const TableFilter& filter, bool descending, uint32_t* written) {
  OpenTableState* t = Current("排序");
  if (!t) return false;
  if (NormalizePath(target) == NormalizePath(t->path)) return Fail("排序的目标不能是表自身");
  int idx = -1;
  if (!sortField.empty()) {
    idx = ResolveField(t, FieldRef(sortField), &lastError_);
    if (idx < 0) return false;
  }
  std::vector<uint32_t> order;
  std::vector<std::pair<std::string, uint32_t>> keys;
  std::vector<uint8_t> r;
  // In table order the records that pass are kept as read (up to 64 MB), so the new table is
  // written without reading them again.
  const size_t reclen = t->header.recordLength;
  std::vector<uint8_t> held;
  bool holding = idx < 0;
  for (uint32_t i = 0; i < t->Count(); ++i) {
    if (holding && held.size() + reclen > (64u << 20)) {
      holding = false;
      std::vector<uint8_t>().swap(held);
    }
    // Read straight into the kept records, and taken off again when the record does not pass.
    const size_t at = held.size();
    const uint8_t* rec = nullptr;
    if (holding) {
      held.resize(at + reclen);
      if (!t->ReadRecordInto(i, held.data() + at)) return Fail(t->err);
      rec = held.data() + at;
    } else {
      if (!t->ReadRecord(i, &r)) return Fail(t->err);
      rec = r.data();
    }
    const bool passes = rec[0] != kRecordDeletedMark && (!filter || filter(BufferView(t, rec)));
    if (!passes) {
      if (holding) held.resize(at);
      continue;
    }
    if (idx >= 0)
      keys.emplace_back(t->FieldKey(rec, t->header.fields[size_t(idx)]), i);
    else
      order.push_back(i);
  }
  if (idx >= 0) {
    std::stable_sort(keys.begin(), keys.end(), [descending](const auto& a, const auto& b) {
      return descending ? b.first < a.first : a.first < b.first;
    });
    order.reserve(keys.size());
    for (const auto& k : keys) order.push_back(k.second);
  }
  OpenTableState* keep = t;
  if (OpenTableState* open = FindOpen(target)) {
    current_ = open;
    Close();
    current_ = keep;
  }
  if (!WriteRebuilt(t, order, target, SameCrypto(t), &t->err, true, 0, holding ? &held : nullptr))
    return Fail(t->err);
  if (written) *written = static_cast<uint32_t>(order.size());
  return true;
}

bool TableDatabase::CopyInto(const std::string& target, const TableFilter& filter,
                             uint32_t* written) {
  return SortInto(target, "", filter, false, written);
}

}  // namespace kelvra
