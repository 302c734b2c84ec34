/*
 * Turns a key source text and a selector into two passwords and the key text they are stored
 * under. Parse is the common gate: it checks the material and hands back the position rows and the
 * piece text, so validation, KeyPasswordText and BuildKeyTable accept the same input. RowPassword
 * then cuts a password out of the piece text. LoadKeyMaterial picks the material from the ini file
 * or the defaults, and TablePasswordText goes the opposite way at run time, deciphering a stored
 * password with the key text.
 */
#include "core/crypto/keys.h"

#include <charconv>

#include "core/crypto/cipher.h"
#include "core/files/ini.h"
#include "core/text/text.h"

namespace kelvra {
namespace {

struct Positions {
  long m[2][4];
};

bool ParseRow(std::string_view row, long out[4]) {
  const auto nums = SplitText(row, "/");
  // Numbers after the fourth are ignored, not refused.
  if (nums.size() < 4) return false;
  for (int c = 0; c < 4; ++c) {
    const std::string t = TrimText(nums[c]);
    long v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole trimmed field must be one number: for "3x" parsing stops at the x, r.ptr falls
    // short of the end and the row is refused. The lower bound of 1 keeps p - 1 in Piece from
    // going below zero.
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || v < 1 || v > 100000)
      return false;
    out[c] = v;
  }
  return true;
}

bool Parse(std::string_view source, int selector, Positions* pos, std::string* piece,
           std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (selector < 1 || selector > 9) return fail("密钥选择须为 1 到 9");
  const auto groups = SplitText(source, ">");
  if (groups.size() < 10) return fail("密钥源文须有至少十组");
  const auto rows = SplitText(groups[static_cast<size_t>(selector) - 1], ",");
  if (rows.size() < 2 || !ParseRow(rows[0], pos->m[0]) || !ParseRow(rows[1], pos->m[1]))
    return fail("密钥源文的位置表须有两行各四个正整数");
  *piece = groups[9];
  // BuildKeyTable subtracts selector + 8 from the piece size, so this check keeps that unsigned
  // subtraction from wrapping. Selector 3 needs at least 11 bytes.
  if (piece->size() < static_cast<size_t>(selector) + 8) return fail("密钥源文的第十组过短");
  return true;
}

// n bytes of the piece text from byte p (counted from 1), cut short at the end.
std::string Piece(const std::string& text, long p, long n) {
  const size_t start = static_cast<size_t>(p - 1);
  // substr throws on a start beyond the end, so such a position yields an empty piece instead.
  if (start >= text.size()) return std::string();
  return text.substr(start, static_cast<size_t>(n));
}

// The second position comes first, then the first, then the third, all with the fourth number as
// length. With piece text "ABCDEFGH" and row 2/5/1/2 the pieces are "EF", "BC" and "AB", giving
// "EFBCAB". Changing this order changes the table password, and tables written with the old one no
// longer open.
std::string RowPassword(const std::string& piece, const long m[4]) {
  return Piece(piece, m[1], m[3]) + Piece(piece, m[0], m[3]) + Piece(piece, m[2], m[3]);
}

}  // namespace

KeyMaterial DefaultKeyMaterial() {
  KeyMaterial k;
  k.source =
      "2/9/14/3,5/11/20/4>7/1/22/4,3/15/27/5>4/12/19/5,8/2/25/6>1/6/30/3,10/18/4/4>"
      "13/5/21/4,6/24/9/3>11/3/17/5,2/20/28/4>9/16/1/4,14/7/23/5>5/19/12/3,1/26/8/6>"
      "15/4/10/4,12/21/3/5>Kv7RmQ2xLp9sWd4TzN8bHc6YfJ3gUe5aXo1iBk0n";
  k.selector = 3;
  return k;
}

bool ValidKeyMaterial(std::string_view source, int selector, std::string* error) {
  Positions pos;
  std::string piece;
  return Parse(source, selector, &pos, &piece, error);
}

bool LoadKeyMaterial(std::string_view programFolder, KeyMaterial* out, std::string* error) {
  *out = DefaultKeyMaterial();
  const std::string path = std::string(programFolder) + "\\" + kKeySettingFile;
  const std::string source = ReadIniText(path, kKeySettingSection, kKeySourceKey, "");
  const std::string selector = ReadIniText(path, kKeySettingSection, kKeySelectorKey, "");
  if (source.empty() && selector.empty()) return true;
  // Starting from the defaults lets the installation set only one of the two values; the other
  // keeps its default.
  KeyMaterial set = *out;
  if (!source.empty()) set.source = source;
  if (!selector.empty()) {
    int v = 0;
    const auto r = std::from_chars(selector.data(), selector.data() + selector.size(), v);
    // Text that is not entirely a number, or overflows an int, becomes 0. Parse refuses 0, so the
    // error below names the selector.
    set.selector = (r.ec == std::errc() && r.ptr == selector.data() + selector.size()) ? v : 0;
  }
  std::string why;
  if (!ValidKeyMaterial(set.source, set.selector, &why)) {
    // Name the setting at fault: the selector when it is no number from 1 to 9, else the text.
    const bool selectorWrong = set.selector < 1 || set.selector > 9;
    if (error)
      *error = path + " [" + kKeySettingSection + "] " +
               (selectorWrong ? kKeySelectorKey : kKeySourceKey) + "：" + why;
    return false;
  }
  *out = set;
  return true;
}

std::string KeyPasswordText(std::string_view source, int selector, int row) {
  Positions pos;
  std::string piece;
  if (row < 1 || row > 2 || !Parse(source, selector, &pos, &piece, nullptr)) return std::string();
  return RowPassword(piece, pos.m[row - 1]);
}

bool BuildKeyTable(std::string_view source, std::vector<std::string>* passwords, int selector,
                   std::string* keyText) {
  passwords->clear();
  keyText->clear();
  Positions pos;
  std::string piece;
  if (!Parse(source, selector, &pos, &piece, nullptr)) return false;
  // Selector 3 takes the last 11 bytes. The key is copied out here because the piece text is wiped
  // after the loop.
  std::string key = piece.substr(piece.size() - (static_cast<size_t>(selector) + 8));
  // Filled aside and moved out only when both rows are enciphered, so a failure on the second row
  // leaves the outputs empty.
  std::vector<std::string> list;
  for (int r = 0; r < 2; ++r) {
    std::string plain = RowPassword(piece, pos.m[r]);
    std::string stored;
    // The key text lies right beside the stored passwords, so many rounds would only slow
    // every table open down and protect nothing more: the fewest rounds the format takes.
    const bool ok = EncryptBytes(plain, key, kMinCipherIterations, &stored);
    // Wiped before the result is tested, so the failing path clears the plain password too.
    WipeText(&plain);
    if (!ok) return false;
    list.push_back(std::move(stored));
  }
  WipeText(&piece);
  *passwords = std::move(list);
  *keyText = std::move(key);
  return true;
}

bool DecipherPassword(std::string_view stored, std::string_view keyText, std::string* password) {
  return DecryptBytes(stored, keyText, password, nullptr);
}

bool TablePasswordText(const ModuleKeys& keys, std::string* password) {
  return DecipherPassword(keys.storedTablePassword, keys.keyText, password);
}

}  // namespace kelvra
