/*
 * Looks up or sets one key line in an enciphered settings file held in memory as lines. The path
 * routines check and resolve their arguments, open the file, run the matching line routine on it
 * and close it. The line routines scan forward to the section's header and then through its body,
 * so the buffer must stand at the start of the file when they are called. Both stop at the next
 * header, so a later section of the same name is not looked at.
 */
#include "core/crypto/secure_ini.h"

#include "core/files/files.h"
#include "core/text/text.h"

namespace kelvra {
namespace {

// The size test comes before front(), which is undefined on an empty text.
bool IsHeader(std::string_view line) {
  const std::string t = TrimText(line);
  return t.size() >= 2 && t.front() == '[' && EndsWithText(t, "]");
}

// The length test comes first so that front(), back() and substr stay in range: section "net"
// takes a line of exactly 5 bytes, such as "[NET]".
bool StartsSection(std::string_view line, std::string_view section) {
  return line.size() == section.size() + 2 && line.front() == '[' && line.back() == ']' &&
         SameTextIgnoreCase(line.substr(1, section.size()), section);
}

// Splits a key line at its first "=". A line without "=" or with nothing after its first "=" is
// no key line.
bool SplitKeyLine(std::string_view line, std::string_view* keyPart, std::string_view* value) {
  const size_t eq = FindText(line, "=");
  // "a=b=c" splits into "a" and "b=c", while "a=" is refused. Both views point into the caller's
  // line, so they must be used before the next line is read into it.
  if (eq == std::string::npos || eq + 1 >= line.size()) return false;
  *keyPart = line.substr(0, eq);
  *value = line.substr(eq + 1);
  return true;
}

// Reads lines until one starts the section; false at the end of the file.
bool FindSection(LineBuffer* file, std::string_view section) {
  std::string line;
  while (file->ReadLine(&line)) {
    if (StartsSection(line, section)) return true;
  }
  return false;
}

bool Blank(std::string_view s) { return TrimText(s).empty(); }

bool HasLineBreak(std::string_view s) {
  return s.find('\r') != std::string_view::npos || s.find('\n') != std::string_view::npos;
}

}  // namespace

std::string ReadSecureIniLines(LineBuffer* file, std::string_view section, std::string_view key,
                               std::string_view defaultValue) {
  if (!FindSection(file, section)) return std::string(defaultValue);
  std::string line;
  while (file->ReadLine(&line)) {
    if (IsHeader(line)) break;
    std::string_view keyPart, value;
    if (!SplitKeyLine(line, &keyPart, &value)) continue;
    if (TrimText(keyPart) == key) return std::string(value);
  }
  return std::string(defaultValue);
}

bool WriteSecureIniLines(LineBuffer* file, std::string_view section, std::string_view key,
                         std::string_view value) {
  const std::string newLine = std::string(key) + "=" + std::string(value);
  if (!FindSection(file, section)) {
    file->SeekEnd();
    std::string header = "[";
    header.append(section);
    header.push_back(']');
    file->InsertLine(header);
    file->InsertLine(newLine);
    return true;
  }
  std::string line;
  for (;;) {
    // Taken before the read, which moves the position past the line; the insert before a header
    // and the replacement both go back here.
    const size_t start = file->Position();
    if (!file->ReadLine(&line)) {
      file->SeekEnd();
      file->InsertLine(newLine);
      return true;
    }
    if (IsHeader(line)) {
      file->Seek(start);
      file->InsertLine(newLine);
      return true;
    }
    std::string_view keyPart, oldValue;
    if (!SplitKeyLine(line, &keyPart, &oldValue)) continue;
    if (TrimText(keyPart) == key) {
      const std::string kept(keyPart);
      // For "a=1" with CR LF at offset 10 the position is now 15, so 5 bytes go; line.size() would
      // give 3 and leave the line end behind.
      const size_t length = file->Position() - start;  // the line and its own line end
      file->Seek(start);
      file->DeleteBytes(length);
      file->Seek(start);
      file->InsertLine(kept + "=" + std::string(value));
      return true;
    }
  }
}

std::string ReadSecureIni(std::string* path, std::optional<std::string_view> password,
                          std::string_view section, std::string_view key,
                          std::optional<std::string_view> defaultValue) {
  const std::string_view def = defaultValue.value_or("");
  *path = ResolveIniPath(*path);
  SecureFile file;
  if (!file.Open(*path, SecureFile::kRead, password.value_or(""), nullptr)) return std::string(def);
  std::string result = ReadSecureIniLines(&file, section, key, def);
  file.Close();
  return result;
}

bool WriteSecureIni(std::string* path, std::optional<std::string_view> password,
                    std::string_view section, std::string_view key, std::string_view value) {
  if (Blank(*path) || Blank(section) || Blank(key) || Blank(value)) return false;
  // A value, key or section that cannot be read back as one line is refused.
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
      FindText(key, "=") != std::string::npos)
    return false;
  *path = ResolveIniPath(*path);
  SecureFile file;
  if (!file.Open(*path, SecureFile::kReadWrite, password.value_or(""), nullptr)) return false;
  WriteSecureIniLines(&file, section, key, value);
  // Closing here lets a failed save reach the caller; the destructor could not return it.
  return file.Close();
}

}  // namespace kelvra
