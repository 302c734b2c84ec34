// Field values on a record buffer: reading a field as text, number or index key, and storing a
// value with the conversions the store promises (see TableValue).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/files/byte_order.h"
#include "core/table/table_db_internal.h"
#include "core/text/text.h"

namespace kelvra {

namespace table_store {

// Order-preserving bytes of a number, for index keys.
std::string NumberKey(double v) {
  // The test is true for -0.0 as well, whose set sign bit would otherwise send it down the
  // negative branch below.
  if (v == 0) v = 0;  // -0 sorts with 0
  uint64_t u;
  std::memcpy(&u, &v, 8);
  // Negative numbers have every bit inverted, so larger magnitudes sort lower; the others only get
  // the sign bit set. 1.0 (3FF0...) becomes BFF0..., and -1.0 (BFF0...) becomes 400FFF..., which
  // sorts before it.
  u = (u & 0x8000000000000000ull) ? ~u : (u | 0x8000000000000000ull);
  std::string k(8, '\0');
  // The highest byte goes first, because std::string compares from the front, byte by unsigned
  // byte.
  for (int i = 0; i < 8; ++i) k[i] = static_cast<char>(u >> (56 - 8 * i));
  return k;
}

bool IsNumericType(FieldType t) {
  return t == FieldType::Integer || t == FieldType::Single || t == FieldType::Double ||
         t == FieldType::DateTime || t == FieldType::Logical;
}

bool TextToBool(std::string_view t) {
  // The match is exact after trimming: "TRUE" counts and "tRUE" does not. Text "2" is false here,
  // although StoreValue turns the number 2 into true.
  std::string s = TrimText(t);
  return s == "真" || s == "是" || s == "1" || s == "T" || s == "t" || s == "Y" || s == "y" ||
         s == "true" || s == "TRUE" || s == "True" || s == ".T." || s == ".t.";
}

}  // namespace table_store

namespace {

std::string SingleToText(float f) {
  char buf[32];
  // Widening 0.1f directly would give 0.10000000149; seven significant digits read back as a
  // double give 0.1.
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(f));
  return NumberToText(std::strtod(buf, nullptr));
}

}  // namespace

using table_store::IsNumericType;
using table_store::NumberKey;
using table_store::TextToBool;

bool OpenTableState::FieldText(const uint8_t* r, const FieldDef& f, std::string* out) {
  const uint8_t* p = r + f.offset;
  switch (f.type) {
    case FieldType::Text: {
      // A value that fills the width has no zero after it, so the width must end the scan too.
      size_t n = 0;
      while (n < size_t(f.width) && p[n] != 0) ++n;
      out->assign(reinterpret_cast<const char*>(p), n);
      return true;
    }
    case FieldType::Integer: *out = std::to_string(static_cast<int32_t>(LoadU32(p))); return true;
    case FieldType::Single: *out = SingleToText(LoadF32(p)); return true;
    case FieldType::Double: *out = NumberToText(LoadF64(p)); return true;
    case FieldType::DateTime: {
      double d = LoadF64(p);
      *out = std::isfinite(d) ? DateToText(d) : std::string();
      return true;
    }
    case FieldType::Logical: *out = p[0] ? "真" : "假"; return true;
    case FieldType::Memo:
    case FieldType::ByteSet: return ReadMemo(LoadU32(p), out);
  }
  return false;
}

double OpenTableState::FieldNumber(const uint8_t* r, const FieldDef& f) {
  const uint8_t* p = r + f.offset;
  switch (f.type) {
    case FieldType::Integer: return static_cast<int32_t>(LoadU32(p));
    case FieldType::Single: return LoadF32(p);
    case FieldType::Double:
    case FieldType::DateTime: return LoadF64(p);
    case FieldType::Logical: return p[0] ? 1 : 0;
    default: {
      std::string t;
      FieldText(r, f, &t);
      return TextToNumber(t);
    }
  }
}

