// Kit start-up, fonts, the window class, text conversion and the window-table lookups.
#include "skin/base/skin_kit.h"

#include <cstring>
#include <mutex>

#include "skin/base/skin_control.h"

namespace kelvra {

namespace {
// AnsiToWide decodes this name with code page 936 by default, so the bytes must stay GBK; saved in
// another encoding, it would make FamilyByName look up a different name.
const char kSongTi[] = "宋体";  // GBK
}

// ---- text conversion ----

std::wstring AnsiToWide(std::string_view text, unsigned codePage) {
  // MultiByteToWideChar treats a length of 0 as an error, so the empty text is answered here.
  if (text.empty()) return std::wstring();
  // The first call has no buffer and only measures. The length is passed explicitly because a
  // string_view need not end in a NUL, so n counts no terminator: the 4 GBK bytes of kSongTi give
  // n = 2.
  int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  // A text that carries a NUL ends there, as the system's NUL-terminated texts do.
  size_t nul = out.find(L'\0');
  if (nul != std::wstring::npos) out.resize(nul);
  return out;
}

std::string WideToAnsi(const wchar_t* text, unsigned codePage) {
  if (!text || !*text) return std::string();
  // Length -1 means "up to the NUL", and n then includes that NUL: a two-character Chinese text
  // gives n = 5 in code page 936, which the resize below cuts back to 4.
  int n = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::string GetFontFamilyName(GpFont* font) {
  if (!font) return std::string();
  GpFontFamily* family = nullptr;
  // GdipGetFamily hands out a family object that this function must delete. The name buffer starts
  // zeroed, so a failed name query ends as an empty string.
  if (gp::GdipGetFamily(font, &family) != GpOk || !family) return std::string();
  WCHAR name[LF_FACESIZE + 1] = {};
  gp::GdipGetFamilyName(family, name, 0);
  gp::GdipDeleteFontFamily(family);
  return WideToAnsi(name);
}

// ---- start-up ----

namespace {

// Every kit draws its caption buttons from the same picture: it is decoded once for the process
// and shared. GDI+ is started for it with a token of its own that is never given back, so the
// shared image is never used after GDI+ ends.
SkinImage* SharedSprite() {
  // The image is allocated and never deleted, so no destructor touches it while the process shuts
  // down.
  static SkinImage* const sprite = new SkinImage();
  return sprite;
}

std::once_flag& SpriteOnce() {
  static std::once_flag once;
  return once;
}

}  // namespace

void PrepareSharedCaptionSprite() {
  // A second caller blocks until the first has finished decoding, so no thread gets a half-loaded
  // sprite; later calls return at once. GDI+ has to be running before the image is loaded.
  std::call_once(SpriteOnce(), [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    SharedSprite()->LoadImageFromBytes(CaptionSpritePng());
  });
}

const SkinImage& SharedCaptionSprite() {
  PrepareSharedCaptionSprite();
  return *SharedSprite();
}

int SkinKit::InitSkinKit() {
  StartSkinKit();
  return 0;
}

// Order matters: GDI+ must be started before CreateDefaultFont and the sprite, since font and
// image calls fail without it. Each call overwrites GdiplusToken. The answer of the class
// registration is dropped: when another kit has already registered the name, the call fails and
// the first registration goes on serving all of them.
void SkinKit::StartSkinKit(int gdiplusVersion) {
  Gdiplus::GdiplusStartupInput input;
  input.GdiplusVersion = static_cast<UINT32>(gdiplusVersion);
  input.DebugEventCallback = nullptr;
  input.SuppressBackgroundThread = FALSE;
  input.SuppressExternalCodecs = FALSE;
  Gdiplus::GdiplusStartup(&GdiplusToken, &input, nullptr);
  ReadOsMajorVersion();
  DefaultFont = CreateDefaultFont();
  DefaultTimerInterval = 80;
  CaptionSprite.ShareImageOf(SharedCaptionSprite());
  RegisterSkinWindowClass(SkinClassWindowProc, kSkinWindowClassName);
}

// RtlGetVersion reports the real system version, while GetVersionEx answers according to the
// program's manifest. It is looked up at run time, and 0 in OsMajorVersion means the version could
// not be read.
void SkinKit::ReadOsMajorVersion() {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW info{};
  // The structure size has to be filled in before the call, as it tells the system which layout it
  // is given.
  info.dwOSVersionInfoSize = sizeof(info);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto fn = ntdll ? reinterpret_cast<RtlGetVersionFn>(
                        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                  : nullptr;
  if (fn && fn(&info) == 0) {
    OsMajorVersion = static_cast<int32_t>(info.dwMajorVersion);
  } else {
    OsMajorVersion = 0;
  }
}

// Looks among the installed fonts, since no private collection is passed. The caller must delete
// the family it gets; nullptr means the name is not known.
static GpFontFamily* FamilyByName(const std::string& name) {
  std::wstring wide = AnsiToWide(name);
  GpFontFamily* family = nullptr;
  if (gp::GdipCreateFontFamilyFromName(wide.c_str(), nullptr, &family) != GpOk) return nullptr;
  return family;
}

GpFont* SkinKit::CreateDefaultFont() {
  // Both names are worked out before the loop, so the system font is queried even when the first
  // candidate exists. On a first start DefaultFont is still null here, so that query has no
  // fallback family.
  const std::string candidates[2] = {kSongTi, GetSystemFontName()};
  for (const std::string& name : candidates) {
    GpFontFamily* family = FamilyByName(name);
    if (!family) continue;
    GpFont* font = nullptr;
    gp::GdipCreateFont(family, 12.0f, 0, Gdiplus::UnitPixel, &font);
    // The font keeps what it needs of its family, so the family can be deleted right away. The
    // first family found settles the result.
    gp::GdipDeleteFontFamily(family);
    return font;
  }
  return nullptr;
}

std::string SkinKit::GetSystemFontName(int kind) {
  NONCLIENTMETRICSW metrics{};
  // The system checks this size and refuses the call when it is not set.
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    return kSongTi;
  }
  // Kind 2 and every number other than 1 and 3 end up with the caption font.
  const LOGFONTW* lf = &metrics.lfCaptionFont;
  if (kind == 1) lf = &metrics.lfMenuFont;
  if (kind == 3) lf = &metrics.lfMessageFont;
  // One element longer than lfFaceName and zeroed, so the copied name is terminated even if it
  // fills the whole source field.
  WCHAR face[LF_FACESIZE + 1] = {};
  std::memcpy(face, lf->lfFaceName, sizeof(lf->lfFaceName));
  std::string name = WideToAnsi(face);
  if (name == "Tahoma") name = kSongTi;
  // The font made here only tests the name and is deleted at once; the caller receives just the
  // text.
  GpFont* test = CreateFontByName(name, 12.0f, 0);
  if (!test) return kSongTi;
  gp::GdipDeleteFont(test);
  return name;
}

GpFont* SkinKit::CreateFontByName(const std::string& name, float size, int style) {
  GpFontFamily* family = FamilyByName(name);
  // The fallback goes through the name of DefaultFont's family, which yields a fresh family
  // object. That is why the single delete below is right in both cases and DefaultFont itself is
  // untouched.
  if (!family && DefaultFont) family = FamilyByName(GetFontFamilyName(DefaultFont));
  if (!family) return nullptr;
  GpFont* font = nullptr;
  gp::GdipCreateFont(family, size, style, Gdiplus::UnitPixel, &font);
  gp::GdipDeleteFontFamily(family);
  return font;
}

// ---- window class ----

bool RegisterSkinWindowClass(WNDPROC proc, const wchar_t* name, HICON icon, UINT style,
                             HCURSOR cursor) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hIcon = icon ? icon : LoadIconW(instance, MAKEINTRESOURCEW(kProgramIconResource));
  wc.hCursor = cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW);
  // Windows takes a system colour index plus 1 in place of a brush; the 1 keeps colour index 0
  // apart from a null brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = name ? name : kSkinWindowClassName;
  // The atom is 0 on failure, for instance when this module has already registered a class of that
  // name.
  return RegisterClassExW(&wc) != 0;
}

