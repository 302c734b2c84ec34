// The write-ahead log: a commit writes every change to the log first, then to the files; an open
// replays a complete log left by a crash and finishes or abandons an interrupted rebuild.
#include <cstring>

#include "core/files/byte_order.h"
#include "core/files/crc32.h"
#include "core/files/file_seam.h"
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

using table_store::kWalVersion;
using table_store::PhysWrite;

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
  std::vector<PhysWrite> writes;
  if (!data.Collect(&writes, &err) || !memo.Collect(&writes, &err)) {
    header.changeCounter = base;
    return false;
  }
  writes.push_back({0, 0, EncodeTableHeader(header)});
  if (memoHeaderDirty || memo.dirty > 0) {
    memoHeader.flags = header.Enciphered() ? kTableFlagEnciphered : 0;
    writes.push_back({1, 0, EncodeMemoHeader(memoHeader)});
  }
  std::string wal = "KWAL";
  AppendU32(&wal, kWalVersion);
  AppendU32(&wal, static_cast<uint32_t>(writes.size()));
  AppendU32(&wal, base);
  AppendU32(&wal, header.changeCounter);
  for (const PhysWrite& w : writes) {
    wal.push_back(static_cast<char>(w.file));
    wal.append(3, '\0');
    AppendU64(&wal, w.offset);
    AppendU32(&wal, static_cast<uint32_t>(w.bytes.size()));
    wal += w.bytes;
  }
  wal += "KEND";
  AppendU32(&wal, Crc32(wal.data(), wal.size()));
  {
    FileHandle log;
    if (!log.Open(walPath, FileHandle::Mode::kCreateTruncate) ||
        !log.WriteAt(0, wal.data(), wal.size()) || !log.Sync()) {
      log.Close();
      DeleteFileAt(walPath);
      header.changeCounter = base;
      err = "写入表失败（磁盘已满或不可写）：" + path;
      return false;
    }
  }
  SyncFolder(PathParent(walPath));
  bool memoTouched = false;
  for (const PhysWrite& w : writes) {
    FileHandle& f = w.file == 0 ? data.file : memo.file;
    memoTouched |= w.file == 1;
    if (!f.WriteAt(w.offset, w.bytes.data(), w.bytes.size())) {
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
