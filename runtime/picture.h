// Pictures for picture boxes and picture buttons: encoded bytes decoded with GDI+, and a window
// saved as a PNG file (used by the look tests).
#pragma once
#include <windows.h>

#include <string>

namespace Gdiplus {
class Bitmap;
}

namespace kelvra::rt {

// Starts GDI+ once for the runtime (idempotent; GDI+ itself counts its start-ups).
bool StartGdiplus();
// Decodes PNG, JPEG, GIF or BMP bytes into a bitmap the caller deletes; nullptr when the bytes
// do not decode (also for empty or damaged input).
Gdiplus::Bitmap* DecodePicture(const std::string& bytes);
// The header of a 32-bit top-down DIB section of the given size (rows from the top, BI_RGB).
BITMAPINFO TopDownBitmapInfo(int width, int height);
// Copies what the window shows on the screen into a PNG file (path in GBK). False on failure.
bool SaveWindowPng(HWND hwnd, const std::string& path);

}  // namespace kelvra::rt
