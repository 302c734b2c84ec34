// The report engine's object model: a report with its printer, bands (report headers and
// footers, page header and footer), boxes, the detail grid with its recordset, columns, column
// titles and groups, and the parameters. Portable: nothing here draws; the layout turns a report
// into positioned boxes (report/model/report_layout.h) and the Windows side draws those.
//
// Lengths are centimetres, font sizes points, colours 0xRRGGBB. Texts are GBK.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

// Text alignment: a horizontal part plus a vertical part.
enum ReportAlign : int {
  kAlignLeft = 1,
  kAlignCenter = 2,
  kAlignRight = 4,
  kAlignTop = 16,
  kAlignMiddle = 32,
  kAlignBottom = 64,
  kAlignTopCenter = 18,
  kAlignMiddleLeft = 33,
  kAlignMiddleCenter = 34,
  kAlignMiddleRight = 36,
  kAlignBottomLeft = 65,
  kAlignBottomCenter = 66,
  kAlignBottomRight = 68,
};
// The horizontal (1, 2, 4) and vertical (16, 32, 64) parts; a missing part reads as left / top.
int HorizontalAlign(int align);
int VerticalAlign(int align);

// Docking of a box inside its band.
enum class ReportDock : int { kNone = 0, kLeft = 1, kTop = 2, kRight = 3, kBottom = 4, kFill = 5 };
// Centring of an undocked box: 1 horizontally, 2 vertically, 3 both.
enum ReportCenter : int {
  kCenterNone = 0,
  kCenterHorizontal = 1,
  kCenterVertical = 2,
  kCenterBoth = 3
};

constexpr uint32_t kReportBlack = 0x000000;
constexpr uint32_t kReportWhite = 0xFFFFFF;
constexpr uint32_t kReportNoColor = 0xFFFFFFFF;  // transparent background

uint32_t ReportRgb(int r, int g, int b);

struct ReportFont {
  std::string name = "宋体";
  double size = 9.0;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

enum class ReportBoxKind { kStatic, kMemo, kLine, kRect };

// A box of a band. Static boxes print their text as it stands; memo boxes substitute
// [#...#] fields (report/model/report_format.h). Lines run from (left, top) to (left+width,
// top+height).
struct ReportBox {
  ReportBoxKind kind = ReportBoxKind::kStatic;
  std::string name;
  std::string text;
  int align = kAlignMiddleLeft;
  double left = 0, top = 0, width = 2, height = 0.6;
  ReportDock dock = ReportDock::kNone;
  int center = kCenterNone;
  ReportFont font;
  bool fontSet = false;  // false: the report's default font
  uint32_t foreColor = kReportBlack;
  uint32_t backColor = kReportNoColor;
  bool border = false;
  double lineWidth = 1;  // points, for lines, rectangles and borders
  bool visible = true;
  bool wordWrap = false;
  bool vertical = false;  // text written top to bottom
  std::string format;     // number format applied to a memo box holding one field
};

// A horizontal band: report header or footer, page header or footer, group header or footer.
struct ReportBand {
  std::string name;
  double height = 1.0;
  bool visible = true;
  bool repeatOnPage = false;  // report headers only: printed at the top of every page
  uint32_t backColor = kReportNoColor;
  std::vector<std::unique_ptr<ReportBox>> boxes;

  ReportBox& AddBox(ReportBoxKind kind);
  ReportBox* FindBox(std::string_view name);
};

enum class ReportFieldType : int {
  kText = 1,
  kInteger = 2,
  kFloat = 3,
  kCurrency = 4,
  kBoolean = 5,
  kDate = 6
};

struct ReportField {
  std::string name;
  ReportFieldType type = ReportFieldType::kText;
  std::string format;  // display format of numbers ("0", "0.00", "0.00;;#")
};

// Fields and records. Records are appended in the fetch-records event: Append, set the
// fields, Post. Values are kept as texts; typed fields are formatted when printed.
class ReportRecordset {
 public:
  ReportField& AddField(std::string_view name, ReportFieldType type = ReportFieldType::kText);
  ReportField* FindField(std::string_view name);
  int FieldIndex(std::string_view name) const;  // -1 when absent
  const std::vector<ReportField>& Fields() const { return fields_; }
  std::vector<ReportField>& Fields() { return fields_; }

