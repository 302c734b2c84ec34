/*
 * Prints a laid-out report through GDI and the Windows spooler. PrintReport settles the printer,
 * generates and lays out the report, builds a DEVMODE from the report's paper and orientation,
 * optionally lets the print dialog change these, then creates the device context and hands it to
 * PrintLayoutToDc. That function opens the spool job and draws one or more forms per sheet, scaled
 * once to the paper the device reports. A failing step records its text in a thread-local string,
 * which must be read on the same thread before the next PrintReport clears it.
 */
#include "report/report_print.h"

#include <commdlg.h>
#include <gdiplus.h>
#include <objidl.h>
#include <winspool.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/text/text_convert.h"
#include "report/report_render.h"

namespace kelvra {

namespace {

// Copies unit by unit, which keeps surrogate pairs intact because wchar_t is 16 bits on Windows.
std::wstring Wide(const std::string& gbk) {
  std::u16string u = GbkToUtf16(gbk);
  return std::wstring(u.begin(), u.end());
}

// The Windows paper numbers of the names the engine knows.
int PaperIdOf(const std::string& name) {
  // Names are compared exactly, including case and blanks, so spelling variants need their own
  // entries. 0 means no number: "8K" is listed with 0 and ends like an unknown name, and
  // DevModeFor then asks for the paper by its measurements.
  struct Id {
    const char* name;
    int id;
  } ids[] = {{"Letter", DMPAPER_LETTER},
             {"LetterSmall", DMPAPER_LETTERSMALL},
             {"Letter Small", DMPAPER_LETTERSMALL},
             {"Tabloid", DMPAPER_TABLOID},
             {"Ledger", DMPAPER_LEDGER},
             {"Legal", DMPAPER_LEGAL},
             {"A3", DMPAPER_A3},
             {"A4", DMPAPER_A4},
             {"A4Small", DMPAPER_A4SMALL},
             {"A4 Small", DMPAPER_A4SMALL},
             {"A5", DMPAPER_A5},
             {"A6", DMPAPER_A6},
             {"B4", DMPAPER_B4},
             {"B5", DMPAPER_B5},
             {"B6", DMPAPER_B6_JIS},
             {"Note", DMPAPER_NOTE},
             {"C3", DMPAPER_ENV_C3},
             {"C4", DMPAPER_ENV_C4},
             {"C5", DMPAPER_ENV_C5},
             {"C6", DMPAPER_ENV_C6},
             {"16K", DMPAPER_P16K},
             {"32K", DMPAPER_P32K},
             {"8K", 0}};
  for (const auto& i : ids) {
    if (name == i.name) return i.id;
  }
  return 0;
}

// The printer's settings with the report's orientation and paper.
std::vector<BYTE> DevModeFor(const std::wstring& printer, const ReportPrinter& p) {
  // An empty result means the printer could not be opened or its settings could not be read;
  // CreateDCW then gets a null DEVMODE and the driver's defaults apply.
  std::vector<BYTE> out;
  HANDLE h = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &h, nullptr)) return out;
  LONG size =
      DocumentPropertiesW(nullptr, h, const_cast<LPWSTR>(printer.c_str()), nullptr, nullptr, 0);
  // The driver reports the size because it may append private data after the public DEVMODEW, so
  // the buffer must be allocated by this figure and not by sizeof. Error returns and sizes of 1
  // MiB or more are turned away.
  if (size >= static_cast<LONG>(sizeof(DEVMODEW)) && size < (1 << 20)) {
    out.resize(static_cast<size_t>(size));
    auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
    if (DocumentPropertiesW(nullptr, h, const_cast<LPWSTR>(printer.c_str()), dm, nullptr,
                            DM_OUT_BUFFER) == IDOK) {
      dm->dmFields |= DM_ORIENTATION;
      dm->dmOrientation = p.orientation == 2 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
      double w, l;
      p.PaperSize(&w, &l);
      // Stays 0 until a paper number is found; 0 at the end selects the request by width and
      // length.
      int id = 0;
      const std::vector<PrinterPaper> papers = PrinterPapers(printer);
      if (p.paperKind != kPaperKindCustom) {
        // A paper of the printer by its own name first, then the known names.
        for (const auto& paper : papers) {
          if (paper.name == Wide(p.paperName)) {
            id = paper.id;
            break;
          }
        }
        if (!id) id = PaperIdOf(p.paperName);
      } else {
        // A paper of our own size (continuous form paper): the printer's paper of that size
        // when it offers one, the size asked for as such otherwise.
        for (const auto& paper : papers) {
          // The 0.15 cm tolerance absorbs rounding in the driver's figures: a 24.1 x 30.48 form
          // matches a paper listed as 24.13 x 30.5, but not one 24.3 wide. Entries without a
          // number are passed over, since they could not be selected by id.
          if (paper.id > 0 && std::abs(paper.widthCm - w) < 0.15 &&
              std::abs(paper.lengthCm - l) < 0.15) {
            id = paper.id;
            break;
          }
        }
      }
      // The settings read from the driver may already name a paper or a size. All three flags are
      // cleared first so that an old width or length does not stay valid beside a newly chosen
      // paper number.
      dm->dmFields &= ~static_cast<DWORD>(DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH);
      if (id) {
        dm->dmFields |= DM_PAPERSIZE;
        dm->dmPaperSize = static_cast<short>(id);
      } else {
        dm->dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
        dm->dmPaperSize = DMPAPER_USER;
        // Centimetres times 100 give the unit: 25.5 cm becomes 2550.
        dm->dmPaperWidth = static_cast<short>(std::lround(w * 100));  // tenths of a millimetre
        dm->dmPaperLength = static_cast<short>(std::lround(l * 100));
      }
      // Passing the same buffer in and out lets the driver check the changed public fields and
      // bring its private part into line with them.
      if (DocumentPropertiesW(nullptr, h, const_cast<LPWSTR>(printer.c_str()), dm, dm,
                              DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK) {
        // The driver did not merge them: the settings as we made them still go to CreateDC.
      }
    } else {
      out.clear();
    }
  }
  ClosePrinter(h);
  return out;
}

// One text per thread, so prints on different threads do not overwrite each other's reason.
thread_local std::string g_lastError;

// Must run directly after the failing call, because another API call, even a cleanup one, can
// replace the GetLastError value.
void Failed(const char* step) { g_lastError = PrintStepFailure(step, GetLastError()); }

// Frees the handle on every way out of the dialog block, including the early returns after a
// cancel or an error.
struct GlobalMem {
  HGLOBAL h = nullptr;
  ~GlobalMem() {
    if (h) GlobalFree(h);
  }
};

}  // namespace

