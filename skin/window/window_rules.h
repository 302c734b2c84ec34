// Pure layout and state rules (no Windows headers) of the skinned window container: geometry of the
// caption, hit and border tests, sizes, Tab search, the mnemonic table, and the schedules of the
// fade and close animations. Nothing here touches a window; the container applies these results.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "skin/window/window_geometry.h"

namespace kelvra {

// Low 16 bits of a message parameter as a signed 16-bit number.
int GetLowWord(std::int64_t value);
// The parameter's low 32 bits shifted right by 16 with the sign kept.
int GetHighWord(std::int64_t value);
// x in the low 16 bits, y in the high 16 bits, as a mouse message packs a point.
std::int64_t PackPoint(int x, int y);

// Left and top edges inside, right and bottom edges outside (tolerance 1e-7).
bool PointInRectF(const RectF& r, int x, int y);

// Topmost visible record under (x, y): walks from the last record down to the first.
// Returns the 1-based position, 0 for none.
template <class Records, class RectOf, class VisibleOf>
int TopmostHit(const Records& records, int x, int y, RectOf rect_of, VisibleOf visible_of) {
  for (int i = static_cast<int>(records.size()); i >= 1; --i) {
    const auto& rec = records[static_cast<std::size_t>(i - 1)];
    if (!visible_of(rec)) continue;
    if (PointInRectF(rect_of(rec), x, y)) return i;
  }
  return 0;
}

// Sizing edges: the platform's WMSZ codes, so 0xF000 | zone is the SC_SIZE command.
enum class BorderZone : int {
  kNone = 0,
  kLeft = 1,
  kRight = 2,
  kTop = 3,
  kTopLeft = 4,
  kTopRight = 5,
  kBottom = 6,
  kBottomLeft = 7,
  kBottomRight = 8,
};
BorderZone BorderZoneAt(int x, int y, int width, int height);
// System cursor id (IDC_SIZE*) for a zone; 0 for kNone.
int BorderZoneCursorId(BorderZone zone);

// Bits of the caption-button set.
constexpr int kCaptionIconBit = 1;
constexpr int kCaptionTextBit = 2;
constexpr int kCaptionCloseBit = 4;
constexpr int kCaptionMaximizeBit = 8;
constexpr int kCaptionMinimizeBit = 16;
// The extra caption buttons; what each does is the window's own (the main window: its tool menu,
// a new skin, the about box; the birthday reminder's 128: its setting).
constexpr int kCaptionToolsBit = 32;
constexpr int kCaptionSkinBit = 64;
constexpr int kCaptionSettingBit = 128;
constexpr int kCaptionDefaultBitsFlag = 1024;

struct CaptionButtonSlot {
  int button_id;
  IntRect rect;
};
// Caption buttons the attach creates, in creation order (close, maximize, minimize, the user
// buttons 32..256), for a window of the given width; inset is 0 when maximized, else 5.
std::vector<CaptionButtonSlot> CaptionButtonSlots(int bits, int width, int inset);
// Left edges of the buttons of the caption-button list as the full redraw lays them out again.
std::vector<int> LayoutCaptionButtonXs(int bits, int button_count, int width, int inset);
// The caption text box (whole pixels), or a box with width <= 0 when there is no room.
RectF CaptionTextBox(int bits, int button_count, int width, int inset);
// Top-left corner of the icon area.
IntPoint CaptionIconOrigin(int inset);

// WM_GETMINMAXINFO answers.
struct WorkArea {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};
// Work area from SPI_GETWORKAREA's rectangle: width = right - left + 1, height = bottom - top + 1.
WorkArea WorkAreaFromRect(int left, int top, int right, int bottom);
struct MinMaxAnswer {
  IntPoint max_size;
  IntPoint max_position;
  IntPoint min_track_size;
};
MinMaxAnswer MinMaxFor(const WorkArea& work, int caption_button_count, int caption_bits);

// WM_WINDOWPOSCHANGING: the state-change rule applies to a show with bit 15 and without
// SWP_NOMOVE, and only while the window is being minimised; then the window is put with its
// right edge on the screen's right edge just below the screen.
bool StateChangeRuleApplies(unsigned flags, bool becoming_minimised);
IntPoint StateChangePosition(int screen_width, int screen_height, int cx);

// Tab search: the next position after `current` (wrapping, 1-based) that qualifies; every
// position is looked at once at most, `current` itself last. 0 when none qualifies.
template <class Qualifies>
int NextTabPosition(int count, int current, Qualifies qualifies) {
  if (count <= 0) return 0;
  int p = (current < 0 || current > count) ? 0 : current;
  for (int tries = 0; tries < count; ++tries) {
    ++p;
    if (p > count) p = 1;
    if (qualifies(p)) return p;
  }
  return 0;
}

// Mnemonic table (entries with keyCode and controlId, in registration order): registers
// (code != 0) or removes (code 0) the key of a control. 1 stored, changed or removed; 0 when
// there was nothing to remove. A control id stands in one entry at most.
template <class Entry>
int UpdateMnemonicTable(std::vector<Entry>& table, int control_id, int key_code) {
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (it->controlId != control_id) continue;
    if (key_code == 0) {
      table.erase(it);
    } else {
      it->keyCode = key_code;
    }
    return 1;
  }
  if (key_code == 0) return 0;
  Entry e{};
  e.keyCode = key_code;
  e.controlId = control_id;
  table.push_back(e);
  return 1;
}
// Whether a registered key code matches a virtual key: their low bytes as one character, letter
// case ignored.
bool MnemonicMatches(int key_code, int virtual_key);
// Whether the key message's lParam has the context bit (Alt held).
bool AltHeld(std::int64_t key_lparam);

// Window fade-in on its timer: one tick from the current alpha.
struct FadeTick {
  bool finished;  // the timer is killed, alpha and lock go back to 0
  int alpha;      // the alpha to blend with when not finished
};
FadeTick NextFadeTick(int fade_alpha);

// Blocking show fade: 25 constant alphas step * (i - 1), then 254 (empty when not animated).
std::vector<int> ShowFadeAlphas(int window_alpha, bool animate);

// Close animations.
int CloseFrameCount(int style);
int CloseFrameAlpha(int start_alpha, int style, int frame);  // frame 1-based
struct ZoomFrame {
  IntRect dest;
  int sleep_ms;
};
std::vector<ZoomFrame> ZoomFrames(int width, int height);
int WipeCutStep(int style, int width, int height);
int WipeCut(int style, int width, int height, int frame);
// Alpha of line i (1-based) of a wipe frame that keeps `kept` lines, at frame alpha a.
int WipeLineAlpha(int frame_alpha, int kept, int line);
// The 1-pixel strip of line i (1-based).
IntRect WipeLineRect(int style, int width, int height, int line);
int WipeExtent(int style, int width, int height);

// Nine-part drawing: destination and source of each part in drawing order.
struct SlicePart {
  RectF dest;
  RectF source;
};
std::array<SlicePart, 9> NineSliceParts(const RectF& dest, const RectF& centre, float image_width,
                                        float image_height);

// Background composition helpers.
int FadeExtent(int image_extent);  // 100 above 100 px, else half
IntPoint ThemePixel(int image_width, int image_height);
int ClampAlpha(int alpha);
// Opaque window, style 0: the bottom band and the right band of the fade into the theme colour.
RectF BottomEdgeBand(int inset, int image_width, int image_height);
RectF RightEdgeBand(int inset, int image_width, int image_height);

// ARGB with its alpha byte replaced (255 stays 255).
std::uint32_t SetArgbAlpha(std::uint32_t argb, int alpha);

}  // namespace kelvra
