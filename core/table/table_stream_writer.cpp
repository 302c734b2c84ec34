// Sequential writer of a new paged file, for rebuilds: pages are filled in order, sealed when
// enciphered as each one is full, and written a run of pages at a time.
#include <algorithm>
#include <cstring>

#include "core/files/byte_order.h"
#include "core/table/table_db_internal.h"

namespace kelvra::table_store {

namespace {
// Pages written in one call (256 KB at 4 KB pages).
constexpr size_t kRunPages = 64;
}  // namespace

StreamWriter::StreamWriter(FileHandle* f, uint64_t headerSize, bool enciphered,
                           TablePageCipher* cipher, const uint8_t* salt, uint8_t fileId)
    : f_(f),
      headerSize_(headerSize),
      enciphered_(enciphered),
      cipher_(cipher),
      salt_(salt),
      fileId_(fileId) {
  payload_ = enciphered ? kTablePageSize - kTableNonceSize - kTableTagSize : kTablePageSize;
  page_.assign(payload_, 0);
}

bool StreamWriter::Write(const void* data, size_t n) {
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

bool StreamWriter::FlushPage() {
  bool ok = true;
  const size_t physical = enciphered_ ? kTablePageSize : payload_;
  if (run_.empty()) runStart_ = headerSize_ + index_ * physical;
  if (!enciphered_) {
    run_.insert(run_.end(), page_.begin(), page_.begin() + static_cast<long>(fill_));
  } else {
    std::fill(page_.begin() + static_cast<long>(fill_), page_.end(), 0);
    const size_t at = run_.size();
    run_.resize(at + kTablePageSize);
    uint8_t aad[25];
    std::memcpy(aad, salt_, 16);
    aad[16] = fileId_;
    StoreU64(aad + 17, index_);
    ok = cipher_->Seal(page_.data(), payload_, aad, sizeof aad, run_.data() + at);
  }
  ++index_;
  fill_ = 0;
  std::fill(page_.begin(), page_.end(), 0);
  if (ok && run_.size() >= kRunPages * physical) ok = FlushRun();
  return ok;
}

bool StreamWriter::FlushRun() {
  if (run_.empty()) return true;
  const bool ok = f_->WriteAt(runStart_, run_.data(), run_.size());
  run_.clear();
  return ok;
}

}  // namespace kelvra::table_store
