// Opening one table (header, password, memo file) and reading and writing its records and memos
// through the paged files.
#include <algorithm>
#include <cstring>

#include "core/files/byte_order.h"
#include "core/table/table_db_internal.h"

namespace kelvra {

using table_store::kMaxMemoBytes;
using table_store::PagedFile;
using table_store::RecoverSwap;
using table_store::RecoverWal;

// Works in a fixed order: recovery, header, key, paged files, memo file. The key comes from
// `findKey` when one is given, else it is derived from `password`. On false, `err` says why and
// the members may be partly filled.
bool OpenTableState::OpenFiles(std::string_view password,
                               const TableDatabase::TableKeyFinder* findKey) {
  // Recovery comes before the file is tested and opened, because completing an interrupted swap
  // can put another file at `path`.
  RecoverSwap(path);
  if (!RecoverWal(path, &err)) return false;
  if (!IsRegularFile(path)) {
    err = "表文件不存在：" + path;
    return false;
  }
  if (!data.file.Open(path, FileHandle::Mode::kReadWrite) &&
      !data.file.Open(path, FileHandle::Mode::kReadOnly)) {
    err = "无法打开表文件：" + path;
    return false;
  }
  int64_t size = data.file.Size();
  std::string fixed(kTableFixedHeader, '\0');
  if (size < static_cast<int64_t>(kTableFixedHeader) ||
      !data.file.ReadAt(0, fixed.data(), fixed.size())) {
    err = "表文件已损坏：" + path + "（文件太短）";
    return false;
  }
  uint32_t headerSize = 0;
  std::string why;
  if (!PeekTableHeaderSize(fixed, &headerSize, &why)) {
    err = "表文件已损坏：" + path + "（" + why + "）";
    return false;
  }
  std::string whole(headerSize, '\0');
  // `why` is still empty when the file is too short or the read fails, hence the general text
  // below.
  if (size < headerSize || !data.file.ReadAt(0, whole.data(), whole.size()) ||
      !ParseTableHeader(whole, &header, &why)) {
    err = "表文件已损坏：" + path + "（" + (why.empty() ? "文件头不完整" : why) + "）";
    return false;
  }
  if (header.Enciphered()) {
    if (password.empty() && !findKey) {
      err = "表文件需要密码：" + path;
      return false;
    }
    TableKeyMaterial km;
    const bool found = findKey ? (*findKey)(header.salt, header.kdfIterations, &km)
                               : DeriveTableKey(password, header.salt, header.kdfIterations, &km);
    // A key that could not be found or derived and one whose verifier differs end in the same
    // message.
    if (!found || !TableEqualConstantTime(km.verifier, header.verifier, kTableVerifierSize)) {
      err = "密码错误，不能打开表：" + path;
      return false;
    }
    cipher = std::make_unique<TablePageCipher>();
    bool ok = cipher->SetKey(km.key);
    std::memset(&km, 0, sizeof km);
    if (!ok) {
      err = "无法设置表密码";
      return false;
    }
  }
  // Must follow the cipher's creation, since the paged file takes the raw pointer as it is at this
  // moment.
  SetUpPaged(&data, headerSize, 0);
  // Logical sizes count record bytes alone, without the header: 100 records of 50 bytes give 5000.
  // The cast comes first so the product cannot wrap at 32 bits.
  data.logical = data.diskLogical = uint64_t(header.recordCount) * header.recordLength;
  // Only a file too short for its record count is refused; extra bytes at the end are accepted.
  if (data.PhysicalSizeFor(data.logical) > static_cast<uint64_t>(size)) {
    err = "表文件已损坏：" + path + "（记录数与文件长度不符）";
    return false;
  }
  if (!OpenMemo()) return false;
  // An empty table may lack its memo file, as no record can refer to it yet.
  if (!memoPresent && header.recordCount > 0) {
    for (const FieldDef& f : header.fields) {
      if (FieldUsesMemo(f.type)) {
        err = "备注文件不存在：" + memoPath;
        return false;
      }
    }
  }
  for (size_t i = 0; i < header.fields.size(); ++i) byName.emplace(header.fields[i].name, int(i));
  rec.assign(header.recordLength, 0);
  current = 0;
  return true;
}

// `id` is 0 for the table and 1 for the memo file. It is part of what each sealed page is checked
// against, so it must match the ids WriteRebuilt gives its writers.
void OpenTableState::SetUpPaged(PagedFile* f, uint64_t headerSize, uint8_t id) {
  f->headerSize = headerSize;
  f->enciphered = header.Enciphered();
  f->cipher = cipher.get();
  f->salt = header.salt;
  f->fileId = id;
}

// Also run by Reload, so it first drops the old file and pages. A missing or zero-length memo file
// is no error here: it returns true with `memoPresent` false.
bool OpenTableState::OpenMemo() {
  memoPresent = false;
  memo.file.Close();
  memo.Reset();
  SetUpPaged(&memo, kMemoHeaderSize, 1);
  memo.logical = memo.diskLogical = 0;
  if (!IsRegularFile(memoPath)) return true;
  if (!memo.file.Open(memoPath, FileHandle::Mode::kReadWrite) &&
      !memo.file.Open(memoPath, FileHandle::Mode::kReadOnly)) {
    err = "无法打开备注文件：" + memoPath;
    return false;
  }
  int64_t size = memo.file.Size();
  if (size == 0) {  // created by a commit that never got further
    memo.file.Close();
    return true;
  }
  std::string head(kMemoHeaderSize, '\0');
  std::string why;
  if (size < kMemoHeaderSize || !memo.file.ReadAt(0, head.data(), head.size()) ||
      !ParseMemoHeader(head, &memoHeader, &why)) {
    err = "备注文件已损坏：" + memoPath;
    return false;
  }
  // The memo pages are read by the table's setting, so a plain memo file beside an enciphered
  // table, or the reverse, could not be read correctly.
  if (((memoHeader.flags & kTableFlagEnciphered) != 0) != header.Enciphered()) {
    err = "备注文件与表文件不配套：" + memoPath;
    return false;
  }
  // Blocks are numbered from 1, so a `nextBlock` of 5 means four blocks in use.
  memo.logical = memo.diskLogical = uint64_t(memoHeader.nextBlock - 1) * kMemoBlockSize;
  if (memo.PhysicalSizeFor(memo.logical) > static_cast<uint64_t>(size)) {
    err = "备注文件已损坏：" + memoPath + "（长度不符）";
    return false;
  }
  memoPresent = true;
  return true;
}

bool OpenTableState::LoadRecord(uint32_t i) {
  if (recNo == i) return true;
  if (i >= header.recordCount) {
    err = "记录号超出范围";
    return false;
  }
  if (!data.Read(uint64_t(i) * header.recordLength, rec.data(), rec.size(), &err)) {
    // A read that fails midway may have overwritten part of `rec`, so the buffer must no longer
    // pass for a loaded record.
    recNo = UINT32_MAX;
    err = "表文件已损坏：" + path + "（" + err + "）";
    return false;
  }
  recNo = i;
  return true;
}

bool OpenTableState::ReadRecord(uint32_t i, std::vector<uint8_t>* out) {
  out->resize(header.recordLength);
  return ReadRecordInto(i, out->data());
}

// Leaves `rec` and `recNo` alone, so a scan does not disturb the loaded record. `out` must have
// room for `recordLength` bytes.
bool OpenTableState::ReadRecordInto(uint32_t i, uint8_t* out) {
  if (!data.Read(uint64_t(i) * header.recordLength, out, header.recordLength, &err)) {
    err = "表文件已损坏：" + path + "（" + err + "）";
    return false;
  }
  return true;
}

// Changes only cached pages, which stay dirty until a commit. The copy in `rec` is patched too,
// because LoadRecord does not read a loaded record again.
bool OpenTableState::WriteRecordBytes(uint32_t i, uint32_t offset, const uint8_t* bytes, size_t n) {
  if (!data.Write(uint64_t(i) * header.recordLength + offset, bytes, n, &err)) return false;
  if (recNo == i) std::memcpy(rec.data() + offset, bytes, n);
  return true;
}

// A memo starts with 8 bytes, its content length and its block count, followed by the content.
// Reference 0 stands for an empty memo.
bool OpenTableState::ReadMemo(uint32_t ref, std::string* out) {
  out->clear();
  if (ref == 0) return true;
  if (!memoPresent || ref >= memoHeader.nextBlock) {
    err = "备注文件已损坏：" + memoPath + "（引用越界）";
    return false;
  }
  uint8_t head[8];
  uint64_t at = uint64_t(ref - 1) * kMemoBlockSize;
  if (!memo.Read(at, head, 8, &err)) {
    err = "备注文件已损坏：" + memoPath + "（" + err + "）";
    return false;
  }
  uint32_t len = LoadU32(head), blocks = LoadU32(head + 4);
  // Checked before the resize, so a damaged length cannot ask for a huge buffer. A memo at 5 with
  // 3 blocks needs `nextBlock` to be at least 8.
  if (blocks == 0 || uint64_t(ref) + blocks > memoHeader.nextBlock ||
      uint64_t(len) + 8 > uint64_t(blocks) * kMemoBlockSize || len > kMaxMemoBytes) {
    err = "备注文件已损坏：" + memoPath + "（块头无效）";
    return false;
  }
  out->resize(len);
  if (len && !memo.Read(at + 8, out->data(), len, &err)) {
    out->clear();
    err = "备注文件已损坏：" + memoPath + "（" + err + "）";
    return false;
  }
  return true;
}

// Gives 0 for a reference that cannot be followed and leaves `err` untouched; WriteMemo then takes
// new blocks and counts no garbage for the old ones.
uint32_t OpenTableState::MemoBlocks(uint32_t ref) {
  if (ref == 0 || !memoPresent || ref >= memoHeader.nextBlock) return 0;
  uint8_t head[8];
  std::string ignored;
  if (!memo.Read(uint64_t(ref - 1) * kMemoBlockSize, head, 8, &ignored)) return 0;
  uint32_t have = LoadU32(head + 4);
  return uint64_t(ref) + have <= memoHeader.nextBlock ? have : 0;
}

void OpenTableState::AddGarbage(uint32_t blocks) {
  if (blocks == 0) return;
  // Stops at the 32-bit maximum instead of wrapping to a small count, which would mislead Purge
  // when it decides whether to compact.
  header.memoGarbage =
      uint32_t(std::min<uint64_t>(uint64_t(header.memoGarbage) + blocks, 0xFFFFFFFFu));
  headerDirty = true;
}

// `newRef` is set only on success, and the caller has to store it in the record, as the memo may
// have moved.
bool OpenTableState::WriteMemo(uint32_t oldRef, std::string_view content, uint32_t* newRef) {
  uint32_t have = MemoBlocks(oldRef);
  if (content.empty()) {
    AddGarbage(have);
    *newRef = 0;
    return true;
  }
  if (content.size() > kMaxMemoBytes) {
    err = "备注内容太长";
    return false;
  }
  // Only the first memo starts a fresh header; doing so again before a commit would reset
  // `nextBlock` and overwrite the memos just written.
  if (!memoPresent && !memoHeaderDirty) {
    memoHeader = MemoHeader{};
    memoHeader.created = header.created;
  }
  // Rounds up with the 8-byte head included: content of `kMemoBlockSize` - 8 bytes fills one
  // block, one byte more takes two.
  uint32_t need = static_cast<uint32_t>((content.size() + 8 + kMemoBlockSize - 1) / kMemoBlockSize);
  uint32_t ref = 0, blocks = need;
  if (have >= need) {
    ref = oldRef;  // rewritten in place
    // A memo cut from 3 blocks to 1 still records 3, so it can grow back in place and all three
    // count as garbage later.
    blocks = have;
  } else {
    // Tested before anything is changed, so a refused memo leaves the header and garbage count as
    // they were.
    if (uint64_t(memoHeader.nextBlock) + need > 0xFFFFFFF0ull) {
      err = "备注文件已满";
      return false;
    }
    AddGarbage(have);
    ref = memoHeader.nextBlock;
    memoHeader.nextBlock += need;
    memoHeaderDirty = true;
  }
  uint8_t head[8];
  StoreU32(head, static_cast<uint32_t>(content.size()));
  StoreU32(head + 4, blocks);
  uint64_t at = uint64_t(ref - 1) * kMemoBlockSize;
  if (!memo.Write(at, head, 8, &err) || !memo.Write(at + 8, content.data(), content.size(), &err))
    return false;
  // Keep the logical size at the block boundary so the file length stays a whole block count.
  memo.logical =
      std::max<uint64_t>(memo.logical, uint64_t(memoHeader.nextBlock - 1) * kMemoBlockSize);
  memoHeaderDirty = true;
  *newRef = ref;
  return true;
}

}  // namespace kelvra
