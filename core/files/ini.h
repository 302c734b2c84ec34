// Plain ini files (dycc.ini, cspz.ini, bl.ini, tc.ini): GBK bytes, CRLF lines.
//
//   [section]          section names compared without regard to ASCII case
//   key=value          split at the first "="; key and value have their blanks trimmed;
//                      key names compared without regard to ASCII case
//
// Other lines are kept as they are. A path with no "\" names a file in the Windows folder
// (ResolveIniPath). Writes replace the whole file through a temporary file.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

// The value of the key, or `defaultValue` when the file, the section or the key is missing.
std::string ReadIniText(std::string_view path, std::string_view section, std::string_view key,
                        std::string_view defaultValue = "");

// Sets the key (the section and the file are created when missing). False when the file
// cannot be read or written, or when the section, key or value cannot be stored as one line
// (empty section or key, a CR or LF anywhere, "=" in the key, "]" in the section).
bool WriteIniText(std::string_view path, std::string_view section, std::string_view key,
                  std::string_view value, std::string* error = nullptr);

// The same on a file's content, for callers that hold it already.
std::string IniLookup(std::string_view content, std::string_view section, std::string_view key,
                      std::string_view defaultValue);
// The content with the key set; false (content untouched) on arguments refused as above.
bool IniUpdate(std::string* content, std::string_view section, std::string_view key,
               std::string_view value);

// The background picture chosen for the personnel windows: key "子窗" of section "皮肤" in
// `programFolder`\dycc.ini (a plain ini file), or `defaultValue` when the file, the section or
// the key is missing.
std::string ReadSkinChoice(std::string_view programFolder, std::string_view defaultValue);

// Lines of a text: split at LF, a CR before it dropped; a last line without LF counts too.
std::vector<std::string> SplitLines(std::string_view content);

}  // namespace kelvra
