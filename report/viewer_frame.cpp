/*
 * Captures the border and scroll bar pixels of a window from the screen and copies them back onto
 * a window whose frame state is equal. ReadViewerFrameState makes the key, DrawKeptViewerFrame
 * looks it up and copies the bitmaps, and KeepViewerFrame stores a frame that has already been
 * painted, so it belongs after the drawing. They share one short list of frames without a lock, so
 * the calls must stay on one thread. The list owns the bitmaps as plain GDI handles.
 */
#include "report/viewer_frame.h"

#include <uxtheme.h>

#include <vector>

namespace kelvra {

namespace {

// A band of the frame: its place in the window and its pixels.
struct Band {
  RECT rect{};
  HBITMAP bitmap = nullptr;
};

struct KeptFrame {
  ViewerFrameState state;
  std::vector<Band> bands;
};

// Kept for the process, used on the thread that paints the windows.
constexpr size_t kKeptFramesAtMost = 4;
std::vector<KeptFrame>& KeptFrames() {
  static std::vector<KeptFrame>& frames = *new std::vector<KeptFrame>;  // windows may go at exit
  return frames;
}
int framesDrawn = 0;

// Band and KeptFrame have no destructors, so a frame dropped without this call leaks its bitmaps.
// A copied Band shares the handle, which must be deleted once.
void FreeFrame(KeptFrame& frame) {
  for (Band& b : frame.bands)
    if (b.bitmap) DeleteObject(b.bitmap);
  frame.bands.clear();
}

// The four bands between the window's edge and its client area, in window coordinates.
std::vector<RECT> FrameBands(const ViewerFrameState& s) {
  std::vector<RECT> bands;
  const RECT& c = s.client;
  // Top and bottom run the full width and the sides fill only the height between them, so no pixel
  // is in two bands. For a 200 x 100 window with client {2, 2, 181, 98} the right band is {181, 2,
  // 200, 98}. A side without thickness is left out below.
  const RECT all[4] = {{0, 0, s.width, c.top},
                       {0, c.bottom, s.width, s.height},
                       {0, c.top, c.left, c.bottom},
                       {c.right, c.top, s.width, c.bottom}};
  for (const RECT& r : all)
    if (r.right > r.left && r.bottom > r.top) bands.push_back(r);
  return bands;
}

// Whether `update` (screen coordinates, or 1) covers the frame of the window at `window`.
bool CoversFrame(HRGN update, const RECT& window, const ViewerFrameState& s) {
  if (update == reinterpret_cast<HRGN>(1)) return true;
  if (!update) return false;
  HRGN frame = CreateRectRgn(window.left, window.top, window.right, window.bottom);
  HRGN client = CreateRectRgn(window.left + s.client.left, window.top + s.client.top,
                              window.left + s.client.right, window.top + s.client.bottom);
  bool covered = false;
  // Takes the client from the window, then the update region from the rest: nothing left over
  // means the frame was covered.
  if (frame && client && CombineRgn(frame, frame, client, RGN_DIFF) != ERROR)
    covered = CombineRgn(frame, frame, update, RGN_DIFF) == NULLREGION;
  if (frame) DeleteObject(frame);
  if (client) DeleteObject(client);
  return covered;
}

// Whether nothing hides a part of the window whose device context is `dc`.
bool WhollyVisible(HDC dc, const RECT& window) {
  HRGN visible = CreateRectRgn(0, 0, 0, 0);
  HRGN all = CreateRectRgn(window.left, window.top, window.right, window.bottom);
  bool whole = false;
  // SYSRGN gives the visible region in screen coordinates, so it can be subtracted from a
  // GetWindowRect rectangle; 1 is the success result.
  if (visible && all && GetRandomRgn(dc, visible, SYSRGN) == 1)
    whole = CombineRgn(all, all, visible, RGN_DIFF) == NULLREGION;
  if (visible) DeleteObject(visible);
  if (all) DeleteObject(all);
  return whole;
}

}  // namespace

// A field left out here would let pixels of a different look be copied: a bar scrolled to 10 must
// not match one at 0.
bool ViewerFrameState::operator==(const ViewerFrameState& o) const {
  return width == o.width && height == o.height && EqualRect(&client, &o.client) &&
         style == o.style && exStyle == o.exStyle && bars[0] == o.bars[0] &&
         bars[1] == o.bars[1] && parts[0] == o.parts[0] && parts[1] == o.parts[1] &&
         metrics == o.metrics && colours == o.colours && themed == o.themed;
}

bool ReadViewerFrameState(HWND hwnd, ViewerFrameState* state) {
  ViewerFrameState s;
  RECT window{}, client{};
  if (!GetWindowRect(hwnd, &window) || !GetClientRect(hwnd, &client)) return false;
  POINT origin{0, 0};
  if (!ClientToScreen(hwnd, &origin)) return false;
  s.width = window.right - window.left;
  s.height = window.bottom - window.top;
  // With the window at (100, 50) and the client origin at (102, 52) on screen, {0, 0, 179, 96}
  // becomes {2, 2, 181, 98}.
  OffsetRect(&client, origin.x - window.left, origin.y - window.top);
  s.client = client;
  s.style = GetWindowLongW(hwnd, GWL_STYLE);
  s.exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
  const int bars[2] = {SB_VERT, SB_HORZ};
  const LONG objects[2] = {OBJID_VSCROLL, OBJID_HSCROLL};
  for (int i = 0; i < 2; ++i) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // A failure here just leaves zeros for this bar, while one from GetScrollBarInfo below ends
    // the read with *state untouched.
    if (GetScrollInfo(hwnd, bars[i], &si)) s.bars[i] = {si.nMin, si.nMax, int(si.nPage), si.nPos};
    SCROLLBARINFO sb{};
    sb.cbSize = sizeof sb;
    if (!GetScrollBarInfo(hwnd, objects[i], &sb)) return false;
    for (int p = 0; p < 6; ++p) s.parts[i][size_t(p)] = sb.rgstate[p];
  }
  s.metrics = {GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL),
               GetSystemMetrics(SM_CYVSCROLL), GetSystemMetrics(SM_CXHSCROLL),
               GetSystemMetrics(SM_CYVTHUMB),  GetSystemMetrics(SM_CXHTHUMB),
               GetSystemMetrics(SM_CXEDGE),    GetSystemMetrics(SM_CYEDGE)};
  s.colours = {GetSysColor(COLOR_SCROLLBAR), GetSysColor(COLOR_BTNFACE),
               GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT),
               GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT),
               GetSysColor(COLOR_BTNTEXT),   GetSysColor(COLOR_GRAYTEXT)};
  s.themed = IsThemeActive() != FALSE;
  *state = s;
  return true;
}

