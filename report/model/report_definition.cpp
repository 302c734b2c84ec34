/*
 * Turns the text of a report definition into a Report in three steps: Lexer cuts the text into
 * tokens, Parser builds a tree of Nodes for the nested blocks, and Builder walks the tree, checks
 * it and fills the report. Because the whole tree exists before Builder starts, it can take
 * properties and child blocks in the order it needs and not in the order of the text. A mistake in
 * the definition is thrown as a Failure with a line number in its message; LoadReportFromText
 * catches it and resets the report, so a refused definition leaves an empty one.
 */
#include "report/model/report_definition.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/files/files.h"
#include "core/text/text.h"
#include "core/text/text_convert.h"

namespace kelvra {

namespace {

enum class Tok { kName, kString, kNumber, kOpen, kClose, kEquals, kComma, kEnd };

// text holds a number's characters as well as number its value, so Builder can take an unquoted 12
// where a text is wanted. line lets Parser hold a property's values to the line of its key.
struct Token {
  Tok kind = Tok::kEnd;
  std::string text;
  double number = 0;
  int line = 1;
};

// props keep the order of the text and may repeat a key. Builder applies them one after another,
// so for a plain setting the last one stands.
struct Node {
  std::string type;
  int line = 1;
  std::vector<std::pair<std::string, std::vector<Token>>> props;
  std::vector<std::unique_ptr<Node>> children;
};

// Thrown only by Fail and caught in LoadReportFromText, which passes the message on through its
// error argument.
struct Failure {
  std::string message;
};

[[noreturn]] void Fail(int line, const std::string& what) {
  throw Failure{"line " + std::to_string(line) + ": " + what};
}

class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  // Skips blanks and # comments, then cuts one token. At the end of the text it returns kEnd, and
  // does so again on every further call.
  Token Next() {
    for (;;) {
      while (pos_ < s_.size() &&
             (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) {
        if (s_[pos_] == '\n') ++line_;
        ++pos_;
      }
      // The line break that ends a comment is left in place, so that the blank-skipping loop
      // counts it in line_.
      if (pos_ < s_.size() && s_[pos_] == '#') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
        continue;
      }
      break;
    }
    Token t;
    t.line = line_;
    if (pos_ >= s_.size()) return t;
    unsigned char c = static_cast<unsigned char>(s_[pos_]);
    if (c == '{') {
      ++pos_;
      t.kind = Tok::kOpen;
      return t;
    }
    if (c == '}') {
      ++pos_;
      t.kind = Tok::kClose;
      return t;
    }
    if (c == '=') {
      ++pos_;
      t.kind = Tok::kEquals;
      return t;
    }
    if (c == ',') {
      ++pos_;
      t.kind = Tok::kComma;
      return t;
    }
    if (c == '"') return String(t);
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
      size_t start = pos_++;
      while (pos_ < s_.size() && ((s_[pos_] >= '0' && s_[pos_] <= '9') || s_[pos_] == '.' ||
                                  s_[pos_] == 'e' || s_[pos_] == 'E'))
        ++pos_;
      std::string num(s_.substr(start, pos_ - start));
      char* end = nullptr;
      t.number = std::strtod(num.c_str(), &end);
      // strtod must use up the whole run of characters, which refuses a lone "-" or "1.2.3";
      // isfinite refuses a value too large for a double, such as 1e999.
      if (end != num.c_str() + num.size() || !std::isfinite(t.number))
        Fail(line_, "bad number " + num);
      t.kind = Tok::kNumber;
      t.text = num;
      return t;
    }
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
      size_t start = pos_;
      while (pos_ < s_.size() &&
             ((s_[pos_] >= 'A' && s_[pos_] <= 'Z') || (s_[pos_] >= 'a' && s_[pos_] <= 'z') ||
              (s_[pos_] >= '0' && s_[pos_] <= '9') || s_[pos_] == '_'))
        ++pos_;
      t.kind = Tok::kName;
      t.text = std::string(s_.substr(start, pos_ - start));
      return t;
    }
    Fail(line_, "unexpected character");
  }

 private:
  Token String(Token& t) {
    ++pos_;
    std::string out;
    for (;;) {
      if (pos_ >= s_.size()) Fail(t.line, "text not closed");
      unsigned char c = static_cast<unsigned char>(s_[pos_]);
      // A GBK character is copied as a pair before the tests for quote and backslash, because its
      // second byte may be 0x5C, the code of a backslash, and would otherwise be read as an
      // escape.
      if (IsGbkLeadByte(c)) {
        if (pos_ + 1 >= s_.size()) Fail(line_, "cut character in text");
        out.append(s_.substr(pos_, 2));
        pos_ += 2;
        continue;
      }
      if (c == '"') {
        ++pos_;
        break;
      }
      if (c == '\n') Fail(line_, "line break in text (write \\n)");
      if (c == '\\') {
        if (pos_ + 1 >= s_.size()) Fail(line_, "text not closed");
        char e = s_[pos_ + 1];
        if (e == 'n')
          out += '\n';
        else if (e == '"' || e == '\\')
          out += e;
        else
          Fail(line_, "unknown escape in text");
        pos_ += 2;
        continue;
      }
      out += static_cast<char>(c);
      ++pos_;
    }
    t.kind = Tok::kString;
    t.text = std::move(out);
    return t;
  }

  std::string_view s_;
  size_t pos_ = 0;
  int line_ = 1;
};

