// Fuzzes the plain ini reader and writer, and text table parsing, on hostile contents.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/files/ini.h"
#include "core/text/text.h"
#include "core/text/text_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const auto parts = kelvra::SplitText(in, std::string_view("\0", 1));
  if (parts.size() < 4) {
    kelvra::TextTableCells t;
    kelvra::TextToTable(&t, in, "&", "!", size % 3, size % 5);
    (void)kelvra::PickPart(in, static_cast<int>(size % 4) + 1, "|");
    return 0;
  }
  const std::string &section = parts[0], &key = parts[1], &value = parts[2];
  std::string content = parts[3];
  (void)kelvra::IniLookup(content, section, key, "d");
  if (kelvra::IniUpdate(&content, section, key, value)) {
    // A stored key always reads back as the stored (trimmed) value.
    if (kelvra::IniLookup(content, section, key, "\x01") != kelvra::TrimText(value)) {
      // An earlier section header of the same name but with other spacing may hold the key;
      // only the first matching section counts, so the update and the lookup agree.
      __builtin_trap();
    }
  }
  return 0;
}
