// Sequential writer of a new paged file, for rebuilds: pages are filled in order and written
// (sealed when enciphered) as each one is full.
#include <algorithm>
#include <cstring>

#include "core/files/byte_order.h"
#include "core/table/table_db_internal.h"

namespace kelvra::table_store {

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
  bool ok;
  if (!enciphered_) {
    ok = f_->WriteAt(headerSize_ + index_ * payload_, page_.data(), fill_);
  } else {
    std::fill(page_.begin() + static_cast<long>(fill_), page_.end(), 0);
    std::vector<uint8_t> sealed(kTablePageSize);
    uint8_t aad[25];
    std::memcpy(aad, salt_, 16);
    aad[16] = fileId_;
    StoreU64(aad + 17, index_);
    ok = cipher_->Seal(page_.data(), payload_, aad, sizeof aad, sealed.data()) &&
         f_->WriteAt(headerSize_ + index_ * kTablePageSize, sealed.data(), sealed.size());
  }
  ++index_;
  fill_ = 0;
  std::fill(page_.begin(), page_.end(), 0);
  return ok;
}

}  // namespace kelvra::table_store
