/*
 * Turns encoded picture bytes into a GDI+ bitmap that stands on its own, and saves a window's
 * screen rectangle as a PNG file. Both paths pass through StartGdiplus first and give up when it
 * fails. Decoding goes from bytes to a memory stream to a stream-backed bitmap to a 32-bit copy.
 * Saving goes from a screen copy to the encoder lookup, a temporary file and a rename.
 */
#include "runtime/picture.h"

#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <memory>
#include <string>

#include "runtime/window.h"

namespace kelvra::rt {

bool StartGdiplus() {
  // The static runs its initialiser once, even with several threads calling; a failed start is
  // remembered and not tried again.
  static bool ok = [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  return ok;
}

Gdiplus::Bitmap* DecodePicture(const std::string& bytes) {
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF || !StartGdiplus()) return nullptr;
  IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                      static_cast<UINT>(bytes.size()));
  if (!stream) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> decoded(Gdiplus::Bitmap::FromStream(stream));
  Gdiplus::Bitmap* copy = nullptr;
  if (decoded && decoded->GetLastStatus() == Gdiplus::Ok && decoded->GetWidth() > 0) {
    // a copy that no longer needs the stream
    int w = static_cast<int>(decoded->GetWidth()), h = static_cast<int>(decoded->GetHeight());
    copy = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
    Gdiplus::Graphics g(copy);
    g.DrawImage(decoded.get(), 0, 0, w, h);
  }
  // GDI+ needs the stream for as long as a bitmap made from it lives, so the bitmap goes first.
  decoded.reset();
  stream->Release();
  return copy;
}

namespace {
bool PngEncoder(CLSID* clsid) {
  UINT count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
  // The buffer takes size bytes, not count structures: the strings the entries point to lie behind
  // them in the same block.
  std::unique_ptr<char[]> buf(new char[size]);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.get());
  if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
      *clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}
}  // namespace

BITMAPINFO TopDownBitmapInfo(int width, int height) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  // A negative height puts the top row first in memory: height 620 is stored as -620.
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

bool SaveWindowPng(HWND hwnd, const std::string& path) {
  if (!hwnd || !StartGdiplus()) return false;
  RECT rc;
  GetWindowRect(hwnd, &rc);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, rc.left, rc.top, SRCCOPY);
  // GDI+ must not be given a bitmap that is still selected into a DC.
  SelectObject(mem, old);
  bool ok = false;
  {
    Gdiplus::Bitmap image(bmp, nullptr);
    CLSID png;
    // written beside the target under a name of its own, then put in its place
    std::wstring target = Wide(path);
    std::wstring temp = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
                        std::to_wstring(GetTickCount()) + L".tmp";
    if (PngEncoder(&png)) ok = image.Save(temp.c_str(), &png, nullptr) == Gdiplus::Ok;
    if (ok) ok = MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) DeleteFileW(temp.c_str());
  }
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return ok;
}

}  // namespace kelvra::rt
