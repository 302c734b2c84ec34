// Runtime services: message box and input box driven by posted keys, the folder and file dialogs,
// the popup menu, the notification-area icon, the clipboard and starting programs.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "core/text/text_convert.h"
#include "runtime/clipboard.h"
#include "runtime/dialogs.h"
#include "runtime/printer.h"
#include "runtime/process.h"
#include "runtime/random.h"
#include "runtime/tests/test_support.h"
#include "runtime/tray.h"
#include "runtime/window.h"

namespace kelvra::rt {
namespace {

using test::Pump;
using test::PumpUntil;
using test::WhenWindow;

std::unique_ptr<Window> MakeOwner() {
  WindowSpec s;
  s.caption = "主窗口";
  s.width = 400;
  s.height = 300;
  auto w = std::make_unique<Window>(s);
  EXPECT_TRUE(w->Load());
  SetForegroundWindow(w->Hwnd());
  return w;
}

HWND IconControl(HWND box) {
  HWND icon = GetDlgItem(box, 0x440);  // Wine's message box
  return icon ? icon : GetDlgItem(box, 20);
}

TEST(ServicesTest, MessageBoxShowsTextTitleAndIconAndAnswersKeys) {
  auto owner = MakeOwner();
  struct Case {
    unsigned style;
    LPCWSTR icon;
  };
  for (Case c : {Case{kMsgIconError, IDI_HAND}, Case{kMsgIconQuestion, IDI_QUESTION},
                 Case{kMsgIconWarning, IDI_EXCLAMATION}, Case{kMsgIconInformation, IDI_ASTERISK}}) {
    SCOPED_TRACE(c.style);
    std::string text, title;
    bool owner_enabled = true, icon_matches = false;
    WhenWindow(L"#32770", "", [&](HWND box) {
      ASSERT_NE(box, nullptr);
      title = WindowTextOf(box);
      text = WindowTextOf(GetDlgItem(box, 0xFFFF));
      owner_enabled = IsWindowEnabled(owner->Hwnd()) != 0;
      HICON shown = reinterpret_cast<HICON>(SendMessageW(IconControl(box), STM_GETICON, 0, 0));
      icon_matches = shown == LoadIconW(nullptr, c.icon);
      test::PostKey(box, VK_RETURN);  // the dialog's keyboard handling takes it
    });
    int answer = RuntimeMessageBox(owner->Hwnd(), "密码错误", "", c.style);
    EXPECT_EQ(answer, kAnswerOk);
    EXPECT_EQ(text, "密码错误");
    EXPECT_EQ(title, "提示");  // the default title
    EXPECT_FALSE(owner_enabled);
    EXPECT_TRUE(icon_matches);
    EXPECT_TRUE(IsWindowEnabled(owner->Hwnd()));
  }

  // Esc answers 取消 in an OK/Cancel box; a button of a Yes/No box answers for itself
  WhenWindow(L"#32770", "确认", [&](HWND box) { test::PostKey(box, VK_ESCAPE); });
  EXPECT_EQ(
      RuntimeMessageBox(owner->Hwnd(), "是否关闭程序?", "确认", kMsgOkCancel | kMsgIconQuestion),
      kAnswerCancel);
  WhenWindow(L"#32770", "确认",
             [&](HWND box) { PostMessageW(GetDlgItem(box, IDNO), BM_CLICK, 0, 0); });
  EXPECT_EQ(RuntimeMessageBox(owner->Hwnd(), "继续?", "确认", kMsgYesNo), kAnswerNo);
}

TEST(ServicesTest, InputBoxTakesTypedTextAndCancels) {
  auto owner = MakeOwner();
  bool owner_enabled = true;
  std::string prompt_seen;
  WhenWindow(L"KelvraRuntimeWindow", "新建工资帐套", [&](HWND box) {
    ASSERT_NE(box, nullptr);
    owner_enabled = IsWindowEnabled(owner->Hwnd()) != 0;
    Window* w = Window::FromHandle(box);
    prompt_seen = (*w)["prompt"].Text();
    HWND edit = (*w)["text"].Hwnd();
    test::PostChars(edit, "二月工资");  // replaces the selected initial text
    test::PostKey(edit, VK_RETURN);
  });
  InputBoxResult r = InputBox(owner->Hwnd(), "填写帐套名称", "新建工资帐套", "旧名");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.text, "二月工资");
  EXPECT_EQ(prompt_seen, "填写帐套名称");
  EXPECT_FALSE(owner_enabled);
  EXPECT_TRUE(IsWindowEnabled(owner->Hwnd()));