std::string OpenTableState::FieldKey(const uint8_t* r, const FieldDef& f) {
  // Integer 5 and Double 5 give the same eight-byte key, since both pass through double.
  if (IsNumericType(f.type)) return NumberKey(FieldNumber(r, f));
  std::string t;
  FieldText(r, f, &t);
  return t;
}

bool OpenTableState::StoreValue(uint8_t* r, const FieldDef& f, const TableValue& v) {
  // A missing value leaves the field's bytes as they were and still counts as success.
  if (v.ValueKind() == TableValue::Kind::Missing) return true;
  uint8_t* p = r + f.offset;
  using K = TableValue::Kind;
  // The field's type decides how text is read: as a date for DateTime, as a truth word for
  // Logical, otherwise as a number. Text that is no date becomes kEmptyDate.
  auto asNumber = [&]() -> double {
    switch (v.ValueKind()) {
      case K::Text:
      case K::Bytes: {
        if (f.type == FieldType::DateTime) {
          DateValue d = kEmptyDate;
          return TextToDate(v.Text(), &d) ? d : kEmptyDate;
        }
        if (f.type == FieldType::Logical) return TextToBool(v.Text()) ? 1 : 0;
        return TextToNumber(v.Text());
      }
      default: return v.Number();
    }
  };
  auto asText = [&]() -> std::string {
    switch (v.ValueKind()) {
      case K::Text:
      case K::Bytes: return v.Text();
      case K::Date: return DateToText(v.Number());
      case K::Logical: return v.Number() != 0 ? "真" : "假";
      default: return NumberToText(v.Number());
    }
  };
  switch (f.type) {
    case FieldType::Text: {
      std::string made;
      const bool isText = v.ValueKind() == K::Text || v.ValueKind() == K::Bytes;
      if (!isText) made = asText();
      const std::string& whole = isText ? v.Text() : made;
      const size_t width = static_cast<size_t>(f.width);
      size_t n = whole.size();
      if (n > width) {
        // The length comes from what GbkLeft kept, so a cut shorter than the width is filled with
        // zeros below. A field's name enters cutFields once, however often it is cut.
        n = GbkLeft(whole, width).size();
        if (std::find(cutFields.begin(), cutFields.end(), f.name) == cutFields.end())
          cutFields.push_back(f.name);
      }
      std::memcpy(p, whole.data(), n);
      // Clears what a longer earlier value left: "abc" stored over "hello" must not read back as
      // "abclo".
      std::memset(p + n, 0, width - n);
      return true;
    }
    case FieldType::Integer: {
      double d = asNumber();
      // NaN would pass through round and clamp unchanged, and converting it to int32_t is
      // undefined. Infinities also become 0, not the nearest limit.
      if (!std::isfinite(d)) d = 0;
      // Halves go away from zero (2.5 to 3, -2.5 to -3); 3000000000 is then held at 2147483647.
      d = std::round(d);
      d = std::clamp(d, -2147483648.0, 2147483647.0);
      StoreU32(p, static_cast<uint32_t>(static_cast<int32_t>(d)));
      return true;
    }
    case FieldType::Single: StoreF32(p, static_cast<float>(asNumber())); return true;
    case FieldType::Double:
    case FieldType::DateTime: StoreF64(p, asNumber()); return true;
    case FieldType::Logical: p[0] = asNumber() != 0 ? 1 : 0; return true;
    case FieldType::Memo:
    case FieldType::ByteSet: {
      uint32_t ref = 0;
      const bool isText = v.ValueKind() == K::Text || v.ValueKind() == K::Bytes;
      // The old block reference goes in, and the field takes the new one only on success, so a
      // failed write leaves the record's reference alone. Text made by asText lives until the call
      // ends.
      if (!WriteMemo(LoadU32(p), isText ? std::string_view(v.Text()) : asText(), &ref))
        return false;
      StoreU32(p, ref);
      return true;
    }
  }
  return false;
}

}  // namespace kelvra
