/*
 * Builds the rig that lets tests drive the toolkit through real windows and read the results as
 * pixels. The kit and window class are set up on the first BaseKit call, and each TestWindow then
 * enters a record into the kit's window table that points at its own memory surfaces. Window
 * messages arrive at TestProc, which finds the TestWindow by handle and passes timer ticks to the
 * kit, which can route them to a control. TestControl logs what reaches it and paints into the
 * compose surface. Destroying a TestWindow takes its record out and renumbers those left.
 */
#include "skin/tests/base_fixture.h"

#include <commctrl.h>

namespace kelvra::test {

namespace {
const wchar_t kTestClass[] = L"KelvraBaseTestWindow";
std::map<HWND, TestWindow*>& Windows() {
  static std::map<HWND, TestWindow*> m;
  return m;
}

LRESULT CALLBACK TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = Windows().find(hwnd);
  TestWindow* self = it == Windows().end() ? nullptr : it->second;
  // The control id comes in wParam and its key code in lParam. Code 0 removes the entry, and the
  // answer is then 1 only if there was one to remove.
  if (self && message == MsgRegisterMnemonic) {
    int32_t id = static_cast<int32_t>(wParam), code = static_cast<int32_t>(lParam);
    if (code != 0) {
      self->mnemonics[id] = code;
      return 1;
    }
    return self->mnemonics.erase(id) ? 1 : 0;
  }
  if (self && message == WM_TIMER) {
    // The window's timer routing: window index low 16 bits, control index high 16 bits.
    uint32_t id = static_cast<uint32_t>(wParam);
    // Timer id 0x00030001 splits into window 1 and control 3.
    int32_t w = static_cast<int32_t>(id & 0xFFFF), c = static_cast<int32_t>(id >> 16);
    SkinKit& kit = BaseKit();
    if (kit.GetWindowField(w, WordRedrawLock) != 1 && kit.CheckWindowIndex(w, c)) {
      kit.SendToControl(w, c, hwnd, WM_TIMER, wParam, lParam, 1);
    }
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
}  // namespace

SkinKit& BaseKit() {
  // The kit is allocated once and never deleted, so it stays usable during static destruction.
  static SkinKit* kit = [] {
    auto* k = new SkinKit();
    k->StartSkinKit();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = TestProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kTestClass;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassExW(&wc);
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    return k;
  }();
  return *kit;
}

void Surface::Make(int w, int h) {
  width = w;
  height = h;
  dc = CreateCompatibleDC(nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  // Negative height puts the top row first, and 32-bit rows carry no padding, so pixel (x, y) sits
  // at y * width + x.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* p = nullptr;
  bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
  bits = static_cast<uint32_t*>(p);
  previous = SelectObject(dc, bitmap);
  gp::GdipCreateFromHDC(dc, &graphics);
  gp::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
  gp::GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
}

void Surface::Release() {
  if (!dc) return;
  // The graphics goes before the DC it draws on, and the old bitmap is selected back because a
  // bitmap still selected into a DC cannot be deleted.
  gp::GdipDeleteGraphics(graphics);
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  *this = Surface{};
}

uint32_t Surface::Pixel(int x, int y) const {
  // GDI+ and GDI may both hold back drawing, so both are flushed before the bits are read.
  // Coordinates outside the surface give 0, the same as a fully transparent black pixel.
  if (graphics) gp::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
  GdiFlush();
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return bits[static_cast<size_t>(y) * width + x];
}

void Surface::FillAll(uint32_t argb) {
  GdiFlush();
  for (int i = 0; i < width * height; ++i) bits[i] = argb;
}

TestWindow::TestWindow(const TestWindowOptions& o) {
  SkinKit& kit = BaseKit();
  hwnd = CreateWindowExW(o.alpha == -1 ? 0 : WS_EX_LAYERED, kTestClass, L"test",
                         WS_POPUP | WS_MAXIMIZEBOX | WS_MINIMIZEBOX | WS_SYSMENU, 100, 100,
                         o.width, o.height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Messages sent during creation come before this entry exists and so get default handling.
  Windows()[hwnd] = this;
  screen.Make(o.width, o.height);
  back.Make(o.width + 100, o.height + 100);
  background.Make(o.width, o.height);
  background.FillAll(o.background);
  back.FillAll(0);
  screen.FillAll(0xFF000000);
  auto rec = std::make_unique<WindowRecord>();
  RECT wr{};
  GetWindowRect(hwnd, &wr);
  rec->rect = RectI{wr.left, wr.top, wr.right, wr.bottom};
  // The record keeps the address of this member, so the TestWindow must stay in place for as long
  // as the record is in the table.
  rec->objectRef = &object;
  rec->drawOption = o.drawOption;
  rec->alpha = o.alpha;
  rec->hwnd = hwnd;
  rec->windowDc = screen.dc;
  rec->backgroundDc = background.dc;
  rec->backgroundGraphics = background.graphics;
  rec->composeDc = back.dc;
  rec->composeGraphics = back.graphics;
  if (o.alpha != -1) {
    layered.Make(o.width, o.height);
    layered.FillAll(0);
    rec->layeredDc = layered.dc;
    rec->layeredGraphics = layered.graphics;
  }
  object.cornerRadius = o.cornerRadius;
  if (o.tooltip) {
    object.tooltipWindow = CreateWindowExW(0, TOOLTIPS_CLASSW, L"", TTS_ALWAYSTIP, 0, 0, 0, 0,
                                           nullptr, nullptr, nullptr, nullptr);
  }
  kit.WindowTable.push_back(std::move(rec));
  // Indexes start at 1: the size after the push is the new window's index.
  object.windowIndex = static_cast<int32_t>(kit.WindowTable.size());
}

WindowRecord& TestWindow::Record() const { return *BaseKit().Window(object.windowIndex); }

TestWindow::~TestWindow() {
  SkinKit& kit = BaseKit();
  int32_t w = kit.FindWindowIndex(hwnd);
  if (w > 0) {
    object.redrawLock = 1;
    while (!kit.Window(w)->controls.empty()) {
      kit.RemoveControlRecord(w, kit.Window(w)->controls.back().controlId);
    }
    kit.WindowTable.erase(kit.WindowTable.begin() + (w - 1));
    // Erasing shifts the later records down. With three windows, removing 2 turns 3 into 2, so the
    // stored index in each window object and its controls is rewritten.
    for (int32_t n = static_cast<int32_t>(kit.WindowTable.size()); n >= 1; --n) {
      WindowRecord* r = kit.Window(n);
      for (auto& c : r->controls) c.control->windowIndex = n;
      r->objectRef->windowIndex = n;
    }
  }
  if (object.tooltipWindow) DestroyWindow(object.tooltipWindow);
  // Taken out of the map first, so messages sent by DestroyWindow no longer reach this
  // half-destroyed object.
  Windows().erase(hwnd);
  DestroyWindow(hwnd);
  screen.Release();
  back.Release();
  background.Release();
  layered.Release();
}

int32_t TestControl::HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam,
                                   int32_t w, int32_t c, int32_t standalone) {
  log.push_back(Delivered{message, wParam, lParam, w, c, standalone});
  if (message == WM_PAINT) {
    SkinKit& kit = Kit();
    RectF r = GetControlRect();
    kit.PaintBackgroundUnder(w, c, r, presentFirst, standalone);
    if (WindowRecord* win = kit.Window(w)) {
      GpSolidFill* brush = MakeSolidBrush(colour);
      // The inset comes off both sides: a width of 50 with inset 5 fills 40.
      gp::GdipFillRectangle(win->composeGraphics, brush, r.x + inset, r.y + inset,
                            r.width - 2 * inset, r.height - 2 * inset);
      gp::GdipDeleteBrush(brush);
    }
    kit.FinishControlPaint(w, c, r, noFade, standalone, presentNow, noPresent);
  }
  return result;
}

SkinSubroutine TestControl::OwnMethod(int n) {
  if (n == 2) return [](const SubroutineArgs& a) { return static_cast<int32_t>(a[0] * 2); };
  return {};
}

int TestControl::Count(uint32_t message) const {
  int n = 0;
  for (const auto& d : log) n += d.message == message;
  return n;
}

void Pump(int ms) {
  DWORD end = GetTickCount() + static_cast<DWORD>(ms);
  MSG msg;
  // The signed difference keeps the comparison right when the tick count wraps past 32 bits. The
  // time is checked only between drains of the queue, so a slow handler can make the wait longer
  // than asked.
  while (static_cast<int32_t>(end - GetTickCount()) > 0) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  }
}

bool TakePosted(HWND hwnd, UINT message, WPARAM* wParam) {
  MSG msg;
  // The same number as lower and upper bound leaves other posted messages queued. When nothing is
  // found, the caller's wParam is left unchanged.
  if (PeekMessageW(&msg, hwnd, message, message, PM_REMOVE)) {
    if (wParam) *wParam = msg.wParam;
    return true;
  }
  return false;
}

}  // namespace kelvra::test