  // the initial text comes back when confirmed unchanged, with the OK button
  WhenWindow(L"KelvraRuntimeWindow", "出生年月名称链接", [&](HWND box) {
    Window* w = Window::FromHandle(box);
    SendMessageW((*w)["ok"].Hwnd(), BM_CLICK, 0, 0);
  });
  r = InputBox(owner->Hwnd(), "填写出生年月在数据库中的名称", "出生年月名称链接", "出生年月");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.text, "出生年月");

  // masked: the edit box shows "*"; Esc cancels and gives no text
  LRESULT mask = 0;
  WhenWindow(L"KelvraRuntimeWindow", "修改密码", [&](HWND box) {
    HWND edit = (*Window::FromHandle(box))["text"].Hwnd();
    mask = SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0);
    test::PostChars(edit, "secret");
    test::PostKey(edit, VK_ESCAPE);
  });
  r = InputBox(owner->Hwnd(), "请输入修改密码", "修改密码", "", true);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, "");
  EXPECT_EQ(mask, L'*');

  // closed by its close box
  WhenWindow(L"KelvraRuntimeWindow", "关闭", [&](HWND box) { PostMessageW(box, WM_CLOSE, 0, 0); });
  r = InputBox(owner->Hwnd(), "x", "关闭", "y");
  EXPECT_FALSE(r.ok);
}

// The close button of a standard window's title bar: the cross of the title-bar glyph font,
// not a stand-in letter. A cross is the same mirrored left to right and top to bottom and
// reaches all four corners of its box; a letter is not and does not.
TEST(ServicesTest, StandardDialogShowsAWholeCloseGlyph) {
  auto owner = MakeOwner();
  std::vector<uint32_t> pixels;
  RECT box = {};
  RECT button = {};
  WhenWindow(L"KelvraRuntimeWindow", "修改密码", [&](HWND dialog) {
    test::SaveShot(dialog, test::OutputFolder() + "\\standard_dialog.png");
    // The close button sits at the right end of the title bar, right above the client area.
    RECT client;
    GetClientRect(dialog, &client);
    POINT corner = {client.right, client.top};
    ClientToScreen(dialog, &corner);
    button = {corner.x - GetSystemMetrics(SM_CXSIZE), corner.y - GetSystemMetrics(SM_CYCAPTION),
              corner.x, corner.y};
    GetWindowRect(dialog, &box);
    const int w = box.right - box.left, h = box.bottom - box.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, w, h, screen, box.left, box.top, SRCCOPY);
    GdiFlush();
    pixels.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + w * h);
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    PostMessageW(dialog, WM_CLOSE, 0, 0);
  });
  InputBox(owner->Hwnd(), "请输入修改密码", "修改密码", "", true);
  ASSERT_FALSE(pixels.empty());
  ASSERT_GT(button.right - button.left, 6) << "no close button reported";
  const int w = box.right - box.left;
  // The glyph: the dark pixels inside the button's face.
  auto dark = [&](int x, int y) {
    const uint32_t p = pixels[static_cast<size_t>(y) * w + x];
    const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    return (r * 3 + g * 6 + b) / 10 < 90;
  };
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
  // Three pixels in from the button's edges, past its raised frame.
  for (int y = button.top - box.top + 3; y < button.bottom - box.top - 3; ++y)
    for (int x = button.left - box.left + 3; x < button.right - box.left - 3; ++x)
      if (dark(x, y)) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  ASSERT_GE(x1, 0) << "the close button shows no glyph";
  const int gw = x1 - x0 + 1, gh = y1 - y0 + 1;
  EXPECT_GE(gw, 5);
  EXPECT_GE(gh, 5);
  int same = 0, all = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      ++all;
      same += dark(x, y) == dark(x1 - (x - x0), y) && dark(x, y) == dark(x, y1 - (y - y0));
    }
  EXPECT_GE(same * 10, all * 8) << "the glyph is not a cross (" << gw << "x" << gh << ")";
  EXPECT_TRUE(dark(x0, y0) || dark(x0 + 1, y0) || dark(x0, y0 + 1));
  EXPECT_TRUE(dark(x1, y1) || dark(x1 - 1, y1) || dark(x1, y1 - 1));
  EXPECT_TRUE(dark(x1, y0) || dark(x1 - 1, y0) || dark(x1, y0 + 1));
  EXPECT_TRUE(dark(x0, y1) || dark(x0 + 1, y1) || dark(x0, y1 - 1));
}

