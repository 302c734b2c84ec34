// SkinStringFormat: one GDI+ string format owned by its user (text drawing, edit box, tabs).
#pragma once
#include <memory>

#include "skin/base/gdiplus_api.h"

namespace kelvra {

class SkinStringFormat {
 public:
  SkinStringFormat() = default;
  virtual ~SkinStringFormat();  // slot 0: DestroyStringFormat
  SkinStringFormat(const SkinStringFormat&) = delete;
  SkinStringFormat& operator=(const SkinStringFormat&) = delete;

  // Slot 1: a second object with a format of its own equal to this one's (0 when none).
  std::unique_ptr<SkinStringFormat> CopyStringFormat() const;
  // Slot 2: releases the held format; a second call releases nothing.
  void DeleteStringFormat();
  // Slot 3: a private copy of GDI+'s generic typographic format (that format itself is shared
  // by every caller in the process, so it is never changed directly).
  void CreateTypographicFormat();
  // Slots 4-7: true when GDI+ answered Ok (false on an object that holds no format).
  bool SetFormatAlign(int alignment);
  bool SetFormatTrimming(int trimming);
  bool SetFormatHotkeyPrefix(int prefix);
  bool SetFormatFlags(int flags);
  // Slot 8: 0 when GDI+ refuses.
  int GetFormatAlign() const;
  // Slot 9.
  GpStringFormat* GetFormatHandle() const { return format_; }

 private:
  GpStringFormat* format_ = nullptr;
};

}  // namespace kelvra
