/*
 * Adapts the grid, the tree box and the card table to the factories from which a window makes its
 * custom rows. Create makes the child window from the row's rectangle and then applies the row's
 * options; the accessors go the other way, from a generic control back to the concrete object, and
 * give nullptr when the row is of another type.
 */
#include "runtime/custom_controls.h"

#include <memory>
#include <vector>

#include "core/table/tree_stream.h"

namespace kelvra::rt {
namespace {

// What the row's options ask of a freshly made control window.
HWND ApplyRowOptions(HWND hwnd, const ControlSpec& spec) {
  // A failed creation passes straight through, so callers can hand over the handle untested.
  if (!hwnd) return nullptr;
  if (spec.options & kHidden) ShowWindow(hwnd, SW_HIDE);
  if (spec.options & kDisabled) EnableWindow(hwnd, FALSE);
  return hwnd;
}

}  // namespace

HWND GridControl::Create(HWND parent, int id, const RECT& rect, const ControlSpec& spec) {
  // RECT holds edges but the grid takes a size: left 8 and right 608 give a width of 600.
  if (!grid_.Create(parent, id, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top))
    return nullptr;
  return ApplyRowOptions(grid_.Handle(), spec);
}

HWND TreeBoxControl::Create(HWND parent, int id, const RECT& rect, const ControlSpec& spec) {
  // Items kept from an earlier load of the window go into the new tree view.
  const std::vector<TreeNodeRecord> kept = TreeRecordsOf(tree_);
  if (!tree_.Create(parent, id, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top))
    return nullptr;
  // The records were read before Create and are loaded after it; with none kept, the new tree is
  // left as created.
  if (!kept.empty()) tree_.LoadStream(EncodeTreeStream(kept));
  return ApplyRowOptions(tree_.Handle(), spec);
}

HWND CardTableControl::Create(HWND parent, int id, const RECT& rect, const ControlSpec& spec) {
  table_ = CardTable::Create(parent, id, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top);
  return ApplyRowOptions(table_ ? table_->Window() : nullptr, spec);
}

Grid* GridOf(Control& control) {
  auto* c = control.As<GridControl>();
  return c ? &c->grid() : nullptr;
}

TreeBox* TreeBoxOf(Control& control) {
  auto* c = control.As<TreeBoxControl>();
  return c ? &c->tree() : nullptr;
}

CardTable* CardTableOf(Control& control) {
  auto* c = control.As<CardTableControl>();
  return c ? c->Table() : nullptr;
}

void RegisterStandardCustomControls() {
  RegisterControlFactory(kGridControl,
                         [](const ControlSpec&) { return std::make_unique<GridControl>(); });
  RegisterControlFactory(kTreeBoxControl,
                         [](const ControlSpec&) { return std::make_unique<TreeBoxControl>(); });
  RegisterControlFactory(kCardTableControl,
                         [](const ControlSpec&) { return std::make_unique<CardTableControl>(); });
}

}  // namespace kelvra::rt
