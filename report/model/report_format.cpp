/*
 * Turns memo texts with embedded "[#expression:format#]" fields into final print text, and formats
 * numbers by patterns such as "#,##0.00". ExpandMemoText cuts out each field, an Evaluator
 * computes it against the report in the context, and the resulting Value goes through
 * FormatReportNumber or FormatReportValue. Field and parameter values stay text until arithmetic
 * or a format needs a number, and ParseReportNumber decides what counts as one. Text is GBK, so
 * the scanners step over two-byte characters as a unit. Bad input yields empty output, zero or the
 * unchanged text instead of an error.
 */
#include "report/model/report_format.h"

#include "core/text/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kelvra {

namespace {

// Testing single bytes from the end works in GBK because second bytes start at 0x40, above all
// four blanks.
std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n'))
    --b;
  return std::string(s.substr(a, b - a));
}

// Whole values below 1e15 print without decimals. Others get 15 significant digits, which hides
// binary noise: 0.1 + 0.2 prints as 0.3.
std::string PlainNumber(double v) {
  if (!std::isfinite(v)) return "0";
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    std::string s = buf;
    // A negative zero passes the whole-number test and would print with its sign.
    return s == "-0" ? "0" : s;
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// One section of a format applied to a non-negative value.
std::string FormatSection(double value, std::string_view section) {
  // Find the placeholder run: from the first 0/#/, to the last 0/#, counting decimals.
  size_t first = std::string_view::npos, last = 0;
  for (size_t i = 0; i < section.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(section[i]);
    // Both bytes of a GBK character belong to the literal text, so the second is never tested as a
    // placeholder.
    if (IsGbkLeadByte(c) && i + 1 < section.size()) {
      ++i;
      continue;
    }
    if (c == '0' || c == '#' || (c == '.' && first != std::string_view::npos) ||
        (c == ',' && first != std::string_view::npos)) {
      if (first == std::string_view::npos) first = i;
      last = i + 1;
    } else if (c == '.' && first == std::string_view::npos) {
      first = i;
      last = i + 1;
    }
  }
  if (first == std::string_view::npos) return std::string(section);  // a literal only
  // For "Total #,##0.00 kg" the run is "#,##0.00", the prefix "Total " and the suffix " kg", so
  // 1234.5 gives "Total 1,234.50 kg".
  std::string_view run = section.substr(first, last - first);
  std::string prefix(section.substr(0, first)), suffix(section.substr(last));

  size_t dot = run.find('.');
  std::string_view ip = run.substr(0, dot);
  std::string_view dp = dot == std::string_view::npos ? std::string_view{} : run.substr(dot + 1);
  int minInt = 0;
  bool grouping = false;
  for (char c : ip) {
    if (c == '0') ++minInt;
    if (c == ',') grouping = true;
  }
  // decimals is the most places shown, minDec the position of the last "0", up to which places are
  // kept. With "0.0##" they are 3 and 1, so 2.5 is printed as "2.500" and then cut to "2.5".
  int decimals = 0, minDec = 0;
  for (char c : dp) {
    if (c == '0' || c == '#') ++decimals;
    if (c == '0') minDec = decimals;
  }
  if (decimals > 15) decimals = 15;
  double scale = std::pow(10.0, decimals);
  // Rounds halves up. The 1e-9 lifts values stored just under a half: 1.005 * 100 is
  // 100.49999999999999, which would otherwise round down to 1.00 instead of up to 1.01.
  double rounded = std::floor(value * scale + 0.5 + 1e-9) / scale;
  char buf[64];
  // Below this limit there are at most 18 integer digits, which with the point and 15 decimals fit
  // in buf. Larger values come back without the prefix and suffix.
  if (rounded >= 1e18) return PlainNumber(value);
  std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
  std::string digits = buf;
  // The two parts are trimmed separately. With "#.##", 0.5 is first "0.50", then loses the last
  // decimal zero and the optional leading zero, and prints as ".5".
  std::string intPart = digits.substr(0, digits.find('.'));
  std::string decPart = decimals > 0 ? digits.substr(digits.find('.') + 1) : std::string();
  // Optional decimals drop their trailing zeros.
  while (static_cast<int>(decPart.size()) > minDec && !decPart.empty() && decPart.back() == '0')
    decPart.pop_back();
  // Optional integer digits drop leading zeros.
  while (static_cast<int>(intPart.size()) > minInt && !intPart.empty() && intPart[0] == '0')
    intPart.erase(0, 1);
  while (static_cast<int>(intPart.size()) < minInt) intPart.insert(0, "0");
  if (grouping && intPart.size() > 3) {
    std::string g;
    int n = static_cast<int>(intPart.size());
    for (int i = 0; i < n; ++i) {
      g += intPart[static_cast<size_t>(i)];
      // A comma follows a digit when the number of digits still to come is a multiple of three,
      // except after the last: "1234567" gets one with 6 and one with 3 left.
      if ((n - i - 1) % 3 == 0 && i != n - 1) g += ',';
    }
    intPart = g;
  }
  std::string out = prefix + intPart;
  if (!decPart.empty()) out += "." + decPart;
  return out + suffix;
}

// Result of an expression or part of one. When number is set, num holds the value and text its
// plain form; a field or parameter leaves number false and carries its stored text, type and
// format.
struct Value {
  bool known = false;  // false: an unknown name (prints empty)
  bool number = false;
  double num = 0;
  std::string text;
  std::string format;  // a field's or parameter's own format
  ReportFieldType type = ReportFieldType::kText;
};

Value NumberValue(double v) {
  Value r;
  r.known = r.number = true;
  r.num = v;
  r.text = PlainNumber(v);
  r.type = ReportFieldType::kFloat;
  return r;
}

// Text that is not a number, and an unknown name, count as 0 in arithmetic.
double AsNumber(const Value& v) {
  if (v.number) return v.num;
  double d = 0;
  return ParseReportNumber(v.text, &d) ? d : 0;
}

// Recursive descent parser that computes while it reads: Expr handles + and -, Term * and /,
// Factor the operands, all advancing the shared pos_. It keeps a view of the text and a reference
// to the context, so both must outlive it, and pos_ is not rewound, so each object serves one Run.
class Evaluator {
 public:
  Evaluator(std::string_view s, const ReportFieldContext& ctx) : s_(s), ctx_(ctx) {}

  Value Run() {
    std::string whole = Trim(s_);
    Value v;
    // The whole text is tried as a name first, so a field called "Price/kg" is found before the
    // "/" could be read as a division.
    if (LookUpName(whole, &v)) return v;
    Value r = Expr();
    Skip();
    // Leftover text makes the whole expression unknown, so "2 3" prints nothing rather than 2.
    if (pos_ != s_.size() || depth_ > kMaxDepth) return Value{};
    return r;
  }

 private:
  // Bounds the recursion so that deep nesting cannot exhaust the stack. A bracket pair costs two
  // levels, one in Factor and one in Expr, so 31 nested pairs still fit.
  static constexpr int kMaxDepth = 64;

  void Skip() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  bool Eat(char c) {
    Skip();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  Value Expr() {
    if (++depth_ > kMaxDepth) return Value{};
    Value a = Term();
    for (;;) {
      if (Eat('+')) {
        Value b = Term();
        // Adds when each side is a number, unknown, or of a non-text type with a numeric value;
        // otherwise joins the texts. A joined result stays text, so a text parameter "A" in A + 5
        // + 1 gives "A51".
        if ((a.number || !a.known || IsNumeric(a)) && (b.number || !b.known || IsNumeric(b)))
          a = NumberValue(AsNumber(a) + AsNumber(b));
        else {
          std::string t = Text(a) + Text(b);
          a = Value{};
          a.known = true;
          a.text = t;
        }
      } else if (Eat('-')) {
        Value b = Term();
        a = NumberValue(AsNumber(a) - AsNumber(b));
      } else {
        break;
      }
    }
    --depth_;
    return a;
  }

  Value Term() {
    Value a = Factor();
    for (;;) {
      if (Eat('*')) {
        a = NumberValue(AsNumber(a) * AsNumber(Factor()));
      } else if (Eat('/')) {
        double d = AsNumber(Factor());
        // Division by zero yields 0, which keeps infinities out of the printed report.
        a = NumberValue(d == 0 ? 0 : AsNumber(a) / d);
      } else {
        break;
      }
    }
    return a;
  }

  Value Factor() {
    if (++depth_ > kMaxDepth) return Value{};
    Skip();
    Value r;
    // Text that ends where an operand is due leaves r unknown, which counts as 0, so "5+" gives 5.
    if (pos_ >= s_.size()) {
    } else if (Eat('(')) {
      r = Expr();
      Eat(')');
    } else if (Eat('-')) {
      r = NumberValue(-AsNumber(Factor()));
    } else if ((s_[pos_] >= '0' && s_[pos_] <= '9') || s_[pos_] == '.') {
      size_t start = pos_;
      while (pos_ < s_.size() && ((s_[pos_] >= '0' && s_[pos_] <= '9') || s_[pos_] == '.')) ++pos_;
      // The digits are copied because strtod needs a terminated string, which a view does not
      // provide.
      r = NumberValue(std::strtod(std::string(s_.substr(start, pos_ - start)).c_str(), nullptr));
    } else {
      std::string name = Name();
      Skip();
      if (!name.empty() && pos_ < s_.size() && s_[pos_] == '(') {
        ++pos_;
        r = Call(name);
      } else if (!name.empty()) {
        LookUpName(name, &r);
      } else {
        ++pos_;  // a stray character: skip it, the whole expression then fails
        // One past the end can never equal s_.size(), so the check in Run fails, while the loops
        // that test pos_ < s_.size() simply stop.
        pos_ = s_.size() + 1;
      }
    }
    --depth_;
    return r;
  }

  // A name runs to the next operator or bracket; blanks inside it are part of it.
  std::string Name() {
    size_t start = pos_;
    while (pos_ < s_.size()) {
      unsigned char c = static_cast<unsigned char>(s_[pos_]);
      if (IsGbkLeadByte(c) && pos_ + 1 < s_.size()) {
        pos_ += 2;
        continue;
      }
      if (c == '+' || c == '-' || c == '*' || c == '/' || c == '(' || c == ')') break;
      ++pos_;
    }
    return Trim(s_.substr(start, pos_ - start));
  }

  // The text between the brackets of a call, up to the matching ")".
  std::string Argument() {
    // The opening bracket is already consumed, hence level starts at 1. Inner pairs are kept:
    // "Amount (net))" returns "Amount (net)".
    size_t start = pos_;
    int level = 1;
    while (pos_ < s_.size()) {
      unsigned char c = static_cast<unsigned char>(s_[pos_]);
      if (IsGbkLeadByte(c) && pos_ + 1 < s_.size()) {
        pos_ += 2;
        continue;
      }
      if (c == '(') ++level;
      if (c == ')' && --level == 0) break;
      ++pos_;
    }
    std::string arg = Trim(s_.substr(start, pos_ - start));
    if (pos_ < s_.size()) ++pos_;  // the ")"
    return arg;
  }

  // The argument arrives as raw text. Capital evaluates it as an expression, while the aggregates
  // take it as one field name and run over the whole record set, whatever the current record is.
  Value Call(const std::string& fn) {
    std::string arg = Argument();
    if (fn == "SystemVar") {
      if (arg == "PageNumber") return NumberValue(ctx_.pageNumber);
      if (arg == "PageCount") return NumberValue(ctx_.pageCount);
      if (arg == "RecordNo")
        return NumberValue(ctx_.record ? static_cast<double>(*ctx_.record + 1) : 0);
      return Value{};
    }
    if (fn == "Capital") {
      Evaluator inner(arg, ctx_);
      // Passing the depth on makes nested Capital calls share one limit, although each has its own
      // evaluator.
      inner.depth_ = depth_ + 1;
      Value v = inner.Run();
      Value r;
      r.known = true;
      r.text = ReportCapitalAmount(AsNumber(v));
      return r;
    }
    const ReportDetailGrid* grid = ctx_.report ? ctx_.report->DetailGridIfAny() : nullptr;
    if (!grid) return Value{};
    int f = grid->recordset.FieldIndex(arg);
    if (f < 0) return Value{};
    size_t n = grid->recordset.RecordCount();
    double sum = 0, mn = 0, mx = 0;
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) {
      double d = 0;
      const std::string& t = grid->recordset.Value(i, f);
      bool isNum = ParseReportNumber(t, &d);
      // Count takes every non-empty text, the other functions only numeric ones. For "10", "",
      // "n/a" and "20", Count is 3 but Sum is 30 and Avg 15.
      if (fn == "Count") {
        if (!t.empty()) ++count;
        continue;
      }
      if (!isNum) continue;
      // The first numeric value seeds both extremes; otherwise the initial 0 would win as the
      // minimum of positive values.
      if (count == 0 || d < mn) mn = d;
      if (count == 0 || d > mx) mx = d;
      sum += d;
      ++count;
    }
    if (fn == "Sum") return NumberValue(sum);
    if (fn == "Count") return NumberValue(static_cast<double>(count));
    if (fn == "Avg") return NumberValue(count ? sum / static_cast<double>(count) : 0);
    if (fn == "Min") return NumberValue(mn);
    if (fn == "Max") return NumberValue(mx);
    return Value{};
  }

  // A parameter hides a field of the same name. Without a current record a field is still known
  // but has empty text. On a miss out is left untouched, so the caller's Value stays unknown.
  bool LookUpName(const std::string& name, Value* out) {
    if (name.empty() || !ctx_.report) return false;
    auto* report = const_cast<Report*>(ctx_.report);
    if (const ReportParameter* p = report->FindParameter(name)) {
      out->known = true;
      out->text = p->value;
      out->format = p->format;
      out->type = p->type;
      return true;
    }
    if (const ReportDetailGrid* grid = report->DetailGridIfAny()) {
      int f = grid->recordset.FieldIndex(name);
      if (f >= 0) {
        const ReportField& field = grid->recordset.Fields()[static_cast<size_t>(f)];
        out->known = true;
        out->text = ctx_.record ? grid->recordset.Value(*ctx_.record, f) : std::string();
        out->format = field.format;
        out->type = field.type;
        return true;
      }
    }
    return false;
  }

  // The type matters as well as the content: digits in a text field are joined by "+", not added.
  static bool IsNumeric(const Value& v) {
    double d;
    return v.type != ReportFieldType::kText && ParseReportNumber(v.text, &d);
  }
  static std::string Text(const Value& v) { return v.number ? v.text : v.text; }

  std::string_view s_;
  const ReportFieldContext& ctx_;
  size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

// Accepts the text only if all of it, after trimming and dropping commas, is a finite number:
// "1,234.5" gives 1234.5, "12 kg" fails. On failure value is not written.
bool ParseReportNumber(std::string_view text, double* value) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  // Thousands separators are allowed in a number typed with them.
  std::string clean;
  for (char c : t) {
    if (c != ',') clean += c;
  }
  char* end = nullptr;
  double d = std::strtod(clean.c_str(), &end);
  if (end != clean.c_str() + clean.size() || !std::isfinite(d)) return false;
  // strtod also reads hexadecimal, so "0x10" would pass as 16 without this check.
  for (char c : clean) {
    if (c == 'x' || c == 'X' || c == 'n' || c == 'N' || c == 'i' || c == 'I') return false;
  }
  *value = d;
  return true;
}

// The format holds up to three sections split by ";": positive, negative and zero. The negative
// section receives the absolute value and must bring its own sign: -5 with "0.00;(0.00)" gives
// "(5.00)".
std::string FormatReportNumber(double value, std::string_view format) {
  if (!std::isfinite(value)) value = 0;
  if (format.empty()) return PlainNumber(value);
  auto sections = SplitAtByte(format, ';');
  if (value == 0 && sections.size() >= 3) return FormatSection(0, sections[2]);
  if (value < 0 && sections.size() >= 2 && !sections[1].empty()) {
    return FormatSection(-value, sections[1]);
  }
  std::string s = FormatSection(std::fabs(value), sections[0]);
  // A negative value that rounds to zero gets no minus: -0.001 with "0.00" prints "0.00".
  // Otherwise the sign goes before the prefix, as in "-$5.00".
  bool allZero = true;
  for (char c : s) {
    if (c >= '1' && c <= '9') allZero = false;
  }
  if (value < 0 && !allZero) s.insert(0, "-");
  return s;
}

// Text, boolean and date values are returned as stored and ignore the format, as does anything
// that does not parse as a number. An integer without a format is rounded, so "2.6" prints "3".
std::string FormatReportValue(std::string_view text, ReportFieldType type,
                              std::string_view format) {
  if (type == ReportFieldType::kText || type == ReportFieldType::kBoolean ||
      type == ReportFieldType::kDate || text.empty()) {
    return std::string(text);
  }
  double d = 0;
  if (!ParseReportNumber(text, &d)) return std::string(text);
  if (format.empty()) {
    return type == ReportFieldType::kInteger ? FormatReportNumber(d, "0") : PlainNumber(d);
  }
  return FormatReportNumber(d, format);
}

std::string ReportCapitalAmount(double amount) { return ChineseCapitalAmount(amount); }

// A plain substring test that does not look for field marks, so ordinary text containing either
// word also answers true.
bool HasPageFields(std::string_view text) {
  return text.find("PageNumber") != std::string_view::npos ||
         text.find("PageCount") != std::string_view::npos;
}

// Works in one pass and does not rescan what it inserts, so a "[#" inside a field's value is
// printed as it stands.
std::string ExpandMemoText(std::string_view text, const ReportFieldContext& context) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The second byte of a GBK character can equal "[", so the pair is copied whole; otherwise
    // such a character followed by "#" would open a field.
    if (IsGbkLeadByte(c) && i + 1 < text.size()) {
      out.append(text.substr(i, 2));
      i += 2;
      continue;
    }
    if (c == '[' && i + 1 < text.size() && text[i + 1] == '#') {
      // The field runs to the next "#]" at a character start.
      size_t j = i + 2, end = std::string_view::npos;
      while (j + 1 < text.size() + 1 && j < text.size()) {
        unsigned char d = static_cast<unsigned char>(text[j]);
        if (IsGbkLeadByte(d) && j + 1 < text.size()) {
          j += 2;
          continue;
        }
        // In a row of "#" only the last one stands before the "]", so "[#Amount:0.###]" ends there
        // and leaves the format "0.##".
        if (d == '#' && j + 1 < text.size() && text[j + 1] == ']') {
          end = j;
          break;
        }
        ++j;
      }
      // An unclosed field is not an error: the rest of the text is printed literally, marks
      // included.
      if (end == std::string_view::npos) {
        out.append(text.substr(i));
        break;
      }
      std::string_view inner = text.substr(i + 2, end - i - 2);
      // An optional ":format" after the expression, outside brackets.
      std::string_view expr = inner, format;
      int level = 0;
      for (size_t k = 0; k < inner.size(); ++k) {
        unsigned char e = static_cast<unsigned char>(inner[k]);
        if (IsGbkLeadByte(e) && k + 1 < inner.size()) {
          ++k;
          continue;
        }
        if (e == '(') ++level;
        if (e == ')') --level;
        // Only the first colon outside brackets splits off the format; one inside brackets belongs
        // to the argument.
        if (e == ':' && level == 0) {
          expr = inner.substr(0, k);
          format = inner.substr(k + 1);
          break;
        }
      }
      Value v = Evaluator(expr, context).Run();
      if (v.known) {
        // A format written in the memo overrides the field's own. A value that is not numeric then
        // prints unchanged, and an unknown one prints nothing.
        if (!format.empty()) {
          double d = 0;
          if (v.number || ParseReportNumber(v.text, &d))
            out += FormatReportNumber(v.number ? v.num : d, format);
          else
            out += v.text;
        } else if (v.number) {
          out += v.text;
        } else {
          out += FormatReportValue(v.text, v.type, v.format);
        }
      }
      i = end + 2;
      continue;
    }
    out += static_cast<char>(c);
    ++i;
  }
  return out;
}

}  // namespace kelvra