class Parser {
 public:
  // Reads the first token at once, so a bad one already throws here; the Parser must therefore be
  // made inside the try of LoadReportFromText.
  explicit Parser(std::string_view s) : lex_(s) { Advance(); }

  std::unique_ptr<Node> Document() {
    if (cur_.kind != Tok::kName || cur_.text != "Report")
      Fail(cur_.line, "a definition starts with Report {");
    Token name = cur_;
    Advance();
    if (cur_.kind != Tok::kOpen) Fail(cur_.line, "\"{\" expected after Report");
    Advance();
    auto root = Body(name, 0);
    if (cur_.kind != Tok::kEnd) Fail(cur_.line, "text after the end of the report");
    return root;
  }

 private:
  // Body calls itself for each nested block, so the depth limit bounds the stack. Report itself is
  // depth 0, which allows 12 levels below it. kMaxEntries bounds blocks and properties counted
  // together.
  static constexpr int kMaxDepth = 12;
  static constexpr size_t kMaxEntries = 500000;

  void Advance() { cur_ = lex_.Next(); }
  void Count() {
    if (++entries_ > kMaxEntries) Fail(cur_.line, "too many entries");
  }

  // Entries up to the closing "}": "Name = values" (one per line) or "Name { ... }".
  std::unique_ptr<Node> Body(const Token& name, int depth) {
    // On entry cur_ is the first token after the opening brace, on return the first one after the
    // closing brace. The callers pass a copy of the name token, since cur_ has moved on by then.
    if (depth > kMaxDepth) Fail(name.line, "blocks nested too deeply");
    Count();
    auto node = std::make_unique<Node>();
    node->type = name.text;
    node->line = name.line;
    for (;;) {
      if (cur_.kind == Tok::kClose) {
        Advance();
        return node;
      }
      if (cur_.kind == Tok::kEnd) Fail(name.line, "block " + name.text + " not closed");
      if (cur_.kind != Tok::kName) Fail(cur_.line, "name expected");
      Token key = cur_;
      Advance();
      if (cur_.kind == Tok::kOpen) {
        Advance();
        node->children.push_back(Body(key, depth + 1));
        continue;
      }
      if (cur_.kind != Tok::kEquals) Fail(cur_.line, "\"=\" or \"{\" expected after " + key.text);
      Advance();
      std::vector<Token> values;
      for (;;) {
        // A value must follow "=" and each comma, on the key's own line. A comma at the end of a
        // line is an error and does not carry the list over.
        if ((cur_.kind != Tok::kString && cur_.kind != Tok::kNumber && cur_.kind != Tok::kName) ||
            cur_.line != key.line)
          Fail(key.line, "value expected for " + key.text);
        values.push_back(cur_);
        Advance();
        if (cur_.kind == Tok::kComma) {
          Advance();
          continue;
        }
        // The comma between values is optional: Font = "Arial" 9 Bold gives the same three tokens
        // as with commas. A name on the next line ends the list, since it is the next key.
        if ((cur_.kind == Tok::kString || cur_.kind == Tok::kNumber || cur_.kind == Tok::kName) &&
            cur_.line == key.line)
          continue;
        break;
      }
      Count();
      node->props.emplace_back(key.text, std::move(values));
    }
  }