LRESULT CallDefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK SkinClassWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallDefWindowProc(hwnd, message, wParam, lParam);
}

// ---- module kits ----

SkinKit& ModuleSkinKit(SkinModule module) {
  // The kits are built together at the first call, but not started: StartSkinKit still has to run
  // on each one. A module number outside 0 to 4 gets kit 0, the main window's.
  static SkinKit kits[5];
  int i = static_cast<int>(module);
  if (i < 0 || i > 4) i = 0;
  return kits[i];
}

// ---- lookups ----

WindowRecord* SkinKit::Window(int32_t w) const {
  // w < 1 is tested first, so a negative index never reaches the cast to size_t, where it would
  // become huge. Index 1 is slot 0; with three windows, 3 is the last valid index.
  if (w < 1 || static_cast<size_t>(w) > WindowTable.size()) return nullptr;
  return WindowTable[static_cast<size_t>(w) - 1].get();
}

ControlRecord* SkinKit::Control(int32_t w, int32_t c) const {
  WindowRecord* rec = Window(w);
  if (!rec || c < 1 || static_cast<size_t>(c) > rec->controls.size()) return nullptr;
  // This pointer leads into the window's own control list, so fetch it again after the list has
  // changed.
  return &rec->controls[static_cast<size_t>(c) - 1];
}

