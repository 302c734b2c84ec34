// Code page 936 through the Windows conversion functions (never the ANSI code page).
#include <windows.h>

#include "core/text/text_convert.h"

namespace kelvra {
namespace {

// Converts `size` bytes that must form valid GBK; 0 characters when they do not.
int Convert936(const char* bytes, int size, wchar_t* out, int room) {
  return MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes, size, out, room);
}

}  // namespace

std::u16string GbkToUtf16(std::string_view gbk) {
  if (gbk.empty()) return {};
  const int size = static_cast<int>(gbk.size());
  const int n = Convert936(gbk.data(), size, nullptr, 0);
  if (n > 0) {
    std::u16string out(static_cast<size_t>(n), u'\0');
    Convert936(gbk.data(), size, reinterpret_cast<wchar_t*>(out.data()), n);
    return out;
  }
  // Damaged text, character by character: what does not convert becomes U+FFFD and gives up
  // only its first byte, so an ASCII byte after a stray lead byte is kept (as natively).
  std::u16string out;
  out.reserve(gbk.size());
  for (int i = 0; i < size;) {
    const unsigned char c = static_cast<unsigned char>(gbk[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char16_t>(c));
      ++i;
      continue;
    }
    wchar_t w[2];
    if (i + 1 < size && Convert936(gbk.data() + i, 2, w, 2) == 1) {
      out.push_back(static_cast<char16_t>(w[0]));
      i += 2;
      continue;
    }
    out.push_back(Convert936(gbk.data() + i, 1, w, 2) == 1 ? static_cast<char16_t>(w[0])
                                                           : u'\xFFFD');
    ++i;
  }
  return out;
}

std::string Utf16ToGbk(std::u16string_view text) {
  if (text.empty()) return {};
  const wchar_t* w = reinterpret_cast<const wchar_t*>(text.data());
  int n = WideCharToMultiByte(936, 0, w, static_cast<int>(text.size()), nullptr, 0, "?", nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(936, 0, w, static_cast<int>(text.size()), out.data(), n, "?", nullptr);
  return out;
}

}  // namespace kelvra