TEST(ServicesTest, FolderAndFileDialogs) {
  auto owner = MakeOwner();
  bool shown = false;
  WhenWindow(L"#32770", "", [&](HWND box) {
    shown = box != nullptr;
    if (box) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(BrowseForFolder(owner->Hwnd(), "请选择一个空白目录"), "");
  EXPECT_TRUE(shown);

  // a picture file chosen by typing its name into the open-file dialog
  std::string folder = test::OutputFolder();
  // a name of this run's own: a second copy of the tests running at once deletes its own file
  std::string file = folder + "\\照片" + std::to_string(GetCurrentProcessId()) + ".jpg";
  FILE* f = _wfopen(Wide(file).c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fputs("x", f);
  fclose(f);
  std::string filter_text;
  WhenWindow(L"#32770", "选择照片", [&](HWND box) {
    ASSERT_NE(box, nullptr);
    HWND types = GetDlgItem(box, 0x470);  // the file-type box
    if (types) {
      wchar_t t[128] = {};
      SendMessageW(types, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(t));
      filter_text = Narrow(t);
    }
    HWND name = GetDlgItem(box, 0x47C);  // the file-name box
    if (!name) name = GetDlgItem(box, 0x480);
    SetWindowTextW(name, Wide(file).c_str());
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  std::string chosen =
      OpenFileDialog(owner->Hwnd(), "选择照片", {{"图片文件", "*.JPG;*.BMP;*.GIF"}}, folder);
  EXPECT_EQ(chosen, file);
  EXPECT_EQ(filter_text, "图片文件");
  _wremove(Wide(file).c_str());
}

TEST(ServicesTest, PopupMenuByKeysAndThroughTheSeam) {
  auto owner = MakeOwner();
  std::vector<std::string> items = {"重新登陆", "-", "退出"};
  test::Later(200, [&]() {
    test::PostKey(owner->Hwnd(), VK_DOWN);
    test::PostKey(owner->Hwnd(), VK_DOWN);
    test::PostKey(owner->Hwnd(), VK_RETURN);
  });
  EXPECT_EQ(PopupMenu(owner->Hwnd(), items, 100, 100), 2);  // the separator counts
  test::Later(200, [&]() { test::PostKey(owner->Hwnd(), VK_ESCAPE); });
  EXPECT_EQ(PopupMenu(owner->Hwnd(), items, 100, 100), -1);

  std::vector<std::string> offered;
  SetPopupMenuSeam([&](const std::vector<std::string>& i) {
    offered = i;
    return 0;
  });
  EXPECT_EQ(PopupMenu(owner->Hwnd(), items), 0);
  EXPECT_EQ(offered, items);
  SetPopupMenuSeam(nullptr);
}

TEST(ServicesTest, TrayIconRaisesItsEvent) {
  TrayIcon tray;
  ASSERT_NE(tray.Hwnd(), nullptr);
  std::vector<UINT> events;
  tray.onEvent = [&](TrayIcon&, UINT m) { events.push_back(m); };
  bool shown = tray.Show(nullptr, "人事工资");
  EXPECT_EQ(tray.Shown(), shown);
  // the shell reports mouse events on the icon with the callback message
  PostMessageW(tray.Hwnd(), TrayIcon::kCallbackMessage, 1, WM_LBUTTONDBLCLK);
  PostMessageW(tray.Hwnd(), TrayIcon::kCallbackMessage, 1, WM_RBUTTONUP);
  Pump(50);
  EXPECT_EQ(events, (std::vector<UINT>{WM_LBUTTONDBLCLK, WM_RBUTTONUP}));
  tray.Remove();
  EXPECT_FALSE(tray.Shown());
}

TEST(ServicesTest, ClipboardKeepsGbkTexts) {
  const std::string text = "工资表\t合计 100.50\r\n第二行";
  ASSERT_TRUE(SetClipboardText(nullptr, text));
  auto back = GetClipboardText(nullptr);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, text);
  // what other programs read: CF_TEXT is the GBK bytes, CF_UNICODETEXT the same characters
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE a = GetClipboardData(CF_TEXT);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(a))), text);
  GlobalUnlock(a);
  HANDLE w = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(w))), GbkToUtf16(text));
  GlobalUnlock(w);
  // a text put by another program as CF_TEXT only is read as GBK
  EmptyClipboard();
  std::string gbk = "部门";
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, gbk.size() + 1);
  memcpy(GlobalLock(mem), gbk.c_str(), gbk.size() + 1);
  GlobalUnlock(mem);
  SetClipboardData(CF_TEXT, mem);
  CloseClipboard();
  back = GetClipboardText(nullptr);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, "部门");
  // no text at all
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_FALSE(GetClipboardText(nullptr).has_value());
}

