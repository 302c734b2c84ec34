// The table store: paged access to the table and memo files, the write-ahead log, rebuilds
// through a swap of new files, index files, and the TableDatabase operations on top.
#include "core/table/table_db.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

#include "core/table/table_crypto.h"
#include "core/table/table_io.h"
#include "core/text/text.h"

namespace kelvra {

namespace {

constexpr size_t kCleanPageLimit = 512;  // pages kept for reading (2 MB per file)
constexpr uint32_t kWalVersion = 1;
constexpr uint32_t kIndexVersion = 1;
constexpr uint64_t kMaxMemoBytes = 256ull << 20;

std::string PathWithSuffix(const std::string& path, const char* suffix) { return path + suffix; }

uint32_t Crc32(const void* data, size_t n, uint32_t crc = 0) {
  const Bytef* p = static_cast<const Bytef*>(data);
  while (n > 0) {
    uInt chunk = n > (1u << 30) ? (1u << 30) : static_cast<uInt>(n);
    crc = static_cast<uint32_t>(crc32(crc, p, chunk));
    p += chunk;
    n -= chunk;
  }
  return crc;
}

void AppendU32(std::string* s, uint32_t v) {
  char b[4];
  StoreU32(b, v);
  s->append(b, 4);
}
void AppendU64(std::string* s, uint64_t v) {
  char b[8];
  StoreU64(b, v);
  s->append(b, 8);
}

// Order-preserving bytes of a number, for index keys.
std::string NumberKey(double v) {
  if (v == 0) v = 0;  // -0 sorts with 0
  uint64_t u;
  std::memcpy(&u, &v, 8);
  u = (u & 0x8000000000000000ull) ? ~u : (u | 0x8000000000000000ull);
  std::string k(8, '\0');
  for (int i = 0; i < 8; ++i) k[i] = static_cast<char>(u >> (56 - 8 * i));
  return k;
}

bool IsNumericType(FieldType t) {
  return t == FieldType::Integer || t == FieldType::Single || t == FieldType::Double ||
         t == FieldType::DateTime || t == FieldType::Logical;
}

bool TextToBool(std::string_view t) {
  std::string s = TrimText(t);
  return s == "真" || s == "是" || s == "1" || s == "T" || s == "t" || s == "Y" || s == "y" ||
         s == "true" || s == "TRUE" || s == "True" || s == ".T." || s == ".t.";
}

std::string SingleToText(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(f));
  return NumberToText(std::strtod(buf, nullptr));
}

struct PhysWrite {
  uint8_t file;
  uint64_t offset;
  std::string bytes;
};

// One file seen as a plain header followed by a stream of fixed-size pages. Enciphered files
// keep each page sealed on disk (nonce, ciphertext, tag); plain files keep the bytes as they are.
// Pages are cached; a miss reads a run of following pages in one call.
class PagedFile {
 public:
  TableFileHandle file;
  uint64_t header_size = 0;
  bool enciphered = false;
  TablePageCipher* cipher = nullptr;
  const uint8_t* salt = nullptr;
  uint8_t file_id = 0;
  uint64_t logical = 0;
  uint64_t disk_logical = 0;
  size_t dirty = 0;

  size_t Payload() const {
    return enciphered ? kTablePageSize - kTableNonceSize - kTableTagSize : kTablePageSize;
  }
  uint64_t PhysicalSizeFor(uint64_t logical_size) const {
    if (!enciphered) return header_size + logical_size;
    uint64_t pages = (logical_size + Payload() - 1) / Payload();
    return header_size + pages * kTablePageSize;
  }
  void Reset() {
    pages_.clear();
    dirty = 0;
    last_ = nullptr;
    last_k_ = UINT64_MAX;
  }

  bool Read(uint64_t off, void* buf, size_t n, std::string* err) {
    if (off > logical || n > logical - off) {
      *err = "读取位置超出文件范围";
      return false;
    }
    uint8_t* out = static_cast<uint8_t*>(buf);
    const size_t p = Payload();
    while (n > 0) {
      uint64_t k = off / p;
      size_t in = static_cast<size_t>(off % p);
      size_t take = std::min(n, p - in);
      Page* page = GetPage(k, err);
      if (!page) return false;
      std::memcpy(out, page->data.data() + in, take);
      out += take;
      off += take;
      n -= take;
    }
    return true;
  }

  bool Write(uint64_t off, const void* data, size_t n, std::string* err) {
    const uint8_t* in = static_cast<const uint8_t*>(data);
    const size_t p = Payload();
    while (n > 0) {
      uint64_t k = off / p;
      size_t at = static_cast<size_t>(off % p);
      size_t take = std::min(n, p - at);
      Page* page = GetPage(k, err);
      if (!page) return false;
      std::memcpy(page->data.data() + at, in, take);
      if (!page->dirty) {
        page->dirty = true;
        page->lo = static_cast<uint32_t>(at);
        page->hi = static_cast<uint32_t>(at + take);
        ++dirty;
      } else {
        page->lo = std::min<uint32_t>(page->lo, static_cast<uint32_t>(at));
        page->hi = std::max<uint32_t>(page->hi, static_cast<uint32_t>(at + take));
      }
      in += take;
      off += take;
      n -= take;
      if (off > logical) logical = off;
    }
    return true;
  }

  // The writes that put the dirty pages on disk: changed byte ranges of plain pages, whole
  // sealed pages of enciphered ones; neighbouring ranges are joined.
  bool Collect(std::vector<PhysWrite>* out, std::string* err) {
    std::vector<uint64_t> keys;
    for (auto& [k, page] : pages_)
      if (page.dirty) keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    const size_t p = Payload();
    for (uint64_t k : keys) {
      Page& page = pages_[k];
      if (!enciphered) {
        uint32_t hi = page.hi;
        // A page reaching past the end on disk is written up to the new end, so the file
        // length always matches the header.
        if ((k + 1) * p > disk_logical && logical > k * p)
          hi =
              std::max<uint32_t>(hi, static_cast<uint32_t>(std::min<uint64_t>(p, logical - k * p)));
        uint64_t start = k * p + page.lo;
        if (start >= logical) continue;
        size_t len = static_cast<size_t>(std::min<uint64_t>(hi - page.lo, logical - start));
        const char* bytes = reinterpret_cast<const char*>(page.data.data()) + page.lo;
        if (!out->empty() && out->back().file == file_id &&
            out->back().offset + out->back().bytes.size() == header_size + start) {
          out->back().bytes.append(bytes, len);
          continue;
        }
        out->push_back({file_id, header_size + start, std::string(bytes, len)});
      } else {
        PhysWrite w;
        w.file = file_id;
        w.offset = header_size + k * kTablePageSize;
        w.bytes.assign(kTablePageSize, '\0');
        uint8_t aad[25];
        Aad(k, aad);
        if (!cipher->Seal(page.data.data(), p, aad, sizeof aad,
                          reinterpret_cast<uint8_t*>(w.bytes.data()))) {
          *err = "加密失败";
          return false;
        }
        if (!out->empty() && out->back().file == file_id &&
            out->back().offset + out->back().bytes.size() == w.offset) {
          out->back().bytes += w.bytes;
          continue;
        }
        out->push_back(std::move(w));
      }
    }
    return true;
  }

  void AfterCommit() {
    for (auto& [k, page] : pages_) page.dirty = false;
    dirty = 0;
    disk_logical = logical;
    Trim();
  }

 private:
  struct Page {
    std::vector<uint8_t> data;
    bool dirty = false;
    uint32_t lo = 0, hi = 0;  // changed bytes of a dirty page
  };
  std::unordered_map<uint64_t, Page> pages_;
  Page* last_ = nullptr;
  uint64_t last_k_ = UINT64_MAX;
  uint64_t next_expected_ = UINT64_MAX;
  static constexpr uint64_t kReadAhead = 16;

  void Aad(uint64_t k, uint8_t* aad) const {
    std::memcpy(aad, salt, 16);
    aad[16] = file_id;
    StoreU64(aad + 17, k);
  }

  void Trim() {
    last_ = nullptr;
    last_k_ = UINT64_MAX;
    if (pages_.size() - dirty <= kCleanPageLimit) return;
    for (auto it = pages_.begin(); it != pages_.end();) {
      if (!it->second.dirty)
        it = pages_.erase(it);
      else
        ++it;
    }
  }

