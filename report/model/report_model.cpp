/*
 * Builds a report in memory and answers look-ups on it: paper sizes, bands, boxes, grid columns,
 * parameters and records. A Report owns its bands and its grid through pointers, and the grid's
 * recordset keeps rows as vectors of text whose cells line up with the field list by index.
 * Generate drives the flow: the event sink is told to initialise, old rows are dropped, then the
 * sink fetches new ones, row by row with Append, SetValue and Post or in bulk with AppendRecords.
 * Fields should be in place before rows are appended, since a row takes its cell count from them.
 */
#include "report/model/report_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/text/text.h"

namespace kelvra {

namespace {

struct PaperEntry {
  const char* name;
  const char* width;
  const char* length;
};

// Portrait sizes in centimetres, written as the page-settings dialog shows them.
constexpr PaperEntry kPapers[] = {
    {"A3", "29.7", "42.0"},
    {"A4", "21.0", "29.7"},
    {"A5", "14.8", "21.0"},
    {"A6", "10.5", "14.8"},
    {"A7", "7.4", "10.5"},
    {"B3", "35.3", "50.0"},
    {"B4", "25.0", "35.3"},
    {"B5", "17.6", "25.0"},
    {"B6", "12.5", "17.6"},
    {"C3", "32.4", "45.8"},
    {"C4", "22.9", "32.4"},
    {"C5", "16.2", "22.9"},
    {"C6", "11.4", "16.2"},
    {"8K", "29.0", "42.2"},
    {"16K", "18.4", "26.0"},
    {"32K", "13.0", "18.4"},
    {"Letter", "21.59", "27.94"},
    {"LetterSmall", "21.59", "27.94"},
    {"Letter Small", "21.59", "27.94"},
    {"Tabloid", "27.94", "43.18"},
    {"Ledger", "43.18", "27.94"},
    {"Legal", "21.59", "35.56"},
    {"A4Small", "20.99", "29.7"},
    {"A4 Small", "20.99", "29.7"},
    {"Note", "21.59", "27.94"},
};

// Look-ups return this by reference when a cell is missing, so it has to outlive the call.
const std::string kEmpty;

}  // namespace

// Scans the table for an exact match. Either output may be null, and both stay untouched when the
// name is unknown.
bool LookUpPaperSizeText(std::string_view name, std::string* width, std::string* length) {
  for (const auto& p : kPapers) {
    if (name == p.name) {
      if (width) *width = p.width;
      if (length) *length = p.length;
      return true;
    }
  }
  return false;
}

bool LookUpPaperSize(std::string_view name, double* width, double* length) {
  std::string w, l;
  if (!LookUpPaperSizeText(name, &w, &l)) return false;
  if (width) *width = std::strtod(w.c_str(), nullptr);
  if (length) *length = std::strtod(l.c_str(), nullptr);
  return true;
}

// Tests single bits, so combined values work: 36 is 32 + 4 and gives right. Right wins over centre
// if both bits are set, and 16 has no horizontal bit, so it gives left.
int HorizontalAlign(int align) {
  if (align & kAlignRight) return kAlignRight;
  if (align & kAlignCenter) return kAlignCenter;
  return kAlignLeft;
}

int VerticalAlign(int align) {
  if (align & kAlignBottom) return kAlignBottom;
  if (align & kAlignMiddle) return kAlignMiddle;
  return kAlignTop;
}

// Masks each part to its low byte, so 256 becomes 0 instead of spilling into the next colour.
// (255, 128, 0) gives 0xFF8000. The top byte stays 0, so the result can't equal kReportNoColor.
uint32_t ReportRgb(int r, int g, int b) {
  return (static_cast<uint32_t>(r & 255) << 16) | (static_cast<uint32_t>(g & 255) << 8) |
         static_cast<uint32_t>(b & 255);
}

// The box lives on the heap, so the returned reference stays valid when more boxes are added and
// the vector grows.
ReportBox& ReportBand::AddBox(ReportBoxKind kind) {
  boxes.push_back(std::make_unique<ReportBox>());
  boxes.back()->kind = kind;
  return *boxes.back();
}

ReportBox* ReportBand::FindBox(std::string_view n) {
  for (auto& b : boxes) {
    // Boxes start with an empty name, so an empty search must not match the first unnamed one.
    if (!n.empty() && b->name == n) return b.get();
  }
  return nullptr;
}

ReportField& ReportRecordset::AddField(std::string_view name, ReportFieldType type) {
  fields_.push_back(ReportField{std::string(name), type, {}});
  // Rows already stored get an empty cell for the new field. A pending record is not widened, so
  // SetValue refuses the new index until the next Append.
  for (auto& r : records_) r.resize(fields_.size());
  // Fields are stored by value, so this reference holds only until another field is added.
  return fields_.back();
}

ReportField* ReportRecordset::FindField(std::string_view name) {
  int i = FieldIndex(name);
  return i < 0 ? nullptr : &fields_[static_cast<size_t>(i)];
}

int ReportRecordset::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

void ReportRecordset::Append() { pending_.emplace(fields_.size()); }

bool ReportRecordset::SetValue(int field, std::string_view value) {
  if (!pending_ || field < 0 || static_cast<size_t>(field) >= pending_->size()) return false;
  (*pending_)[static_cast<size_t>(field)].assign(value.data(), value.size());
  return true;
}

// An unknown name becomes index -1, which the indexed overload rejects.
bool ReportRecordset::SetValue(std::string_view field, std::string_view value) {
  return SetValue(FieldIndex(field), value);
}

bool ReportRecordset::Post() {
  if (!pending_) return false;
  records_.push_back(std::move(*pending_));
  // A moved-from optional still counts as holding a value, so it is reset here; otherwise a second
  // Post would store a leftover row.
  pending_.reset();
  return true;
}

void ReportRecordset::AppendRecords(std::vector<std::vector<std::string>>&& records) {
  pending_.reset();
  // With three fields, a row of five cells loses the last two and a row of one gains two empty
  // cells.
  for (auto& r : records) r.resize(fields_.size());
  // With no rows yet, the whole vector is taken over in one move; otherwise the rows are moved in
  // one at a time behind the existing ones.
  if (records_.empty()) {
    records_ = std::move(records);
  } else {
    records_.reserve(records_.size() + records.size());
    for (auto& r : records) records_.push_back(std::move(r));
  }
  // Leaves the caller's vector empty on both paths.
  records.clear();
}

// A row can be shorter than the field list, so the index is checked against the row itself and not
// against fields_.
const std::string& ReportRecordset::Value(size_t record, int field) const {
  if (record >= records_.size() || field < 0) return kEmpty;
  const auto& r = records_[record];
  return static_cast<size_t>(field) < r.size() ? r[static_cast<size_t>(field)] : kEmpty;
}

void ReportRecordset::ClearRecords() {
  records_.clear();
  pending_.reset();
  unread_.clear();
}

void ReportRecordset::MarkFieldUnread(int field) {
  if (field < 0 || static_cast<size_t>(field) >= fields_.size() || FieldUnread(field)) return;
  // Inserting at the lower bound keeps the list ascending, which the binary search in FieldUnread
  // depends on: 3 goes between 1 and 5. Duplicates were turned away above.
  unread_.insert(std::lower_bound(unread_.begin(), unread_.end(), field), field);
}

bool ReportRecordset::FieldUnread(int field) const {
  return std::binary_search(unread_.begin(), unread_.end(), field);
}

void ReportRecordset::FillUnreadFields(std::vector<std::vector<std::string>>&& records) {
  unread_.clear();
  // Emptied first, because AppendRecords would otherwise add the filled rows behind the unfilled
  // ones.
  records_.clear();
  AppendRecords(std::move(records));
}

namespace {
// A text that is a whole number or a decimal, and its value.
bool PlainNumber(const std::string& text, double* value) {
  // strtod must consume the whole text, so "12a" is not a number and is compared by bytes. Empty
  // texts and those over 30 characters are ruled out before parsing.
  if (text.empty() || text.size() > 30) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(*value);
}
}  // namespace

void ReportRecordset::SortRecords(int field, bool descending) {
  if (field < 0) return;
  const size_t f = static_cast<size_t>(field);
  auto text = [f](const std::vector<std::string>& r) -> const std::string& {
    return f < r.size() ? r[f] : kEmpty;
  };
  std::stable_sort(records_.begin(), records_.end(),
                   [&](const std::vector<std::string>& a, const std::vector<std::string>& b) {
                     // Descending order swaps the operands instead of negating the result. Equal
                     // rows then still compare false both ways, as a sort comparison requires, and
                     // keep their relative order.
                     const std::string& x = descending ? text(b) : text(a);
                     const std::string& y = descending ? text(a) : text(b);
                     double nx = 0, ny = 0;
                     // As numbers 9 comes before 10, while by bytes "10" would come before "9".
                     if (PlainNumber(x, &nx) && PlainNumber(y, &ny)) return nx < ny;
                     return x < y;
                   });
}

int ReportRecordset::FindRecord(std::string_view text, int from) const {
  const int n = static_cast<int>(records_.size());
  if (text.empty() || n == 0) return -1;
  if (from < 0 || from >= n) from = 0;
  for (int k = 0; k < n; ++k) {
    // With four records and from = 3, the rows are visited as 3, 0, 1, 2, so each is tested once.
    // A start outside the range was set to 0 above.
    const int r = (from + k) % n;
    for (const std::string& cell : records_[static_cast<size_t>(r)])
      if (FindText(cell, text) != std::string::npos) return r;
  }
  return -1;
}

void ReportRecordset::ClearAll() {
  ClearRecords();
  fields_.clear();
}

ReportColumn& ReportDetailGrid::AddColumn(std::string_view name, std::string_view title,
                                          std::string_view dataField, double width) {
  ReportColumn c;
  c.name = name;
  c.title.text = title;
  c.title.align = kAlignMiddleCenter;
  c.dataField = dataField;
  c.width = width;
  columns.push_back(std::move(c));
  return columns.back();
}

ReportColumn* ReportDetailGrid::FindColumn(std::string_view name) {
  int i = ColumnIndex(name);
  return i < 0 ? nullptr : &columns[static_cast<size_t>(i)];
}

int ReportDetailGrid::ColumnIndex(std::string_view name) const {
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The group's list of spanned columns starts empty and is left to the caller.
ReportTitleGroup& ReportDetailGrid::AddTitleGroup(std::string_view name, std::string_view text) {
  ReportTitleGroup g;
  g.name = name;
  g.cell.text = text;
  g.cell.align = kAlignMiddleCenter;
  columnTitle.groups.push_back(std::move(g));
  return columnTitle.groups.back();
}

ReportGroup& ReportDetailGrid::AddGroup(std::string_view name, std::string_view byField) {
  ReportGroup g;
  g.name = name;
  g.byField = byField;
  // A band is 1 cm high by default; zero keeps a new group from taking up space until a height is
  // set.
  g.header.height = 0;
  g.footer.height = 0;
  groups.push_back(std::move(g));
  return groups.back();
}

void ReportPrinter::SetPaperName(std::string_view name) {
  paperName = name;
  // PaperSize looks at the kind first, so a custom kind left in place would hide the name.
  paperKind = 0;
}

void ReportPrinter::PaperSize(double* width, double* length) const {
  double w = 0, l = 0;
  if (paperKind == kPaperKindCustom) {
    w = paperWidth;
    l = paperLength;
  } else if (!LookUpPaperSize(paperName, &w, &l)) {
    w = paperWidth;
    l = paperLength;
  }
  // Written as a negated comparison so that NaN fails too. One bad side replaces both, so 0 x 29.7
  // becomes 21.0 x 29.7 and the page never mixes two papers.
  if (!(w > 0) || !(l > 0) || w > 1000 || l > 1000) {
    w = 21.0;
    l = 29.7;
  }
  *width = w;
  *length = l;
}

double ReportPrinter::PageWidth() const {
  double w, l;
  PaperSize(&w, &l);
  return orientation == 2 ? l : w;
}

double ReportPrinter::SheetHeight() const {
  double w, l;
  PaperSize(&w, &l);
  return orientation == 2 ? w : l;
}

// Landscape A4 with two forms gives 21.0 / 2 = 10.5 cm. Forms() is clamped to 1 to 6, so the
// divisor is never zero.
double ReportPrinter::PageHeight() const { return SheetHeight() / Forms(); }

Report::Report() { Reset(); }

// References and pointers to bands, boxes, the grid or parameters obtained earlier are dead after
// this, and a sink must be attached again before Generate can raise events.
void Report::Reset() {
  title.clear();
  font = ReportFont{};
  printer = ReportPrinter{};
  sink_ = nullptr;
  headers_.clear();
  footers_.clear();
  pageHeader_.reset();
  pageFooter_.reset();
  grid_.reset();
  parameters_.clear();
}

ReportBand& Report::InsertReportHeader(std::string_view name) {
  headers_.push_back(std::make_unique<ReportBand>());
  headers_.back()->name = name;
  return *headers_.back();
}

ReportBand& Report::InsertReportFooter(std::string_view name) {
  footers_.push_back(std::make_unique<ReportBand>());
  footers_.back()->name = name;
  return *footers_.back();
}

ReportBand& Report::PageHeader() {
  if (!pageHeader_) {
    pageHeader_ = std::make_unique<ReportBand>();
    pageHeader_->height = 1.0;
  }
  return *pageHeader_;
}

ReportBand& Report::PageFooter() {
  if (!pageFooter_) {
    pageFooter_ = std::make_unique<ReportBand>();
    pageFooter_->height = 1.0;
  }
  return *pageFooter_;
}

ReportBand* Report::FindReportHeader(std::string_view name) {
  for (auto& b : headers_) {
    if (b->name == name) return b.get();
  }
  return nullptr;
}

// The first match wins, in the order report headers, report footers, page header, page footer,
// groups. Groups are matched by the names of their header and footer bands, not by the group's own
// name.
ReportBand* Report::FindBand(std::string_view name) {
  if (name.empty()) return nullptr;
  for (auto& b : headers_)
    if (b->name == name) return b.get();
  for (auto& b : footers_)
    if (b->name == name) return b.get();
  if (pageHeader_ && pageHeader_->name == name) return pageHeader_.get();
  if (pageFooter_ && pageFooter_->name == name) return pageFooter_.get();
  if (grid_) {
    for (auto& g : grid_->groups) {
      if (g.header.name == name) return &g.header;
      if (g.footer.name == name) return &g.footer;
    }
  }
  return nullptr;
}

ReportDetailGrid& Report::DetailGrid() {
  if (!grid_) grid_ = std::make_unique<ReportDetailGrid>();
  return *grid_;
}

ReportParameter& Report::AddParameter(std::string_view name, ReportFieldType type) {
  // Adding a known name again changes its type but keeps its value and format, so names stay
  // unique.
  if (auto* p = FindParameter(name)) {
    p->type = type;
    return *p;
  }
  parameters_.push_back(ReportParameter{std::string(name), type, {}, {}});
  return parameters_.back();
}

ReportParameter* Report::FindParameter(std::string_view name) {
  for (auto& p : parameters_) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

ReportField* Report::FindField(std::string_view name) {
  return grid_ ? grid_->recordset.FindField(name) : nullptr;
}

ReportBox* Report::FindControl(std::string_view name) {
  if (name.empty()) return nullptr;
  auto in = [&](ReportBand* b) -> ReportBox* { return b ? b->FindBox(name) : nullptr; };
  for (auto& b : headers_)
    if (auto* x = in(b.get())) return x;
  for (auto& b : footers_)
    if (auto* x = in(b.get())) return x;
  if (auto* x = in(pageHeader_.get())) return x;
  if (auto* x = in(pageFooter_.get())) return x;
  if (grid_) {
    for (auto& g : grid_->groups) {
      if (auto* x = in(&g.header)) return x;
      if (auto* x = in(&g.footer)) return x;
    }
  }
  return nullptr;
}

void Report::Generate() {
  if (sink_) sink_->OnInitialize(*this);
  // The grid is tested after the initialise event because the sink may create it there. Rows
  // appended during that event are dropped here; they belong in the fetch event.
  if (grid_) grid_->recordset.ClearRecords();
  if (sink_) sink_->OnFetchRecords(*this);
}

}  // namespace kelvra
