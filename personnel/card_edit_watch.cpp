/*
 * Watch installs a window subclass with this object as its data, and WatchProc recognises a new
 * in-place edit by its handle. It posts kEditBegun to the same window, and the callback runs when
 * that message comes back through WatchProc. Stop must run before this object or the table goes
 * away, since WatchProc uses both.
 */
#include "personnel/card_edit_watch.h"

#include <commctrl.h>

namespace kelvra {
namespace {

constexpr UINT kEditBegun = WM_APP + 40;
constexpr UINT_PTR kSubclassId = 0x4B45;

}  // namespace

CardEditWatch::CardEditWatch(std::function<void()> onEditBegun)
    : onEditBegun_(std::move(onEditBegun)) {}

CardEditWatch::~CardEditWatch() { Stop(); }

void CardEditWatch::Watch(CardTable* table) {
  if (!table) return;
  table_ = table;
  // The procedure and the id together name the subclass, so Stop has to pass the same pair to
  // remove it.
  SetWindowSubclass(table_->Window(), WatchProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void CardEditWatch::Stop() {
  if (table_) RemoveWindowSubclass(table_->Window(), WatchProc, kSubclassId);
  table_ = nullptr;
}

LRESULT CALLBACK CardEditWatch::WatchProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                          DWORD_PTR data) {
  auto* self = reinterpret_cast<CardEditWatch*>(data);
  if (msg == WM_CTLCOLOREDIT && self->table_ &&
      reinterpret_cast<HWND>(lp) == self->table_->EditorWindow() &&
      self->handledEdit_ != reinterpret_cast<HWND>(lp)) {
    // Set before posting, so later colour requests from the same edit post nothing more.
    self->handledEdit_ = reinterpret_cast<HWND>(lp);
    PostMessageW(hwnd, kEditBegun, 0, 0);
  } else if (msg == kEditBegun) {
    if (self->onEditBegun_) self->onEditBegun_();
    return 0;
  }
  // The colour request comes here too, because the table still has to supply the brush.
  return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace kelvra
