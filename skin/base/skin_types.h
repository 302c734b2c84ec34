// Small value types and pure helpers shared by the whole skinned toolkit: float rectangles,
// ARGB colours, the private messages, control kinds and the rectangle rules.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra {

// x, y, width, height as 32-bit floats: the GDI+ rectangle layout (castable to Gdiplus::RectF).
struct RectF {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const RectF&) const = default;
};

// Integer rectangle in the form of a Win32 RECT (left, top, right, bottom).
struct RectI {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const RectI&) const = default;
};

// Tolerance of every float rectangle comparison.
constexpr double kRectEpsilon = 1e-7;

// Private messages of the skinned UI and the mark of input that a window re-sends to a control.
constexpr uint32_t MsgControlClick = 444660;  // also the window's own fade-in timer id
constexpr uint32_t MsgControlHidden = 444662;
constexpr uint32_t MsgControlShown = 444663;
constexpr uint32_t MsgNextPage = 444664;
constexpr uint32_t MsgRegisterMnemonic = 10240;
constexpr uint32_t MsgGetBackgroundImage = 10241;
constexpr uint32_t MsgGetThemeColour = 10242;
constexpr int32_t SyntheticInputMarker = 10086;
constexpr uint32_t WindowFadeTimerId = 444660;

// Cursor ids the toolkit stores (system cursor ids).
constexpr int32_t CursorArrow = 32512;
constexpr int32_t CursorIBeam = 32513;

// The kind each control class registers with.
enum SkinControlKind : int32_t {
  KindCaptionButton = 1,
  KindPushButton = 2,
  KindLabel = 3,
  KindPicture = 4,
  KindImageButton = 7,
  KindListView = 8,
  KindEditBox = 9,
  KindCheckBox = 10,
  KindScrollOrTab = 13,
};

// ARGB (alpha << 24 | red << 16 | green << 8 | blue) from a COLORREF (0x00BBGGRR) and an alpha.
// Alpha 255 is stored as 254; the top byte of the COLORREF is ignored.
uint32_t ColorToArgb(uint32_t colorref, int alpha = 254);
// Splits an ARGB value; returns the alpha.
int SplitArgb(uint32_t argb, int* alpha, int* red, int* green, int* blue);
// ARGB to COLORREF; the alpha is handed back apart when `alpha` is given.
uint32_t ConvertArgbToColorRef(uint32_t argb, uint8_t* alpha = nullptr);
// True when fewer than two of red, green and blue are brighter than 125 (alpha ignored).
bool IsColourDark(uint32_t argb);

// Stores the four values into `rect` and returns a separate copy.
RectF MakeRectF(float x, float y, float width, float height, RectF& rect);
// In-place adjustment of a rectangle's four fields.
void AdjustRectF(float dx, float dy, float dw, float dh, RectF& rect);
// True when the rectangles share an area (edges exclusive, tolerance 1e-7).
bool RectsOverlap(const RectF& a, const RectF& b);
// left = trunc(x), top = trunc(y), right = trunc(x + w), bottom = trunc(y + h).
RectI ToWin32Rect(const RectF& rect);
// A RectF as the pixel rectangle that BitBlt and AlphaBlend take: each value truncated.
struct PixelRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
PixelRect ToPixelRect(const RectF& rect);

// The mnemonic code of a caption: the byte after its first "&" (0 when "&" ends the caption);
// std::nullopt when the caption has no "&". A GBK character after "&" gives its lead byte.
std::optional<int> MnemonicCode(std::string_view caption);

}  // namespace kelvra