std::wstring DefaultPrinterName() {
  DWORD size = 0;
  // Called without a buffer only to learn the length, which counts the terminating null; the
  // resize below removes that null again.
  GetDefaultPrinterW(nullptr, &size);
  if (size == 0 || size > 4096) return {};
  std::wstring name(size, L'\0');
  if (!GetDefaultPrinterW(name.data(), &size)) return {};
  name.resize(wcslen(name.c_str()));
  return name;
}

// Queries names, numbers and sizes as parallel arrays, where entry i of each describes the same
// paper. Without names the list is empty; numbers or sizes are used only if their count equals
// that of the names, and otherwise those fields keep their initial values.
std::vector<PrinterPaper> PrinterPapers(const std::wstring& printerName) {
  std::vector<PrinterPaper> out;
  if (printerName.empty()) return out;
  int n = DeviceCapabilitiesW(printerName.c_str(), nullptr, DC_PAPERNAMES, nullptr, nullptr);
  if (n <= 0 || n > 10000) return out;
  // Each name takes a fixed slot of 64 characters, and one that fills its slot has no terminating
  // null, hence the bounded wcsnlen below.
  std::vector<wchar_t> names(static_cast<size_t>(n) * 64 + 1, L'\0');
  std::vector<WORD> ids(static_cast<size_t>(n));
  std::vector<POINT> sizes(static_cast<size_t>(n));
  if (DeviceCapabilitiesW(printerName.c_str(), nullptr, DC_PAPERNAMES, names.data(), nullptr) != n)
    return out;
  bool haveIds = DeviceCapabilitiesW(printerName.c_str(), nullptr, DC_PAPERS,
                                     reinterpret_cast<LPWSTR>(ids.data()), nullptr) == n;
  bool haveSizes = DeviceCapabilitiesW(printerName.c_str(), nullptr, DC_PAPERSIZE,
                                       reinterpret_cast<LPWSTR>(sizes.data()), nullptr) == n;
  for (int i = 0; i < n; ++i) {
    const wchar_t* p = names.data() + static_cast<size_t>(i) * 64;
    PrinterPaper paper;
    paper.name.assign(p, wcsnlen(p, 64));
    if (haveIds) paper.id = ids[static_cast<size_t>(i)];
    if (haveSizes) {
      // Sizes arrive in tenths of a millimetre: 2100 becomes 21.0 cm.
      paper.widthCm = sizes[static_cast<size_t>(i)].x / 100.0;
      paper.lengthCm = sizes[static_cast<size_t>(i)].y / 100.0;
    }
    if (!paper.name.empty()) out.push_back(std::move(paper));
  }
  return out;
}

