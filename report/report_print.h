// Printing a report through the Windows print API (with or without the print dialog), and the
// paper names of a printer.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "report/model/report_layout.h"
#include "report/model/report_model.h"
#include "runtime/print_failure.h"

namespace kelvra {

enum class PrintOutcome { kPrinted, kCancelled, kNoPrinter, kFailed };

struct PrintOptions {
  bool showDialog = false;  // the print dialog first (printer, pages, copies)
  HWND owner = nullptr;
  std::wstring printerName;   // empty: the report's printer name, else the default printer
  std::wstring outputFile;    // not empty: the printer's output goes into this file
  std::wstring documentName;  // empty: the report's title
};

// Generates the report (its events run), lays it out and prints every page. Every print of the
// program comes here: the printer is the one of `options`, else the report's, else the
// default printer; the print dialog, when shown, only chooses the printer, its settings and
// the pages, and the device context is made the same way with or without it (a printer on
// the port FILE: asks for the file name either way, unless `outputFile` names it).
PrintOutcome PrintReport(Report& report, const PrintOptions& options = {});

// What the last PrintReport on this thread found wrong ("StartDoc 出错（错误码 5）"); empty
// after a print that went through.
std::string LastPrintError();

// The one text every window shows for a print that did not go through (GBK): "打印失败：没有
// 可用的打印机" without a printer, "打印失败：" and what went wrong otherwise; empty for a print
// that went through or was cancelled in the print dialog. Read right after the print.
std::string PrintFailureText(PrintOutcome outcome);

// Prints laid-out pages on a printer device context (StartDoc ... EndDoc); pages `first` to
// `last` (1-based, inclusive; 0 for all). False when the driver refused a step.
bool PrintLayoutToDc(HDC dc, const ReportLayout& layout, const std::wstring& documentName,
                     const std::wstring& outputFile, int first = 0, int last = 0);

// Draws one page on any device context, 1 cm = its dots per cm, minus the printer's offset;
// `slot` is the page's place on the sheet when several forms share one (0 the top).
void DrawReportPageOnDc(HDC dc, const ReportLayout& layout, size_t page, int slot = 0);
// The same, placed and scaled by `fit` (FitSheetOnDc).
void DrawReportPageOnDc(HDC dc, const ReportLayout& layout, size_t page, int slot,
                        const SheetFit& fit);
// Where the layout's sheets go on the paper of a printer device context (its physical offsets
// and printable size).
SheetFit FitSheetOnDc(HDC dc, const ReportLayout& layout);

// The default printer's name; empty when there is none.
std::wstring DefaultPrinterName();

struct PrinterPaper {
  std::wstring name;
  int id = 0;                        // DMPAPER_ value
  double widthCm = 0, lengthCm = 0;  // portrait
};
// The papers a printer offers, in the printer's order (empty when the printer is unknown).
std::vector<PrinterPaper> PrinterPapers(const std::wstring& printerName);

}  // namespace kelvra
