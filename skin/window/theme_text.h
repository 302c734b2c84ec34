// The glowing caption text of the visual styles (DrawThemeTextEx of uxtheme.dll), looked up when
// a caption is first drawn with it instead of imported when the program loads: a Windows
// without the function still starts, and its captions are drawn as plain text.
#pragma once
#include <windows.h>

#include <uxtheme.h>

namespace kelvra {

using ThemeTextFunction = HRESULT(WINAPI*)(HTHEME theme, HDC dc, int part, int state, LPCWSTR text,
                                           int length, DWORD flags, LPRECT rect,
                                           const DTTOPTS* options);

// The function, nullptr when uxtheme.dll lacks it. Looked up once; a test may put another
// function (or nullptr) in its place.
ThemeTextFunction& ThemeTextDrawer();

}  // namespace kelvra
