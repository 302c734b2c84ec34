// SkinKit: one instance of the skinned toolkit per program module (main window, personnel,
// system windows, travel expenses, payroll): its GDI+ start-up, default font, timer interval,
// caption-button strip and window table, and every routine that finds windows and controls
// through that table. Nothing of one module's kit is seen by another module.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "skin/base/gdiplus_api.h"
#include "skin/base/skin_image.h"
#include "skin/base/skin_types.h"
#include "skin/base/window_record.h"

namespace kelvra {

class SkinControl;

// The window class that the message box's windows are made of.
inline constexpr wchar_t kSkinWindowClassName[] = L"SkinKitWindow";
// Resource id of the program icon.
constexpr int kProgramIconResource = 129;

class SkinKit {
 public:
  SkinKit() = default;
  SkinKit(const SkinKit&) = delete;
  SkinKit& operator=(const SkinKit&) = delete;

  // ---- start-up, fonts, window class ----
  // The module initialiser: StartSkinKit with no argument; returns 0.
  int InitSkinKit();
  // GDI+ start-up, OS version, DefaultFont, DefaultTimerInterval, CaptionSprite, window class.
  void StartSkinKit(int gdiplusVersion = 1);
  void ReadOsMajorVersion();
  // "宋体" 12 px regular, else the caption font's face at 12 px; 0 when neither exists.
  GpFont* CreateDefaultFont();
  // The face of a system font (1 menu, 2 caption, 3 message): "宋体" when the call fails, the
  // face is "Tahoma" or no font can be made from it.
  std::string GetSystemFontName(int kind = 2);
  // A new font of that family (or of DefaultFont's family when it does not exist); the caller
  // owns it. Size in pixels; style bits 1 bold, 2 italic, 4 underline, 8 strikeout.
  GpFont* CreateFontByName(const std::string& name, float size, int style = 0);

  // ---- window table lookups (window index and control index are 1-based; 0 = none) ----
  // The index of the attached window with that handle, 0 when the kit holds none.
  int32_t FindWindowIndex(HWND hwnd) const;
  // 1 when w names a window of the table (and c a control of its list), else 0.
  int32_t CheckWindowIndex(int32_t w) const;
  int32_t CheckWindowIndex(int32_t w, int32_t c) const;
  // The window object's integer field numbered n (WindowWord): the getter reads it (0 for an
  // unknown window or number), the setter writes it and answers 1 when window w exists.
  int32_t GetWindowField(int32_t w, int n) const;
  int32_t SetWindowField(int32_t w, int n, int32_t value);
  // The position of the control with that id in window w's list, 0 when it has none.
  int32_t FindControlIndex(int32_t w, int32_t id) const;
  // The integer field numbered n (ControlWord and the class's own numbers) of control c of
  // window w: the getter reads it (0 for an unknown control or number), the setter writes it and
  // answers 1 when the control exists.
  int32_t GetControlField(int32_t w, int32_t c, int n) const;
  int32_t SetControlField(int32_t w, int32_t c, int n, int32_t value);
  // The record at window index w, or nullptr.
  WindowRecord* Window(int32_t w) const;
  // The control record (w, c), or nullptr.
  ControlRecord* Control(int32_t w, int32_t c) const;
  // The window object of window w, or nullptr.
  SkinWindowObject* WindowObject(int32_t w) const;

  // ---- message delivery ----
  // Delivers a message to control c of window w through its message procedure, then runs the
  // handler bound to that message in its event table. Unless forced, a hidden control or one
  // whose updates are suspended receives nothing. 0 when nothing was delivered.
  int32_t SendToControl(int32_t w, int32_t c, HWND hwnd, uint32_t message, WPARAM wParam,
                        LPARAM lParam, int32_t standalone, bool forced = false);

  // ---- removal and recomposition ----
  // Rebuilds rectangle r from the background cache (unless copyBackground is 0) and every
  // visible control that overlaps it, draws the window border and, with present 1, shows it.
  void RecomposeWindowArea(int32_t w, const RectF& r, int32_t present, int32_t copyBackground = 1);
  // Takes the control with that id out of window w (positions kept, capture released, tool
  // deleted, WM_DESTROY sent, control unregistered, fade timer stopped, area recomposed).
  bool RemoveControlRecord(int32_t w, int32_t id);
  void AdjustWindowPosField(int32_t w, int n, int32_t removed);