// Converts the device's printable area from pixels to centimetres for FitSheetOnPaper. At 600 dpi
// an offset of 150 pixels is 150 * 2.54 / 600 = 0.635 cm. The 96 dpi fallback keeps the division
// defined.
SheetFit FitSheetOnDc(HDC dc, const ReportLayout& layout) {
  double dx = GetDeviceCaps(dc, LOGPIXELSX), dy = GetDeviceCaps(dc, LOGPIXELSY);
  if (dx <= 0) dx = 96;
  if (dy <= 0) dy = 96;
  const double cmX = 2.54 / dx, cmY = 2.54 / dy;
  return FitSheetOnPaper(SheetContentBox(layout), GetDeviceCaps(dc, PHYSICALOFFSETX) * cmX,
                         GetDeviceCaps(dc, PHYSICALOFFSETY) * cmY, GetDeviceCaps(dc, HORZRES) * cmX,
                         GetDeviceCaps(dc, VERTRES) * cmY);
}

// With fit and content origins all 0, layout coordinates count from the paper's corner, and only
// the printable offset is taken off.
void DrawReportPageOnDc(HDC dc, const ReportLayout& layout, size_t page, int slot) {
  SheetFit asDesigned;
  asDesigned.x = asDesigned.content.x = 0;
  asDesigned.y = asDesigned.content.y = 0;
  DrawReportPageOnDc(dc, layout, page, slot, asDesigned);
}

void DrawReportPageOnDc(HDC dc, const ReportLayout& layout, size_t page, int slot,
                        const SheetFit& fit) {
  if (page >= layout.pages.size() || !EnsureReportGdiplus()) return;
  double dpi = GetDeviceCaps(dc, LOGPIXELSY);
  if (dpi <= 0) dpi = 96;
  const double ppc = dpi / 2.54;
  const double s = fit.scale;
  // Layout point (x, y) of slot k lands on the paper at fit.x + s (x - content.x), and
  // fit.y + s (y + k page heights - content.y); the device's origin is the printable corner.
  const double ox = GetDeviceCaps(dc, PHYSICALOFFSETX) - (fit.x - s * fit.content.x) * ppc;
  const double oy = GetDeviceCaps(dc, PHYSICALOFFSETY) -
                    (fit.y + s * (slot * layout.pageHeight - fit.content.y)) * ppc;
  Gdiplus::Graphics g(dc);
  ReportPainter painter(g, layout, ppc * s, ox, oy);
  painter.Draw(layout.pages[page].items);
  if (slot > 0) {
    // A dashed dividing line where the sheet is cut between two forms.
    Gdiplus::Pen pen(Gdiplus::Color(255, 128, 128, 128), 1);
    pen.SetDashStyle(Gdiplus::DashStyleDash);
    // Minus oy is where this form's layout y = 0 lands, so the line runs along its top edge; slot
    // 0 has no form above it and gets none.
    float y = static_cast<float>(-oy);
    g.DrawLine(&pen, static_cast<float>(-ox), y,
               static_cast<float>(layout.pageWidth * ppc * s - ox), y);
  }
}

