// Timed run under Wine (not a test): the roster window opened on 10,000 people, from the call to
// the first screen painted, against a floor measured in the same run: a plain Win32 window
// created maximised that reads the same rows from the same table and paints one screen of the
// same cells (14 columns, the rows the viewer shows) with plain GDI. Windows are drawn as the
// program draws them (a hidden window's redraws wait until it is shown). Prints the figures.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/crypto/keys.h"
#include "core/files/files.h"
#include "core/text/text_convert.h"
#include "personnel/personnel_module.h"
#include "personnel/roster_window.h"
#include "personnel/rules/roster_view.h"
#include "personnel/rules/sample_roster.h"
#include "runtime/tests/window_bench.h"
#include "shell/login_state.h"
#include "shell/shell.h"
#include "skin/window/skin_window.h"

namespace {

using namespace kelvra;
using namespace kelvra::bench;

void PlainScreen(HDC dc, const std::vector<std::vector<std::string>>& rows, int count) {
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
  HGDIOBJ old = SelectObject(dc, font);
  for (int i = 0; i < count && i < int(rows.size()); ++i) {
    const int y = 120 + i * 23;
    for (int c = 0; c < 14; ++c) {
      std::u16string t = GbkToUtf16(rows[size_t(i)][size_t(c)]);
      RECT r{c * 66, y, c * 66 + 66, y + 23};
      Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
      DrawTextW(dc, reinterpret_cast<const wchar_t*>(t.c_str()), int(t.size()), &r,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  SelectObject(dc, old);
  DeleteObject(font);
}

// The floor's window: paints the rows it was given in WM_PAINT.
struct PlainRoster {
  const std::vector<std::vector<std::string>>* rows = nullptr;
  int count = 0;
};

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    auto* p = reinterpret_cast<PlainRoster*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (p) PlainScreen(dc, *p->rows, p->count);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// From nothing to one screen of the roster on the screen: the rows read from the table, a
// maximised window made and painted.
double PlainRosterWindow(const personnel::FieldTable& shown, int count) {
  auto t0 = Clock::now();
  std::vector<std::vector<std::string>> rows = personnel::ReadRosterRows(
      PersonnelDatabase(), PersonnelFiles(), PersonnelFiles().RosterPath(), shown);
  PlainRoster data{&rows, count};
  return TimePlainWindow(t0, L"PlainRoster", PlainProc, L"花名册", &data, 1024, 700);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int people = argc > 1 ? _wtoi(argv[1]) : 10000;
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring dir = std::wstring(tmp) + L"kelvra-roster-bench";
  CreateDirectoryW(dir.c_str(), nullptr);
  std::string folder = Utf16ToGbk(std::u16string(dir.begin(), dir.end()));
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  SetProgramFolder(folder);
  // The program's pictures beside it, as in an installation: the window draws its skin.
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring built(exe);
  built = built.substr(0, built.find_last_of(L'\\'));
  built = built.substr(0, built.find_last_of(L'\\')) + L"\\program\\skin";
  std::string pictures = Utf16ToGbk(std::u16string(built.begin(), built.end()));
  std::string target = folder + "\\skin";
  if (!CopyFolderTree(pictures, target)) {
    std::printf("no skin pictures beside the build\n");
    return 1;
  }
  MakeFolder(folder + "\\rsk");
  MakeFolder(folder + "\\lsk");
  ConstructPersonnelObjects();
  InitModuleSkinKits();
  SkinWindow::DeferHiddenRedraws(true);
  LoginState& s = ModuleLoginState(SkinModule::Personnel);
  KeyMaterial m = DefaultKeyMaterial();
  std::vector<std::string> stored;
  BuildKeyTable(m.source, &stored, m.selector, &s.RunTimeKey);
  s.StoredTablePassword = stored.at(1);
  s.HrFolder = folder + "\\rsk";
  std::string bad = personnel::WriteSampleRoster(PersonnelDatabase(), PersonnelFiles(), people);
  if (!bad.empty()) {
    std::printf("no roster: %s\n", GbkToUtf8(bad).c_str());
    return 1;
  }
  personnel::FieldTable shown;
  for (const char* name : {"档案编号", "姓名", "在职职位", "文化程度", "所学专业", "岗位", "性别",
                           "出生年月", "职称", "民族", "婚况", "籍贯", "身高", "体重"})
    shown.push_back({name, "10", "1"});
  double readBest = 1e9;
  std::vector<std::vector<std::string>> rows;
  for (int run = 0; run < 3; ++run) {
    auto r0 = Clock::now();
    rows = personnel::ReadRosterRows(PersonnelDatabase(), PersonnelFiles(),
                                     PersonnelFiles().RosterPath(), shown);
    readBest = std::min(readBest, Ms(r0, Clock::now()));
  }

  double openBest = 1e9, openFirst = 0, plainBest = 1e9, floorBest = 1e9;
  int visible = 0;
  for (int run = 0; run < 5; ++run) {
    auto t0 = Clock::now();
    OpenRosterWindow();
    RosterWindow* w = OpenRosterWindowInstance();
    if (!w) return 1;
    UpdateWindow(w->Form().Hwnd());
    UpdateWindow(w->Viewer().Window());
    GdiFlush();
    auto t1 = Clock::now();
    openBest = std::min(openBest, Ms(t0, t1));
    if (run == 0) openFirst = Ms(t0, t1);
    visible = w->Viewer().VisibleRowCount();

    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 1280, 1024);
    HGDIOBJ old = SelectObject(mem, bmp);
    auto t2 = Clock::now();
    PlainScreen(mem, rows, visible);
    GdiFlush();
    plainBest = std::min(plainBest, Ms(t2, Clock::now()));
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    CloseModuleWindows();
    CloseRosterWindow();
    floorBest = std::min(floorBest, PlainRosterWindow(shown, visible));
  }
  std::printf("roster window open to first screen (%d people, %d rows shown): %.1f ms\n", people,
              visible, openBest);
  // The first opening in the process also scales the skin's pictures that later openings of
  // the same size and skin copy.
  std::printf("  (the first opening in the process:                              %.1f ms)\n",
              openFirst);
  std::printf("floor: a plain window created maximised, the rows read, one screen: %.1f ms\n",
              floorBest);
  std::printf("  (of which plain GDI of the cells into a bitmap:                %.1f ms)\n",
              plainBest);
  std::printf("  (of which the rows read from the table:                        %.1f ms)\n",
              readBest);
  std::printf("ratio ours / floor: %.2f (one thread each)\n",
              openBest / std::max(floorBest, 0.001));
  DestroyPersonnelObjects();
  std::error_code ec;
  DeleteFolderTree(folder);
  return 0;
}
