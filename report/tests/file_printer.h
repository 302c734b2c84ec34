// Tests: a file printer of our own, so that print jobs can be checked under Wine, which has no
// printer here. Header only; included by the Windows tests that print.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kelvra {
namespace testing_printer {

// A file printer of our own: the Wine PostScript driver with a small PPD written here, on the
// port FILE:, so that a job's output lands in the file the document names.
inline const char kTestPpd[] =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: "
    "English\n"
    "*LanguageEncoding: ISOLatin1\n*PCFileName: \"KELVRA.PPD\"\n*Manufacturer: \"Kelvra\"\n"
    "*Product: \"(Kelvra Test File)\"\n*ModelName: \"Kelvra Test File\"\n*ShortNickName: \"Kelvra "
    "Test File\"\n"
    "*NickName: \"Kelvra Test File\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: "
    "\"3\"\n*ColorDevice: True\n"
    "*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n*TTRasterizer: Type42\n"
    "*DefaultResolution: 300dpi\n*OpenUI *PageSize/Media Size: PickOne\n*DefaultPageSize: A4\n"
    "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
    "*PageSize A3/A3: \"<</PageSize[842 1191]>>setpagedevice\"\n"
    "*PageSize Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageSize\n"
    "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n*PaperDimension A3/A3: \"842 "
    "1191\"\n"
    "*PaperDimension Letter/Letter: \"612 792\"\n*DefaultImageableArea: A4\n"
    "*ImageableArea A4/A4: \"18 18 577 824\"\n*ImageableArea A3/A3: \"18 18 824 1173\"\n"
    "*ImageableArea Letter/Letter: \"18 18 594 774\"\n";
inline constexpr wchar_t kTestPrinter[] = L"Kelvra Test File";

// A second file printer whose only paper is the continuous form paper 24.1 x 30.48 cm
// (683 x 864 points).
inline const char kContinuousPpd[] =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: "
    "English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"KELVRAC.PPD\"\n*Manufacturer: "
    "\"Kelvra\"\n*Product: \"(Kelvra Test Continuous)\"\n*ModelName: \"Kelvra Test Continuous\"\n"
    "*ShortNickName: \"Kelvra Test Continuous\"\n*NickName: \"Kelvra Test Continuous\"\n"
    "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n"
    "*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n*TTRasterizer: Type42\n"
    "*DefaultResolution: 300dpi\n*OpenUI *PageSize/Media Size: PickOne\n*DefaultPageSize: Cont241\n"
    "*PageSize Cont241/Continuous 241 x 305 mm: \"<</PageSize[683 864]>>setpagedevice\"\n"
    "*CloseUI: *PageSize\n*DefaultPaperDimension: Cont241\n"
    "*PaperDimension Cont241/Continuous 241 x 305 mm: \"683 864\"\n"
    "*DefaultImageableArea: Cont241\n"
    "*ImageableArea Cont241/Continuous 241 x 305 mm: \"9 9 674 855\"\n";
inline constexpr wchar_t kContinuousPrinter[] = L"Kelvra Test Continuous";

inline bool PrinterExists(const wchar_t* name = kTestPrinter) {
  HANDLE existing = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name), &existing, nullptr)) return false;
  ClosePrinter(existing);
  return true;
}

inline bool AddFilePrinter(const wchar_t* name = kTestPrinter, const char* ppdText = kTestPpd,
                           const wchar_t* ppdFile = L"kelvra_test.ppd",
                           const wchar_t* driver = L"Kelvra Test File Driver") {
  wchar_t dir[MAX_PATH] = {};
  DWORD need = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir,
                                  &need))
    return false;
  std::wstring ppd = std::wstring(dir) + L"\\" + ppdFile;
  HANDLE f = CreateFileW(ppd.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(f, ppdText, static_cast<DWORD>(strlen(ppdText)), &written, nullptr);
  CloseHandle(f);
  DRIVER_INFO_3W di{};
  di.cVersion = 3;
  di.pName = const_cast<LPWSTR>(driver);
  di.pDriverPath = const_cast<LPWSTR>(L"wineps.drv");
  di.pDataFile = ppd.data();
  di.pConfigFile = const_cast<LPWSTR>(L"wineps.drv");
  AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&di));
  PRINTER_INFO_2W pi{};
  pi.pPrinterName = const_cast<LPWSTR>(name);
  pi.pPortName = const_cast<LPWSTR>(L"FILE:");
  pi.pDriverName = const_cast<LPWSTR>(driver);
  pi.pPrintProcessor = const_cast<LPWSTR>(L"WinPrint");
  pi.pDatatype = const_cast<LPWSTR>(L"RAW");
  pi.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
  if (!h) return false;
  ClosePrinter(h);
  return true;
}