// Pages count from 1, and 0 for first or last leaves that end open. The caller owns the DC and
// deletes it afterwards.
bool PrintLayoutToDc(HDC dc, const ReportLayout& layout, const std::wstring& documentName,
                     const std::wstring& outputFile, int first, int last) {
  DOCINFOW di{};
  di.cbSize = sizeof di;
  di.lpszDocName = documentName.c_str();
  di.lpszOutput = outputFile.empty() ? nullptr : outputFile.c_str();
  if (StartDocW(dc, &di) <= 0) {
    Failed("StartDoc");
    return false;
  }
  int n = static_cast<int>(layout.pages.size());
  int from = first > 0 ? first : 1, to = last > 0 ? std::min(last, n) : n;
  bool ok = true;
  int forms = std::max(1, layout.formsPerSheet);
  // The paper the printer really has decides the scale: the designed paper prints as designed,
  // a smaller one gets the sheet shrunk into its printable area, never cut.
  const SheetFit fit = FitSheetOnDc(dc, layout);
  // Each step is one physical sheet: with 3 forms and pages 1 to 7, sheets start at pages 1, 4 and
  // 7, the last holding a single form. Page p + k has index p + k - 1.
  for (int p = from; p <= to && ok; p += forms) {
    if (StartPage(dc) <= 0) {
      Failed("StartPage");
      ok = false;
      break;
    }
    for (int k = 0; k < forms && p + k <= to; ++k)
      DrawReportPageOnDc(dc, layout, static_cast<size_t>(p + k - 1), k, fit);
    if (EndPage(dc) <= 0) {
      Failed("EndPage");
      ok = false;
    }
  }
  // A page the driver refused ends the job unfinished; a finished job is ended, not aborted.
  if (!ok) {
    AbortDoc(dc);
  } else if (EndDoc(dc) <= 0) {
    Failed("EndDoc");
    ok = false;
  }
  return ok;
}

std::string LastPrintError() { return g_lastError; }

// A print that succeeded or was cancelled gives an empty text, so there is nothing to show the
// user.
std::string PrintFailureText(PrintOutcome outcome) {
  switch (outcome) {
    case PrintOutcome::kPrinted:
    case PrintOutcome::kCancelled: return {};
    case PrintOutcome::kNoPrinter: return kNoPrinterText;
    case PrintOutcome::kFailed: break;
  }
  return g_lastError.empty() ? std::string(kPrintRefusedText) : kPrintFailurePrefix + g_lastError;
}

