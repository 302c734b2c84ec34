/*
 * Looks up and sets single values in ini text held in memory, with thin wrappers that fetch and
 * store the file. Reading and updating share the same line splitter and the same header and key
 * tests, and both settle on the first matching section and the first matching key in it, so a
 * value just set is the one found next. Nothing is cached: each call reads the file again, and a
 * write rebuilds the whole text.
 */
#include "core/files/ini.h"

#include "core/files/files.h"
#include "core/text/text.h"

namespace kelvra {
namespace {

// The section name of a header line, or false when the line is no header.
bool HeaderName(std::string_view line, std::string* name) {
  const std::string t = TrimText(line);
  // The length test comes first because front() needs a non-empty text. "[]" passes as a header
  // with an empty name, so it still ends the section before it.
  if (t.size() < 2 || t.front() != '[' || !EndsWithText(t, "]")) return false;
  *name = TrimText(std::string_view(t).substr(1, t.size() - 2));
  return true;
}

// Key and value of a key line (split at the first "="), both trimmed.
bool KeyValue(std::string_view line, std::string* key, std::string* value) {
  const size_t eq = FindText(line, "=");
  if (eq == std::string::npos) return false;
  *key = TrimText(line.substr(0, eq));
  *value = TrimText(line.substr(eq + 1));
  return true;
}

bool HasLineBreak(std::string_view s) {
  return s.find('\r') != std::string_view::npos || s.find('\n') != std::string_view::npos;
}

bool Storable(std::string_view section, std::string_view key, std::string_view value) {
  const std::string s = TrimText(section), k = TrimText(key);
  if (s.empty() || k.empty()) return false;
  // The untrimmed texts are tested, so a break at either end is refused as well.
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  if (FindText(key, "=") != std::string::npos || FindText(section, "]") != std::string::npos)
    return false;
  // Key "[a" with value "b]" would give the line "[a=b]", which HeaderName takes for a section
  // header.
  return k.front() != '[';
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view content) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    const size_t next = end == std::string_view::npos ? content.size() : end + 1;
    if (end == std::string_view::npos) end = content.size();
    size_t stop = end;
    // Without stop > start, an empty line would look at the byte before its own start. Only one CR
    // is dropped. "a\r\n\r\nb" gives "a", "" and "b"; a final LF adds no empty line.
    if (stop > start && content[stop - 1] == '\r') --stop;
    lines.emplace_back(content.substr(start, stop - start));
    start = next;
  }
  return lines;
}

std::string IniLookup(std::string_view content, std::string_view section, std::string_view key,
                      std::string_view defaultValue) {
  const std::string wantSection = TrimText(section), wantKey = TrimText(key);
  bool inSection = false;
  std::string name, k, v;
  for (const std::string& line : SplitLines(content)) {
    if (HeaderName(line, &name)) {
      if (inSection) break;  // the first section of that name only
      inSection = SameTextIgnoreCase(name, wantSection);
      continue;
    }
    if (inSection && KeyValue(line, &k, &v) && SameTextIgnoreCase(k, wantKey)) return v;
  }
  return std::string(defaultValue);
}

bool IniUpdate(std::string* content, std::string_view section, std::string_view key,
               std::string_view value) {
  if (!Storable(section, key, value)) return false;
  const std::string wantSection = TrimText(section), wantKey = TrimText(key);
  const std::string newLine = wantKey + "=" + TrimText(value);
  std::vector<std::string> lines = SplitLines(*content);
  std::string name, k, v;
  // lines.size() stands for "section not found".
  size_t start = lines.size();  // index of the section's header
  for (size_t i = 0; i < lines.size(); ++i) {
    if (HeaderName(lines[i], &name) && SameTextIgnoreCase(name, wantSection)) {
      start = i;
      break;
    }
  }
  if (start == lines.size()) {
    lines.push_back("[" + wantSection + "]");
    lines.push_back(newLine);
  } else {
    // For "[A]", "x=1", "", "[B]" a new key goes in at index 2, before the blank line. In a
    // section without keys it comes right after the header.
    size_t lastKey = start;  // a new key goes after the section's last key line
    size_t i = start + 1;
    bool replaced = false;
    for (; i < lines.size() && !HeaderName(lines[i], &name); ++i) {
      if (KeyValue(lines[i], &k, &v)) {
        if (SameTextIgnoreCase(k, wantKey)) {
          // The whole line is replaced, so the key takes the caller's spelling.
          lines[i] = newLine;
          replaced = true;
          break;
        }
        lastKey = i;
      }
    }
    if (!replaced) lines.insert(lines.begin() + static_cast<long>(lastKey) + 1, newLine);
  }
  // Every line gets CRLF here, including lines that ended in a bare LF and a last line that had no
  // ending.
  std::string out;
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  *content = std::move(out);
  return true;
}

std::string ReadIniText(std::string_view path, std::string_view section, std::string_view key,
                        std::string_view defaultValue) {
  std::string content;
  // Any read failure gives the default, and its reason is dropped.
  if (!ReadWholeFile(ResolveIniPath(path), &content, nullptr)) return std::string(defaultValue);
  return IniLookup(content, section, key, defaultValue);
}

bool WriteIniText(std::string_view path, std::string_view section, std::string_view key,
                  std::string_view value, std::string* error) {
  // Tested before the disk is touched, and here because IniUpdate gives no reason when it refuses.
  if (!Storable(section, key, value)) {
    if (error) *error = "无效的节名、键名或值";
    return false;
  }
  const std::string full = ResolveIniPath(path);
  std::string content;
  // A missing file starts as empty content. One that exists but cannot be read stops the write,
  // otherwise its other keys would be lost.
  if (IsRegularFile(full) && !ReadWholeFile(full, &content, error)) return false;
  if (!IniUpdate(&content, section, key, value)) return false;
  return WriteWholeFile(full, content, error);
}

std::string ReadSkinChoice(std::string_view programFolder, std::string_view defaultValue) {
  // The "\" in this path keeps ResolveIniPath from placing the file in the Windows folder.
  return ReadIniText(std::string(programFolder) + "\\dycc.ini", "皮肤", "子窗", defaultValue);
}

}  // namespace kelvra
