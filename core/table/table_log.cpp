// The write-ahead log: a commit writes every change to the log first, then to the files; an open
// replays a complete log left by a crash and finishes or abandons an interrupted rebuild.
#include <cstring>
#include <memory>

#include "core/files/byte_order.h"
#include "core/files/crc32.h"
#include "core/files/file_seam.h"
#include "core/files/spare_pool.h"
#include "core/table/table_db_internal.h"

namespace kelvra {

namespace table_store {

// Finishes or abandons a rebuild that a crash interrupted: the marker file says the new files
// are complete and are to replace the old ones.
void RecoverSwap(const std::string& path) {
  const StoreFileChanges storeChanges;
  std::string marker = path + ".swp";
  std::string memo = MemoPathOf(path);
  if (IsRegularFile(marker)) {
    if (IsRegularFile(memo + ".new")) ReplaceFileWith(memo + ".new", memo);
    if (IsRegularFile(path + ".new")) ReplaceFileWith(path + ".new", path);
    SyncFolder(PathParent(path));
    DeleteFileAt(marker);
  } else {
    if (IsRegularFile(path + ".new")) DeleteFileAt(path + ".new");
    if (IsRegularFile(memo + ".new")) DeleteFileAt(memo + ".new");
  }
}

// Replays a complete write-ahead log left by a crash; drops an incomplete or stale one.
bool RecoverWal(const std::string& path, std::string* err) {
  const StoreFileChanges storeChanges;
  std::string walPath = path + ".wal";
  if (!IsRegularFile(walPath)) return true;
  std::string wal;
  if (!ReadWholeFile(walPath, &wal, nullptr, 1ull << 32)) {
    *err = "无法读取日志文件：" + walPath;
    return false;
  }
  auto drop = [&] {
    DeleteFileAt(walPath);
    return true;
  };
  if (wal.size() < 28 || std::memcmp(wal.data(), "KWAL", 4) != 0 ||
      LoadU32(wal.data() + 4) != kWalVersion)
    return drop();
  if (std::memcmp(wal.data() + wal.size() - 8, "KEND", 4) != 0 ||
      LoadU32(wal.data() + wal.size() - 4) != Crc32(wal.data(), wal.size() - 4))
    return drop();
  uint32_t frames = LoadU32(wal.data() + 8);
  uint32_t base = LoadU32(wal.data() + 12);
  uint32_t next = LoadU32(wal.data() + 16);
  FileHandle files[2];
  if (!IsRegularFile(path)) return drop();
  if (!files[0].Open(path, FileHandle::Mode::kReadWrite)) {
    *err = "表文件不可写，不能完成上次中断的写入：" + path;
    return false;
  }
  uint8_t counter[4];
  if (files[0].Size() >= 36 && files[0].ReadAt(32, counter, 4)) {
    uint32_t c = LoadU32(counter);
    if (c != base && c != next) return drop();  // an old log: the table has moved on
  }
  // Validate every frame before writing anything.
  size_t pos = 20;
  const size_t end = wal.size() - 8;
  struct Frame {
    uint8_t file;
    uint64_t offset;
    size_t at, len;
  };
  std::vector<Frame> list;
  for (uint32_t i = 0; i < frames; ++i) {
    if (end - pos < 16) return drop();
    Frame fr;
    fr.file = static_cast<uint8_t>(wal[pos]);
    fr.offset = LoadU64(wal.data() + pos + 4);
    fr.len = LoadU32(wal.data() + pos + 12);
    pos += 16;
    if (fr.file > 1 || end - pos < fr.len) return drop();
    fr.at = pos;
    pos += fr.len;
    list.push_back(fr);
  }
  bool memoUsed = false;
  for (const Frame& fr : list) memoUsed |= fr.file == 1;
  if (memoUsed) {
    std::string memo = MemoPathOf(path);
    if (!files[1].Open(memo, FileHandle::Mode::kReadWrite) &&
        !files[1].Open(memo, FileHandle::Mode::kCreateTruncate)) {
      *err = "无法恢复备注文件：" + memo;
      return false;
    }
  }
  for (const Frame& fr : list) {
    if (!files[fr.file].WriteAt(fr.offset, wal.data() + fr.at, fr.len)) {
      *err = "恢复表文件失败：" + path;
      return false;
    }
  }
  if (!files[0].Sync() || (memoUsed && !files[1].Sync())) {
    *err = "恢复表文件失败：" + path;
    return false;
  }
  files[0].Close();
  files[1].Close();
  DeleteFileAt(walPath);
  return true;
}

}  // namespace table_store

using table_store::CommitPiece;
using table_store::kWalVersion;

namespace {

// One write of a commit: `len` bytes at `offset` of a file, held in the log at `at`.
struct CommitWrite {
  uint8_t file;
  uint64_t offset;
  size_t len;
  size_t at;
};

// The log of a commit is made in one buffer that the writes to the files then read from; the
// buffer is kept for the next commit of the thread, so a long run of commits does not ask the
// system for fresh memory each time.
struct LogBuffer {
  std::unique_ptr<uint8_t[]> bytes;
  size_t capacity = 0;
  uint8_t* Reserve(size_t n) {
    if (n > capacity) {
      bytes.reset();
      bytes = std::make_unique_for_overwrite<uint8_t[]>(n);
      capacity = n;
    }
    return bytes.get();
  }
};

}  // namespace

bool OpenTableState::Commit() {
  const StoreFileChanges storeChanges;
  if (broken) {
    err = "表文件写入曾经失败，修改没有保存；重新打开表后可继续：" + path;
    return false;
  }
  if (!HasChanges()) return true;
  if (memoHeaderDirty && !memoPresent) {
    if (!memo.file.Open(memoPath, FileHandle::Mode::kCreateTruncate)) {
      err = "无法创建备注文件：" + memoPath;
      return false;
    }
    memoPresent = true;
  }
  uint32_t base = header.changeCounter;
  header.changeCounter++;
  std::vector<CommitPiece> pieces;
  data.Collect(&pieces);
  memo.Collect(&pieces);
  const std::string tableHead = EncodeTableHeader(header);
  std::string memoHead;
  pieces.push_back(
      {0, 0, reinterpret_cast<const uint8_t*>(tableHead.data()), tableHead.size(), true});
  if (memoHeaderDirty || memo.dirty > 0) {
    memoHeader.flags = header.Enciphered() ? kTableFlagEnciphered : 0;
    memoHead = EncodeMemoHeader(memoHeader);
    pieces.push_back(
        {1, 0, reinterpret_cast<const uint8_t*>(memoHead.data()), memoHead.size(), true});
  }
  // Neighbouring pieces of one file are one write; the headers are writes of their own.
  std::vector<CommitWrite> writes;
  std::vector<size_t> at(pieces.size());  // where each piece goes in the log
  size_t size = 20;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const CommitPiece& c = pieces[i];
    const bool joins = i > 0 && !c.header && !pieces[i - 1].header &&
                       pieces[i - 1].file == c.file &&
                       writes.back().offset + writes.back().len == c.offset;
    if (joins) {
      writes.back().len += c.len;
    } else {
      size += 16;
      writes.push_back({c.file, c.offset, c.len, size});
    }
    at[i] = size;
    size += c.len;
  }
  size += 8;
  // The log: its head, each write (file, offset, length, bytes), its end and check value.
  static SparePool<LogBuffer> spareLogs(4);
  SpareHold<LogBuffer> held(spareLogs);
  LogBuffer& logBuffer = *held;
  uint8_t* wal = logBuffer.Reserve(size);
  std::memcpy(wal, "KWAL", 4);
  StoreU32(wal + 4, kWalVersion);
  StoreU32(wal + 8, static_cast<uint32_t>(writes.size()));
  StoreU32(wal + 12, base);
  StoreU32(wal + 16, header.changeCounter);
  for (const CommitWrite& cw : writes) {
    uint8_t* frame = wal + cw.at - 16;
    frame[0] = cw.file;
    std::memset(frame + 1, 0, 3);
    StoreU64(frame + 4, cw.offset);
    StoreU32(frame + 12, static_cast<uint32_t>(cw.len));
  }
  for (size_t i = 0; i < pieces.size(); ++i) {
    const CommitPiece& c = pieces[i];
    if (!c.sealedBy) {
      std::memcpy(wal + at[i], c.bytes, c.len);
    } else if (!c.sealedBy->Seal(c.page, c.bytes, wal + at[i])) {
      header.changeCounter = base;
      err = "加密失败";
      return false;
    }
  }
  std::memcpy(wal + size - 8, "KEND", 4);
  StoreU32(wal + size - 4, TableLogCheck(wal, size - 4));
  {
    FileHandle log;
    if (!log.Open(walPath, FileHandle::Mode::kCreateTruncate) || !log.WriteAt(0, wal, size) ||
        !log.Sync()) {
      log.Close();
      DeleteFileAt(walPath);
      header.changeCounter = base;
      err = "写入表失败（磁盘已满或不可写）：" + path;
      return false;
    }
  }
  SyncFolder(PathParent(walPath));
  bool memoTouched = false;
  for (const CommitWrite& cw : writes) {
    FileHandle& f = cw.file == 0 ? data.file : memo.file;
    memoTouched |= cw.file == 1;
    if (!f.WriteAt(cw.offset, wal + cw.at, cw.len)) {
      err = "写入表失败（磁盘已满或不可写）：" + path;
      broken = true;  // the log stays and is replayed at the next open
      return false;
    }
  }
  if (!data.file.Sync() || (memoTouched && !memo.file.Sync())) {
    err = "写入表失败：" + path;
    broken = true;
    return false;
  }
  DeleteFileAt(walPath);
  data.AfterCommit();
  memo.AfterCommit();
  headerDirty = memoHeaderDirty = false;
  return true;
}

}  // namespace kelvra
