// Code page 936 through iconv (glibc's CP936 is Windows' GBK table).
#include <iconv.h>

#include <cerrno>

#include "core/text/text_convert.h"

namespace kelvra {
namespace {

std::string Convert(const char* to, const char* from, const char* in, size_t inLen,
                    const char* replacement, size_t replLen, size_t inUnit) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  out.resize(inLen * 2 + 16);
  char* src = const_cast<char*>(in);
  size_t srcLeft = inLen;
  size_t used = 0;
  while (srcLeft > 0) {
    char* dst = out.data() + used;
    size_t dstLeft = out.size() - used;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    used = out.size() - dstLeft;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else {
      // Invalid or incomplete input: emit the replacement and skip one unit.
      if (out.size() - used < replLen) out.resize(out.size() * 2 + replLen);
      out.replace(used, replLen, replacement, replLen);
      used += replLen;
      size_t skip = srcLeft < inUnit ? srcLeft : inUnit;
      src += skip;
      srcLeft -= skip;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  out.resize(used);
  iconv_close(cd);
  return out;
}

}  // namespace

std::u16string GbkToUtf16(std::string_view gbk) {
  static const char kRepl[2] = {'\xFD', '\xFF'};  // U+FFFD little-endian
  std::string bytes = Convert("UTF-16LE", "CP936", gbk.data(), gbk.size(), kRepl, 2, 1);
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return out;
}

std::string Utf16ToGbk(std::u16string_view text) {
  std::string le(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    le[2 * i] = static_cast<char>(text[i] & 0xFF);
    le[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return Convert("CP936", "UTF-16LE", le.data(), le.size(), "?", 1, 2);
}

}  // namespace kelvra