  // Starts a new record (all fields empty). A pending record not posted is dropped.
  void Append();
  // Sets a field of the pending record by 0-based index or by name; false when there is no
  // pending record or no such field.
  bool SetValue(int field, std::string_view value);
  bool SetValue(std::string_view field, std::string_view value);
  // Keeps the pending record.
  bool Post();
  // Appends whole records, taken over without copying their texts (each cut or padded to the
  // fields); a pending record not posted is dropped.
  void AppendRecords(std::vector<std::vector<std::string>>&& records);

  size_t RecordCount() const { return records_.size(); }
  const std::vector<std::string>& Record(size_t i) const { return records_[i]; }
  // The text of field `field` of record `record`; "" when out of range.
  const std::string& Value(size_t record, int field) const;
  void ClearRecords();
  void ClearAll();
  // Orders the records by one field (0-based), stable: two numbers compare as numbers, anything
  // else by its bytes; the empty text sorts first.
  void SortRecords(int field, bool descending);
  // The first record from `from` on (wrapping round to the start) with a field containing the
  // text; -1 when none does or the text is empty.
  int FindRecord(std::string_view text, int from) const;

  // Fields whose values were not read yet: their cells hold no text, and nothing may show,
  // search, order or export them as empty texts until they are filled. New records clear the
  // marks (ClearRecords); a fetch that reads some fields later marks the others.
  void MarkFieldUnread(int field);
  bool FieldUnread(int field) const;
  bool HasUnreadFields() const { return !unread_.empty(); }
  // Takes over whole records in place of the ones there (the same people in the same order,
  // every field read) and clears the unread marks.
  void FillUnreadFields(std::vector<std::vector<std::string>>&& records);

 private:
  std::vector<ReportField> fields_;
  std::vector<std::vector<std::string>> records_;
  std::vector<int> unread_;  // fields not read yet, ascending
  std::optional<std::vector<std::string>> pending_;
};

struct ReportCell {
  std::string text;  // title cells: the title; content cells: unused (the data field gives it)
  int align = kAlignMiddleCenter;
  ReportFont font;
  bool fontSet = false;  // false: the detail grid's font
  uint32_t foreColor = kReportBlack;
  uint32_t backColor = kReportNoColor;
  bool shrinkToFit = false;
  std::string format;  // content cells: overrides the field's format
};

struct ReportColumn {
  std::string name;
  std::string dataField;
  double width = 2.0;
  bool visible = true;
  ReportCell title;
  ReportCell content;
};

// A title cell spanning several columns (by 0-based column index).
struct ReportTitleGroup {
  std::string name;
  ReportCell cell;
  std::vector<int> columns;
};

// Column titles: printed on every page (2), at the head of every group (8) or once (0).
enum ReportTitleRepeat : int { kTitleOnce = 0, kTitleEveryPage = 2, kTitleEveryGroup = 8 };

struct ReportColumnTitle {
  double height = 0.6;
  int repeatStyle = kTitleEveryPage;
  bool visible = true;
  std::vector<ReportTitleGroup> groups;
};

struct ReportGroup {
  std::string name;
  std::string byField;
  ReportBand header;
  ReportBand footer;
};

struct ReportDetailGrid {
  ReportFont font;
  double rowHeight = 0.6;
  int fixedRowsPerPage = 0;    // 0: as many rows as fit
  bool fillBlankRows = false;  // with fixed rows: blank rows fill the last page
  bool showLines = true;
  uint32_t lineColor = kReportBlack;
  ReportRecordset recordset;
  std::vector<ReportColumn> columns;
  ReportColumnTitle columnTitle;
  std::vector<ReportGroup> groups;

  ReportColumn& AddColumn(std::string_view name, std::string_view title, std::string_view dataField,
                          double width);
  ReportColumn* FindColumn(std::string_view name);
  int ColumnIndex(std::string_view name) const;
  ReportTitleGroup& AddTitleGroup(std::string_view name, std::string_view text);
  ReportGroup& AddGroup(std::string_view name, std::string_view byField);
};

struct ReportParameter {
  std::string name;
  ReportFieldType type = ReportFieldType::kText;
  std::string format;
  std::string value;
};

// The paper custom kind; any other kind means "the paper named by paperName".
constexpr int kPaperKindCustom = 256;

struct ReportPrinter {
  double leftMargin = 2.5, rightMargin = 2.5, topMargin = 2.5, bottomMargin = 2.5;  // cm
  int orientation = 1;  // 1 portrait, 2 landscape
  std::string paperName = "A4";
  int paperKind = 0;          // 0: the paper named by paperName; kPaperKindCustom: the custom size
  double paperWidth = 21.0;   // cm, the custom size (portrait)
  double paperLength = 29.7;  // cm
  std::string printerName;    // empty: the default printer
  int formsPerSheet = 1;      // forms printed one above the other on each sheet (1 to 6)

