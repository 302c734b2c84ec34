// Conversion between the GBK texts kept in memory and UTF-16 / UTF-8 (code page 936).
#pragma once
#include <string>
#include <string_view>

namespace kelvra {

// GBK bytes to UTF-16. Invalid bytes become U+FFFD; never throws.
std::u16string GbkToUtf16(std::string_view gbk);
// UTF-16 to GBK bytes. Characters without a GBK form become "?".
std::string Utf16ToGbk(std::u16string_view text);

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

// UTF-8 <-> UTF-16 without any code page (portable, used by both platforms).
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace kelvra