// Wine numbers print jobs per process, so two test programs printing at the same moment can
// collide on a spool file: test prints hold this lock (a named mutex shared by the programs).
class PrintLock {
 public:
  PrintLock() : h_(CreateMutexW(nullptr, FALSE, L"KelvraTestPrinterLock")) {
    if (h_) WaitForSingleObject(h_, 60000);
  }
  ~PrintLock() {
    if (h_) {
      ReleaseMutex(h_);
      CloseHandle(h_);
    }
  }
  PrintLock(const PrintLock&) = delete;
  PrintLock& operator=(const PrintLock&) = delete;

 private:
  HANDLE h_;
};

// Another test program may be adding it at the same moment: a failed add is checked again.
inline bool InstallFilePrinter() {
  if (PrinterExists()) return true;
  if (AddFilePrinter()) return true;
  Sleep(500);
  return PrinterExists();
}
inline bool InstallContinuousPrinter() {
  auto add = [] {
    return AddFilePrinter(kContinuousPrinter, kContinuousPpd, L"kelvra_continuous.ppd",
                          L"Kelvra Test Continuous Driver");
  };
  if (PrinterExists(kContinuousPrinter)) return true;
  if (add()) return true;
  Sleep(500);
  return PrinterExists(kContinuousPrinter);
}

// What a printed PostScript file of the file printer draws, read back page by page: the
// printable area in device dots (the driver's origin is its top-left corner, y downwards) and
// the extent of every point the pages move to, draw lines to or clip text into.
struct PrintedPage {
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  int points = 0;
};
struct PrintedJob {
  double width = 0, height = 0;  // the printable area in dots
  double paperWidthPt = 0, paperHeightPt = 0;
  std::vector<PrintedPage> pages;
  // The driver writes its bounding box in whole points, rounded inwards: one point of slack.
  bool Inside(const PrintedPage& p) const {
    const double slack = 300.0 / 72;
    return p.points > 0 && p.minX >= -slack && p.minY >= -slack && p.maxX <= width + slack &&
           p.maxY <= height + slack;
  }
};
inline PrintedJob ReadPrintedJob(const std::string& ps) {
  PrintedJob job;
  std::istringstream in(ps);
  std::string line;
  double dpi = 300;
  std::vector<double> nums;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    double a, b, c, d;
    if (line.rfind("%%BoundingBox:", 0) == 0 &&
        std::sscanf(line.c_str() + 14, "%lf %lf %lf %lf", &a, &b, &c, &d) == 4) {
      job.width = (c - a) * dpi / 72;
      job.height = (d - b) * dpi / 72;
      continue;
    }
    if (line.rfind("<</PageSize[", 0) == 0 &&
        std::sscanf(line.c_str() + 12, "%lf %lf", &a, &b) == 2) {
      job.paperWidthPt = a, job.paperHeightPt = b;
      continue;
    }
    if (line.rfind("%%Page: ", 0) == 0) {
      job.pages.emplace_back();
      continue;
    }
    if (job.pages.empty()) continue;
    std::istringstream words(line);
    std::string w;
    nums.clear();
    while (words >> w) {
      PrintedPage& p = job.pages.back();
      auto add = [&](double x, double y) {
        p.minX = std::min(p.minX, x), p.maxX = std::max(p.maxX, x);
        p.minY = std::min(p.minY, y), p.maxY = std::max(p.maxY, y);
        ++p.points;
      };
      if ((w == "moveto" || w == "lineto") && nums.size() >= 2) {
        add(nums[nums.size() - 2], nums[nums.size() - 1]);
      } else if (w == "rectclip" && nums.size() >= 4) {
        const double x = nums[nums.size() - 4], y = nums[nums.size() - 3];
        add(x, y);
        add(x + nums[nums.size() - 2], y + nums[nums.size() - 1]);
      }
      char* end = nullptr;
      const double v = std::strtod(w.c_str(), &end);
      if (end && *end == '\0' && end != w.c_str())
        nums.push_back(v);
      else
        nums.clear();
    }
  }
  return job;
}