  // Selects the named paper (kind 0).
  void SetPaperName(std::string_view name);
  void SetCustomPaper() { paperKind = kPaperKindCustom; }
  // The size of the paper in use, portrait: the custom size for the custom kind, else the
  // named paper's size when the name is known, else the stored size when it is positive, else A4.
  void PaperSize(double* width, double* length) const;
  // The page as printed: landscape swaps the two. With several forms per sheet a page is one
  // form: the sheet's height divided among them.
  double PageWidth() const;
  double PageHeight() const;
  double SheetHeight() const;
  int Forms() const { return formsPerSheet < 1 ? 1 : formsPerSheet > 6 ? 6 : formsPerSheet; }
};

// The named paper sizes the engine knows, portrait, in centimetres; false when unknown. Names
// are compared exactly. The text form gives the sizes as written in the paper table ("21.0").
bool LookUpPaperSize(std::string_view name, double* width, double* length);
bool LookUpPaperSizeText(std::string_view name, std::string* width, std::string* length);

class Report;

// Receives the report's events; attach one with Report::SetEventSink.
class ReportEventSink {
 public:
  virtual ~ReportEventSink() = default;
  virtual void OnInitialize(Report& report) {}
  virtual void OnFetchRecords(Report& report) {}
};

class Report {
 public:
  Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // Drops everything: an empty report with default printer settings, no event sink.
  void Reset();

  std::string title;
  ReportFont font;  // the default font of boxes
  ReportPrinter printer;

  void SetEventSink(ReportEventSink* sink) { sink_ = sink; }
  ReportEventSink* EventSink() const { return sink_; }

  // Bands, created on demand.
  ReportBand& InsertReportHeader(std::string_view name = {});
  ReportBand& InsertReportFooter(std::string_view name = {});
  ReportBand& PageHeader();
  ReportBand& PageFooter();
  bool HasPageHeader() const { return pageHeader_ != nullptr; }
  bool HasPageFooter() const { return pageFooter_ != nullptr; }
  const ReportBand* PageHeaderIfAny() const { return pageHeader_.get(); }
  const ReportBand* PageFooterIfAny() const { return pageFooter_.get(); }
  std::vector<std::unique_ptr<ReportBand>>& ReportHeaders() { return headers_; }
  const std::vector<std::unique_ptr<ReportBand>>& ReportHeaders() const { return headers_; }
  std::vector<std::unique_ptr<ReportBand>>& ReportFooters() { return footers_; }
  const std::vector<std::unique_ptr<ReportBand>>& ReportFooters() const { return footers_; }
  ReportBand* FindReportHeader(std::string_view name);
  ReportBand* FindBand(std::string_view name);  // any band by name

  // The detail grid, inserted on demand.
  ReportDetailGrid& DetailGrid();
  bool HasDetailGrid() const { return grid_ != nullptr; }
  const ReportDetailGrid* DetailGridIfAny() const { return grid_.get(); }
  ReportDetailGrid* DetailGridIfAny() { return grid_.get(); }

  ReportParameter& AddParameter(std::string_view name,
                                ReportFieldType type = ReportFieldType::kText);
  ReportParameter* FindParameter(std::string_view name);
  const std::vector<ReportParameter>& Parameters() const { return parameters_; }

  // Look-ups by name: a field of the recordset, a box in any band (nullptr when absent).
  ReportField* FindField(std::string_view name);
  ReportBox* FindControl(std::string_view name);

  // A screen length in pixels (96 per inch) in centimetres.
  static double PixelsToUnits(double pixels) { return pixels * 2.54 / 96.0; }

  // Raises the initialise event, empties the records and raises the fetch-records event.
  void Generate();

 private:
  ReportEventSink* sink_ = nullptr;
  std::vector<std::unique_ptr<ReportBand>> headers_;
  std::vector<std::unique_ptr<ReportBand>> footers_;
  std::unique_ptr<ReportBand> pageHeader_;
  std::unique_ptr<ReportBand> pageFooter_;
  std::unique_ptr<ReportDetailGrid> grid_;
  std::vector<ReportParameter> parameters_;
};

}  // namespace kelvra
