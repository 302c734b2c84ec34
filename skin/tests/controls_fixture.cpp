/*
 * Runs controls inside a real skinned window and lets tests look at the pixels they composed.
 * Input goes straight to the window procedure with SendMessageW, so its handling is over when the
 * call returns; posted messages and timers move on only while PumpFor runs. Pixel checks and saved
 * pictures both read the back buffer through BackPixel. All windows share the kit from BaseKit().
 * The rest supplies predictable input: fixed character widths for the edit logic, and PNG and GIF
 * bytes built in memory.
 */
#include "skin/tests/controls_fixture.h"

#include "core/text/text_convert.h"

namespace kelvra::test {

namespace {
const CLSID kPngEncoder = {
    0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
}

SkinWindowOptions SkinnedWindow::Plain() {
  SkinWindowOptions o;
  o.drawOption = 0;
  o.themeColour = RGB(60, 120, 200);
  o.captionButtonBits = 6;
  return o;
}

// The native window must exist before the skin is attached, and it is shown only after that, so
// its first paint is already skinned. The short pump handles what showing it has posted.
SkinnedWindow::SkinnedWindow(int width, int height, SkinWindowOptions options,
                             const std::string& background) {
  SkinKit& kit = BaseKit();
  // No platform move, size or menu loop may start inside a test.
  SkinWindowModalLoops().moveLoop = [](HWND) {};
  SkinWindowModalLoops().sizeLoop = [](HWND, int) {};
  SkinWindowModalLoops().systemMenu = [](HWND, HMENU, int, int) {};
  hwnd = CreateWindowExW(0, kSkinWindowClassName, L"controls", WS_POPUP | WS_SYSMENU, 100, 100,
                         width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  skin = std::make_unique<SkinWindow>(kit);
  skin->CreateSkinWindow(hwnd, background, options);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  PumpFor(20);
}

// The window may already have been destroyed by the test, hence the check. Destroying it here, in
// the body, means the skin member is still alive while the window handles its last messages.
SkinnedWindow::~SkinnedWindow() {
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  PumpFor(5);
}

int32_t SkinnedWindow::Index() const { return BaseKit().FindWindowIndex(hwnd); }
WindowRecord& SkinnedWindow::Record() const { return *BaseKit().Window(Index()); }

uint32_t SkinnedWindow::Back(int x, int y) const { return BackPixel(Record(), x, y); }

uint32_t BackPixel(const WindowRecord& rec, int x, int y) {
  // GDI+ and GDI may both hold drawing back; reading the bitmap memory without these two flushes
  // could return old pixels.
  gp::GdipFlush(rec.composeGraphics, Gdiplus::FlushIntentionSync);
  GdiFlush();
  HBITMAP bmp = static_cast<HBITMAP>(GetCurrentObject(rec.composeDc, OBJ_BITMAP));
  DIBSECTION ds{};
  // GetObjectW fills a whole DIBSECTION only for a DIB section. For another bitmap the result is
  // 0, which a caller cannot tell from a fully transparent pixel.
  if (GetObjectW(bmp, sizeof(ds), &ds) != sizeof(ds) || !ds.dsBm.bmBits) return 0;
  const int h = ds.dsBm.bmHeight, w = ds.dsBm.bmWidth;
  if (x < 0 || y < 0 || x >= w || y >= std::abs(h)) return 0;
  const int row = h > 0 ? h - 1 - y : y;  // bottom-up when the height is positive
  auto* bits = static_cast<uint32_t*>(ds.dsBm.bmBits);
  // Takes the bitmap as 32 bits per pixel, where rows of w pixels need no padding.
  return bits[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(x)];
}

// The real cursor is moved too, because the edit box takes its caret position from the cursor, not
// from the message. Adding client coordinates to the window corner works because the popup has no
// system frame: (40, 90) becomes (140, 190) on screen.
void SkinnedWindow::Mouse(UINT message, int x, int y, WPARAM keys) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  SetCursorPos(r.left + x, r.top + y);
  SendMessageW(hwnd, message, keys, MAKELPARAM(x, y));
}

void SkinnedWindow::Click(int x, int y) {
  Mouse(WM_MOUSEMOVE, x, y);
  Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, x, y);
}

// No WM_CHAR follows, since sent messages bypass TranslateMessage; typed text needs Char.
void SkinnedWindow::Key(WPARAM vk) {
  SendMessageW(hwnd, WM_KEYDOWN, vk, 1);
  SendMessageW(hwnd, WM_KEYUP, vk, 0xC0000001);
}

void SkinnedWindow::Char(wchar_t ch) { SendMessageW(hwnd, WM_CHAR, ch, 1); }

bool SkinnedWindow::Save(const std::string& fileName) const {
  return SaveBackBuffer(Record(), fileName);
}

bool SaveBackBuffer(const WindowRecord& rec, const std::string& fileName) {
  gp::GdipFlush(rec.composeGraphics, Gdiplus::FlushIntentionSync);
  GdiFlush();
  const int w = rec.Width(), h = rec.Height();
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = BackPixel(rec, x, y);
  // An opaque window's back buffer carries no alpha: show it as it is on screen.
  if (rec.alpha == -1) {
    for (uint32_t& p : pixels) p |= 0xFF000000u;
  }
  GpBitmap* view = nullptr;
  // The bitmap uses the vector's memory without copying it, so pixels must outlive view.
  gp::GdipCreateBitmapFromScan0(w, h, w * 4, PixelFormat32bppPARGB,
                                reinterpret_cast<BYTE*>(pixels.data()), &view);
  GpBitmap* out = nullptr;
  gp::GdipCreateBitmapFromScan0(w + 40, h + 40, 0, PixelFormat32bppARGB, nullptr, &out);
  GpGraphics* og = nullptr;
  gp::GdipGetImageGraphicsContext(out, &og);
  gp::GdipGraphicsClear(og, 0xFF7C9CB8);
  gp::GdipDrawImageRectI(og, view, 20, 20, w, h);
  gp::GdipDeleteGraphics(og);
  const std::wstring path = AnsiToWide(std::string(KELVRA_BINARY_DIR) + "/" + fileName);
  const bool ok = gp::GdipSaveImageToFile(out, path.c_str(), &kPngEncoder, nullptr) == GpOk;
  gp::GdipDisposeImage(out);
  gp::GdipDisposeImage(view);
  return ok;
}

float FakeMeasurer::Width(wchar_t c) const {
  // Tested first because the asterisk is also below 0x80 and would get 7. The different width
  // shows whether masks or real characters were measured: four masks give 36, "ab" plus a two-byte
  // character 26.
  if (c == L'*') return 9;
  return c < 0x80 ? 7.0f : 12.0f;
}

bool FakeMeasurer::MeasureString(const std::wstring& text, RectF& bounds) {
  ++calls;
  if (failAll) return false;
  float w = 0;
  for (wchar_t c : text) w += Width(c);
  bounds = RectF{0, 0, w, 14};
  return true;
}

bool FakeMeasurer::MeasureRange(const std::wstring& text, const RectF& layout, int32_t first,
                                int32_t length, RectF& bounds) {
  ++calls;
  // Negative values are refused before the casts, which would turn them into huge sizes. A range
  // starting at the end of the text fails even with length 0.
  if (failAll || first < 0 || length < 0 ||
      static_cast<size_t>(first) + static_cast<size_t>(length) > text.size() ||
      static_cast<size_t>(first) >= text.size()) {
    return false;
  }
  float x = layout.x;
  for (int32_t i = 0; i < first; ++i) x += Width(text[static_cast<size_t>(i)]);
  float w = 0;
  for (int32_t i = first; i < first + length; ++i) w += Width(text[static_cast<size_t>(i)]);
  bounds = RectF{x, layout.y, w, 14};
  return true;
}

void PumpFor(int ms) {
  // The end may wrap past zero; the signed difference in the loop condition copes. From
  // 0xFFFFFFFB, 10 ms end at 5, and the difference starts at -10.
  const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
  MSG msg;
  do {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(1);
  } while (static_cast<int32_t>(GetTickCount() - end) < 0);
}

std::string U8(const std::string& gbk) { return GbkToUtf8(gbk); }

}  // namespace kelvra::test