  // ---- paint pipeline ----
  void PaintBackgroundUnder(int32_t w, int32_t c, const RectF& r, int32_t presentFirst,
                            int32_t standalone);
  void FinishControlPaint(int32_t w, int32_t c, const RectF& r, int32_t noFade, int32_t standalone,
                          int32_t presentNow = 0, int32_t noPresent = 0);
  void PresentAreaBlended(int32_t w, const RectF& r, int32_t opacity);
  // SetTimer on the window; the default interval is DefaultTimerInterval.
  void StartControlTimer(HWND hwnd, uint32_t id, std::optional<int32_t> interval = std::nullopt);
  // Stops the timer of control c of window w (its id carries the control index).
  void StopControlTimer(int32_t w, int32_t c);
  // KillTimer on the window, forgetting the interval the timer was started with (a control that
  // stops its own timer).
  void StopTimer(HWND hwnd, uint32_t id);
  // Stops every timer StartControlTimer started on hwnd (a window that leaves the table).
  void StopTimersOf(HWND hwnd);
  // After controls of window w changed positions (old index -> new index; new index 0 = the
  // control left the list): a timer that ran under an old position runs on under the new one,
  // at the interval it was started with.
  void MoveControlTimers(int32_t w, const std::vector<std::pair<int32_t, int32_t>>& moves);
  // Moves a timer running on hwnd from one id to another (a window renumbered in the table),
  // at the interval it was started with; false, with nothing started, when none ran.
  bool MoveTimer(HWND hwnd, uint32_t fromId, uint32_t toId);
  // The interval a timer on hwnd was started with by StartControlTimer; empty when it was
  // stopped, moved away or never started here.
  std::optional<int32_t> ControlTimerInterval(HWND hwnd, uint32_t id) const;

  // ---- window frame ----
  // drawFlag 1: outline (clipped to dirty) and, for a layered window, shadow; 0: only the
  // transparent margin of a layered window.
  void DrawWindowBorder(int32_t w, const RectF& dirty, int32_t drawFlag);
  void DrawWindowOutline(int32_t w, int32_t width, int32_t height, int32_t d, int32_t corner);

  // ---- contrast ----
  bool IsAreaDark(int32_t w, const RectF& r) const;
  // White or black (as RGB), whichever reads better over the window's background under `r`:
  // the relative luminance of a grid of samples, the colour with the larger least contrast
  // over all samples. Text drawn in it reads at 4.5:1 or more over an even background.
  uint32_t ReadableTextRgb(int32_t w, const RectF& r) const;
  // The median relative luminance of the window's background under `r` (a grid of samples);
  // -1 when the background cannot be read.
  double BackgroundLuminance(int32_t w, const RectF& r) const;

  // ---- module state ----
  ULONG_PTR GdiplusToken = 0;
  GpFont* DefaultFont = nullptr;
  int32_t DefaultTimerInterval = 80;
  SkinImage CaptionSprite;
  int32_t OsMajorVersion = 0;
  std::vector<std::unique_ptr<WindowRecord>> WindowTable;

 private:
  std::map<std::pair<HWND, uint32_t>, int32_t> timerIntervals_;  // intervals of started timers
};

// The program modules, in the order their kits start.
enum class SkinModule { Main = 0, Personnel = 1, SystemWindows = 2, Travel = 3, Payroll = 4 };
SkinKit& ModuleSkinKit(SkinModule module);

// Fade timer id of control c of window w (window index low 16 bits, control index high 16 bits).
inline uint32_t ControlTimerId(int32_t w, int32_t c) {
  return static_cast<uint32_t>(w) + 65536u * static_cast<uint32_t>(c);
}

// GBK <-> UTF-16 at the GDI+ boundary (code page 936 unless another is given).
std::wstring AnsiToWide(std::string_view text, unsigned codePage = 936);
std::string WideToAnsi(const wchar_t* text, unsigned codePage = 936);
// The family name of a font, GBK; "" for no font.
std::string GetFontFamilyName(GpFont* font);

// Registers a window class; true when the system gave an atom. Icon: resource 129 of the
// program's module when none is given; cursor: the arrow when none is given.
bool RegisterSkinWindowClass(WNDPROC proc, const wchar_t* name = kSkinWindowClassName,
                             HICON icon = nullptr, UINT style = CS_DBLCLKS,
                             HCURSOR cursor = nullptr);
LRESULT CALLBACK SkinClassWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallDefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Sends MsgRegisterMnemonic for the byte after the caption's first "&"; true when the window
// answered 1. False, with nothing sent, for id 0, no window or a caption without "&".
bool RegisterMnemonic(HWND hwnd, int32_t controlId, std::string_view caption);
// The owned-text assignment of the toolkit's records: an empty source leaves no text.
void AssignText(const std::optional<std::string>& source, std::optional<std::string>& target);
// UpdateLayeredWindow of the whole source DC with per-pixel alpha; the window stays in place.
BOOL UpdateLayeredSurface(HWND hwnd, HDC source, int32_t width, int32_t height);
// How many times UpdateLayeredSurface handed a layered buffer to the system since start.
uint64_t LayeredPresentCount();
// The small icon, else the big icon, else the class icon; null when none.
HICON GetWindowIcon(HWND hwnd);
// Byte sets: joined in argument order (empty sets contribute nothing); their length.
std::string JoinByteArrays(std::initializer_list<std::string_view> parts);
inline size_t GetByteArrayLength(std::string_view bytes) { return bytes.size(); }
// The 16 bytes of a GUID written in braces; all zero when the text does not parse.
GUID GuidFromText(std::string_view text);
// The caption-button strip (729 x 20 PNG) stored in the program.
const std::vector<uint8_t>& CaptionSpritePng();
// The caption sprite every kit shares, decoded at the first call. The first picture a process
// decodes starts GDI+'s decoders, which takes a while: PrepareSharedCaptionSprite may run on
// another thread while the program does other work, as long as no kit starts meanwhile (a kit
// that starts waits for it).
void PrepareSharedCaptionSprite();
const SkinImage& SharedCaptionSprite();

}  // namespace kelvra
