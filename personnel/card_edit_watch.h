// Notices that the user began editing a cell of a card table. The table's in-place edit asks the
// table window for its colours (WM_CTLCOLOREDIT) as it first paints; the watch then remembers that
// edit and posts the table window a message of its own, so that its routine runs once the paint is
// done and the card window can put a control of its own over or below the edit. Each in-place edit
// is reported once.
#pragma once
#include <windows.h>

#include <functional>

#include "runtime/card_table.h"

namespace kelvra {

class CardEditWatch {
 public:
  explicit CardEditWatch(std::function<void()> onEditBegun);
  ~CardEditWatch();
  CardEditWatch(const CardEditWatch&) = delete;
  CardEditWatch& operator=(const CardEditWatch&) = delete;

  // Watches the table's window (nullptr: nothing to watch).
  void Watch(CardTable* table);
  // Stops watching; from the card window's end, while the table window still exists.
  void Stop();
  // The next in-place edit is reported even when its handle is that of one reported before.
  void Forget() { handledEdit_ = nullptr; }

 private:
  static LRESULT CALLBACK WatchProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                    DWORD_PTR data);

  std::function<void()> onEditBegun_;
  CardTable* table_ = nullptr;
  HWND handledEdit_ = nullptr;  // the in-place edit last reported
};

}  // namespace kelvra
