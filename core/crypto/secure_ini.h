// Settings files kept enciphered on disk (rgk.ini): one key per call, read or written through
// the password-protected file service.
//
// Line grammar (lines end with CR LF):
//   section header  a line that, blanks trimmed, begins with "[" and ends with "]"
//   section start   the first line equal to "[" + section + "]" as a whole, ASCII letters
//                   compared without regard to case (a header with blanks around it never
//                   starts a section, but it still ends one)
//   key line        "key part=value", split at the FIRST "=", with a value part that is not
//                   empty; the key part, blanks trimmed, must equal the key exactly; the value
//                   is returned exactly as stored
// Other lines are passed over and left in place.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/crypto/secure_file.h"

namespace kelvra {

// The value of the key in the file at *path (changed by the path rule: a path with no "\"
// names a file in the Windows folder), else the default. An absent password or default is the
// empty text. A missing, damaged or wrongly keyed file, section or key all give the default.
std::string ReadSecureIni(std::string* path, std::optional<std::string_view> password,
                          std::string_view section, std::string_view key,
                          std::optional<std::string_view> defaultValue = std::nullopt);

// Sets the key: the first key line of the first such section is replaced in place (its key part
// kept byte for byte); a new key goes at the end of the section, a new section at the end of
// the file. False, with the file unchanged, when the path, section, key or value is blank, when
// one of them holds a line break, the key holds "=", or the file cannot be opened or saved.
bool WriteSecureIni(std::string* path, std::optional<std::string_view> password,
                    std::string_view section, std::string_view key, std::string_view value);

// The line work of the two routines on a file that is already open.
std::string ReadSecureIniLines(LineBuffer* file, std::string_view section, std::string_view key,
                               std::string_view defaultValue);
bool WriteSecureIniLines(LineBuffer* file, std::string_view section, std::string_view key,
                         std::string_view value);

}  // namespace kelvra
