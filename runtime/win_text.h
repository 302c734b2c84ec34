// GBK texts at the Win32 boundary: code page 936 to and from the UTF-16 of the W functions.
#pragma once
#include <string>
#include <string_view>

#include "core/text/text_convert.h"

namespace kelvra {

inline std::wstring Wide(std::string_view gbk) {
  std::u16string u = GbkToUtf16(gbk);
  return std::wstring(u.begin(), u.end());
}

inline std::string Narrow(std::wstring_view wide) {
  return Utf16ToGbk(std::u16string(wide.begin(), wide.end()));
}

}  // namespace kelvra
