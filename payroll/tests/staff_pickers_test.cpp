// The two staff pickers "职工筛选器", driven with real messages under Wine: the multi-choice picker
// from the account-set designer and the statistics window, the payroll picker from "添加行".
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/table/schema_catalogue.h"
#include "payroll/account_set_designer.h"
#include "payroll/fill_dialog.h"
#include "payroll/pay_slips_window.h"
#include "payroll/payroll_module.h"
#include "payroll/payroll_staff_picker.h"
#include "payroll/payroll_window.h"
#include "payroll/rules/wage_account_set.h"
#include "payroll/staff_picker.h"
#include "payroll/statistics_window.h"
#include "payroll/tests/payroll_window_fixture.h"
#include "runtime/custom_controls.h"
#include "runtime/tests/test_support.h"

namespace kelvra {
namespace {

using namespace rt::test;
using namespace payroll_ui_testing;

// The department tree in tree order: 总部 > 财务 > 出纳, 总部 > 财务科, 分厂, 总部二 — two names
// that begin with another department's name.
constexpr struct {
  const char* caption;
  int depth;
} kDepartments[] = {{"总部", 1},   {"财务", 2}, {"出纳", 3},
                    {"财务科", 2}, {"分厂", 1}, {"总部二", 1}};
constexpr int kHead = 0, kFinance = 1, kBranch = 4;

constexpr struct {
  const char* number;
  const char* name;
  const char* department;
} kRoster[] = {
    {"001", "张三", "总部\\财务"},
    {"002", "李四", "总部\\财务科"},
    {"003", "王五", "总部\\财务\\出纳"},
    {"004", "赵六", "分厂"},
    {"005", "孙八", "总部"},
    {"006", "周九", "总部二"},
};

class StaffPickerTest : public PayrollWindowTest {
 protected:
  void SetUp() override {
    PayrollWindowTest::SetUp();
    TableDatabase db;
    const TableSchema* roster = FindTableSchema("hmc");
    const std::string rosterPath = SchemaPath(*roster, folder);
    ASSERT_TRUE(db.CreateTable(rosterPath, roster->fields)) << db.LastError();
    ASSERT_TRUE(db.Open(rosterPath));
    for (const auto& p : kRoster) {
      ASSERT_TRUE(db.AppendBlank());
      ASSERT_TRUE(db.SetFields({{"档案编号", p.number}, {"姓名", p.name}, {"部门", p.department}}));
    }
    ASSERT_TRUE(db.Close());
    const TableSchema* tree = FindTableSchema("rsbm");
    const std::string treePath = SchemaPath(*tree, folder);
    ASSERT_TRUE(db.CreateTable(treePath, tree->fields)) << db.LastError();
    ASSERT_TRUE(db.Open(treePath));
    for (const auto& d : kDepartments) ASSERT_TRUE(db.Append({d.caption, 0, 0, 0, 2, d.depth}));
    ASSERT_TRUE(db.Close());
    WageAccountSet finance = Set("财务组", {"张三", "王五"}, {"基本工资"}, {});
    finance.memberNumbers = {"001", "003"};
    AddSet(finance);
  }
  void TearDown() override {
    SetStaffPickerShownHook(nullptr);
    ClosePayrollStaffPicker();
    PayrollWindowTest::TearDown();
  }

