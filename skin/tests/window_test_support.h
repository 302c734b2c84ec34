// Test rig of the skinned window container: a top-level test window whose own procedure logs
// what reaches it, a logging control class, logging hooks and modal loops replaced by loggers.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <objidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "skin/base/skin_kit.h"
#include "skin/window/skin_window.h"

namespace kelvra::wintest {

inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
inline void Note(const std::string& s) { Log().push_back(s); }

struct PrevMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
inline std::vector<PrevMessage>& PrevLog() {
  static std::vector<PrevMessage> log;
  return log;
}
inline int PrevCount(UINT message) {
  return static_cast<int>(
      std::count_if(PrevLog().begin(), PrevLog().end(),
                    [&](const PrevMessage& m) { return m.message == message; }));
}

inline std::vector<int>& Sleeps() {
  static std::vector<int> s;
  return s;
}

// The test window's own procedure: what the container passes on arrives here.
inline LRESULT CALLBACK PreviousProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  PrevLog().push_back({message, wParam, lParam});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

inline SkinKit& TestKit() {
  static SkinKit kit;
  static bool started = [] {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    kit.StartSkinKit();
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = PreviousProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.lpszClassName = L"KelvraSkinTestWindow";
    RegisterClassW(&wc);
    return true;
  }();
  (void)started;
  return kit;
}

inline HWND MakeTestWindow(int x = 100, int y = 100, int w = 400, int h = 300,
                           DWORD style = WS_OVERLAPPEDWINDOW, const wchar_t* title = L"test") {
  TestKit();
  return CreateWindowExW(0, L"KelvraSkinTestWindow", title, style, x, y, w, h, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

inline std::string MessageName(uint32_t m) {
  switch (m) {
    case WM_PAINT:
      return "paint";
    case WM_MOUSEMOVE:
      return "move";
    case WM_LBUTTONDOWN:
      return "ldown";
    case WM_LBUTTONUP:
      return "lup";
    case WM_LBUTTONDBLCLK:
      return "dblclk";
    case WM_RBUTTONDOWN:
      return "rdown";
    case WM_RBUTTONUP:
      return "rup";
    case WM_KEYDOWN:
      return "keydown";
    case WM_KEYUP:
      return "keyup";
    case WM_CHAR:
      return "char";
    case WM_TIMER:
      return "timer";
    case WM_MOUSEWHEEL:
      return "wheel";
    case WM_DESTROY:
      return "destroy";
    case MsgControlClick:
      return "click";
    case MsgNextPage:
      return "nextpage";
    case MsgControlHidden:
      return "hidden";
    case MsgControlShown:
      return "shown";
    default:
      return std::to_string(m);
  }
}

// A control that logs every message: "<name> <message> <wParam> <lParam>".
class LogControl : public SkinControl {
 public:
  LogControl(SkinKit& kit, std::string name) : SkinControl(kit), name(std::move(name)) {}
  int32_t Create(HWND hwnd, const RectF& r, int32_t kind, int32_t visible = 1, int32_t tabStop = 1,
                 int32_t cursorId = CursorArrow) {
    RegisterControl(hwnd, r, kind, visible, tabStop, cursorId);
    return controlId;
  }
  int32_t HandleMessage(HWND, uint32_t message, WPARAM wParam, LPARAM lParam, int32_t, int32_t,
                        int32_t standalone) override {
    if (message == WM_PAINT && !logPaints) return 0;
    Note(name + " " + MessageName(message) + " " + std::to_string(static_cast<long long>(wParam)) +
         " " + std::to_string(static_cast<long long>(lParam)) +
         (message == WM_TIMER ? " s" + std::to_string(standalone) : ""));
    if (onMessage) onMessage(message);
    return answer;
  }
  std::string name;
  bool logPaints = true;
  int32_t answer = 0;
  std::function<void(uint32_t)> onMessage;
};

inline std::string ControlName(SkinControl* c) {
  if (auto* l = dynamic_cast<LogControl*>(c)) return l->name;
  if (dynamic_cast<SkinCaptionButton*>(c)) return "caption";
  if (dynamic_cast<WindowIconPicture*>(c)) return "icon";
  return "?";
}

inline ControlEventHook LogHook(const std::string& event) {
  return [event](HWND, int32_t id, SkinControl* c, int32_t kind) {
    Note("hook " + event + " " + ControlName(c) + " kind" + std::to_string(kind));
  };
}

// Binds every control hook of the window to a logger.
inline void BindLoggingHooks(SkinWindow& w) {
  w.SetMouseEnterHandler(LogHook("enter"));
  w.SetMouseLeaveHandler(LogHook("leave"));
  w.SetMouseDownHandler(LogHook("down"));
  w.SetMouseUpHandler(LogHook("up"));
  w.SetClickHandler(LogHook("click"));
  w.SetDoubleClickHandler(LogHook("dblclick"));
  w.SetRightMouseDownHandler(LogHook("rdown"));
  w.SetRightMouseUpHandler(LogHook("rup"));
  w.SetFocusGainedHandler(LogHook("gained"));
  w.SetFocusLostHandler(LogHook("lost"));
}

inline void ReplaceModalLoops() {
  SkinWindowLoops& loops = SkinWindowModalLoops();
  loops.moveLoop = [](HWND) { Note("loop move"); };
  loops.sizeLoop = [](HWND, int zone) { Note("loop size " + std::to_string(zone)); };
  loops.systemMenu = [](HWND, HMENU, int x, int y) {
    Note("loop menu " + std::to_string(x) + " " + std::to_string(y));
  };
  loops.sleep = [](int ms) { Sleeps().push_back(ms); };
}

// Entries of the log that start with a prefix, in order.
inline std::vector<std::string> Matching(const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& s : Log())
    if (s.rfind(prefix, 0) == 0) out.push_back(s);
  return out;
}
// The log without the plain repaints (paint 0 -1) that full redraws and area repaints send.
inline std::vector<std::string> Events() {
  std::vector<std::string> out;
  for (const auto& s : Log())
    if (s.find(" paint 0 -1") == std::string::npos) out.push_back(s);
  return out;
}
inline std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& e : v) s += e + "\n";
  return s;
}