namespace kelvra::test {

std::string GradientPng(int w, int h, uint32_t top, uint32_t bottom, bool tile) {
  GpBitmap* bmp = nullptr;
  gp::GdipCreateBitmapFromScan0(w, h, 0, PixelFormat32bppARGB, nullptr, &bmp);
  GpGraphics* g = nullptr;
  gp::GdipGetImageGraphicsContext(bmp, &g);
  gp::GdipSetSmoothingMode(g, Gdiplus::SmoothingModeAntiAlias);
  gp::GdipGraphicsClear(g, tile ? 0 : top);
  if (!tile) {
    FillGradientRect(g, RectF{0, 0, static_cast<float>(w) + 1, static_cast<float>(h) + 1}, top,
                     bottom, 1);
  } else {
    RectF r{2, 2, static_cast<float>(w) - 3, static_cast<float>(h) - 3};
    GpPath* path = MakeRoundRectPath(r, 10);
    Gdiplus::PointF p1(0, 0), p2(0, static_cast<float>(h));
    Gdiplus::GpLineGradient* brush = nullptr;
    gp::GdipCreateLineBrush(&p1, &p2, top, bottom, Gdiplus::WrapModeTile, &brush);
    gp::GdipFillPath(g, brush, path);
    gp::GdipDeleteBrush(brush);
    GpPen* pen = MakePen(0xF0FFFFFF, 2);
    gp::GdipDrawPath(g, pen, path);
    gp::GdipDeletePen(pen);
    gp::GdipDeletePath(path);
    GpSolidFill* white = MakeSolidBrush(0xFFFFFFFF);
    const float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) / 2;
    gp::GdipFillEllipse(g, white, cx - 5, cy - 11, 10, 10);
    // Angles run clockwise from the right, so 180 plus a sweep of 180 is the upper half of the
    // box. In a 32 x 32 tile it spans y 17 to 27.
    gp::GdipFillPie(g, white, cx - 10, cy + 1, 20, 20, 180, 180);
    gp::GdipDeleteBrush(white);
  }
  gp::GdipDeleteGraphics(g);
  IStream* stream = nullptr;
  CreateStreamOnHGlobal(nullptr, TRUE, &stream);
  gp::GdipSaveImageToStream(bmp, stream, &kPngEncoder, nullptr);
  gp::GdipDisposeImage(bmp);
  STATSTG st{};
  stream->Stat(&st, STATFLAG_NONAME);
  std::string bytes(static_cast<size_t>(st.cbSize.QuadPart), '\0');
  LARGE_INTEGER zero{};
  // Saving leaves the position at the end; without the seek, Read would deliver nothing.
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
  stream->Release();
  return bytes;
}

std::string TwoFrameGif(uint8_t first, uint8_t second) {
  std::string g = "GIF89a";
  // The explicit lengths matter: these literals contain zero bytes, at which a plain conversion to
  // std::string would stop.
  g += std::string("\x01\x00\x01\x00\x80\x00\x00", 7);
  g += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
  g += std::string("\x21\xFF\x0B", 3) + "NETSCAPE2.0" + std::string("\x03\x01\x00\x00\x00", 5);
  auto frame = [&](uint8_t delay, uint8_t code) {
    g += std::string("\x21\xF9\x04\x00", 4);
    g.push_back(static_cast<char>(delay));
    g += std::string("\x00\x00\x00", 3);
    g += std::string("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    g += std::string("\x02\x02", 2);
    g.push_back(static_cast<char>(code));
    g += std::string("\x01\x00", 2);
  };
  frame(first, 0x44);
  frame(second, 0x4C);
  g += "\x3B";
  return g;
}

}  // namespace kelvra::test