TEST(ServicesTest, ProgramsStartOnlyByFullPath) {
  wchar_t sys[MAX_PATH] = {};
  GetSystemDirectoryW(sys, MAX_PATH);
  std::string cmd = Narrow(sys) + "\\cmd.exe";
  auto code = RunProgramAndWait(cmd, "/c exit 7", 20000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 7u);
  EXPECT_FALSE(SpawnProgram("cmd.exe", "/c exit 0"));  // not searched for
  EXPECT_FALSE(RunProgramAndWait("..\\cmd.exe", "", 1000).has_value());
  EXPECT_FALSE(SpawnProgram(Narrow(sys) + "\\no-such-program.exe"));

  // started without waiting: it leaves a file behind
  std::string marker =
      test::OutputFolder() + "\\spawned 标记" + std::to_string(GetCurrentProcessId()) + ".txt";
  _wremove(Wide(marker).c_str());
  ASSERT_TRUE(SpawnProgram(cmd, "/c echo x> " + QuoteArgument(marker)));
  EXPECT_TRUE(PumpUntil(
      [&] { return GetFileAttributesW(Wide(marker).c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000));
  _wremove(Wide(marker).c_str());

  EXPECT_EQ(QuoteArgument("plain"), "plain");
  EXPECT_EQ(QuoteArgument("a b"), "\"a b\"");
  EXPECT_EQ(QuoteArgument("say \"hi\""), "\"say \\\"hi\\\"\"");
  EXPECT_EQ(QuoteArgument("C:\\dir with space\\"), "\"C:\\dir with space\\\\\"");
  EXPECT_EQ(QuoteArgument(""), "\"\"");
}

TEST(ServicesTest, RandomIntegersStayInTheirInclusiveRange) {
  std::vector<int> seen(7, 0);
  for (int i = 0; i < 600; ++i) {
    int n = RandomInteger(1, 6);  // a skin picture number
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 6);
    ++seen[static_cast<size_t>(n)];
  }
  for (int n = 1; n <= 6; ++n) EXPECT_GT(seen[static_cast<size_t>(n)], 0) << n;
  EXPECT_EQ(RandomInteger(5, 5), 5);
  int swapped = RandomInteger(40000, 30000);
  EXPECT_GE(swapped, 30000);
  EXPECT_LE(swapped, 40000);
  SeedRandom(99);
  std::vector<int> first;
  for (int i = 0; i < 5; ++i) first.push_back(RandomInteger(10000000, 49000000));
  SeedRandom(99);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(RandomInteger(10000000, 49000000), first[static_cast<size_t>(i)]);
}

// The print-settings dialog lists the default printer's paper names, or keeps its designed
// items when there are none (the test prefix has no printer).
TEST(ServicesTest, DefaultPrinterPaperNamesOrNone) {
  std::string printer = DefaultPrinterName();
  std::vector<std::string> papers = DefaultPrinterPaperNames();
  if (printer.empty()) {
    EXPECT_TRUE(papers.empty());
  } else {
    for (const std::string& name : papers) {
      EXPECT_FALSE(name.empty());
      EXPECT_LE(GbkToUtf16(name).size(), 64u);
    }
  }
}

TEST(ServicesTest, ProgramFolderHoldsTheRunningProgram) {
  std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '\\');
  EXPECT_NE(GetFileAttributesW(Wide(folder + "\\runtime_tests.exe").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace kelvra::rt
