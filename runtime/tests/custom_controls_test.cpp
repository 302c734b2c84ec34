// The grid, the tree box and the card table declared as rows of a window's control table.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "core/card/card_sheet.h"
#include "core/table/tree_stream.h"
#include "core/text/text_convert.h"
#include "runtime/custom_controls.h"
#include "runtime/tests/test_support.h"
#include "runtime/window.h"

namespace kelvra::rt {
namespace {

using test::Pump;

WindowSpec CardWindowSpec() {
  WindowSpec s;
  s.caption = "人事登记卡设计";
  s.width = 820;
  s.height = 620;
  s.controls = {
      ControlSpec(ControlKind::Custom, "工资表", 8, 40, 400, 300).Custom(kGridControl),
      ControlSpec(ControlKind::Custom, "部门树型框", 420, 40, 200, 300).Custom(kTreeBoxControl),
      ControlSpec(ControlKind::Custom, "卡片表", 8, 350, 600, 200).Custom(kCardTableControl),
      ControlSpec(ControlKind::Custom, "参照表格", 0, 0, 100, 100, "", kHidden)
          .Custom(kCardTableControl),
  };
  return s;
}

TEST(CustomControlsTest, GridTreeBoxAndCardTableAsRowsOfAControlTable) {
  Window w(CardWindowSpec());
  Grid* grid = GridOf(w["工资表"]);
  TreeBox* tree = TreeBoxOf(w["部门树型框"]);
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(GridOf(w["卡片表"]), nullptr);
  EXPECT_EQ(CardTableOf(w["卡片表"]), nullptr);  // no window yet
  // Content given before the window exists is shown once it does.
  grid->SetColumnCount(3);
  grid->SetRowCount(4);
  grid->SetFixedRows(1);
  grid->SetCellText(1, 1, "张三");
  CardSheet card(4, 4), reference(4, 4);
  card.SetCellText(1, 1, "姓名");
  w.onCreate = [&](Window& win) {
    CardTableOf(win["卡片表"])->Bind(&card);
    CardTableOf(win["参照表格"])->Bind(&reference);
  };
  ASSERT_TRUE(w.Load());
  EXPECT_EQ(w["工资表"].Hwnd(), grid->Handle());
  EXPECT_EQ(GetParent(grid->Handle()), w.Hwnd());
  EXPECT_EQ(grid->Id(), w["工资表"].Id());
  EXPECT_LT(grid->Id(), 0xF000);
  EXPECT_EQ(GbkToUtf8(grid->CellText(1, 1)), GbkToUtf8("张三"));
  CardTable* table = CardTableOf(w["卡片表"]);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Sheet(), &card);
  EXPECT_EQ(w["卡片表"].Hwnd(), table->Window());
  EXPECT_TRUE(w["卡片表"].Visible());
  EXPECT_FALSE(w["参照表格"].Visible());  // the hidden reference grid of the card designer
  EXPECT_NE(CardTableOf(w["参照表格"]), table);

  TreeNodeRecord top, child;
  top.caption = "总公司";
  child.caption = "财务部";
  child.depth = 2;
  child.value = 7;
  ASSERT_TRUE(tree->LoadStream(EncodeTreeStream({top, child})));
  ASSERT_EQ(tree->ItemCount(), 2);

  // The row's properties act on the control.
  w["工资表"].Move(12, 50, 300, 200);
  RECT r;
  GetWindowRect(grid->Handle(), &r);
  MapWindowPoints(nullptr, w.Hwnd(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 12);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right - r.left, 300);
  w["部门树型框"].SetVisible(false);
  EXPECT_FALSE(tree->IsVisible());
  w["部门树型框"].SetVisible(true);
  EXPECT_TRUE(tree->IsVisible());
  w["卡片表"].SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(table->Window()));

  // Loaded again, the grid and the tree keep their content; the card is bound again.
  w.Destroy();
  EXPECT_EQ(CardTableOf(w["卡片表"]), nullptr);
  EXPECT_EQ(grid->Handle(), nullptr);
  ASSERT_TRUE(w.Load());
  ASSERT_NE(grid->Handle(), nullptr);
  EXPECT_EQ(GbkToUtf8(grid->CellText(1, 1)), GbkToUtf8("张三"));
  EXPECT_EQ(tree->ItemCount(), 2);
  EXPECT_EQ(tree->ItemParent(1), 0);
  EXPECT_EQ(tree->ItemValue(1), 7);
  EXPECT_EQ(TreeView_GetCount(tree->TreeHandle()), 2u);
  ASSERT_NE(CardTableOf(w["卡片表"]), nullptr);
  EXPECT_EQ(CardTableOf(w["卡片表"])->Sheet(), &card);
  EXPECT_FALSE(IsWindowEnabled(CardTableOf(w["卡片表"])->Window()));  // as the row was left
  Pump(30);
  w.Destroy();
}

}  // namespace
}  // namespace kelvra::rt
