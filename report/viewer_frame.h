// The frame of a report viewer window (its sunken edge and scroll bars) as the system drew it,
// kept by everything that decides its pixels: a viewer made again in the same state copies it
// on its first frame paint instead of having the scroll bars drawn again, which under a visual
// theme costs far more than the copy.
#pragma once
#include <windows.h>

#include <array>

namespace kelvra {

struct ViewerFrameState {
  int width = 0, height = 0;      // the window
  RECT client{};                  // the client area inside the window
  LONG style = 0, exStyle = 0;
  std::array<int, 4> bars[2]{};   // min, max, page, position of the vertical, horizontal bar
  std::array<DWORD, 6> parts[2]{};  // the state of each part of the bars
  std::array<int, 8> metrics{};   // the sizes of bars and edges
  std::array<COLORREF, 8> colours{};  // the colours the frame is drawn in
  bool themed = false;
  bool operator==(const ViewerFrameState& o) const;
};

// The state of `hwnd`'s frame as it is now; false when it cannot be read whole.
bool ReadViewerFrameState(HWND hwnd, ViewerFrameState* state);

// Copies the kept frame drawn in `state` onto `hwnd`'s frame within `update` (a WM_NCPAINT
// region in screen coordinates, or 1 for all of it); false when none is kept for that state.
bool DrawKeptViewerFrame(HWND hwnd, const ViewerFrameState& state, HRGN update);

// Keeps `hwnd`'s frame as the screen shows it, drawn in `state`, when all of it was drawn just now
// (`update` covers the whole frame) and no part of the window is hidden.
void KeepViewerFrame(HWND hwnd, const ViewerFrameState& state, HRGN update);

// Drops every kept frame (the theme, colours or sizes of the system changed).
void ForgetViewerFrames();

// How many frames were copied from a kept one since the process started.
int KeptViewerFramesDrawn();

}  // namespace kelvra