// Colour bytes equal within one step (alpha 254 drawing rounds to 254).
inline bool NearRgb(uint32_t argb, uint32_t rgb) {
  for (int shift : {0, 8, 16}) {
    int a = static_cast<int>((argb >> shift) & 0xFF), b = static_cast<int>((rgb >> shift) & 0xFF);
    if (a - b > 1 || b - a > 1) return false;
  }
  return true;
}

inline LPARAM Pt(int x, int y) { return static_cast<LPARAM>(PackPoint(x, y)); }

inline void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Makes the (hidden) window the active one with the keyboard focus, so that a SetFocus of the
// container does not activate it again in the middle of a test.
inline void Activate(HWND hwnd) {
  SetActiveWindow(hwnd);
  SetFocus(hwnd);
  Pump();
}

// A PNG of the given size filled with one colour, with optional single pixels set apart.
struct PixelSet {
  int x, y;
  uint32_t argb;
};
inline std::string MakePng(int w, int h, uint32_t fill, const std::vector<PixelSet>& pixels = {}) {
  TestKit();
  Gdiplus::GpBitmap* bmp = nullptr;
  gp::GdipCreateBitmapFromScan0(w, h, 0, PixelFormat32bppARGB, nullptr, &bmp);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) gp::GdipBitmapSetPixel(bmp, x, y, fill);
  for (const auto& p : pixels) gp::GdipBitmapSetPixel(bmp, p.x, p.y, p.argb);
  IStream* stream = nullptr;
  CreateStreamOnHGlobal(nullptr, TRUE, &stream);
  CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
  gp::GdipSaveImageToStream(bmp, stream, &png, nullptr);
  gp::GdipDisposeImage(bmp);
  HGLOBAL mem = nullptr;
  GetHGlobalFromStream(stream, &mem);
  STATSTG st{};
  stream->Stat(&st, STATFLAG_NONAME);
  std::string bytes(static_cast<size_t>(st.cbSize.QuadPart), '\0');
  void* p = GlobalLock(mem);
  memcpy(bytes.data(), p, bytes.size());
  GlobalUnlock(mem);
  stream->Release();
  return bytes;
}