  Lexer lex_;
  Token cur_;
  size_t entries_ = 0;
};

// Builds the model from the parsed blocks, checking every key and value.
class Builder {
 public:
  explicit Builder(Report& r) : r_(r) {}

  // The properties are applied before the child blocks, so the report's Font is set when boxes
  // take it as their base, even if the text writes it below them.
  void ReportBlock(const Node& n) {
    for (const auto& [k, v] : n.props) {
      Line(n, k);
      if (k == "Title")
        r_.title = Text(v);
      else if (k == "Font")
        r_.font = Font(v, r_.font);
      else
        Unknown(n, k);
    }
    for (const auto& c : n.children) {
      if (c->type == "Printer")
        PrinterBlock(*c);
      else if (c->type == "Parameter")
        ParameterBlock(*c);
      else if (c->type == "DetailGrid")
        GridBlock(*c);
      else if (c->type == "ReportHeader")
        BandBlock(*c, r_.InsertReportHeader());
      else if (c->type == "ReportFooter")
        BandBlock(*c, r_.InsertReportFooter());
      else if (c->type == "PageHeader")
        BandBlock(*c, r_.PageHeader());
      else if (c->type == "PageFooter")
        BandBlock(*c, r_.PageFooter());
      else
        UnknownBlock(n, *c);
    }
  }

 private:
  // Called before a value is read, because Bad builds its message from key_ and line_. The line is
  // that of the block's name.
  void Line(const Node& n, const std::string& key) {
    line_ = n.line;
    key_ = key;
  }
  [[noreturn]] void Bad(const std::string& what) { Fail(line_, key_ + ": " + what); }
  [[noreturn]] void Unknown(const Node& n, const std::string& k) {
    Fail(n.line, "unknown key " + k + " in " + n.type);
  }
  [[noreturn]] void UnknownBlock(const Node& n, const Node& c) {
    Fail(c.line, "unknown block " + c.type + " in " + n.type);
  }

