/*
 * Moves GBK text to and from the Windows clipboard. Writing converts the text, opens the
 * clipboard, empties it and offers several formats; reading prefers Unicode and falls back to
 * plain text. Once opened, the clipboard is closed before either function returns.
 */
#include "runtime/clipboard.h"

#include <cstring>

#include "core/text/text_convert.h"

namespace kelvra::rt {
namespace {

bool OpenWithRetry(HWND owner) {
  // Another program may hold the clipboard for a moment.
  for (int i = 0; i < 10; ++i) {
    // Ten tries, 10 ms apart, wait about 100 ms at most before giving up.
    if (OpenClipboard(owner)) return true;
    Sleep(10);
  }
  return false;
}

HGLOBAL CopyToGlobal(const void* data, size_t bytes) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!mem) return nullptr;
  void* p = GlobalLock(mem);
  if (!p) {
    GlobalFree(mem);
    return nullptr;
  }
  memcpy(p, data, bytes);
  GlobalUnlock(mem);
  return mem;
}

}  // namespace

bool SetClipboardText(HWND owner, const std::string& gbk) {
  // stop at an embedded NUL, as a clipboard text would
  std::string text = gbk.substr(0, gbk.find('\0'));
  std::u16string wide = GbkToUtf16(text);
  if (!OpenWithRetry(owner)) return false;
  bool ok = EmptyClipboard() != FALSE;
  if (ok) {
    HGLOBAL w = CopyToGlobal(wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    HGLOBAL a = CopyToGlobal(text.c_str(), text.size() + 1);
    LCID locale = MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT);
    HGLOBAL l = CopyToGlobal(&locale, sizeof(locale));
    // A successful SetClipboardData hands the memory to the system, so the pointer is cleared;
    // whatever is still set below was refused and must be freed here. A failed CF_LOCALE does not
    // change the result.
    if (w && SetClipboardData(CF_UNICODETEXT, w))
      w = nullptr;
    else
      ok = false;
    if (a && SetClipboardData(CF_TEXT, a))
      a = nullptr;
    else
      ok = false;
    if (l && SetClipboardData(CF_LOCALE, l)) l = nullptr;
    if (w) GlobalFree(w);
    if (a) GlobalFree(a);
    if (l) GlobalFree(l);
  }
  CloseClipboard();
  return ok;
}

std::optional<std::string> GetClipboardText(HWND owner) {
  if (!OpenWithRetry(owner)) return std::nullopt;
  std::optional<std::string> result;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const char16_t*>(GlobalLock(h))) {
      // The block may be larger than its text or lack a terminator, so the scan stops at whichever
      // end comes first.
      size_t max = GlobalSize(h) / sizeof(char16_t), n = 0;
      while (n < max && p[n]) ++n;
      result = Utf16ToGbk(std::u16string_view(p, n));
      GlobalUnlock(h);
    }
  } else if (HANDLE a = GetClipboardData(CF_TEXT)) {
    if (auto* p = static_cast<const char*>(GlobalLock(a))) {
      size_t max = GlobalSize(a), n = 0;
      while (n < max && p[n]) ++n;
      result = std::string(p, n);
      GlobalUnlock(a);
    }
  }
  CloseClipboard();
  return result;
}

}  // namespace kelvra::rt
