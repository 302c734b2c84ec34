// Fuzzes the GBK text, number and date helpers on arbitrary bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/text/datetime.h"
#include "core/text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const auto parts = kelvra::SplitText(in, "|");
  // Splitting and joining with the same separator may not make the text longer.
  if (kelvra::JoinText(parts, "|").size() > in.size()) __builtin_trap();
  (void)kelvra::ReplaceText(in, "|", "!!");
  (void)kelvra::TrimText(in);
  (void)kelvra::RemoveBlanks(in);
  (void)kelvra::GbkLeft(in, size / 2);
  (void)kelvra::PinyinInitials(in);
  // The parsed number feeds the formatting calls below, so they get values that text can produce.
  const double v = kelvra::TextToNumber(in);
  (void)kelvra::TextToInteger(in);
  (void)kelvra::NumberToText(v);
  (void)kelvra::FormatFixed(v, static_cast<int>(size % 7));
  (void)kelvra::RoundTo(v, static_cast<int>(size % 9) - 4);
  (void)kelvra::ChineseCapitalAmount(v);
  kelvra::DateValue d = 0;
  // A date that parses must survive being written out and parsed again, to within 1e-6.
  if (kelvra::TextToDate(in, &d)) {
    kelvra::DateValue back = -1;
    if (!kelvra::TextToDate(kelvra::DateToText(d, true), &back) || std::fabs(back - d) > 1e-6)
      __builtin_trap();
  }
  // Eight raw input bytes taken as a double also reach NaN, infinities and subnormal values;
  // memcpy is used because `data` need not be aligned for a double.
  if (size >= 8) {
    double raw;
    std::memcpy(&raw, data, 8);
    (void)kelvra::DateToText(raw, true);
    (void)kelvra::AddMonths(raw, static_cast<int>(size));
    (void)kelvra::CompareDay(raw, 0);
    (void)kelvra::FormatFixed(raw, 2);
    (void)kelvra::NumberToText(raw);
    (void)kelvra::ChineseCapitalAmount(raw);
  }
  return 0;
}