  const Token& One(const std::vector<Token>& v) {
    if (v.size() != 1) Bad("one value expected");
    return v[0];
  }
  // Takes a number too, as it was written: Name = 12 gives "12". A bare word is refused.
  std::string Text(const std::vector<Token>& v) {
    const Token& t = One(v);
    if (t.kind == Tok::kName) Bad("text in quotes expected");
    return t.text;
  }
  double Number(const std::vector<Token>& v, double lo, double hi) {
    return Number(One(v), lo, hi);
  }
  double Number(const Token& t, double lo, double hi) {
    if (t.kind != Tok::kNumber) Bad("number expected");
    // Both ends of the range are allowed. Written as a negated range test, it would refuse a NaN
    // as well.
    if (!(t.number >= lo && t.number <= hi)) Bad("number out of range");
    return t.number;
  }
  int Integer(const std::vector<Token>& v, int lo, int hi) {
    double d = Number(v, lo, hi);
    if (d != std::floor(d)) Bad("whole number expected");
    return static_cast<int>(d);
  }
  double Length(const std::vector<Token>& v) { return Number(v, 0, 1000); }
  double Offset(const std::vector<Token>& v) { return Number(v, -1000, 1000); }
  bool Flag(const std::vector<Token>& v) {
    const Token& t = One(v);
    if (t.kind == Tok::kName && (t.text == "true" || t.text == "True")) return true;
    if (t.kind == Tok::kName && (t.text == "false" || t.text == "False")) return false;
    if (t.kind == Tok::kNumber && (t.number == 0 || t.number == 1)) return t.number != 0;
    Bad("true or false expected");
  }
  int Align(const std::vector<Token>& v) {
    // Bits 1, 2 and 4 are the horizontal part and 16, 32 and 64 the vertical one; each part may
    // hold one bit or none. 34 = 2 + 32 passes, 3 has two horizontal bits and fails, and 8 belongs
    // to neither part and fails.
    int a = Integer(v, 0, 127);
    int h = a & 7, ve = a & 112;
    if ((h != 0 && h != 1 && h != 2 && h != 4) || (ve != 0 && ve != 16 && ve != 32 && ve != 64) ||
        (a & ~119))
      Bad("alignment is a horizontal part (1, 2, 4) plus a vertical part (16, 32, 64)");
    return a;
  }
  // Takes three numbers from 0 to 255, cut to whole ones, or a quoted "#RRGGBB", or None. The
  // quotes are needed because a bare # starts a comment.
  uint32_t Color(const std::vector<Token>& v) {
    if (v.size() == 3) {
      return ReportRgb(static_cast<int>(Number(v[0], 0, 255)),
                       static_cast<int>(Number(v[1], 0, 255)),
                       static_cast<int>(Number(v[2], 0, 255)));
    }
    const Token& t = One(v);
    if (t.kind == Tok::kName && t.text == "None") return kReportNoColor;
    if (t.kind != Tok::kString || t.text.size() != 7 || t.text[0] != '#')
      Bad("colour \"#RRGGBB\", r g b or None expected");
    uint32_t c = 0;
    for (size_t i = 1; i < 7; ++i) {
      char ch = t.text[i];
      int d = ch >= '0' && ch <= '9'   ? ch - '0'
              : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
              : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                       : -1;
      if (d < 0) Bad("colour \"#RRGGBB\" expected");
      // Each digit moves the earlier ones up by four bits, so "#FF8000" ends as 0xFF8000, with red
      // in the high byte.
      c = c * 16 + static_cast<uint32_t>(d);
    }
    return c;
  }
  // Font = "name", size [, Bold] [, Italic] [, Underline]
  ReportFont Font(const std::vector<Token>& v, const ReportFont& base) {
    if (v.empty()) Bad("font expected");
    // A name or size left out comes from base, but the three styles do not: on a bold base of size
    // 9, Font = 12 keeps the name and gives size 12 without bold.
    ReportFont f = base;
    size_t i = 0;
    if (v[0].kind == Tok::kString) {
      f.name = v[0].text;
      if (f.name.empty() || f.name.size() > 64) Bad("font name expected");
      ++i;
    }
    if (i < v.size() && v[i].kind == Tok::kNumber) f.size = Number(v[i++], 1, 500);
    f.bold = f.italic = f.underline = false;
    for (; i < v.size(); ++i) {
      if (v[i].kind == Tok::kName && v[i].text == "Bold")
        f.bold = true;
      else if (v[i].kind == Tok::kName && v[i].text == "Italic")
        f.italic = true;
      else if (v[i].kind == Tok::kName && v[i].text == "Underline")
        f.underline = true;
      else
        Bad("font: name, size, Bold, Italic, Underline expected");
    }
    return f;
  }
  ReportFieldType Type(const std::vector<Token>& v) {
    const Token& t = One(v);
    if (t.kind == Tok::kName) {
      if (t.text == "Text") return ReportFieldType::kText;
      if (t.text == "Integer") return ReportFieldType::kInteger;
      if (t.text == "Float") return ReportFieldType::kFloat;
      if (t.text == "Currency") return ReportFieldType::kCurrency;
      if (t.text == "Boolean") return ReportFieldType::kBoolean;
      if (t.text == "Date") return ReportFieldType::kDate;
    }
    Bad("type Text, Integer, Float, Currency, Boolean or Date expected");
  }
  ReportDock Dock(const std::vector<Token>& v) {
    const Token& t = One(v);
    if (t.kind == Tok::kName) {
      if (t.text == "None") return ReportDock::kNone;
      if (t.text == "Left") return ReportDock::kLeft;
      if (t.text == "Top") return ReportDock::kTop;
      if (t.text == "Right") return ReportDock::kRight;
      if (t.text == "Bottom") return ReportDock::kBottom;
      if (t.text == "Fill") return ReportDock::kFill;
      Bad("docking None, Left, Top, Right, Bottom or Fill expected");
    }
    // A number is taken as the enum value itself, so the range 0 to 5 must stay in step with the
    // enumerators of ReportDock.
    return static_cast<ReportDock>(Integer(v, 0, 5));
  }
  std::string Format(const std::vector<Token>& v) {
    std::string f = Text(v);
    if (f.size() > 64) Bad("format too long");
    return f;
  }

