// The clipboard as GBK text: written as CF_UNICODETEXT and as CF_TEXT in code page 936 (with
// CF_LOCALE Chinese, PRC), read from CF_UNICODETEXT when there, else from CF_TEXT as GBK.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace kelvra::rt {

// Replaces the clipboard's content with the text. False when the clipboard could not be opened.
bool SetClipboardText(HWND owner, const std::string& gbk);
// The clipboard's text, or nothing when it holds none (or could not be opened).
std::optional<std::string> GetClipboardText(HWND owner);

}  // namespace kelvra::rt