  Page* GetPage(uint64_t k, std::string* err) {
    if (k == last_k_ && last_) return last_;
    auto it = pages_.find(k);
    if (it != pages_.end()) {
      last_ = &it->second;
      last_k_ = k;
      return last_;
    }
    Trim();
    const size_t p = Payload();
    uint64_t disk_pages = (disk_logical + p - 1) / p;
    // Pages on disk from k on that are not cached yet, read in one call.
    // Read ahead only when the reader goes through the file in order.
    uint64_t limit = (k == next_expected_ || k == 0) ? kReadAhead : 1;
    uint64_t run = 0;
    while (k + run < disk_pages && run < limit && (run == 0 || !pages_.count(k + run))) ++run;
    next_expected_ = k + (run ? run : 1);
    if (run > 0) {
      size_t phys = enciphered ? kTablePageSize : p;
      std::vector<uint8_t> raw;
      uint64_t first = header_size + k * phys;
      size_t bytes;
      if (!enciphered) {
        bytes = static_cast<size_t>(std::min<uint64_t>(run * p, disk_logical - k * p));
      } else {
        bytes = static_cast<size_t>(run * kTablePageSize);
      }
      raw.resize(bytes);
      if (!file.ReadAt(first, raw.data(), bytes)) {
        *err = "读取文件失败";
        return nullptr;
      }
      for (uint64_t i = 0; i < run; ++i) {
        Page page;
        page.data.assign(p, 0);
        if (!enciphered) {
          size_t from = static_cast<size_t>(i * p);
          size_t take = std::min(p, bytes - from);
          std::memcpy(page.data.data(), raw.data() + from, take);
        } else {
          uint8_t aad[25];
          Aad(k + i, aad);
          if (!cipher->Open(raw.data() + i * kTablePageSize, p, aad, sizeof aad,
                            page.data.data())) {
            if (i == 0) {
              *err = "数据页校验失败，文件已被改动或损坏";
              return nullptr;
            }
            break;  // the later page reports itself when it is asked for
          }
        }
        pages_.emplace(k + i, std::move(page));
      }
    } else {
      Page page;
      page.data.assign(p, 0);
      pages_.emplace(k, std::move(page));
    }
    last_ = &pages_.find(k)->second;
    last_k_ = k;
    return last_;
  }
};

// Sequential writer of a new paged file (used by rebuilds).
class StreamWriter {
 public:
  StreamWriter(TableFileHandle* f, uint64_t header_size, bool enciphered, TablePageCipher* cipher,
               const uint8_t* salt, uint8_t file_id)
      : f_(f),
        header_size_(header_size),
        enciphered_(enciphered),
        cipher_(cipher),
        salt_(salt),
        file_id_(file_id) {
    payload_ = enciphered ? kTablePageSize - kTableNonceSize - kTableTagSize : kTablePageSize;
    page_.assign(payload_, 0);
  }
  bool Write(const void* data, size_t n) {
    const uint8_t* in = static_cast<const uint8_t*>(data);
    while (n > 0) {
      size_t take = std::min(n, payload_ - fill_);
      std::memcpy(page_.data() + fill_, in, take);
      fill_ += take;
      in += take;
      n -= take;
      written_ += take;
      if (fill_ == payload_ && !FlushPage()) return false;
    }
    return true;
  }
  bool Finish() { return fill_ == 0 || FlushPage(); }
  uint64_t written() const { return written_; }