  void PrinterBlock(const Node& n) {
    ReportPrinter& p = r_.printer;
    for (const auto& [k, v] : n.props) {
      Line(n, k);
      if (k == "LeftMargin")
        p.leftMargin = Number(v, 0, 100);
      else if (k == "RightMargin")
        p.rightMargin = Number(v, 0, 100);
      else if (k == "TopMargin")
        p.topMargin = Number(v, 0, 100);
      else if (k == "BottomMargin")
        p.bottomMargin = Number(v, 0, 100);
      else if (k == "Orientation") {
        const Token& t = One(v);
        if (t.kind == Tok::kName && t.text == "Portrait")
          p.orientation = 1;
        else if (t.kind == Tok::kName && t.text == "Landscape")
          p.orientation = 2;
        else
          p.orientation = Integer(v, 1, 2);
      } else if (k == "PaperName")
        p.SetPaperName(Text(v));
      else if (k == "PaperKind") {
        p.paperKind = Integer(v, 0, 256);
      } else if (k == "PaperWidth")
        p.paperWidth = Number(v, 0.1, 1000);
      else if (k == "PaperLength")
        p.paperLength = Number(v, 0.1, 1000);
      else if (k == "FormsPerSheet")
        p.formsPerSheet = Integer(v, 1, 6);
      else
        Unknown(n, k);
    }
    for (const auto& c : n.children) UnknownBlock(n, *c);
  }

  void ParameterBlock(const Node& n) {
    // The values are gathered in p first, because Name may stand below the others and the
    // parameter is added under its name. A second parameter of the same name is refused.
    ReportParameter p;
    for (const auto& [k, v] : n.props) {
      Line(n, k);
      if (k == "Name")
        p.name = Text(v);
      else if (k == "Type")
        p.type = Type(v);
      else if (k == "Format")
        p.format = Format(v);
      else if (k == "Value")
        p.value = Text(v);
      else
        Unknown(n, k);
    }
    for (const auto& c : n.children) UnknownBlock(n, *c);
    if (p.name.empty()) Fail(n.line, "a parameter needs a Name");
    if (r_.FindParameter(p.name)) Fail(n.line, "parameter defined twice");
    ReportParameter& q = r_.AddParameter(p.name, p.type);
    q.format = p.format;
    q.value = p.value;
  }

  // title tells a title cell from a content cell: Text is a key of the first, Format of the
  // second. A Font starts from base, the grid's font, and fontSet marks it as the cell's own.
  void CellBlock(const Node& n, ReportCell& cell, const ReportFont& base, bool title) {
    for (const auto& [k, v] : n.props) {
      Line(n, k);
      if (k == "Text" && title)
        cell.text = Text(v);
      else if (k == "Align")
        cell.align = Align(v);
      else if (k == "Font") {
        cell.font = Font(v, base);
        cell.fontSet = true;
      } else if (k == "ForeColor")
        cell.foreColor = Color(v);
      else if (k == "BackColor")
        cell.backColor = Color(v);
      else if (k == "ShrinkToFit")
        cell.shrinkToFit = Flag(v);
      else if (k == "Format" && !title)
        cell.format = Format(v);
      else
        Unknown(n, k);
    }
    for (const auto& c : n.children) UnknownBlock(n, *c);
  }

