// Fuzzes the secure file's cipher decode and the secure ini line work on hostile contents.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/crypto/cipher.h"
#include "core/crypto/secure_file.h"
#include "core/crypto/secure_ini.h"
#include "core/text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    // An enciphered file as read from disk.
    std::string plain, error;
    if (kelvra::DecryptBytes(in, "pw", &plain, &error)) {
      kelvra::LineBuffer f(plain);
      (void)kelvra::ReadSecureIniLines(&f, "s", "k", "d");
    } else if (error.empty()) {
      __builtin_trap();  // a failure always says why
    }
    return 0;
  }
  // "section\0key\0value\0content": read and write on the content, then read back.
  const auto parts = kelvra::SplitText(in, std::string_view("\0", 1));
  if (parts.size() < 4) return 0;
  const std::string& section = parts[0];
  const std::string& key = parts[1];
  const std::string& value = parts[2];
  std::string content = parts[3];
  for (size_t i = 4; i < parts.size(); ++i) content += std::string("\0", 1) + parts[i];
  kelvra::LineBuffer reader(content);
  (void)kelvra::ReadSecureIniLines(&reader, section, key, "d");
  kelvra::LineBuffer writer(content);
  kelvra::WriteSecureIniLines(&writer, section, key, value);
  kelvra::LineBuffer back(writer.Content());
  (void)kelvra::ReadSecureIniLines(&back, section, key, "d");
  return 0;
}
