// The paged view of a table or memo file: cached pages, read ahead in runs, sealed one by one
// when the table has a password.
#include <algorithm>
#include <cstring>

#include "core/files/byte_order.h"
#include "core/files/spare_pool.h"
#include "core/table/table_db_internal.h"

namespace kelvra::table_store {

namespace {

// Page buffers a cache let go of, kept for the next pages the thread reads or makes, so a run
// of commits does not ask the system for fresh memory for every page (16 MB at most).
constexpr size_t kSparePageLimit = 4096;

SparePool<std::vector<uint8_t>>& SparePages() {
  static SparePool<std::vector<uint8_t>> spare(kSparePageLimit);
  return spare;
}

void GiveBack(std::vector<uint8_t>&& bytes) {
  if (bytes.capacity() >= kTablePageSize) SparePages().Give(std::move(bytes));
}

// A page buffer of `n` bytes, as a spare one was left (for bytes about to be filled whole).
std::vector<uint8_t> AnyPage(size_t n) {
  std::vector<uint8_t> bytes;
  SparePages().Take(&bytes);
  bytes.resize(n);
  return bytes;
}

// A page buffer of `n` zero bytes.
std::vector<uint8_t> ZeroPage(size_t n) {
  std::vector<uint8_t> bytes = AnyPage(n);
  std::fill(bytes.begin(), bytes.end(), 0);
  return bytes;
}

}  // namespace

bool PagedFile::Read(uint64_t off, void* buf, size_t n, std::string* err) {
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

bool PagedFile::Write(uint64_t off, const void* data, size_t n, std::string* err) {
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

void PagedFile::Collect(std::vector<CommitPiece>* out) const {
  std::vector<uint64_t> keys;
  for (auto& [k, page] : pages_)
    if (page.dirty) keys.push_back(k);
  std::sort(keys.begin(), keys.end());
  const size_t p = Payload();
  for (uint64_t k : keys) {
    const Page& page = pages_.find(k)->second;
    if (!enciphered) {
      uint32_t hi = page.hi;
      // A page reaching past the end on disk is written up to the new end, so the file
      // length always matches the header.
      if ((k + 1) * p > diskLogical && logical > k * p)
        hi = std::max<uint32_t>(hi, static_cast<uint32_t>(std::min<uint64_t>(p, logical - k * p)));
      uint64_t start = k * p + page.lo;
      if (start >= logical) continue;
      size_t len = static_cast<size_t>(std::min<uint64_t>(hi - page.lo, logical - start));
      out->push_back({fileId, headerSize + start, page.data.data() + page.lo, len});
    } else {
      CommitPiece piece{fileId, headerSize + k * kTablePageSize, page.data.data(), kTablePageSize};
      piece.sealedBy = this;
      piece.page = k;
      out->push_back(piece);
    }
  }
}

bool PagedFile::Seal(uint64_t k, const uint8_t* plain, uint8_t* out) const {
  uint8_t aad[25];
  Aad(k, aad);
  return cipher->Seal(plain, Payload(), aad, sizeof aad, out);
}

void PagedFile::AfterCommit() {
  for (auto& [k, page] : pages_) page.dirty = false;
  dirty = 0;
  diskLogical = logical;
  Trim();
}

void PagedFile::Aad(uint64_t k, uint8_t* aad) const {
  std::memcpy(aad, salt, 16);
  aad[16] = fileId;
  StoreU64(aad + 17, k);
}

void PagedFile::Trim() {
  last_ = nullptr;
  lastK_ = UINT64_MAX;
  if (pages_.size() - dirty <= kCleanPageLimit) return;
  for (auto it = pages_.begin(); it != pages_.end();) {
    if (!it->second.dirty) {
      GiveBack(std::move(it->second.data));
      it = pages_.erase(it);
    } else {
      ++it;
    }
  }
}

PagedFile::Page* PagedFile::GetPage(uint64_t k, std::string* err) {
  if (k == lastK_ && last_) return last_;
  auto it = pages_.find(k);
  if (it != pages_.end()) {
    last_ = &it->second;
    lastK_ = k;
    return last_;
  }
  Trim();
  const size_t p = Payload();
  uint64_t diskPages = (diskLogical + p - 1) / p;
  // Pages on disk from k on that are not cached yet, read in one call.
  // Read ahead only when the reader goes through the file in order.
  uint64_t limit = (k == nextExpected_ || k == 0) ? kReadAhead : 1;
  uint64_t run = 0;
  while (k + run < diskPages && run < limit && (run == 0 || !pages_.count(k + run))) ++run;
  nextExpected_ = k + (run ? run : 1);
  if (run > 0) {
    size_t phys = enciphered ? kTablePageSize : p;
    std::vector<uint8_t> raw;
    uint64_t first = headerSize + k * phys;
    size_t bytes;
    if (!enciphered) {
      bytes = static_cast<size_t>(std::min<uint64_t>(run * p, diskLogical - k * p));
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
      // A sealed page opens to all of its bytes; a plain one may be the short last page.
      page.data = enciphered ? AnyPage(p) : ZeroPage(p);
      if (!enciphered) {
        size_t from = static_cast<size_t>(i * p);
        size_t take = std::min(p, bytes - from);
        std::memcpy(page.data.data(), raw.data() + from, take);
      } else {
        uint8_t aad[25];
        Aad(k + i, aad);
        if (!cipher->Open(raw.data() + i * kTablePageSize, p, aad, sizeof aad, page.data.data())) {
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
    page.data = ZeroPage(p);
    pages_.emplace(k, std::move(page));
  }
  last_ = &pages_.find(k)->second;
  lastK_ = k;
  return last_;
}

}  // namespace kelvra::table_store
