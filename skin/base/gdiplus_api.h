// The GDI+ flat interface as the skinned toolkit uses it: windows.h first, then the COM stream
// declarations that the lean Windows headers leave out, then GDI+ itself. The toolkit calls the
// flat functions only (Gdiplus::DllExports::Gdip...), never the C++ wrapper classes.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace kelvra {
namespace gp = Gdiplus::DllExports;
using GpGraphics = Gdiplus::GpGraphics;
using GpImage = Gdiplus::GpImage;
using GpBitmap = Gdiplus::GpBitmap;
using GpFont = Gdiplus::GpFont;
using GpFontFamily = Gdiplus::GpFontFamily;
using GpPen = Gdiplus::GpPen;
using GpBrush = Gdiplus::GpBrush;
using GpSolidFill = Gdiplus::GpSolidFill;
using GpPath = Gdiplus::GpPath;
using GpStringFormat = Gdiplus::GpStringFormat;
using GpStatus = Gdiplus::GpStatus;
constexpr GpStatus GpOk = Gdiplus::Ok;
}  // namespace kelvra
