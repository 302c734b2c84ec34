// The advanced grid, the tree box and the card table as rows of a window's control table:
//
//   ControlSpec(ControlKind::Custom, "工资表", 8, 138, 600, 400).Custom(kGridControl)
//
// and, in the window's handlers, GridOf(w["工资表"]) gives the grid. The three factories are
// known to every window without registration. The control's window is made with the runtime
// window and goes with it; like the standard controls, the grid and the tree box keep their
// content for the next load (a card table is bound again by the window's creation handler).
// Rows with kHidden start hidden, rows with kDisabled start disabled.
#pragma once
#include <windows.h>

#include "runtime/card_table.h"
#include "runtime/grid.h"
#include "runtime/tree_box.h"
#include "runtime/window.h"

namespace kelvra::rt {

inline constexpr const char kGridControl[] = "grid";
inline constexpr const char kTreeBoxControl[] = "tree";
inline constexpr const char kCardTableControl[] = "card";

class GridControl : public CustomControl {
 public:
  HWND Create(HWND parent, int id, const RECT& rect, const ControlSpec& spec) override;
  // The grid lives as long as its row, so content set before the window exists is kept.
  Grid& grid() { return grid_; }

 private:
  Grid grid_;
};

class TreeBoxControl : public CustomControl {
 public:
  HWND Create(HWND parent, int id, const RECT& rect, const ControlSpec& spec) override;
  TreeBox& tree() { return tree_; }

 private:
  TreeBox tree_;
};

class CardTableControl : public CustomControl {
 public:
  HWND Create(HWND parent, int id, const RECT& rect, const ControlSpec& spec) override;
  void Destroyed() override { table_ = nullptr; }
  // nullptr while the window does not exist. A new table shows nothing until Bind.
  CardTable* Table() const { return table_; }

 private:
  CardTable* table_ = nullptr;  // deletes itself with its window
};

// The object behind a row made from one of the factories above; nullptr for any other row.
// GridOf and TreeBoxOf answer before the window exists too.
Grid* GridOf(Control& control);
TreeBox* TreeBoxOf(Control& control);
CardTable* CardTableOf(Control& control);

// Registers the three factories (the control table does it by itself; idempotent).
void RegisterStandardCustomControls();

}  // namespace kelvra::rt