  void GridBlock(const Node& n) {
    // Tested before DetailGrid() hands out the grid to fill, so a second block is refused and not
    // merged into the first.
    if (r_.HasDetailGrid()) Fail(n.line, "a report has one DetailGrid");
    ReportDetailGrid& g = r_.DetailGrid();
    for (const auto& [k, v] : n.props) {
      Line(n, k);
      if (k == "Font")
        g.font = Font(v, g.font);
      else if (k == "RowHeight")
        g.rowHeight = Number(v, 0.05, 100);
      else if (k == "FixedRows")
        g.fixedRowsPerPage = Integer(v, 0, 1000);
      else if (k == "FillBlankRows")
        g.fillBlankRows = Flag(v);
      else if (k == "ShowLines")
        g.showLines = Flag(v);
      else if (k == "LineColor")
        g.lineColor = Color(v);
      else
        Unknown(n, k);
    }
    // Fields first, so that columns and groups may name them in any order of the text.
    for (const auto& c : n.children) {
      if (c->type == "Field") FieldBlock(*c, g);
    }
    for (const auto& c : n.children) {
      if (c->type == "Field") continue;
      if (c->type == "Column")
        ColumnBlock(*c, g);
      else if (c->type == "ColumnTitle")
        continue;
      else if (c->type == "Group")
        GroupBlock(*c, g);
      else
        UnknownBlock(n, *c);
    }
    // Titles come last because TitleBlock turns the column names of a title group into indexes, so
    // the columns must be in the grid by then, wherever the text puts them.
    for (const auto& c : n.children) {
      if (c->type == "ColumnTitle") TitleBlock(*c, g);
    }
  }

  void FieldBlock(const Node& n, ReportDetailGrid& g) {
    ReportField f;
    for (const auto& [k, v] : n.props) {
      Line(n, k);
      if (k == "Name")
        f.name = Text(v);
      else if (k == "Type")
        f.type = Type(v);
      else if (k == "Format")
        f.format = Format(v);
      else
        Unknown(n, k);
    }
    for (const auto& c : n.children) UnknownBlock(n, *c);
    if (f.name.empty()) Fail(n.line, "a field needs a Name");
    // Columns and groups find their field by name, so a name may be used once.
    if (g.recordset.FieldIndex(f.name) >= 0) Fail(n.line, "field defined twice");
    g.recordset.AddField(f.name, f.type).format = f.format;
  }

  void ColumnBlock(const Node& n, ReportDetailGrid& g) {
    ReportColumn col;
    // Tells a missing DataField from an empty one: a missing one takes the column's own name as
    // its field, while DataField = "" makes a column bound to no field and skips the field test
    // below.
    bool dataSet = false;
    for (const auto& [k, v] : n.props) {
      Line(n, k);
      if (k == "Name")
        col.name = Text(v);
      else if (k == "Title")
        col.title.text = Text(v);
      else if (k == "DataField") {
        col.dataField = Text(v);
        dataSet = true;
      } else if (k == "Width")
        col.width = Length(v);
      else if (k == "Visible")
        col.visible = Flag(v);
      else
        Unknown(n, k);
    }
    if (col.name.empty()) Fail(n.line, "a column needs a Name");
    if (g.ColumnIndex(col.name) >= 0) Fail(n.line, "column defined twice");
    if (!dataSet) col.dataField = col.name;
    if (!col.dataField.empty() && g.recordset.FieldIndex(col.dataField) < 0)
      Fail(n.line, "column " + col.name + " names no field");
    for (const auto& c : n.children) {
      if (c->type == "TitleCell")
        CellBlock(*c, col.title, g.font, true);
      else if (c->type == "ContentCell")
        CellBlock(*c, col.content, g.font, false);
      else
        UnknownBlock(n, *c);
    }
    // Added only when complete; its place in columns is the index that title groups refer to.
    g.columns.push_back(std::move(col));
  }