 private:
  bool FlushPage() {
    bool ok;
    if (!enciphered_) {
      ok = f_->WriteAt(header_size_ + index_ * payload_, page_.data(), fill_);
    } else {
      std::fill(page_.begin() + static_cast<long>(fill_), page_.end(), 0);
      std::vector<uint8_t> sealed(kTablePageSize);
      uint8_t aad[25];
      std::memcpy(aad, salt_, 16);
      aad[16] = file_id_;
      StoreU64(aad + 17, index_);
      ok = cipher_->Seal(page_.data(), payload_, aad, sizeof aad, sealed.data()) &&
           f_->WriteAt(header_size_ + index_ * kTablePageSize, sealed.data(), sealed.size());
    }
    ++index_;
    fill_ = 0;
    std::fill(page_.begin(), page_.end(), 0);
    return ok;
  }
  TableFileHandle* f_;
  uint64_t header_size_;
  bool enciphered_;
  TablePageCipher* cipher_;
  const uint8_t* salt_;
  uint8_t file_id_;
  size_t payload_;
  std::vector<uint8_t> page_;
  size_t fill_ = 0;
  uint64_t index_ = 0;
  uint64_t written_ = 0;
};

std::string NormalizePath(const std::string& p) {
  std::string s = p;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (IsGbkLeadByte(c) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (c == '\\') s[i] = '/';
  }
  return s;
}

// Finishes or abandons a rebuild that a crash interrupted: the marker file says the new files
// are complete and are to replace the old ones.
void RecoverSwap(const std::string& path) {
  std::string marker = PathWithSuffix(path, ".swp");
  std::string memo = MemoPathOf(path);
  if (TableFileExists(marker)) {
    if (TableFileExists(memo + ".new")) TableRenameReplace(memo + ".new", memo);
    if (TableFileExists(path + ".new")) TableRenameReplace(path + ".new", path);
    TableSyncFolderOf(path);
    TableRemoveFile(marker);
  } else {
    if (TableFileExists(path + ".new")) TableRemoveFile(path + ".new");
    if (TableFileExists(memo + ".new")) TableRemoveFile(memo + ".new");
  }
}

// Replays a complete write-ahead log left by a crash; drops an incomplete or stale one.
bool RecoverWal(const std::string& path, std::string* err) {
  std::string wal_path = PathWithSuffix(path, ".wal");
  if (!TableFileExists(wal_path)) return true;
  std::string wal;
  if (!TableReadWholeFile(wal_path, &wal, 1ull << 32)) {
    *err = "无法读取日志文件：" + wal_path;
    return false;
  }
  auto drop = [&] {
    TableRemoveFile(wal_path);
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
  TableFileHandle files[2];
  if (!TableFileExists(path)) return drop();
  if (!files[0].Open(path, TableFileHandle::Mode::ReadWrite)) {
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
  bool memo_used = false;
  for (const Frame& fr : list) memo_used |= fr.file == 1;
  if (memo_used) {
    std::string memo = MemoPathOf(path);
    if (!files[1].Open(memo, TableFileHandle::Mode::ReadWrite) &&
        !files[1].Open(memo, TableFileHandle::Mode::CreateTruncate)) {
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
  if (!files[0].Sync() || (memo_used && !files[1].Sync())) {
    *err = "恢复表文件失败：" + path;
    return false;
  }
  files[0].Close();
  files[1].Close();
  TableRemoveFile(wal_path);
  return true;
}

}  // namespace

std::string MemoPathOf(const std::string& table_path) {
  size_t dot = table_path.find_last_of('.');
  size_t sep = table_path.find_last_of("/\\");
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
    return table_path + ".edt";
  return table_path.substr(0, dot) + ".edt";
}

// ------------------------------------------------------------------------------------------
// One open table.

struct IndexState {
  std::string path;
  std::string field;
  int field_pos = 0;  // 0-based
  std::multimap<std::string, uint32_t> map;
  bool dirty = false;
};

class OpenTableState {
 public:
  std::string path, memo_path, wal_path;
  TableHeader header;
  MemoHeader memo_header;
  bool header_dirty = false;
  bool memo_header_dirty = false;
  bool memo_present = false;
  PagedFile data, memo;
  std::unique_ptr<TablePageCipher> cipher;
  uint32_t current = 0;
  std::vector<uint8_t> rec;
  uint32_t rec_no = UINT32_MAX;
  std::unordered_map<std::string, int> by_name;
  std::vector<IndexState> indexes;
  int current_index = -1;
  size_t dirty_limit = 4096;
  bool broken = false;  // a commit failed half-way: only its log can finish it
  std::string err;

  ~OpenTableState() {
    data.file.Close();
    memo.file.Close();
  }

  // --- opening ---
  bool OpenFiles(std::string_view password) {
    RecoverSwap(path);
    if (!RecoverWal(path, &err)) return false;
    if (!TableFileExists(path)) {
      err = "表文件不存在：" + path;
      return false;
    }
    if (!data.file.Open(path, TableFileHandle::Mode::ReadWrite) &&
        !data.file.Open(path, TableFileHandle::Mode::ReadOnly)) {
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
    uint32_t header_size = 0;
    std::string why;
    if (!PeekTableHeaderSize(fixed, &header_size, &why)) {
      err = "表文件已损坏：" + path + "（" + why + "）";
      return false;
    }
    std::string whole(header_size, '\0');
    if (size < header_size || !data.file.ReadAt(0, whole.data(), whole.size()) ||
        !ParseTableHeader(whole, &header, &why)) {
      err = "表文件已损坏：" + path + "（" + (why.empty() ? "文件头不完整" : why) + "）";
      return false;
    }
    if (header.Enciphered()) {
      if (password.empty()) {
        err = "表文件需要密码：" + path;
        return false;
      }
      TableKeyMaterial km;
      if (!DeriveTableKey(password, header.salt, header.kdf_iterations, &km) ||
          !TableEqualConstantTime(km.verifier, header.verifier, kTableVerifierSize)) {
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
    SetUpPaged(&data, header_size, 0);
    data.logical = data.disk_logical = uint64_t(header.record_count) * header.record_length;
    if (data.PhysicalSizeFor(data.logical) > static_cast<uint64_t>(size)) {
      err = "表文件已损坏：" + path + "（记录数与文件长度不符）";
      return false;
    }
    if (!OpenMemo()) return false;
    if (!memo_present && header.record_count > 0) {
      for (const FieldDef& f : header.fields) {
        if (FieldUsesMemo(f.type)) {
          err = "备注文件不存在：" + memo_path;
          return false;
        }
      }
    }
    for (size_t i = 0; i < header.fields.size(); ++i)
      by_name.emplace(header.fields[i].name, int(i));
    rec.assign(header.record_length, 0);
    current = 0;
    return true;
  }

  void SetUpPaged(PagedFile* f, uint64_t header_size, uint8_t id) {
    f->header_size = header_size;
    f->enciphered = header.Enciphered();
    f->cipher = cipher.get();
    f->salt = header.salt;
    f->file_id = id;
  }

  bool OpenMemo() {
    memo_present = false;
    memo.file.Close();
    memo.Reset();
    SetUpPaged(&memo, kMemoHeaderSize, 1);
    memo.logical = memo.disk_logical = 0;
    if (!TableFileExists(memo_path)) return true;
    if (!memo.file.Open(memo_path, TableFileHandle::Mode::ReadWrite) &&
        !memo.file.Open(memo_path, TableFileHandle::Mode::ReadOnly)) {
      err = "无法打开备注文件：" + memo_path;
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
        !ParseMemoHeader(head, &memo_header, &why)) {
      err = "备注文件已损坏：" + memo_path;
      return false;
    }
    if (((memo_header.flags & kTableFlagEnciphered) != 0) != header.Enciphered()) {
      err = "备注文件与表文件不配套：" + memo_path;
      return false;
    }
    memo.logical = memo.disk_logical = uint64_t(memo_header.next_block - 1) * kMemoBlockSize;
    if (memo.PhysicalSizeFor(memo.logical) > static_cast<uint64_t>(size)) {
      err = "备注文件已损坏：" + memo_path + "（长度不符）";
      return false;
    }
    memo_present = true;
    return true;
  }

  // --- committing ---
  size_t Dirty() const { return data.dirty + memo.dirty; }
  bool HasChanges() const { return header_dirty || memo_header_dirty || Dirty() > 0; }

  bool Commit() {
    if (broken) {
      err = "表文件写入曾经失败，修改没有保存；重新打开表后可继续：" + path;
      return false;
    }
    if (!HasChanges()) return true;
    if (memo_header_dirty && !memo_present) {
      if (!memo.file.Open(memo_path, TableFileHandle::Mode::CreateTruncate)) {
        err = "无法创建备注文件：" + memo_path;
        return false;
      }
      memo_present = true;
    }
    uint32_t base = header.change_counter;
    header.change_counter++;
    std::vector<PhysWrite> writes;
    if (!data.Collect(&writes, &err) || !memo.Collect(&writes, &err)) {
      header.change_counter = base;
      return false;
    }
    writes.push_back({0, 0, EncodeTableHeader(header)});
    if (memo_header_dirty || memo.dirty > 0) {
      memo_header.flags = header.Enciphered() ? kTableFlagEnciphered : 0;
      writes.push_back({1, 0, EncodeMemoHeader(memo_header)});
    }
    std::string wal = "KWAL";
    AppendU32(&wal, kWalVersion);
    AppendU32(&wal, static_cast<uint32_t>(writes.size()));
    AppendU32(&wal, base);
    AppendU32(&wal, header.change_counter);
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
      TableFileHandle log;
      if (!log.Open(wal_path, TableFileHandle::Mode::CreateTruncate) ||
          !log.WriteAt(0, wal.data(), wal.size()) || !log.Sync()) {
        log.Close();
        TableRemoveFile(wal_path);
        header.change_counter = base;
        err = "写入表失败（磁盘已满或不可写）：" + path;
        return false;
      }
    }
    TableSyncFolderOf(wal_path);
    bool memo_touched = false;
    for (const PhysWrite& w : writes) {
      TableFileHandle& f = w.file == 0 ? data.file : memo.file;
      memo_touched |= w.file == 1;
      if (!f.WriteAt(w.offset, w.bytes.data(), w.bytes.size())) {
        err = "写入表失败（磁盘已满或不可写）：" + path;
        broken = true;  // the log stays and is replayed at the next open
        return false;
      }
    }
    if (!data.file.Sync() || (memo_touched && !memo.file.Sync())) {
      err = "写入表失败：" + path;
      broken = true;
      return false;
    }
    TableRemoveFile(wal_path);
    data.AfterCommit();
    memo.AfterCommit();
    header_dirty = memo_header_dirty = false;
    return true;
  }

  bool MaybeCommit() { return Dirty() <= dirty_limit || Commit(); }

  // --- records ---
  uint32_t Count() const { return header.record_count; }
  bool AtEnd() const { return current >= header.record_count; }

  bool LoadRecord(uint32_t i) {
    if (rec_no == i) return true;
    if (i >= header.record_count) {
      err = "记录号超出范围";
      return false;
    }
    if (!data.Read(uint64_t(i) * header.record_length, rec.data(), rec.size(), &err)) {
      rec_no = UINT32_MAX;
      err = "表文件已损坏：" + path + "（" + err + "）";
      return false;
    }
    rec_no = i;
    return true;
  }
  bool ReadRecord(uint32_t i, std::vector<uint8_t>* out) {
    out->resize(header.record_length);
    if (!data.Read(uint64_t(i) * header.record_length, out->data(), out->size(), &err)) {
      err = "表文件已损坏：" + path + "（" + err + "）";
      return false;
    }
    return true;
  }
  bool WriteRecordBytes(uint32_t i, uint32_t offset, const uint8_t* bytes, size_t n) {
    if (!data.Write(uint64_t(i) * header.record_length + offset, bytes, n, &err)) return false;
    if (rec_no == i) std::memcpy(rec.data() + offset, bytes, n);
    return true;
  }

  // --- memo ---
  bool ReadMemo(uint32_t ref, std::string* out) {
    out->clear();
    if (ref == 0) return true;
    if (!memo_present || ref >= memo_header.next_block) {
      err = "备注文件已损坏：" + memo_path + "（引用越界）";
      return false;
    }
    uint8_t head[8];
    uint64_t at = uint64_t(ref - 1) * kMemoBlockSize;
    if (!memo.Read(at, head, 8, &err)) {
      err = "备注文件已损坏：" + memo_path + "（" + err + "）";
      return false;
    }
    uint32_t len = LoadU32(head), blocks = LoadU32(head + 4);
    if (blocks == 0 || uint64_t(ref) + blocks > memo_header.next_block ||
        uint64_t(len) + 8 > uint64_t(blocks) * kMemoBlockSize || len > kMaxMemoBytes) {
      err = "备注文件已损坏：" + memo_path + "（块头无效）";
      return false;
    }
    out->resize(len);
    if (len && !memo.Read(at + 8, out->data(), len, &err)) {
      out->clear();
      err = "备注文件已损坏：" + memo_path + "（" + err + "）";
      return false;
    }
    return true;
  }

  // Blocks held by the memo at `ref` (0 when none or not readable).
  uint32_t MemoBlocks(uint32_t ref) {
    if (ref == 0 || !memo_present || ref >= memo_header.next_block) return 0;
    uint8_t head[8];
    std::string ignored;
    if (!memo.Read(uint64_t(ref - 1) * kMemoBlockSize, head, 8, &ignored)) return 0;
    uint32_t have = LoadU32(head + 4);
    return uint64_t(ref) + have <= memo_header.next_block ? have : 0;
  }

  void AddGarbage(uint32_t blocks) {
    if (blocks == 0) return;
    header.memo_garbage =
        uint32_t(std::min<uint64_t>(uint64_t(header.memo_garbage) + blocks, 0xFFFFFFFFu));
    header_dirty = true;
  }

  bool WriteMemo(uint32_t old_ref, std::string_view content, uint32_t* new_ref) {
    uint32_t have = MemoBlocks(old_ref);
    if (content.empty()) {
      AddGarbage(have);
      *new_ref = 0;
      return true;
    }
    if (content.size() > kMaxMemoBytes) {
      err = "备注内容太长";
      return false;
    }
    if (!memo_present && !memo_header_dirty) {
      memo_header = MemoHeader{};
      memo_header.created = header.created;
    }
    uint32_t need =
        static_cast<uint32_t>((content.size() + 8 + kMemoBlockSize - 1) / kMemoBlockSize);
    uint32_t ref = 0, blocks = need;
    if (have >= need) {
      ref = old_ref;  // rewritten in place
      blocks = have;
    } else {
      if (uint64_t(memo_header.next_block) + need > 0xFFFFFFF0ull) {
        err = "备注文件已满";
        return false;
      }
      AddGarbage(have);
      ref = memo_header.next_block;
      memo_header.next_block += need;
      memo_header_dirty = true;
    }
    uint8_t head[8];
    StoreU32(head, static_cast<uint32_t>(content.size()));
    StoreU32(head + 4, blocks);
    uint64_t at = uint64_t(ref - 1) * kMemoBlockSize;
    if (!memo.Write(at, head, 8, &err) || !memo.Write(at + 8, content.data(), content.size(), &err))
      return false;
    // Keep the logical size at the block boundary so the file length stays a whole block count.
    memo.logical =
        std::max<uint64_t>(memo.logical, uint64_t(memo_header.next_block - 1) * kMemoBlockSize);
    memo_header_dirty = true;
    *new_ref = ref;
    return true;
  }

  // --- field values on a record buffer ---
  bool FieldText(const uint8_t* r, const FieldDef& f, std::string* out) {
    const uint8_t* p = r + f.offset;
    switch (f.type) {
      case FieldType::Text: {
        size_t n = 0;
        while (n < size_t(f.width) && p[n] != 0) ++n;
        out->assign(reinterpret_cast<const char*>(p), n);
        return true;
      }
      case FieldType::Integer: *out = std::to_string(static_cast<int32_t>(LoadU32(p))); return true;
      case FieldType::Single: *out = SingleToText(LoadF32(p)); return true;
      case FieldType::Double: *out = NumberToText(LoadF64(p)); return true;
      case FieldType::DateTime: {
        double d = LoadF64(p);
        *out = std::isfinite(d) ? DateToText(d) : std::string();
        return true;
      }
      case FieldType::Logical: *out = p[0] ? "真" : "假"; return true;
      case FieldType::Memo:
      case FieldType::ByteSet: return ReadMemo(LoadU32(p), out);
    }
    return false;
  }

  double FieldNumber(const uint8_t* r, const FieldDef& f) {
    const uint8_t* p = r + f.offset;
    switch (f.type) {
      case FieldType::Integer: return static_cast<int32_t>(LoadU32(p));
      case FieldType::Single: return LoadF32(p);
      case FieldType::Double:
      case FieldType::DateTime: return LoadF64(p);
      case FieldType::Logical: return p[0] ? 1 : 0;
      default: {
        std::string t;
        FieldText(r, f, &t);
        return TextToNumber(t);
      }
    }
  }

  // Index key of a field value.
  std::string FieldKey(const uint8_t* r, const FieldDef& f) {
    if (IsNumericType(f.type)) return NumberKey(FieldNumber(r, f));
    std::string t;
    FieldText(r, f, &t);
    return t;
  }

  // Puts a value into a record buffer (memos go to the memo file at once).
  bool StoreValue(uint8_t* r, const FieldDef& f, const TableValue& v) {
    if (v.kind() == TableValue::Kind::Missing) return true;
    uint8_t* p = r + f.offset;
    using K = TableValue::Kind;
    auto as_number = [&]() -> double {
      switch (v.kind()) {
        case K::Text:
        case K::Bytes: {
          if (f.type == FieldType::DateTime) {
            DateValue d = kEmptyDate;
            return TextToDate(v.text(), &d) ? d : kEmptyDate;
          }
          if (f.type == FieldType::Logical) return TextToBool(v.text()) ? 1 : 0;
          return TextToNumber(v.text());
        }
        default: return v.number();
      }
    };
    auto as_text = [&]() -> std::string {
      switch (v.kind()) {
        case K::Text:
        case K::Bytes: return v.text();
        case K::Date: return DateToText(v.number());
        case K::Logical: return v.number() != 0 ? "真" : "假";
        default: return NumberToText(v.number());
      }
    };
    switch (f.type) {
      case FieldType::Text: {
        std::string t = GbkLeft(as_text(), static_cast<size_t>(f.width));
        std::memset(p, 0, static_cast<size_t>(f.width));
        std::memcpy(p, t.data(), t.size());
        return true;
      }
      case FieldType::Integer: {
        double d = as_number();
        if (!std::isfinite(d)) d = 0;
        d = std::round(d);
        d = std::clamp(d, -2147483648.0, 2147483647.0);
        StoreU32(p, static_cast<uint32_t>(static_cast<int32_t>(d)));
        return true;
      }
      case FieldType::Single: StoreF32(p, static_cast<float>(as_number())); return true;
      case FieldType::Double:
      case FieldType::DateTime: StoreF64(p, as_number()); return true;
      case FieldType::Logical: p[0] = as_number() != 0 ? 1 : 0; return true;
      case FieldType::Memo:
      case FieldType::ByteSet: {
        uint32_t ref = 0;
        if (!WriteMemo(LoadU32(p), as_text(), &ref)) return false;
        StoreU32(p, ref);
        return true;
      }
    }
    return false;
  }

  // --- indexes ---
  void IndexRemove(IndexState& ix, const std::string& key, uint32_t recno) {
    auto range = ix.map.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second == recno) {
        ix.map.erase(it);
        break;
      }
    }
  }

  bool BuildIndex(IndexState& ix) {
    ix.map.clear();
    const FieldDef& f = header.fields[size_t(ix.field_pos)];
    std::vector<uint8_t> r;
    for (uint32_t i = 0; i < header.record_count; ++i) {
      if (!ReadRecord(i, &r)) return false;
      ix.map.emplace(FieldKey(r.data(), f), i);
    }
    ix.dirty = true;
    return true;
  }

  std::string EncodeIndexBody(const IndexState& ix) {
    std::string body;
    AppendU32(&body, static_cast<uint32_t>(ix.map.size()));
    for (const auto& [key, recno] : ix.map) {
      AppendU32(&body, static_cast<uint32_t>(key.size()));
      body += key;
      AppendU32(&body, recno);
    }
    return body;
  }

  bool WriteIndex(IndexState& ix) {
    std::string out = "KENX";
    AppendU32(&out, kIndexVersion);
    AppendU32(&out, header.Enciphered() ? kTableFlagEnciphered : 0);
    AppendU32(&out, header.change_counter);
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
    AppendU32(&out, Crc32(out.data(), out.size()));
    if (!TableWriteFileAtomic(ix.path, out)) {
      err = "写入索引文件失败：" + ix.path;
      return false;
    }
    ix.dirty = false;
    return true;
  }

  // Loads an index file: false with an error when it is damaged; a stale one is rebuilt.
  bool LoadIndex(IndexState& ix) {
    std::string bytes;
    if (!TableReadWholeFile(ix.path, &bytes)) {
      err = "无法读取索引文件：" + ix.path;
      return false;
    }
    auto damaged = [&] {
      err = "索引文件已损坏：" + ix.path;
      return false;
    };
    if (bytes.size() < 28 || std::memcmp(bytes.data(), "KENX", 4) != 0 ||
        LoadU32(bytes.data() + 4) != kIndexVersion)
      return damaged();
    if (LoadU32(bytes.data() + bytes.size() - 4) != Crc32(bytes.data(), bytes.size() - 4))
      return damaged();
    const size_t end = bytes.size() - 4;
    uint32_t flags = LoadU32(bytes.data() + 8);
    uint32_t counter = LoadU32(bytes.data() + 12);
    uint32_t name_len = LoadU32(bytes.data() + 16);
    size_t pos = 20;
    if (name_len > kFieldNameSize || end - pos < name_len + 4) return damaged();
    ix.field.assign(bytes.data() + pos, name_len);
    pos += name_len;
    uint32_t body_len = LoadU32(bytes.data() + pos);
    pos += 4;
    if (end - pos != body_len) return damaged();
    auto it = by_name.find(ix.field);
    if (it == by_name.end()) {
      err = "索引文件的字段不在表中：" + ix.path;
      return false;
    }
    ix.field_pos = it->second;
    if (((flags & kTableFlagEnciphered) != 0) != header.Enciphered()) return BuildIndex(ix);
    if (counter != header.change_counter) return BuildIndex(ix);  // stale: the table changed
    std::string body(bytes.data() + pos, body_len);
    if (header.Enciphered()) {
      if (body.size() < kTableNonceSize + kTableTagSize) return damaged();
      std::string plain(body.size() - kTableNonceSize - kTableTagSize, '\0');
      if (!cipher->Open(reinterpret_cast<const uint8_t*>(body.data()), plain.size(), header.salt,
                        16, reinterpret_cast<uint8_t*>(plain.data())))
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
      if (body.size() - at < uint64_t(klen) + 4) return damaged();
      std::string key(body.data() + at, klen);
      at += klen;
      uint32_t recno = LoadU32(body.data() + at);
      at += 4;
      if (recno >= header.record_count) return damaged();
      ix.map.emplace(std::move(key), recno);
    }
    if (at != body.size() || ix.map.size() != header.record_count) return damaged();
    ix.dirty = false;
    return true;
  }

  bool SaveIndexes() {
    bool ok = true;
    for (IndexState& ix : indexes)
      if (ix.dirty) ok = WriteIndex(ix) && ok;
    return ok;
  }
};

// ------------------------------------------------------------------------------------------
// TableDatabase

namespace {

class BufferView : public TableRecordView {
 public:
  BufferView(OpenTableState* t, const uint8_t* r) : t_(t), r_(r) {}
  const FieldDef* Field(const FieldRef& f) const {
    int idx = -1;
    int n = static_cast<int>(t_->header.fields.size());
    if (f.by_name()) {
      auto it = t_->by_name.find(f.name());
      if (it != t_->by_name.end()) idx = it->second;
    } else if (f.from_end()) {
      idx = n - f.position();
    } else {
      idx = f.position() - 1;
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

bool Matches(OpenTableState* t, const uint8_t* r, const FieldDef& f, const TableCondition& c) {
  switch (c.kind) {
    case TableCondition::Kind::NumberEquals:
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

}  // namespace

TableDatabase::TableDatabase() = default;
TableDatabase::~TableDatabase() { CloseAll(); }

bool TableDatabase::Fail(std::string message) {
  last_error_ = std::move(message);
  return false;
}

OpenTableState* TableDatabase::Current(const char* what) {
  if (!current_) {
    last_error_ = std::string("没有当前表，不能") + what;
    return nullptr;
  }
  return current_;
}

OpenTableState* TableDatabase::FindOpen(const std::string& path) {
  std::string n = NormalizePath(path);
  for (auto& t : tables_)
    if (NormalizePath(t->path) == n) return t.get();
  return nullptr;
}

void TableDatabase::SetDirtyPageLimit(size_t pages) {
  dirty_limit_ = pages ? pages : 1;
  for (auto& t : tables_) t->dirty_limit = dirty_limit_;
}

static void RemoveLeftovers(const std::string& path) {
  TableRemoveFile(path + ".wal");
  TableRemoveFile(path + ".swp");
  TableRemoveFile(path + ".new");
  TableRemoveFile(MemoPathOf(path) + ".new");
}

bool TableDatabase::CreateTable(const std::string& path, const std::vector<FieldDef>& fields) {
  if (OpenTableState* open = FindOpen(path)) {
    current_ = open;
    Close();
  }
  std::vector<FieldDef> laid = fields;
  uint32_t reclen = 0;
  std::string why;
  if (!LayoutFields(&laid, &reclen, &why)) return Fail("创建表失败：" + path + "（" + why + "）");
  double now = Now();
  RemoveLeftovers(path);
  if (!TableWriteFileAtomic(path,
                            MakeTableImage(laid, now, static_cast<uint32_t>(laid.back().offset))) ||
      !TableWriteFileAtomic(MemoPathOf(path), MakeMemoImage(now)))
    return Fail("创建表失败：" + path);
  return true;
}

bool TableDatabase::WriteTableImage(const std::string& path, std::string_view bytes) {
  if (OpenTableState* open = FindOpen(path)) {
    current_ = open;
    Close();
  }
  RemoveLeftovers(path);
  if (!TableWriteFileAtomic(path, bytes)) return Fail("写入文件失败：" + path);
  return true;
}

bool TableDatabase::Open(const std::string& path, std::string_view password,
                         const std::vector<std::string>& index_paths) {
  current_ = nullptr;  // a failed open leaves no current table
  if (OpenTableState* open = FindOpen(path)) {
    for (const std::string& ip : index_paths) {
      bool have = false;
      for (const IndexState& ix : open->indexes)
        have |= NormalizePath(ix.path) == NormalizePath(ip);
      if (have) continue;
      IndexState ix;
      ix.path = ip;
      if (!open->LoadIndex(ix)) return Fail(open->err);
      open->indexes.push_back(std::move(ix));
      if (open->current_index < 0) open->current_index = 0;
    }
    open->current = 0;  // as after any open, the first record is current
    current_ = open;
    return true;
  }
  auto t = std::make_unique<OpenTableState>();
  t->path = path;
  t->memo_path = MemoPathOf(path);
  t->wal_path = path + ".wal";
  t->dirty_limit = dirty_limit_;
  if (!t->OpenFiles(password)) return Fail(t->err);
  for (const std::string& ip : index_paths) {
    IndexState ix;
    ix.path = ip;
    if (!t->LoadIndex(ix)) return Fail(t->err);
    t->indexes.push_back(std::move(ix));
  }
  if (!t->indexes.empty()) t->current_index = 0;
  current_ = t.get();
  tables_.push_back(std::move(t));
  return true;
}

bool TableDatabase::OpenInPlace(const std::string& path, std::string_view password) {
  if (current_) Close();
  return Open(path, password);
}

bool TableDatabase::Select(const std::string& path) {
  current_ = FindOpen(path);
  if (!current_) return Fail("表没有打开：" + path);
  return true;
}

void TableDatabase::ClearCurrent(std::string_view reason) {
  current_ = nullptr;
  last_error_ = std::string(reason);
}

bool TableDatabase::HasCurrent() const { return current_ != nullptr; }
std::string TableDatabase::CurrentPath() const { return current_ ? current_->path : std::string(); }

bool TableDatabase::Close() {
  OpenTableState* t = Current("关闭");
  if (!t) return false;
  bool ok = t->Commit();
  ok = t->SaveIndexes() && ok;
  if (!ok) last_error_ = t->err;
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
  while (!tables_.empty()) {
    current_ = tables_.back().get();
    Close();
  }
  current_ = nullptr;
}

bool TableDatabase::Flush() {
  OpenTableState* t = Current("保存");
  if (!t) return false;
  if (!t->Commit()) return Fail(t->err);
  return true;
}

uint32_t TableDatabase::RecordCount() {
  OpenTableState* t = Current("统计记录");
  return t ? t->Count() : 0;
}

bool TableDatabase::First() {
  OpenTableState* t = Current("移动记录");
  if (!t) return false;
  t->current = 0;
  return t->Count() > 0;
}

bool TableDatabase::Next() {
  OpenTableState* t = Current("移动记录");
  if (!t) return false;
  if (t->current < t->Count()) t->current++;
  return !t->AtEnd();
}

bool TableDatabase::GoTo(uint32_t n) {
  OpenTableState* t = Current("移动记录");
  if (!t) return false;
  if (n < 1 || n > t->Count()) {
    t->current = t->Count();
    return Fail("记录号超出范围：" + std::to_string(n));
  }
  t->current = n - 1;
  return true;
}

bool TableDatabase::Eof() {
  if (!current_) {
    last_error_ = "没有当前表";
    return true;
  }
  return current_->AtEnd();
}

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

int TableDatabase::FieldPosition(std::string_view name) {
  OpenTableState* t = Current("取字段");
  if (!t) return 0;
  auto it = t->by_name.find(std::string(name));
  return it == t->by_name.end() ? 0 : it->second + 1;
}

namespace {
int ResolveField(OpenTableState* t, const FieldRef& f, std::string* err) {
  int n = static_cast<int>(t->header.fields.size());
  int idx = -1;
  if (f.by_name()) {
    auto it = t->by_name.find(f.name());
    if (it == t->by_name.end()) {
      *err = "字段不存在：" + f.name();
      return -1;
    }
    return it->second;
  }
  idx = f.from_end() ? n - f.position() : f.position() - 1;
  if (idx < 0 || idx >= n) {
    *err = "字段序号超出范围：" + std::to_string(f.position());
    return -1;
  }
  return idx;
}
}  // namespace

std::string TableDatabase::GetText(const FieldRef& field) {
  OpenTableState* t = Current("读字段");
  if (!t) return {};
  int idx = ResolveField(t, field, &last_error_);
  if (idx < 0) return {};
  if (t->AtEnd()) {
    Fail("已到表尾，没有当前记录");
    return {};
  }
  if (!t->LoadRecord(t->current)) {
    Fail(t->err);
    return {};
  }
  std::string out;
  if (!t->FieldText(t->rec.data(), t->header.fields[size_t(idx)], &out)) Fail(t->err);
  return out;
}

double TableDatabase::GetNumber(const FieldRef& field) {
  OpenTableState* t = Current("读字段");
  if (!t) return 0;
  int idx = ResolveField(t, field, &last_error_);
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
  int idx = ResolveField(t, field, &last_error_);
  if (idx < 0) return kEmptyDate;
  const FieldDef& f = t->header.fields[size_t(idx)];
  if (IsNumericType(f.type)) return GetNumber(field);
  DateValue d = kEmptyDate;
  TextToDate(GetText(field), &d);
  return d;
}

bool TableDatabase::GetBool(const FieldRef& field) {
  OpenTableState* t = Current("读字段");
  if (!t) return false;
  int idx = ResolveField(t, field, &last_error_);
  if (idx < 0) return false;
  const FieldDef& f = t->header.fields[size_t(idx)];
  if (IsNumericType(f.type)) return GetNumber(field) != 0;
  return TextToBool(GetText(field));
}

namespace {
// Writes one field of record `recno`, keeping the indexes current.
bool WriteField(OpenTableState* t, uint32_t recno, int idx, const TableValue& v) {
  if (!t->LoadRecord(recno)) return false;
  const FieldDef& f = t->header.fields[size_t(idx)];
  std::vector<std::string> old_keys;
  for (IndexState& ix : t->indexes)
    old_keys.push_back(ix.field_pos == idx ? t->FieldKey(t->rec.data(), f) : std::string());
  // StoreValue works on a record image; give it a scratch copy of the record.
  std::vector<uint8_t> scratch = t->rec;
  if (!t->StoreValue(scratch.data(), f, v)) return false;
  if (!t->WriteRecordBytes(recno, static_cast<uint32_t>(f.offset), scratch.data() + f.offset,
                           FieldStorageSize(f.type, f.width)))
    return false;
  for (size_t i = 0; i < t->indexes.size(); ++i) {
    IndexState& ix = t->indexes[i];
    if (ix.field_pos != idx) continue;
    t->IndexRemove(ix, old_keys[i], recno);
    ix.map.emplace(t->FieldKey(t->rec.data(), f), recno);
    ix.dirty = true;
  }
  return true;
}
}  // namespace

bool TableDatabase::SetValue(const FieldRef& field, const TableValue& value) {
  OpenTableState* t = Current("写字段");
  if (!t) return false;
  int idx = ResolveField(t, field, &last_error_);
  if (idx < 0) return false;
  if (t->AtEnd()) return Fail("已到表尾，没有当前记录");
  if (!WriteField(t, t->current, idx, value)) return Fail(t->err);
  if (!t->MaybeCommit()) return Fail(t->err);
  return true;
}

bool TableDatabase::SetFields(const std::vector<std::pair<std::string, TableValue>>& values) {
  OpenTableState* t = Current("写字段");
  if (!t) return false;
  if (t->AtEnd()) return Fail("已到表尾，没有当前记录");
  for (const auto& [name, v] : values) {
    int idx = ResolveField(t, FieldRef(name), &last_error_);
    if (idx < 0) return false;
    if (!WriteField(t, t->current, idx, v)) return Fail(t->err);
  }
  if (!t->MaybeCommit()) return Fail(t->err);
  return true;
}

bool TableDatabase::SetFieldsAll(const std::vector<std::pair<std::string, TableValue>>& values) {
  OpenTableState* t = Current("写字段");
  if (!t) return false;
  std::vector<int> idx;
  for (const auto& [name, v] : values) {
    int i = ResolveField(t, FieldRef(name), &last_error_);
    if (i < 0) return false;
    idx.push_back(i);
  }
  for (uint32_t r = 0; r < t->Count(); ++r) {
    for (size_t k = 0; k < values.size(); ++k)
      if (!WriteField(t, r, idx[k], values[k].second)) return Fail(t->err);
    if (!t->MaybeCommit()) return Fail(t->err);
  }
  return true;
}

bool TableDatabase::Append(const std::vector<TableValue>& values) {
  OpenTableState* t = Current("添加记录");
  if (!t) return false;
  if (values.size() > t->header.fields.size()) return Fail("添加的值多于字段数");
  if (t->Count() == UINT32_MAX - 1) return Fail("表已满");
  std::vector<uint8_t> r(t->header.record_length, 0);
  for (size_t i = 0; i < values.size(); ++i)
    if (!t->StoreValue(r.data(), t->header.fields[i], values[i])) return Fail(t->err);
  uint32_t recno = t->Count();
  if (!t->data.Write(uint64_t(recno) * t->header.record_length, r.data(), r.size(), &t->err))
    return Fail(t->err);
  t->header.record_count++;
  t->header_dirty = true;
  t->rec = r;
  t->rec_no = recno;
  t->current = recno;
  for (IndexState& ix : t->indexes) {
    ix.map.emplace(t->FieldKey(r.data(), t->header.fields[size_t(ix.field_pos)]), recno);
    ix.dirty = true;
  }
  if (!t->MaybeCommit()) return Fail(t->err);
  return true;
}

bool TableDatabase::AppendBlank() { return Append({}); }

bool TableDatabase::FindNext(const TableCondition& c) {
  OpenTableState* t = Current("查找");
  if (!t) return false;
  int idx = ResolveField(t, FieldRef(c.field), &last_error_);
  if (idx < 0) {
    t->current = t->Count();
    return false;
  }
  const FieldDef& f = t->header.fields[size_t(idx)];
  // With the current index on this field, look the candidates up in it.
  if (t->current_index >= 0 && t->indexes[size_t(t->current_index)].field_pos == idx) {
    IndexState& ix = t->indexes[size_t(t->current_index)];
    bool numeric = IsNumericType(f.type);
    std::multimap<std::string, uint32_t>::iterator lo, hi;
    bool usable = true;
    if (c.kind == TableCondition::Kind::NumberEquals && numeric) {
      lo = ix.map.lower_bound(NumberKey(c.number - 1e-7));
      hi = ix.map.upper_bound(NumberKey(c.number + 1e-7));
    } else if (c.kind == TableCondition::Kind::TextEquals && !numeric) {
      std::tie(lo, hi) = ix.map.equal_range(c.text);
    } else if (c.kind == TableCondition::Kind::TextPrefix && !numeric) {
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
      std::sort(cands.begin(), cands.end());
      for (uint32_t r : cands) {
        if (!t->LoadRecord(r)) return Fail(t->err);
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
  if (t->rec[0] == mark) return true;
  return t->WriteRecordBytes(recno, 0, &mark, 1);
}

bool TableDatabase::DeleteCurrent() {
  OpenTableState* t = Current("删除记录");
  if (!t) return false;
  if (t->AtEnd()) return Fail("已到表尾，没有当前记录");
  if (!SetMark(t, t->current, kRecordDeletedMark) || !t->MaybeCommit()) return Fail(t->err);
  return true;
}

uint32_t TableDatabase::DeleteMatching(const TableCondition& c) {
  OpenTableState* t = Current("删除记录");
  if (!t) return 0;
  uint32_t keep = t->current, n = 0;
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

bool TableDatabase::IsDeleted() {
  OpenTableState* t = Current("读记录");
  if (!t || t->AtEnd()) return false;
  if (!t->LoadRecord(t->current)) return Fail(t->err);
  return t->rec[0] == kRecordDeletedMark;
}

// ------------------------------------------------------------------------------------------
// Rebuilds: new files are written beside the target, then swapped in.

namespace {

struct CryptoSetting {
  bool enciphered = false;
  uint32_t iterations = 0;
  uint8_t salt[16] = {};
  uint8_t verifier[32] = {};
  TablePageCipher* cipher = nullptr;
};

// Writes `order` (record numbers of `src`) as a complete new table at `target`. With
// `copy_memo` false only the table file is rewritten and the records keep their memo references
// (the purge of a table whose memo file holds little garbage).
bool WriteRebuilt(OpenTableState* src, const std::vector<uint32_t>& order,
                  const std::string& target, const CryptoSetting& cs, std::string* err,
                  bool copy_memo = true, uint32_t garbage = 0) {
  TableHeader h = src->header;
  h.record_count = static_cast<uint32_t>(order.size());
  h.flags = cs.enciphered ? kTableFlagEnciphered : 0;
  h.kdf_iterations = cs.enciphered ? cs.iterations : 0;
  std::memcpy(h.salt, cs.salt, 16);
  std::memcpy(h.verifier, cs.verifier, 32);
  h.change_counter = src->header.change_counter + 1;
  h.memo_garbage = copy_memo ? 0 : garbage;
  std::string memo_target = MemoPathOf(target);
  std::string new_edb = target + ".new", new_edt = memo_target + ".new";
  TableFileHandle edb, edt;
  if (!edb.Open(new_edb, TableFileHandle::Mode::CreateTruncate) ||
      (copy_memo && !edt.Open(new_edt, TableFileHandle::Mode::CreateTruncate))) {
    *err = "无法创建文件：" + new_edb;
    TableRemoveFile(new_edb);
    return false;
  }
  StreamWriter records(&edb, h.HeaderSize(), cs.enciphered, cs.cipher, h.salt, 0);
  StreamWriter memos(&edt, kMemoHeaderSize, cs.enciphered, cs.cipher, h.salt, 1);
  std::vector<const FieldDef*> memo_fields;
  for (const FieldDef& f : h.fields)
    if (FieldUsesMemo(f.type)) memo_fields.push_back(&f);
  const size_t mf = copy_memo ? memo_fields.size() : 0;
  // Memos are copied in table order (one sequential pass), records then follow `order`.
  std::vector<uint32_t> asc = order;
  bool ascending = std::is_sorted(order.begin(), order.end());
  if (!ascending) std::sort(asc.begin(), asc.end());
  std::vector<uint32_t> refs(mf ? asc.size() * mf : 0, 0);
  uint32_t next_block = 1;
  std::vector<uint8_t> r;
  std::string content;
  bool ok = true;
  auto copy_memos = [&](size_t pos) -> bool {
    for (size_t m = 0; m < mf; ++m) {
      if (!src->ReadMemo(LoadU32(r.data() + memo_fields[m]->offset), &content)) {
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
      refs[pos * mf + m] = next_block;
      next_block += blocks;
    }
    return true;
  };
  // Out of order, the records are read once in table order and kept in memory when that stays
  // moderate (64 MB), so the sorted pass does not read the file at random.
  const size_t reclen = h.record_length;
  std::vector<uint8_t> stash;
  if (!ascending && uint64_t(asc.size()) * reclen <= (64u << 20)) stash.resize(asc.size() * reclen);
  if (!ascending && (mf || !stash.empty())) {
    for (size_t pos = 0; pos < asc.size() && ok; ++pos) {
      if (!src->ReadRecord(asc[pos], &r)) {
        *err = src->err;
        ok = false;
        break;
      }
      if (mf) ok = copy_memos(pos);
      if (!stash.empty()) std::memcpy(stash.data() + pos * reclen, r.data(), reclen);
    }
  }
  for (size_t i = 0; i < order.size() && ok; ++i) {
    size_t stash_pos = 0;
    if (!stash.empty()) {
      stash_pos = size_t(std::lower_bound(asc.begin(), asc.end(), order[i]) - asc.begin());
      r.assign(stash.begin() + long(stash_pos * reclen),
               stash.begin() + long((stash_pos + 1) * reclen));
    } else if (!src->ReadRecord(order[i], &r)) {
      *err = src->err;
      ok = false;
      break;
    }
    if (mf) {
      size_t pos = i;
      if (ascending) {
        if (!copy_memos(pos)) {
          ok = false;
          break;
        }
      } else {
        pos = size_t(std::lower_bound(asc.begin(), asc.end(), order[i]) - asc.begin());
      }
      for (size_t m = 0; m < mf; ++m)
        StoreU32(r.data() + memo_fields[m]->offset, refs[pos * mf + m]);
    }
    if (!records.Write(r.data(), r.size())) {
      *err = "写入表文件失败";
      ok = false;
    }
  }
  std::string hb = EncodeTableHeader(h);
  ok = ok && records.Finish() && edb.WriteAt(0, hb.data(), hb.size()) && edb.Sync();
  if (copy_memo) {
    MemoHeader mh;
    mh.created = src->memo_present ? src->memo_header.created : h.created;
    mh.next_block = next_block;
    mh.flags = h.flags;
    std::string mb = EncodeMemoHeader(mh);
    ok = ok && memos.Finish() && edt.WriteAt(0, mb.data(), mb.size()) && edt.Sync();
  }
  edb.Close();
  edt.Close();
  if (!ok) {
    if (err->empty()) *err = "写入表文件失败（磁盘已满或不可写）：" + target;
    TableRemoveFile(new_edb);
    TableRemoveFile(new_edt);
    return false;
  }
  // Swap: the marker makes the two renames one step for a crash.
  TableRemoveFile(target + ".wal");
  if (!TableWriteFileAtomic(target + ".swp", "1")) {
    *err = "写入表文件失败：" + target;
    TableRemoveFile(new_edb);
    TableRemoveFile(new_edt);
    return false;
  }
  if (NormalizePath(target) == NormalizePath(src->path)) {
    // Windows refuses to replace a file that is open: let go of the old files first (the caller
    // opens the new ones).
    src->data.file.Close();
    src->memo.file.Close();
  }
  if ((copy_memo && !TableRenameReplace(new_edt, memo_target)) ||
      !TableRenameReplace(new_edb, target)) {
    *err = "替换表文件失败：" + target;
    return false;  // the marker stays; the next open completes the swap
  }
  TableSyncFolderOf(target);
  TableRemoveFile(target + ".swp");
  return true;
}

CryptoSetting SameCrypto(OpenTableState* t) {
  CryptoSetting cs;
  cs.enciphered = t->header.Enciphered();
  cs.iterations = t->header.kdf_iterations;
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
  t->rec_no = UINT32_MAX;
  t->header_dirty = t->memo_header_dirty = false;
  std::vector<IndexState> indexes = std::move(t->indexes);
  t->by_name.clear();
  // Open again without a password check: the key is already in hand.
  std::string path = t->path;
  if (!t->data.file.Open(path, TableFileHandle::Mode::ReadWrite)) {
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
  t->data.logical = t->data.disk_logical =
      uint64_t(t->header.record_count) * t->header.record_length;
  if (!t->OpenMemo()) return false;
  for (size_t i = 0; i < t->header.fields.size(); ++i)
    t->by_name.emplace(t->header.fields[i].name, int(i));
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
  uint64_t garbage = t->header.memo_garbage;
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
  uint64_t used = t->memo_present ? t->memo_header.next_block - 1 : 0;
  bool compact = t->memo_header_dirty || t->memo.dirty > 0 || garbage * 2 > used;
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

bool TableDatabase::SortInto(const std::string& target, const std::string& sort_field,
                             const TableFilter& filter, bool descending) {
  OpenTableState* t = Current("排序");
  if (!t) return false;
  if (NormalizePath(target) == NormalizePath(t->path)) return Fail("排序的目标不能是表自身");
  int idx = -1;
  if (!sort_field.empty()) {
    idx = ResolveField(t, FieldRef(sort_field), &last_error_);
    if (idx < 0) return false;
  }
  std::vector<uint32_t> order;
  std::vector<std::pair<std::string, uint32_t>> keys;
  std::vector<uint8_t> r;
  for (uint32_t i = 0; i < t->Count(); ++i) {
    if (!t->ReadRecord(i, &r)) return Fail(t->err);
    if (r[0] == kRecordDeletedMark) continue;
    if (filter && !filter(BufferView(t, r.data()))) continue;
    if (idx >= 0)
      keys.emplace_back(t->FieldKey(r.data(), t->header.fields[size_t(idx)]), i);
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
  if (!WriteRebuilt(t, order, target, SameCrypto(t), &t->err)) return Fail(t->err);
  return true;
}

bool TableDatabase::CopyInto(const std::string& target, const TableFilter& filter) {
  return SortInto(target, "", filter, false);
}

namespace {
struct FieldMap {
  std::vector<std::pair<int, int>> pairs;  // (source index, target index)
};
FieldMap MatchByName(OpenTableState* src, OpenTableState* dst) {
  FieldMap m;
  for (size_t i = 0; i < src->header.fields.size(); ++i) {
    auto it = dst->by_name.find(src->header.fields[i].name);
    if (it != dst->by_name.end()) m.pairs.emplace_back(int(i), it->second);
  }
  return m;
}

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
    out.assign(dst->header.record_length, 0);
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
    uint32_t recno = dst->Count();
    if (recno == UINT32_MAX - 1 || !dst->data.Write(uint64_t(recno) * dst->header.record_length,
                                                    out.data(), out.size(), &dst->err)) {
      *err = dst->err.empty() ? "表已满" : dst->err;
      return false;
    }
    dst->header.record_count++;
    dst->header_dirty = true;
    for (IndexState& ix : dst->indexes) {
      ix.map.emplace(dst->FieldKey(out.data(), dst->header.fields[size_t(ix.field_pos)]), recno);
      ix.dirty = true;
    }
    if (!dst->MaybeCommit()) {
      *err = dst->err;
      return false;
    }
  }
  dst->current = dst->Count() ? dst->Count() - 1 : 0;
  dst->rec_no = UINT32_MAX;
  return true;
}
}  // namespace

uint32_t TableDatabase::CopyMatchingTo(const std::string& target_path, const TableCondition& c,
                                       std::string_view target_password) {
  OpenTableState* src = Current("复制记录");
  if (!src) return 0;
  int idx = ResolveField(src, FieldRef(c.field), &last_error_);
  if (idx < 0) return 0;
  if (NormalizePath(target_path) == NormalizePath(src->path)) {
    Fail("复制的目标不能是表自身");
    return 0;
  }
  const FieldDef& f = src->header.fields[size_t(idx)];
  std::vector<uint32_t> order;
  std::vector<uint8_t> r;
  for (uint32_t i = 0; i < src->Count(); ++i) {
    if (!src->ReadRecord(i, &r)) {
      Fail(src->err);
      return 0;
    }
    if (r[0] != kRecordDeletedMark && Matches(src, r.data(), f, c)) order.push_back(i);
  }
  OpenTableState* dst = FindOpen(target_path);
  bool opened_here = false;
  if (!dst) {
    if (!Open(target_path, target_password)) {
      current_ = src;
      return 0;
    }
    dst = current_;
    opened_here = true;
  }
  current_ = src;
  std::string err;
  bool ok = AppendRecords(src, dst, order, &err);
  if (opened_here) {
    current_ = dst;
    ok = Close() && ok;
    current_ = src;
  }
  if (!ok) {
    Fail(err.empty() ? last_error_ : err);
    return 0;
  }
  return static_cast<uint32_t>(order.size());
}

bool TableDatabase::AppendFrom(const std::string& path, std::string_view password) {
  OpenTableState* dst = Current("追加记录");
  if (!dst) return false;
  if (NormalizePath(path) == NormalizePath(dst->path)) return Fail("不能把表追加到自身");
  OpenTableState* src = FindOpen(path);
  bool opened_here = false;
  if (!src) {
    if (!Open(path, password)) {
      current_ = dst;
      return false;
    }
    src = current_;
    opened_here = true;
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
  if (opened_here) {
    current_ = src;
    Close();
    current_ = dst;
  }
  if (!ok) return Fail(err);
  return true;
}

bool TableDatabase::CreateIndex(const std::string& index_path, const std::string& field) {
  OpenTableState* t = Current("建立索引");
  if (!t) return false;
  int idx = ResolveField(t, FieldRef(field), &last_error_);
  if (idx < 0) return false;
  if (!t->Commit()) return Fail(t->err);
  std::string n = NormalizePath(index_path);
  IndexState* ix = nullptr;
  for (IndexState& existing : t->indexes)
    if (NormalizePath(existing.path) == n) ix = &existing;
  if (!ix) {
    t->indexes.emplace_back();
    ix = &t->indexes.back();
    ix->path = index_path;
  }
  ix->field = t->header.fields[size_t(idx)].name;
  ix->field_pos = idx;
  if (!t->BuildIndex(*ix) || !t->WriteIndex(*ix)) return Fail(t->err);
  if (t->current_index < 0) t->current_index = static_cast<int>(t->indexes.size()) - 1;
  return true;
}

namespace {
// The index path without its extension, and its bare name.
std::string WithoutExtension(const std::string& p) {
  size_t dot = p.find_last_of('.');
  size_t sep = p.find_last_of('/');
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
  for (int pass = 0; pass < 3; ++pass) {
    for (size_t i = 0; i < t->indexes.size(); ++i) {
      std::string have = NormalizePath(t->indexes[i].path);
      bool match = pass == 0   ? have == n
                   : pass == 1 ? WithoutExtension(have) == n
                               : BareName(have) == n;
      if (match) {
        t->current_index = static_cast<int>(i);
        return true;
      }
    }
  }
  return Fail("索引没有打开：" + index);
}

bool TableDatabase::RebuildIndex() {
  OpenTableState* t = Current("重建索引");
  if (!t) return false;
  if (t->current_index < 0) return Fail("没有当前索引");
  if (!t->Commit()) return Fail(t->err);
  IndexState& ix = t->indexes[size_t(t->current_index)];
  if (!t->BuildIndex(ix) || !t->WriteIndex(ix)) return Fail(t->err);
  return true;
}

bool TableDatabase::RebuildIndexes() {
  OpenTableState* t = Current("重建索引");
  if (!t) return false;
  if (!t->Commit()) return Fail(t->err);
  for (IndexState& ix : t->indexes)
    if (!t->BuildIndex(ix) || !t->WriteIndex(ix)) return Fail(t->err);
  return true;
}

}  // namespace kelvra
