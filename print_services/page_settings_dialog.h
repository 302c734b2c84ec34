// The page-settings dialog "打印设置": edits a window's stored page-settings text (margins,
// header and footer, orientation, paper) and, when a grid is handed over, scales or restores
// its column widths.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace kelvra {

// Column widths of an on-screen grid, in pixels.
class GridColumnWidths {
 public:
  virtual ~GridColumnWidths() = default;
  virtual int ColumnCount() const = 0;
  virtual int ColumnWidth(int column) const = 0;
  virtual void SetColumnWidth(int column, int width) = 0;
};

// Where the settings are kept: one value of an ini file. The default is the plain ini service
// (core/files/ini.h: GBK files, a save replaces the file through a temporary file).
struct PrintSettingsStore {
  std::function<std::string(const std::string& file, const std::string& section,
                            const std::string& key, const std::string& fallback)>
      read;
  std::function<bool(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& value)>
      write;
};
PrintSettingsStore DefaultPrintSettingsStore();

// Keeps the arguments as the dialog's context and opens "打印设置" modally over `owner`. When
// "恢复列宽默认值" was used, `currentWidths` becomes a copy of `defaultWidths` on return. The
// edited text is not returned: read the key again. Paths and texts are GBK.
void PreparePrintSettings(HWND owner, const std::string& iniFile, const std::string& section,
                          const std::string& key, const std::vector<std::string>& defaultWidths,
                          std::vector<std::string>& currentWidths, GridColumnWidths* grid,
                          bool tableSettingsOff,
                          const PrintSettingsStore& store = DefaultPrintSettingsStore());

// Control ids of the dialog, for tests that drive it.
enum PrintSettingsControl : int {
  kPsTop = 1001,
  kPsBottom,
  kPsLeft,
  kPsRight,
  kPsHeader,
  kPsFooter,
  kPsOrientation,
  kPsPaper,
  kPsPaperWidth,
  kPsPaperHeight,
  kPsRestoreMargins,
  kPsScale,
  kPsRestoreWidths,
  kPsSave,
  kPsExit,
};

// Tests: runs once the dialog is up (the dialog window given); the dialog's own message boxes
// are answered by `onMessage` (text, icon flags) instead of being shown.
struct PrintSettingsTestHooks {
  std::function<void(HWND dialog)> onOpen;
  bool show = false;  // on the screen (without taking the focus), for a screenshot
  std::function<void(const std::wstring& text, UINT icon)> onMessage;
};
void SetPrintSettingsTestHooks(PrintSettingsTestHooks hooks);

}  // namespace kelvra