  void TitleBlock(const Node& n, ReportDetailGrid& g) {
    ReportColumnTitle& t = g.columnTitle;
    for (const auto& [k, v] : n.props) {
      Line(n, k);
      if (k == "Height")
        t.height = Length(v);
      else if (k == "Repeat") {
        // Integer lets the whole numbers 0 to 8 through, so a second test picks out the three
        // accepted values.
        int r = Integer(v, 0, 8);
        if (r != 0 && r != 2 && r != 8)
          Bad("repeat 0 (once), 2 (every page) or 8 (every group) expected");
        t.repeatStyle = r;
      } else if (k == "Visible")
        t.visible = Flag(v);
      else
        Unknown(n, k);
    }
    for (const auto& c : n.children) {
      if (c->type != "TitleGroup") UnknownBlock(n, *c);
      ReportTitleGroup grp;
      grp.cell.align = kAlignMiddleCenter;
      for (const auto& [k, v] : c->props) {
        Line(*c, k);
        if (k == "Name")
          grp.name = Text(v);
        else if (k == "Text")
          grp.cell.text = Text(v);
        else if (k == "Align")
          grp.cell.align = Align(v);
        else if (k == "Font") {
          grp.cell.font = Font(v, g.font);
          grp.cell.fontSet = true;
        } else if (k == "ForeColor")
          grp.cell.foreColor = Color(v);
        else if (k == "BackColor")
          grp.cell.backColor = Color(v);
        else if (k == "Columns") {
          // Stores indexes and not names, so the order of the columns must not change afterwards.
          // A name without a column fails the load.
          for (const Token& t2 : v) {
            if (t2.kind != Tok::kString) Bad("column names in quotes expected");
            int i = g.ColumnIndex(t2.text);
            if (i < 0) Bad("no column " + t2.text);
            grp.columns.push_back(i);
          }
        } else
          Unknown(*c, k);
      }
      for (const auto& cc : c->children) UnknownBlock(*c, *cc);
      t.groups.push_back(std::move(grp));
    }
  }

  void GroupBlock(const Node& n, ReportDetailGrid& g) {
    // The group is added empty and filled in place. If a test below fails, the reset in
    // LoadReportFromText drops it with the rest.
    ReportGroup& grp = g.AddGroup("", "");
    for (const auto& [k, v] : n.props) {
      Line(n, k);
      if (k == "Name")
        grp.name = Text(v);
      else if (k == "ByField")
        grp.byField = Text(v);
      else
        Unknown(n, k);
    }
    // A missing ByField is caught here too: it stays empty, and FieldBlock lets no field have an
    // empty name.
    if (g.recordset.FieldIndex(grp.byField) < 0)
      Fail(n.line, "a group needs the ByField of a field");
    for (const auto& c : n.children) {
      if (c->type == "Header")
        BandBlock(*c, grp.header);
      else if (c->type == "Footer")
        BandBlock(*c, grp.footer);
      else
        UnknownBlock(n, *c);
    }
  }

  // Serves report, page and group bands alike. Boxes are added in the order of the text, each
  // filled right after AddBox returns it.
  void BandBlock(const Node& n, ReportBand& band) {
    for (const auto& [k, v] : n.props) {
      Line(n, k);
      if (k == "Name")
        band.name = Text(v);
      else if (k == "Height")
        band.height = Length(v);
      else if (k == "Visible")
        band.visible = Flag(v);
      else if (k == "RepeatOnPage")
        band.repeatOnPage = Flag(v);
      else if (k == "BackColor")
        band.backColor = Color(v);
      else
        Unknown(n, k);
    }
    for (const auto& c : n.children) {
      // kind needs no first value: the last branch throws, so every path that reaches AddBox has
      // set it.
      ReportBoxKind kind;
      if (c->type == "StaticBox")
        kind = ReportBoxKind::kStatic;
      else if (c->type == "MemoBox")
        kind = ReportBoxKind::kMemo;
      else if (c->type == "Line")
        kind = ReportBoxKind::kLine;
      else if (c->type == "Rect")
        kind = ReportBoxKind::kRect;
      else
        UnknownBlock(n, *c);
      BoxBlock(*c, band.AddBox(kind));
    }
  }

