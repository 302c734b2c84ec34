/*
 * Keeps one GDI+ string format handle per object: creating or copying fills it, the setters change
 * it in place, and the destructor frees it through DeleteStringFormat. The setters pass the handle
 * on untested and rely on GDI+ to refuse a null one.
 */
#include "skin/base/skin_string_format.h"

namespace kelvra {

SkinStringFormat::~SkinStringFormat() { DeleteStringFormat(); }

std::unique_ptr<SkinStringFormat> SkinStringFormat::CopyStringFormat() const {
  auto copy = std::make_unique<SkinStringFormat>();
  // The clone is written straight into the new object, so each object deletes its own handle.
  if (format_) gp::GdipCloneStringFormat(format_, &copy->format_);
  return copy;
}

void SkinStringFormat::DeleteStringFormat() {
  if (format_) {
    gp::GdipDeleteStringFormat(format_);
    format_ = nullptr;
  }
}

void SkinStringFormat::CreateTypographicFormat() {
  // The old format goes first, so a failure below leaves the object empty instead of keeping
  // outdated settings.
  DeleteStringFormat();
  GpStringFormat* shared = nullptr;
  if (gp::GdipStringFormatGetGenericTypographic(&shared) != GpOk || !shared) return;
  GpStringFormat* own = nullptr;
  if (gp::GdipCloneStringFormat(shared, &own) == GpOk) format_ = own;
}

bool SkinStringFormat::SetFormatAlign(int alignment) {
  return gp::GdipSetStringFormatAlign(format_, static_cast<Gdiplus::StringAlignment>(alignment)) ==
         GpOk;
}

bool SkinStringFormat::SetFormatTrimming(int trimming) {
  return gp::GdipSetStringFormatTrimming(format_, static_cast<Gdiplus::StringTrimming>(trimming)) ==
         GpOk;
}

bool SkinStringFormat::SetFormatHotkeyPrefix(int prefix) {
  return gp::GdipSetStringFormatHotkeyPrefix(format_, prefix) == GpOk;
}

bool SkinStringFormat::SetFormatFlags(int flags) {
  return gp::GdipSetStringFormatFlags(format_, flags) == GpOk;
}

int SkinStringFormat::GetFormatAlign() const {
  Gdiplus::StringAlignment align = Gdiplus::StringAlignmentNear;
  if (gp::GdipGetStringFormatAlign(format_, &align) != GpOk) return 0;
  return static_cast<int>(align);
}

}  // namespace kelvra