bool DrawKeptViewerFrame(HWND hwnd, const ViewerFrameState& state, HRGN update) {
  const KeptFrame* kept = nullptr;
  // KeepViewerFrame stores no state twice, so at most one frame matches.
  for (const KeptFrame& f : KeptFrames())
    if (f.state == state) kept = &f;
  if (!kept) return false;
  RECT window{};
  if (!GetWindowRect(hwnd, &window)) return false;
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return false;
  bool ok = true;
  if (update && update != reinterpret_cast<HRGN>(1)) {
    // The update region as the frame paint would clip to it, in window coordinates.
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    // Works on a copy because the region is the caller's and the shift would change it. A window
    // DC has its origin at the window's corner, hence the move by -left and -top.
    ok = clip && CombineRgn(clip, update, nullptr, RGN_COPY) != ERROR &&
         OffsetRgn(clip, -window.left, -window.top) != ERROR &&
         ExtSelectClipRgn(dc, clip, RGN_AND) != ERROR;
    if (clip) DeleteObject(clip);
  }
  HDC mem = ok ? CreateCompatibleDC(dc) : nullptr;
  ok = mem != nullptr;
  for (size_t i = 0; ok && i < kept->bands.size(); ++i) {
    const Band& b = kept->bands[i];
    HGDIOBJ old = SelectObject(mem, b.bitmap);
    // A failure here can come after earlier bands were copied, so false means the frame still has
    // to be drawn in full.
    ok = BitBlt(dc, b.rect.left, b.rect.top, b.rect.right - b.rect.left, b.rect.bottom - b.rect.top,
                mem, 0, 0, SRCCOPY) != FALSE;
    SelectObject(mem, old);
  }
  if (mem) DeleteDC(mem);
  ReleaseDC(hwnd, dc);
  if (ok) ++framesDrawn;
  return ok;
}

void KeepViewerFrame(HWND hwnd, const ViewerFrameState& state, HRGN update) {
  for (const KeptFrame& f : KeptFrames())
    if (f.state == state) return;
  RECT window{};
  if (!GetWindowRect(hwnd, &window) || !CoversFrame(update, window, state)) return;
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  KeptFrame frame;
  frame.state = state;
  // The pixels are read from the screen, so a window lying on top would end up in the kept
  // picture.
  bool ok = WhollyVisible(dc, window);
  HDC mem = ok ? CreateCompatibleDC(dc) : nullptr;
  ok = mem != nullptr;
  for (const RECT& r : ok ? FrameBands(state) : std::vector<RECT>{}) {
    Band b{r, CreateCompatibleBitmap(dc, r.right - r.left, r.bottom - r.top)};
    if (!b.bitmap) {
      ok = false;
      break;
    }
    // Added before the copy, so that FreeFrame below also deletes this bitmap if BitBlt fails.
    frame.bands.push_back(b);
    HGDIOBJ old = SelectObject(mem, b.bitmap);
    ok = BitBlt(mem, 0, 0, r.right - r.left, r.bottom - r.top, dc, r.left, r.top, SRCCOPY) != FALSE;
    SelectObject(mem, old);
    if (!ok) break;
  }
  if (mem) DeleteDC(mem);
  ReleaseDC(hwnd, dc);
  if (!ok || frame.bands.empty()) {
    FreeFrame(frame);
    return;
  }
  auto& frames = KeptFrames();
  // The front is the frame stored longest ago, since lookups do not reorder the list. Its bitmaps
  // go first because erase drops only the handles.
  if (frames.size() >= kKeptFramesAtMost) {
    FreeFrame(frames.front());
    frames.erase(frames.begin());
  }
  frames.push_back(std::move(frame));
}

void ForgetViewerFrames() {
  for (KeptFrame& f : KeptFrames()) FreeFrame(f);
  KeptFrames().clear();
}

int KeptViewerFramesDrawn() { return framesDrawn; }

}  // namespace kelvra
