/*
 * Reuses uxtheme.dll when it is already loaded and otherwise loads it; the module is not freed
 * here, so the pointer stays valid.
 */
#include "skin/window/theme_text.h"

namespace kelvra {

ThemeTextFunction& ThemeTextDrawer() {
  static ThemeTextFunction function = [] {
    HMODULE module = GetModuleHandleW(L"uxtheme.dll");
    if (!module) module = LoadLibraryW(L"uxtheme.dll");
    if (!module) return static_cast<ThemeTextFunction>(nullptr);
    return reinterpret_cast<ThemeTextFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "DrawThemeTextEx")));
  }();
  return function;
}

}  // namespace kelvra
