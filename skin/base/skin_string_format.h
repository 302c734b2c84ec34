// SkinStringFormat: one GDI+ string format owned by its user (text drawing, edit box, tabs).
#pragma once
#include <memory>

#include "skin/base/gdiplus_api.h"

namespace kelvra {

class SkinStringFormat {
 public:
  SkinStringFormat() = default;
  // DestroyStringFormat: deletes the held format.
  virtual ~SkinStringFormat();
  SkinStringFormat(const SkinStringFormat&) = delete;
  SkinStringFormat& operator=(const SkinStringFormat&) = delete;

  // A second object with a format of its own equal to this one's; it holds no format when this
  // one holds none.
  std::unique_ptr<SkinStringFormat> CopyStringFormat() const;
  // Deletes the held format; afterwards the object holds none, and a second call does nothing.
  void DeleteStringFormat();
  // Replaces the held format with a private copy of GDI+'s generic typographic format (that
  // format itself is shared by every caller in the process, so it is never changed directly).
  // Holds no format when GDI+ refuses.
  void CreateTypographicFormat();
  // Set the held format's horizontal alignment (Gdiplus::StringAlignment), trimming
  // (Gdiplus::StringTrimming), hotkey-prefix handling (Gdiplus::HotkeyPrefix) and format flags.
  // True when GDI+ answered Ok; false on an object that holds no format.
  bool SetFormatAlign(int alignment);
  bool SetFormatTrimming(int trimming);
  bool SetFormatHotkeyPrefix(int prefix);
  bool SetFormatFlags(int flags);
  // The held format's horizontal alignment; 0 (near) when GDI+ refuses or there is no format.
  int GetFormatAlign() const;
  // The held GDI+ format, nullptr when none.
  GpStringFormat* GetFormatHandle() const { return format_; }

 private:
  GpStringFormat* format_ = nullptr;
};

}  // namespace kelvra
