// What the two halves of the archive service (zip.cpp: reading, packing, the entry checks;
// zip_unpack.cpp: the unpack) share and nobody else uses.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

namespace kelvra::zip_detail {

// Sets `*error` (when given) and returns false.
bool Fail(std::string* error, const std::string& text);
// Case-insensitive (A-Z) key of a relative path, as Windows compares names.
std::string FoldKey(const std::string& s);

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace kelvra::zip_detail