SkinWindowObject* SkinKit::WindowObject(int32_t w) const {
  WindowRecord* rec = Window(w);
  return rec ? rec->objectRef : nullptr;
}

int32_t SkinKit::FindWindowIndex(HWND hwnd) const {
  // Each slot is dereferenced without a test, so the table must hold no null entries. The first
  // match wins.
  for (size_t i = 0; i < WindowTable.size(); ++i) {
    if (WindowTable[i]->hwnd == hwnd) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

int32_t SkinKit::CheckWindowIndex(int32_t w) const { return Window(w) ? 1 : 0; }

int32_t SkinKit::CheckWindowIndex(int32_t w, int32_t c) const { return Control(w, c) ? 1 : 0; }

int32_t SkinKit::GetWindowField(int32_t w, int n) const {
  SkinWindowObject* obj = WindowObject(w);
  return obj ? obj->GetWord(n) : 0;
}

// The 1 only says that the window exists: it is also returned when the window has no object or
// SetWord does not know the number.
int32_t SkinKit::SetWindowField(int32_t w, int n, int32_t value) {
  if (!CheckWindowIndex(w)) return 0;
  SkinWindowObject* obj = WindowObject(w);
  if (obj) obj->SetWord(n, value);
  return 1;
}

int32_t SkinKit::FindControlIndex(int32_t w, int32_t id) const {
  WindowRecord* rec = Window(w);
  if (!rec) return 0;
  // Ids and positions are different things: this turns an id into the 1-based position that
  // Control and the field routines expect. With duplicate ids the first control is found.
  for (size_t j = 0; j < rec->controls.size(); ++j) {
    if (rec->controls[j].controlId == id) return static_cast<int32_t>(j + 1);
  }
  return 0;
}

int32_t SkinKit::GetControlField(int32_t w, int32_t c, int n) const {
  ControlRecord* rec = Control(w, c);
  return rec && rec->control ? rec->control->GetWord(n) : 0;
}

int32_t SkinKit::SetControlField(int32_t w, int32_t c, int n, int32_t value) {
  ControlRecord* rec = Control(w, c);
  if (!rec) return 0;
  if (rec->control) rec->control->SetWord(n, value);
  return 1;
}

// ---- byte sets ----

std::string JoinByteArrays(std::initializer_list<std::string_view> parts) {
  std::string out;
  // Appending by pointer and size keeps NUL bytes inside a part, which a C-string append would cut
  // off.
  for (std::string_view p : parts) out.append(p.data(), p.size());
  return out;
}

GUID GuidFromText(std::string_view text) {
  GUID guid{};
  std::wstring wide = AnsiToWide(text);
  // Cleared again on failure, so whatever the call left in guid does not reach the caller.
  if (CLSIDFromString(wide.c_str(), &guid) != NOERROR) guid = GUID{};
  return guid;
}

// ---- small window services ----

HICON GetWindowIcon(HWND hwnd) {
  HICON icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0));
  if (icon) return icon;
  icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
  if (icon) return icon;
  // Reached only when the window answered neither request. The handle still belongs to the window
  // or its class, so the caller must not destroy it.
  return reinterpret_cast<HICON>(GetClassLongPtrW(hwnd, GCLP_HICON));
}

}  // namespace kelvra