// A pixel (ARGB as the DIB holds it) of a DIB section, y from the top.
inline uint32_t DibPixel(HBITMAP dib, int x, int y) {
  DIBSECTION ds{};
  if (GetObjectW(dib, sizeof(ds), &ds) != sizeof(ds) || !ds.dsBm.bmBits) return 0xDEADBEEF;
  int h = ds.dsBm.bmHeight;
  if (x < 0 || y < 0 || x >= ds.dsBm.bmWidth || y >= h) return 0xDEADBEEF;
  const auto* row = static_cast<const uint8_t*>(ds.dsBm.bmBits) +
                    static_cast<size_t>(h - 1 - y) * static_cast<size_t>(ds.dsBm.bmWidthBytes);
  uint32_t v;
  memcpy(&v, row + x * 4, 4);
  return v;
}
inline uint32_t Rgb(uint32_t argb) { return argb & 0x00FFFFFF; }

// Saves the top-left w x h of a DIB section as a PNG (alpha kept).
inline bool SaveDibPng(HBITMAP dib, int w, int h, const std::wstring& path) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = DibPixel(dib, x, y);
  Gdiplus::GpBitmap* bmp = nullptr;
  if (gp::GdipCreateBitmapFromScan0(w, h, w * 4, PixelFormat32bppARGB,
                                    reinterpret_cast<BYTE*>(px.data()), &bmp) != GpOk)
    return false;
  CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
  bool ok = gp::GdipSaveImageToFile(bmp, path.c_str(), &png, nullptr) == GpOk;
  gp::GdipDisposeImage(bmp);
  return ok;
}

// Fixture: fresh logs, loops replaced, every window made in the test destroyed at its end.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestKit();
    Log().clear();
    PrevLog().clear();
    Sleeps().clear();
    ReplaceModalLoops();
    BYTE keys[256] = {};
    SetKeyboardState(keys);
  }
  void TearDown() override {
    for (HWND h : windows_)
      if (IsWindow(h)) DestroyWindow(h);
    Pump();
    ResetSkinWindowModalLoops();
    BYTE keys[256] = {};
    SetKeyboardState(keys);
  }
  // A skinned test window; the object lives until the end of the test.
  SkinWindow& Skinned(HWND hwnd, const std::string& image = {},
                      const SkinWindowOptions& options = {}, bool hooks = true) {
    windows_.push_back(hwnd);
    objects_.push_back(std::make_unique<SkinWindow>(TestKit()));
    SkinWindow& w = *objects_.back();
    if (hooks) BindLoggingHooks(w);
    w.CreateSkinWindow(hwnd, image, options);
    return w;
  }
  LogControl& Control(SkinWindow& w, const std::string& name, const RectF& r,
                      int32_t kind = KindPushButton, int32_t visible = 1, int32_t tabStop = 1,
                      int32_t cursorId = CursorArrow) {
    controls_.push_back(std::make_unique<LogControl>(TestKit(), name));
    LogControl& c = *controls_.back();
    c.Create(w.Record()->hwnd, r, kind, visible, tabStop, cursorId);
    return c;
  }
  void Hold(int vk, bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[vk] = down ? 0x80 : 0;
    SetKeyboardState(keys);
  }

  std::vector<HWND> windows_;
  // Controls outlive the window objects' detach (declared first, destroyed last).
  std::vector<std::unique_ptr<LogControl>> controls_;
  std::vector<std::unique_ptr<SkinWindow>> objects_;
};

}  // namespace kelvra::wintest