  static Texts Items(rt::Control& list) {
    Texts out;
    for (int i = 0; i < list.ItemCount(); ++i) out.push_back(U(list.ItemText(i)));
    return out;
  }
  static Texts Checked(rt::Control& list) {
    Texts out;
    for (int i = 0; i < list.ItemCount(); ++i)
      if (list.Checked(i)) out.push_back(U(list.ItemText(i)));
    return out;
  }
  static void Press(rt::Control& button) {
    SendMessageW(button.Hwnd(), BM_CLICK, 0, 0);
    PumpPending();
  }
  // A click on the tree box's item (index in tree order), as the mouse gives it.
  static void ClickTreeItem(TreeBox& tree, int index) {
    const RECT rc = tree.ItemRect(index);
    ASSERT_FALSE(IsRectEmpty(&rc));
    HWND tv = tree.TreeHandle();
    PostClick(tv, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    ASSERT_EQ(tree.CurrentItem(), index);
  }
  // A click on an item of a list box.
  static void ClickListItem(rt::Control& list, int index) {
    RECT r{};
    ASSERT_NE(SendMessageW(list.Hwnd(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)),
              LB_ERR);
    Click(list.Hwnd(), r.left + 5, (r.top + r.bottom) / 2);
    PumpPending();
    ASSERT_EQ(list.Selected(), index);
  }
  // A click on the name of an item of a checked list (it becomes the highlighted one).
  static void ClickCheckedItem(rt::Control& list, int index) {
    RECT r{};
    r.left = LVIR_LABEL;
    ASSERT_TRUE(SendMessageW(list.Hwnd(), LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)));
    PostClick(list.Hwnd(), r.left + 4, (r.top + r.bottom) / 2);
    ASSERT_EQ(list.Selected(), index);
  }
  // The item highlighted, then its tick mark switched with the space bar.
  static void TickItem(rt::Control& list, int index) {
    ClickCheckedItem(list, index);
    SetFocus(list.Hwnd());
    PostKey(list.Hwnd(), VK_SPACE);
    Pump(60);
  }
};

TEST_F(StaffPickerTest, DesignerPicksMembersByDepartment) {
  PayrollWindow& w = Open();
  ASSERT_NE(OpenDesigner(w), nullptr);
  rt::Window& d = w.Designer()->Form();
  ClickListItem(d["结构列表"], 2);
  EXPECT_EQ(Items(d["员工列表"]), Us({"张三", "王五"}));

  int shown = 0;
  SetStaffPickerShownHook([&](StaffPicker& p) {
    ++shown;
    rt::Window& f = p.Form();
    EXPECT_EQ(U(f.Caption()), U("职工筛选器"));
    RECT b = f.Bounds();
    EXPECT_EQ(b.right - b.left, 527);
    EXPECT_EQ(b.bottom - b.top, 499);
    EXPECT_FALSE(IsWindowEnabled(d.Hwnd()));  // modal over the designer
    rt::Control &names = f["所有名框"], &numbers = f["所有号框"];
    // All staff at first, the set's members already chosen.
    EXPECT_EQ(Items(names), Us({"张三", "李四", "王五", "赵六", "孙八", "周九"}));
    EXPECT_EQ(Items(numbers), Us({"001", "002", "003", "004", "005", "006"}));
    EXPECT_EQ(Items(f["已选名框"]), Us({"张三", "王五"}));
    EXPECT_EQ(Items(f["已选号框"]), Us({"001", "003"}));
    EXPECT_EQ(p.Tree().ItemCount(), 6);
    // A top department takes its sub-departments, not 总部二; 财务 does not take 财务科.
    ClickTreeItem(p.Tree(), kHead);
    EXPECT_EQ(Items(names), Us({"张三", "李四", "王五", "孙八"}));
    EXPECT_EQ(Items(numbers), Us({"001", "002", "003", "005"}));
    p.Tree().ExpandItem(kHead);
    PumpPending();
    ClickTreeItem(p.Tree(), kFinance);
    EXPECT_EQ(Items(names), Us({"张三", "王五"}));
    // Three checked, two of them chosen already: one added, the check marks stay.
    ClickTreeItem(p.Tree(), kHead);
    for (int i : {0, 1, 2}) TickItem(names, i);
    EXPECT_EQ(Checked(names), Us({"张三", "李四", "王五"}));
    Press(f["按钮2"]);
    EXPECT_EQ(Items(f["已选名框"]), Us({"张三", "王五", "李四"}));
    EXPECT_EQ(Items(f["已选号框"]), Us({"001", "003", "002"}));
    EXPECT_EQ(Checked(names).size(), 3u);
    // 全选 on checks every listed name, off clears every mark.
    Press(f["选择框1"]);
    EXPECT_TRUE(f["选择框1"].Checked());
    EXPECT_EQ(Checked(names).size(), 4u);
    SaveShot(f.Hwnd(), OutputFolder() + "\\payroll_staff_picker.png");
    Press(f["选择框1"]);
    EXPECT_TRUE(Checked(names).empty());
    // Nothing selected among the chosen: 移除 removes nothing; 王五 selected: it goes, with its
    // number, and the entry after it is selected.
    Press(f["按钮3"]);
    EXPECT_EQ(f["已选名框"].ItemCount(), 3);
    ClickListItem(f["已选名框"], 1);
    EXPECT_EQ(f["已选号框"].Selected(), 1);
    Press(f["按钮3"]);
    EXPECT_EQ(Items(f["已选名框"]), Us({"张三", "李四"}));
    EXPECT_EQ(Items(f["已选号框"]), Us({"001", "002"}));
    EXPECT_EQ(f["已选名框"].Selected(), 1);
    // 全部 lists everybody again; 确定 hands the choice over and closes.
    Press(f["全部显示按钮"]);
    EXPECT_EQ(names.ItemCount(), 6);
    EXPECT_EQ(d["员工列表"].ItemCount(), 2);  // nothing reaches the designer before 确定
    Press(f["按钮1"]);
  });
  Press(d["按钮1"]);
  ASSERT_EQ(shown, 1);
  EXPECT_TRUE(IsWindowEnabled(d.Hwnd()));
  EXPECT_EQ(Items(d["员工列表"]), Us({"张三", "李四"}));
  EXPECT_EQ(Items(d["编号列表"]), Us({"001", "002"}));
  EXPECT_EQ(d["状态条1"].PanelText(7), "2");
  Press(d["按钮5"]);
  TableDatabase db;
  auto stored = FindWageAccountSet(db, folder + "\\gzk\\gzzt.edb", "", "财务组");
  ASSERT_TRUE(stored);
  EXPECT_EQ(Us(stored->memberNames), Us({"张三", "李四"}));
  EXPECT_EQ(stored->memberNumbers, (Texts{"001", "002"}));

  // Emptied and handed over: the designer's lists are emptied too.
  SetStaffPickerShownHook([&](StaffPicker& p) {
    ++shown;
    EXPECT_EQ(Items(p.Form()["已选名框"]), Us({"张三", "李四"}));
    Press(p.Form()["按钮4"]);
    EXPECT_EQ(p.Form()["已选号框"].ItemCount(), 0);
    Press(p.Form()["按钮1"]);
  });
  Press(d["按钮1"]);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(d["员工列表"].ItemCount(), 0);
  EXPECT_EQ(d["编号列表"].ItemCount(), 0);
  EXPECT_EQ(d["状态条1"].PanelText(7), "0");
}

TEST_F(StaffPickerTest, StatisticsStaffPickedOrLeftAlone) {
  PayrollWindow& w = Open();
  ClickControl(w, *w.Objects().tiles[1]);
  StatisticsWindow* s = OpenStatisticsInstance();
  ASSERT_NE(s, nullptr);
  rt::Window& f = s->Form();
  EXPECT_EQ(f["职工表"].ItemCount(), 6);
  // Closed without 确定: the statistics window keeps its lists.
  SetStaffPickerShownHook([&](StaffPicker& p) {
    EXPECT_EQ(p.Form()["已选名框"].ItemCount(), 6);
    Press(p.Form()["按钮4"]);
    SendMessageW(p.Form().Hwnd(), WM_CLOSE, 0, 0);
  });
  Press(f["按钮4"]);
  EXPECT_EQ(f["职工表"].ItemCount(), 6);
  // One employee of 分厂.
  SetStaffPickerShownHook([&](StaffPicker& p) {
    rt::Window& pf = p.Form();
    Press(pf["按钮4"]);
    ClickTreeItem(p.Tree(), kBranch);
    EXPECT_EQ(Items(pf["所有名框"]), Us({"赵六"}));
    TickItem(pf["所有名框"], 0);
    Press(pf["按钮2"]);
    Press(pf["按钮1"]);
  });
  Press(f["按钮4"]);
  EXPECT_EQ(Items(f["职工表"]), Us({"赵六"}));
  EXPECT_EQ(Items(f["编号表"]), Us({"004"}));
  // A lock while the picker is open closes it with the module's other windows.
  bool locked = false;
  SetStaffPickerShownHook([&](StaffPicker& p) {
    locked = true;
    EXPECT_GE(CloseModuleWindows(), 1);  // the payroll window takes the windows it owns
    EXPECT_FALSE(p.Form().IsLoaded());
  });
  Press(f["按钮4"]);
  EXPECT_TRUE(locked);
  EXPECT_EQ(OpenStatisticsInstance(), nullptr);
  EXPECT_EQ(OpenPayrollWindowInstance(), nullptr);
  CloseStatistics();
}

TEST_F(StaffPickerTest, PayrollPickerAddsRowsToTheWageTable) {
  PayrollWindow& w = Open();
  Grid& g = w.WageGrid();
  ASSERT_EQ(g.RowCount(), 5);  // 张三, 李四 of 行政
  ClickCommand(w, 6);
  PayrollStaffPicker* p = OpenPayrollStaffPickerInstance();
  ASSERT_NE(p, nullptr);
  rt::Window& f = p->Form();
  EXPECT_EQ(U(f.Caption()), U("职工筛选器"));
  RECT b = f.Bounds();
  EXPECT_EQ(b.right - b.left, 396);
  EXPECT_EQ(b.bottom - b.top, 497);
  EXPECT_TRUE(IsWindowEnabled(w.Form().Hwnd()));  // not modal
  rt::Control& names = f["所有名框"];
  EXPECT_EQ(names.ItemCount(), 6);
  // Nothing highlighted: nothing added, nothing asked.
  Press(f["按钮1"]);
  EXPECT_EQ(g.RowCount(), 5);
  EXPECT_TRUE(boxes.empty());
  // A department's employee, highlighted (a tick alone is no choice) and added before 累计.
  ClickTreeItem(p->Tree(), kBranch);
  EXPECT_EQ(Items(names), Us({"赵六"}));
  EXPECT_EQ(Items(f["所有号框"]), Us({"004"}));
  ClickCheckedItem(names, 0);
  Press(f["按钮1"]);
  ASSERT_EQ(g.RowCount(), 6);
  EXPECT_EQ(U(g.CellText(4, 0)), U("赵六"));
  EXPECT_EQ(U(g.CellText(5, 0)), U("累计"));
  EXPECT_TRUE(w.HasUnsavedEdits());
  // The picker stays open; 全部 lists everybody again; a name already in the table is asked
  // about: 取消 adds nothing, 确认 adds it once more.
  ASSERT_EQ(OpenPayrollStaffPickerInstance(), p);
  Press(f["全部显示按钮"]);
  ASSERT_EQ(names.ItemCount(), 6);
  ClickCheckedItem(names, 0);
  answers = {kResultCancel};
  Press(f["按钮1"]);
  EXPECT_EQ(BoxTexts(), Us({"姓名重复，还要继续添加吗？"}));
  EXPECT_EQ(boxButtons.back(), kButtonsCancelOk);
  EXPECT_EQ(g.RowCount(), 6);
  answers = {kResultOk};
  Press(f["按钮1"]);
  ASSERT_EQ(g.RowCount(), 7);
  EXPECT_EQ(U(g.CellText(5, 0)), U("张三"));
  SaveShot(f.Hwnd(), OutputFolder() + "\\payroll_staff_picker_payroll.png");
  TypeCell(g, 5, 1, L"300");
  EXPECT_EQ(g.CellText(6, 1), "300.00");  // the totals take the new rows
  // 清空列表 empties both staff lists; 添加行 again brings the same picker forward.
  Press(f["全部显示按钮1"]);
  EXPECT_EQ(names.ItemCount(), 0);
  EXPECT_EQ(f["所有号框"].ItemCount(), 0);
  ClickCommand(w, 6);
  EXPECT_EQ(OpenPayrollStaffPickerInstance(), p);
  // Closing the payroll window takes the picker with it.
  CloseModuleWindows();
  PumpPending();
  EXPECT_EQ(OpenPayrollStaffPickerInstance(), nullptr);
}

// With a roster longer than the lists (numbers of four digits, as the demonstration staff
// have), the lists scroll; no column lies under a scroll bar: every name and number listed is
// drawn whole in the list's visible width, in both pickers.
TEST_F(StaffPickerTest, ListsThatScrollShowEveryNumberWhole) {
  // Names of three characters, as the demonstration staff have.
  static const char* const kTenth[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
  {
    TableDatabase db;
    const std::string rosterPath = SchemaPath(*FindTableSchema("hmc"), folder);
    ASSERT_TRUE(db.Open(rosterPath));
    for (int i = 0; i < 60; ++i) {
      ASSERT_TRUE(db.AppendBlank());
      ASSERT_TRUE(db.SetFields({{"档案编号", std::to_string(1000 + i)},
                                {"姓名", std::string("职工") + kTenth[i % 10]},
                                {"部门", "分厂"}}));
    }
    ASSERT_TRUE(db.Close());
  }
  // The widest text of a list in its own font, against the width its items are drawn in.
  auto expectWhole = [](rt::Control& list, const char* what) {
    HWND h = list.Hwnd();
    ASSERT_GT(list.ItemCount(), 30) << what;
    RECT client{};
    GetClientRect(h, &client);
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)));
    int widest = 0;
    for (int i = 0; i < list.ItemCount(); ++i) {
      const std::wstring t = rt::Wide(list.ItemText(i));
      SIZE sz{};
      GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &sz);
      widest = std::max(widest, static_cast<int>(sz.cx));
    }
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    // The room an item's text has: a list view's column (its label, less the padding the list
    // view draws its text with), a list box's client area.
    int room = client.right;
    wchar_t cls[32] = {};
    GetClassNameW(h, cls, 32);
    if (wcscmp(cls, WC_LISTVIEWW) == 0) {
      RECT label{};
      label.left = LVIR_LABEL;
      SendMessageW(h, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&label));
      room = std::min<int>(label.right, client.right) - label.left - 8;
      EXPECT_LE(label.right, client.right) << what << ": the column runs under the scroll bar";
    }
    EXPECT_GE(room, widest + 4) << what << ": room " << room << ", text " << widest;
  };
  PayrollWindow& w = Open();
  ASSERT_NE(OpenDesigner(w), nullptr);
  rt::Window& d = w.Designer()->Form();
  ClickListItem(d["结构列表"], 2);
  int shown = 0;
  SetStaffPickerShownHook([&](StaffPicker& p) {
    ++shown;
    rt::Window& f = p.Form();
    expectWhole(f["所有名框"], "multi-choice names");
    expectWhole(f["所有号框"], "multi-choice numbers");
    // Everybody chosen: the chosen lists scroll too.
    Press(f["选择框1"]);
    Press(f["按钮2"]);
    expectWhole(f["已选名框"], "chosen names");
    expectWhole(f["已选号框"], "chosen numbers");
    SaveShot(f.Hwnd(), OutputFolder() + "\\payroll_staff_picker_long.png");
    Press(f["按钮1"]);
  });
  Press(d["按钮1"]);
  ASSERT_EQ(shown, 1);
  w.Designer()->Form().Destroy();
  PumpPending();
  ClickCommand(w, 6);
  PayrollStaffPicker* p = OpenPayrollStaffPickerInstance();
  ASSERT_NE(p, nullptr);
  expectWhole(p->Form()["所有名框"], "payroll names");
  expectWhole(p->Form()["所有号框"], "payroll numbers");
  SaveShot(p->Form().Hwnd(), OutputFolder() + "\\payroll_staff_picker_long_payroll.png");
}

