// Code page 936 through iconv (glibc's CP936 is Windows' GBK table).
#include <iconv.h>

#include <cerrno>

#include "core/text/text_convert.h"

namespace kelvra {
namespace {

// One converter per direction and thread, opened at its first use (an iconv_open costs far more
// than converting a path or a field); each conversion starts from the initial state.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (Ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return cd_;
  }

 private:
  iconv_t cd_;
};

std::string Convert(Converter& converter, const char* in, size_t inLen, const char* replacement,
                    size_t replLen, size_t inUnit) {
  std::string out;
  if (!converter.Ok()) return out;
  iconv_t cd = converter.Get();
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
  return out;
}

}  // namespace

std::u16string GbkToUtf16(std::string_view gbk) {
  static const char kRepl[2] = {'\xFD', '\xFF'};  // U+FFFD little-endian
  thread_local Converter fromGbk("UTF-16LE", "CP936");
  std::string bytes = Convert(fromGbk, gbk.data(), gbk.size(), kRepl, 2, 1);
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
  thread_local Converter toGbk("CP936", "UTF-16LE");
  return Convert(toGbk, le.data(), le.size(), "?", 1, 2);
}

}  // namespace kelvra
