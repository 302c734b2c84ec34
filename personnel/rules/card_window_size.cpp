/*
 * Turns box and ini texts into bounded whole numbers, and keeps a window's width, height and scale
 * under its caption in an ini. Loading and checking use the same parser with the same limits, so a
 * text that passes the check is also accepted when it is read back. Loading falls back value by
 * value, while the check stops at the first bad text.
 */
#include "personnel/rules/card_window_size.h"

#include "core/files/ini.h"
#include "core/text/text.h"

namespace kelvra::personnel {

bool ReadWholeNumber(std::string_view text, int low, int high, int* value) {
  std::string t = TrimText(text);
  // Six digits at most keep v under 1000000, so the loop below cannot overflow an int; a sign or
  // an inner blank fails its digit test.
  if (t.empty() || t.size() > 6) return false;
  int v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  *value = v;
  return true;
}

CardWindowSize LoadCardWindowSize(const std::string& iniPath, std::string_view caption) {
  CardWindowSize s;
  int v = 0;
  // A refused text leaves v untouched and the member at its default: a stored 宽度 of 9 gives 800.
  if (ReadWholeNumber(ReadIniText(iniPath, caption, "宽度", "800"), kMinWindowSide, kMaxWindowSide,
                      &v))
    s.width = v;
  if (ReadWholeNumber(ReadIniText(iniPath, caption, "高度", "600"), kMinWindowSide, kMaxWindowSide,
                      &v))
    s.height = v;
  if (ReadWholeNumber(ReadIniText(iniPath, caption, "比例", "136"), kMinScale, kMaxScale, &v))
    s.scale = v;
  return s;
}

std::string CheckCardWindowSize(std::string_view width, std::string_view height,
                                std::string_view scale) {
  int v = 0;
  if (!ReadWholeNumber(width, kMinWindowSide, kMaxWindowSide, &v))
    return "窗口宽度须为10至10000的整数";
  if (!ReadWholeNumber(height, kMinWindowSide, kMaxWindowSide, &v))
    return "窗口高度须为10至10000的整数";
  if (!ReadWholeNumber(scale, kMinScale, kMaxScale, &v)) return "表格缩放须为10至400的整数";
  return {};
}

bool SaveCardWindowSize(const std::string& iniPath, std::string_view caption,
                        const CardWindowSize& size) {
  return WriteIniText(iniPath, caption, "宽度", std::to_string(size.width)) &&
         WriteIniText(iniPath, caption, "高度", std::to_string(size.height)) &&
         WriteIniText(iniPath, caption, "比例", std::to_string(size.scale));
}

}  // namespace kelvra::personnel