// Answers the dialogs a print opens, from a thread of its own while the print runs modally on
// the test's thread: the print dialog gets 确定, a dialog asking for the output file gets
// `file` typed into its name box and 确定. Records the title of every dialog it answered.
class PrintDialogAnswerer {
 public:
  explicit PrintDialogAnswerer(std::wstring file) : file_(std::move(file)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~PrintDialogAnswerer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  PrintDialogAnswerer(const PrintDialogAnswerer&) = delete;
  PrintDialogAnswerer& operator=(const PrintDialogAnswerer&) = delete;
  // Titles of the dialogs answered so far (call after the print returned).
  std::vector<std::wstring> Answered() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return answered_;
  }

 private:
  static BOOL CALLBACK Found(HWND hwnd, LPARAM self) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    if (pid == GetCurrentProcessId() && IsWindowVisible(hwnd) && wcscmp(cls, L"#32770") == 0)
      reinterpret_cast<PrintDialogAnswerer*>(self)->found_.push_back(hwnd);
    return TRUE;
  }
  // The file dialog's name box: the edit control (or the combo box's edit) with id 0x47C or
  // 0x480, else the dialog's first edit box.
  static HWND NameBox(HWND dlg) {
    for (int id : {0x47C, 0x480}) {
      HWND c = GetDlgItem(dlg, id);
      if (!c) continue;
      wchar_t cls[32] = {};
      GetClassNameW(c, cls, 32);
      if (_wcsicmp(cls, L"ComboBoxEx32") == 0 || _wcsicmp(cls, L"ComboBox") == 0) {
        HWND e = FindWindowExW(c, nullptr, L"Edit", nullptr);
        if (!e)
          e = FindWindowExW(FindWindowExW(c, nullptr, L"ComboBox", nullptr), nullptr, L"Edit",
                            nullptr);
        if (e) return e;
      }
      if (_wcsicmp(cls, L"Edit") == 0) return c;
    }
    // The spooler's own "print to file" box: its one edit box.
    return FindWindowExW(dlg, nullptr, L"Edit", nullptr);
  }
  void Run() {
    const DWORD until = GetTickCount() + 30000;
    while (!stop_ && GetTickCount() < until) {
      found_.clear();
      EnumWindows(Found, reinterpret_cast<LPARAM>(this));
      for (HWND dlg : found_) {
        bool done = false;
        for (HWND seen : handled_) done = done || seen == dlg;
        if (done) continue;
        Sleep(300);  // let the dialog finish its start
        wchar_t title[128] = {};
        GetWindowTextW(dlg, title, 128);
        // The print dialog (its printer box cmb4, 0x473) has page boxes, no file name.
        HWND name = GetDlgItem(dlg, 0x473) ? nullptr : NameBox(dlg);
        if (name) {
          SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file_.c_str()));
        }
        handled_.push_back(dlg);
        answered_.push_back(title);
        PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
      }
      Sleep(50);
    }
  }

  std::wstring file_;
  std::atomic<bool> stop_{false};
  std::vector<HWND> found_, handled_;
  std::vector<std::wstring> answered_;
  std::thread thread_;
};

// A build-folder path as Wine sees it.
inline std::wstring WinPath(const std::string& unixPath) {
  std::wstring w = L"Z:";
  for (char c : unixPath)
    w += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
  return w;
}

// <build folder>/<name>, the folder a test writes its pages, prints and screenshots into; made
// when missing.
inline std::string TestOutDir(const std::string& name) {
  std::string dir = std::string(KELVRA_BINARY_DIR) + "/" + name;
  CreateDirectoryW(WinPath(dir).c_str(), nullptr);
  return dir;
}

}  // namespace testing_printer
}  // namespace kelvra