PrintOutcome PrintReport(Report& report, const PrintOptions& options) {
  g_lastError.clear();
  std::wstring printer = options.printerName;
  // The caller's printer wins over the one stored in the report, and the system default comes
  // last.
  if (printer.empty() && !report.printer.printerName.empty())
    printer = Wide(report.printer.printerName);
  if (printer.empty()) printer = DefaultPrinterName();
  std::wstring docName = options.documentName.empty() ? Wide(report.title) : options.documentName;
  if (docName.empty()) docName = L"report";

  // The layout must exist before the dialog opens, because its page count sets the page range
  // there. It is not redone afterwards: another paper chosen in the dialog only changes the scale
  // and position worked out in PrintLayoutToDc.
  report.Generate();
  ReportLayout layout = LayOutReport(report);

  int first = 0, last = 0;
  std::vector<BYTE> devmode =
      printer.empty() ? std::vector<BYTE>() : DevModeFor(printer, report.printer);
  if (options.showDialog) {
    // The dialog only chooses: the printer, its settings, the pages. The device context is
    // made below, the same way as for a print without the dialog, so that every print of the
    // program reaches the printer (and its port) alike.
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = options.owner;
    pd.Flags = PD_HIDEPRINTTOFILE | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE;
    pd.nMinPage = 1;
    // The dialog's page fields are 16 bits wide, hence the cap at 65535.
    pd.nMaxPage = static_cast<WORD>(std::min<size_t>(layout.pages.size(), 0xFFFF));
    pd.nFromPage = 1;
    pd.nToPage = pd.nMaxPage;
    pd.nCopies = 1;
    GlobalMem dm, names;
    if (!devmode.empty()) {
      dm.h = GlobalAlloc(GMEM_MOVEABLE, devmode.size());
      if (dm.h) {
        std::memcpy(GlobalLock(dm.h), devmode.data(), devmode.size());
        GlobalUnlock(dm.h);
      }
      // Room for the structure and three strings: an empty driver name, the printer name and an
      // empty port, so the printer name's length plus three nulls. The offsets count characters
      // from the start of the block: for a three-letter name the driver is at 4, the device at 5
      // and the port at 9. Zeroed memory supplies the empty strings.
      size_t bytes = sizeof(DEVNAMES) + (printer.size() + 3) * sizeof(wchar_t);
      names.h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
      if (names.h) {
        auto* dn = static_cast<DEVNAMES*>(GlobalLock(names.h));
        dn->wDriverOffset = sizeof(DEVNAMES) / sizeof(wchar_t);
        dn->wDeviceOffset = dn->wDriverOffset + 1;
        dn->wOutputOffset = static_cast<WORD>(dn->wDeviceOffset + printer.size() + 1);
        auto* base = reinterpret_cast<wchar_t*>(dn);
        std::memcpy(base + dn->wDeviceOffset, printer.c_str(),
                    (printer.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(names.h);
      }
    }
    pd.hDevMode = dm.h;
    pd.hDevNames = names.h;
    BOOL ok = PrintDlgW(&pd);
    // The dialog may have replaced the handles; they are ours to free either way.
    dm.h = pd.hDevMode;
    names.h = pd.hDevNames;
    if (pd.hDC) DeleteDC(pd.hDC);
    if (!ok) {
      // PrintDlgW returns FALSE for a cancel as well as for an error; an extended error of 0 marks
      // the cancel.
      if (CommDlgExtendedError() == 0) return PrintOutcome::kCancelled;
      Failed("PrintDlg");
      return printer.empty() ? PrintOutcome::kNoPrinter : PrintOutcome::kFailed;
    }
    if (names.h) {
      if (auto* dn = static_cast<DEVNAMES*>(GlobalLock(names.h))) {
        printer = reinterpret_cast<const wchar_t*>(dn) + dn->wDeviceOffset;
        GlobalUnlock(names.h);
      }
    }
    // Replaced by a copy of the dialog's settings, which also carry the number of copies, since
    // the block's handles are freed before the device context is made. A block too small for a
    // DEVMODEW leaves it empty.
    devmode.clear();
    if (dm.h) {
      const SIZE_T size = GlobalSize(dm.h);
      if (const void* p = GlobalLock(dm.h)) {
        if (size >= sizeof(DEVMODEW))
          devmode.assign(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + size);
        GlobalUnlock(dm.h);
      }
    }
    // Set only when the user chose a page range; otherwise both stay 0 and the whole report
    // prints.
    if (pd.Flags & PD_PAGENUMS) {
      first = pd.nFromPage;
      last = pd.nToPage;
    }
  }
  // Tested only now because the dialog may have supplied a printer where none was known before.
  if (printer.empty()) {
    g_lastError = "没有可用的打印机";
    return PrintOutcome::kNoPrinter;
  }
  HDC dc = CreateDCW(L"WINSPOOL", printer.c_str(), nullptr,
                     devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()));
  if (!dc) {
    Failed("CreateDC");
    return PrintOutcome::kFailed;
  }
  bool ok = PrintLayoutToDc(dc, layout, docName, options.outputFile, first, last);
  DeleteDC(dc);
  return ok ? PrintOutcome::kPrinted : PrintOutcome::kFailed;
}

}  // namespace kelvra