  void BoxBlock(const Node& n, ReportBox& b) {
    // A line takes fewer keys than the other kinds; those for text, docking, font and fill are
    // unknown to it. Its Width and Height are signed, from -1000 to 1000, where other boxes take 0
    // to 1000.
    bool line = b.kind == ReportBoxKind::kLine;
    for (const auto& [k, v] : n.props) {
      Line(n, k);
      if (k == "Name")
        b.name = Text(v);
      else if (k == "Text" && !line)
        b.text = Text(v);
      else if (k == "Align" && !line)
        b.align = Align(v);
      else if (k == "Left")
        b.left = Offset(v);
      else if (k == "Top")
        b.top = Offset(v);
      else if (k == "Width")
        b.width = line ? Offset(v) : Length(v);
      else if (k == "Height")
        b.height = line ? Offset(v) : Length(v);
      else if (k == "Dock" && !line)
        b.dock = Dock(v);
      else if (k == "Center" && !line)
        b.center = Integer(v, 0, 3);
      else if (k == "Font" && !line) {
        // The base is the report's font, not the grid's, also for boxes in the bands of a group.
        b.font = Font(v, r_.font);
        b.fontSet = true;
      } else if (k == "ForeColor")
        b.foreColor = Color(v);
      else if (k == "BackColor" && !line)
        b.backColor = Color(v);
      else if (k == "Border" && !line)
        b.border = Flag(v);
      else if (k == "LineWidth")
        b.lineWidth = Number(v, 0, 20);
      else if (k == "WordWrap" && !line)
        b.wordWrap = Flag(v);
      else if (k == "Vertical" && !line)
        b.vertical = Flag(v);
      else if (k == "Format" && b.kind == ReportBoxKind::kMemo)
        b.format = Format(v);
      else if (k == "Visible")
        b.visible = Flag(v);
      else
        Unknown(n, k);
    }
    for (const auto& c : n.children) UnknownBlock(n, *c);
  }

  Report& r_;
  int line_ = 1;
  std::string key_;
};

}  // namespace

// Empties the report first, so the earlier content is gone whatever the result. error may be null;
// otherwise it gets the message on failure and is cleared on success.
bool LoadReportFromText(Report& report, std::string_view text, std::string* error) {
  report.Reset();
  if (text.size() > kMaxReportDefinitionBytes) {
    if (error) *error = "definition too large";
    return false;
  }
  // A UTF-8 byte-order mark is not part of a GBK definition.
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF) {
    // Only the first byte is tested. Lexer cannot start a token with 0xEF either, so no definition
    // that would load is refused here; the message is just clearer.
    if (error) *error = "line 1: the definition is not GBK text";
    return false;
  }
  try {
    Parser parser(text);
    auto root = parser.Document();
    // The whole text has been parsed before Builder changes the report, and the tree holds its own
    // copies of the texts.
    Builder(report).ReportBlock(*root);
  } catch (const Failure& f) {
    report.Reset();
    if (error) *error = f.message;
    return false;
  }
  if (error) error->clear();
  return true;
}

bool LoadReportFromFile(Report& report, const std::string& path, std::string* error) {
  report.Reset();
  // The file helpers take the program's path texts, "\" separators and all, on every platform.
  const int64_t size = FileSize(path);
  if (size < 0) {
    if (error) *error = "cannot read the definition file";
    return false;
  }
  // The size is tested before reading, so an oversized file is not loaded into memory;
  // LoadReportFromText then tests the bytes that were really read.
  if (static_cast<uint64_t>(size) > kMaxReportDefinitionBytes) {
    if (error) *error = "definition too large";
    return false;
  }
  std::string text;
  if (!ReadWholeFile(path, &text, nullptr)) {
    if (error) *error = "cannot read the definition file";
    return false;
  }
  return LoadReportFromText(report, text, error);
}

}  // namespace kelvra