// Each window the payroll window opens beside itself is the one of its kind, owned by the payroll
// window: a second request brings the open one forward as it stands (the pay slips alone are
// built anew from the table), and the module's end of it leaves no window behind, neither on the
// screen nor in the registry of open module windows.
TEST_F(StaffPickerTest, EachSideWindowIsTheOneOfItsKindAndItsEndLeavesNoTrace) {
  PayrollWindow& w = Open();
  Grid& g = w.WageGrid();
  auto form = [](auto* window) { return window ? &window->Form() : nullptr; };
  struct Kind {
    const char* caption;
    std::function<void()> request;
    std::function<rt::Window*()> loaded;
    std::function<void(rt::Window&)> change;  // between the two requests
    std::function<void(rt::Window&)> check;   // after the second request
    void (*close)();
  };
  const Kind kinds[] = {
      {"自动填列数据", [&] { ClickCommand(w, 1); }, [&] { return form(OpenFillDialogInstance()); },
       [&](rt::Window&) { ASSERT_TRUE(g.SetCurrentCell(2, 2)); },
       // Still the column it opened for, not the one current now.
       [&](rt::Window& f) { EXPECT_EQ(U(f["编辑框1"].Text()), U("基本工资")); }, CloseFillDialog},
      {"工资条打印", [&] { ClickCommand(w, 4); }, [&] { return form(OpenPaySlipsInstance()); },
       [&](rt::Window&) { TypeCell(g, 2, 1, L"700"); },
       [&](rt::Window&) {
         EXPECT_EQ(OpenPaySlipsInstance()->SlipReport().DetailGrid().recordset.Value(0, 1),
                   "700.00");
       },
       ClosePaySlips},
      {"职工筛选器", [&] { ClickCommand(w, 6); },
       [&] { return form(OpenPayrollStaffPickerInstance()); },
       [&](rt::Window& f) {
         EXPECT_EQ(f["所有名框"].ItemCount(), 6);
         Press(f["全部显示按钮1"]);  // 清空列表
       },
       [&](rt::Window& f) { EXPECT_EQ(f["所有名框"].ItemCount(), 0); }, ClosePayrollStaffPicker},
      {"工资统计", [&] { ClickControl(w, *w.Objects().tiles[1]); },
       [&] { return form(OpenStatisticsInstance()); },
       [&](rt::Window& f) {
         EXPECT_EQ(Items(f["帐套框"]), Us({"行政", "车间", "财务组"}));
         EXPECT_EQ(f["职工表"].ItemCount(), 6);
         f["帐套框"].SetSelected(2);
       },
       [&](rt::Window& f) { EXPECT_EQ(f["帐套框"].Selected(), 2); }, CloseStatistics},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(U(k.caption));
    ASSERT_TRUE(g.SetCurrentCell(2, 1));
    k.request();
    rt::Window* first = k.loaded();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(U(first->Caption()), U(k.caption));
    EXPECT_EQ(GetWindow(first->Hwnd(), GW_OWNER), w.Form().Hwnd());
    k.change(*first);
    k.request();
    rt::Window* second = k.loaded();
    ASSERT_NE(second, nullptr);
    k.check(*second);
    const HWND hwnd = second->Hwnd();
    k.close();
    PumpPending();
    EXPECT_EQ(k.loaded(), nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
  }
  EXPECT_TRUE(boxes.empty());
  // The payroll window alone is left for a lock to close.
  EXPECT_EQ(CloseModuleWindows(), 1);
}

}  // namespace
}  // namespace kelvra
