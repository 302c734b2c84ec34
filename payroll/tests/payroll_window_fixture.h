// The payroll windows' test fixture: a program folder of its own with the payroll tables, two
// account sets, the payroll module's login values, and the message and input boxes answered
// through the shell's seams; helpers that click and type as the mouse and keyboard do.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/setup/demo_data_set.h"
#include "core/table/schema_catalogue.h"
#include "core/text/datetime.h"
#include "core/text/money.h"
#include "core/text/text_convert.h"
#include "payroll/account_set_designer.h"
#include "payroll/fill_dialog.h"
#include "payroll/pay_slips_window.h"
#include "payroll/payroll_module.h"
#include "payroll/payroll_window.h"
#include "payroll/rules/commission.h"
#include "payroll/rules/month_wages.h"
#include "payroll/rules/wage_account_set.h"
#include "payroll/statistics_window.h"
#include "payroll/wage_import_window.h"
#include "report/model/report_layout.h"
#include "report/report_print.h"
#include "report/report_render.h"
#include "report/tests/file_printer.h"
#include "runtime/tests/test_support.h"
#include "shell/login_state.h"
#include "shell/module_database.h"
#include "shell/names.h"
#include "shell/shell.h"
#include "skin/base/caption_button.h"

namespace kelvra::payroll_ui_testing {

using namespace rt::test;
using Texts = std::vector<std::string>;

// Program texts and the tests' own literals are both GBK, so both sides of a comparison go through
// this and a failed EXPECT prints readably.
inline std::string U(const std::string& gbk) { return GbkToUtf8(gbk); }
inline Texts Us(Texts gbk) {
  for (std::string& s : gbk) s = GbkToUtf8(s);
  return gbk;
}
// A GBK path as the W functions take it.
inline std::wstring WidePath(const std::string& gbk) {
  std::u16string u = GbkToUtf16(gbk);
  // wchar_t is 16 bits on Windows, so copying unit by unit keeps surrogate pairs intact.
  return std::wstring(u.begin(), u.end());
}

inline WageAccountSet Set(const char* name, Texts members, Texts earnings, Texts deductions) {
  WageAccountSet s;
  s.name = name;
  s.memberNames = members;
  // Numbers run parallel to the names: three members get "100", "101" and "102".
  for (size_t i = 0; i < members.size(); ++i) s.memberNumbers.push_back(std::to_string(100 + i));
  s.earnings = earnings;
  s.deductions = deductions;
  return s;
}

class PayrollWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static initialiser runs once per process, so all tests share one skin kit and one set of
    // payroll objects; the rest of SetUp is redone for each test.
    static bool once = [] {
      ModuleSkinKit(SkinModule::Payroll).InitSkinKit();
      ConstructPayrollObjects();
      return true;
    }();
    (void)once;
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    // The process id keeps concurrent runs apart and the counter keeps tests apart: the second
    // test of process 4312 uses kelvra-payroll-4312-2.
    static int n = 0;
    dir = std::wstring(tmp) + L"kelvra-payroll-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(++n);
    CreateDirectoryW(dir.c_str(), nullptr);
    folder = Utf16ToGbk(std::u16string(dir.begin(), dir.end()));
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    SetProgramFolder(folder);
    std::string skinSource = SourceFolder() + "\\assets\\skin", skinTarget = folder + "\\skin";
    CopyFolderTree(skinSource, skinTarget);
    // The folders must exist before the tables below are created inside them.
    for (const char* sub : {"gzk", "hsk", "lsk", "rsk", "tck"}) MakeFolderPath(folder + "\\" + sub);
    TableDatabase db;
    for (const char* key : {"gzzt", "gzjl", "pz", "zzkm"}) {
      const TableSchema* s = FindTableSchema(key);
      ASSERT_TRUE(db.CreateTable(SchemaPath(*s, folder), s->fields));
    }
    ASSERT_TRUE(db.Open(folder + "\\hsk\\zzkm.edb"));
    for (const char* a : {"现金", "管理费用", "", "制造费用"})
      ASSERT_TRUE(db.Append({a, "借", "", TableValue(), "", 0}));
    db.Close();

    LoginState& p = ModuleLoginState(SkinModule::Payroll);
    // Drops what an earlier test left in the shared login values, such as CommissionOffered or a
    // table password.
    p = LoginState{};
    p.PayrollFolder = folder + "\\gzk";
    p.AccountingFolder = folder + "\\hsk";
    p.HrFolder = folder + "\\rsk";
    p.CommissionFolder = folder + "\\tck";
    p.CurrentOperator = "yyy";
    p.FirmName = "凯乐公司";
    // Stored first, so this is the set the window opens with: its two members take grid rows 2 and
    // 3, and the totals row 4.
    AddSet(Set("行政", {"张三", "李四"}, {"基本工资", "奖金"}, {"社保"}));
    AddSet(Set("车间", {"王五", "赵六", "钱七"}, {"计件工资", "加班费", "补贴"}, {"社保", "个税"}));

    ShellSeams& s = Seams();
    // Starts from empty seams so that no hook of an earlier test survives; the lambdas below
    // capture this fixture, so TearDown has to remove them again.
    s = ShellSeams{};
    s.messageBox = [this](HWND, const std::string& text, int buttons, const std::string& title,
                          int icon) {
      boxes.push_back(text);
      boxButtons.push_back(buttons);
      boxIcons.push_back(icon);
      (void)title;
      // With nothing queued a box is answered OK. After answers = {kResultYes}, the first box gets
      // yes and the second OK; an answer not used up waits for the next box.
      if (answers.empty()) return kResultOk;
      int a = answers.front();
      answers.pop_front();
      return a;
    };
    s.inputBox = [this](HWND, const std::string& prompt, const std::string&, bool) {
      inputs.push_back(prompt);
      rt::InputBoxResult r;
      if (!inputAnswers.empty()) {
        r = inputAnswers.front();
        inputAnswers.pop_front();
      }
      return r;
    };
    today = SplitDate(Today());
  }
  // The windows close while the seams still answer any box they raise. The databases close before
  // the folder is removed, because Windows normally refuses to delete open files; the error code
  // keeps a failed removal from throwing.
  void TearDown() override {
    SetWageImportShownHook(nullptr);
    CloseModuleWindows();
    PumpPending();
    Seams() = ShellSeams{};
    CloseModuleDatabases();
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(dir), ec);
  }

  void AddSet(const WageAccountSet& s) {
    TableDatabase db;
    ASSERT_TRUE(StoreWageAccountSet(db, folder + "\\gzk\\gzzt.edb", "", s));
  }

  PayrollWindow& Open() {
    OpenPayrollWindow(nullptr);
    PayrollWindow* w = OpenPayrollWindowInstance();
    // EXPECT, because ASSERT's bare return does not compile in a function that returns a
    // reference.
    EXPECT_NE(w, nullptr);
    PumpPending();
    return *w;
  }

  // A click on a skinned control of the payroll window, as the mouse delivers it.
  static void ClickAt(HWND h, int x, int y) {
    // The list views read the cursor itself: it goes where the click is.
    POINT at{x, y};
    // SetCursorPos takes screen coordinates, while the mouse messages below carry client ones.
    ClientToScreen(h, &at);
    SetCursorPos(at.x, at.y);
    SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    PumpPending();
  }
  // Skinned controls take their clicks through the form's window, so the control's centre is given
  // in form coordinates: left 100 and width 60 click at x = 130.
  static void ClickControl(PayrollWindow& w, SkinControl& c) {
    ClickAt(w.Form().Hwnd(), c.ControlLeft() + c.ControlWidth() / 2,
            c.ControlTop() + c.ControlHeight() / 2);
  }
  // 帐套设计 clicked: the designer it opened (nullptr when none).
  static AccountSetDesigner* OpenDesigner(PayrollWindow& w) {
    ClickControl(w, *w.Objects().tiles[0]);
    return w.Designer();
  }
  // Commands are counted from 1: 5 saves, 7 deletes the current row and 8 clears the data.
  static void ClickCommand(PayrollWindow& w, int n) {
    ClickControl(w, *w.Objects().commands[n - 1]);
  }
  // Rows count from 1, so a month's row is its number and row 2 of the set list is the second set
  // stored. The row is scrolled into view and repainted before its rectangle is asked for.
  static void ClickListRow(PayrollWindow& w, SkinListView& list, int row) {
    list.EnsureListRowVisible(row);
    w.Objects().skinWindow->RepaintWindowControls();
    PumpPending();
    RectF r;
    ASSERT_TRUE(list.GetListRowRect(row, &r)) << row;
    ClickAt(w.Form().Hwnd(), static_cast<int>(r.x + r.width / 2),
            static_cast<int>(r.y + r.height / 2));
  }
  // Types into a grid cell with the keyboard: the cell made current, the text, Enter.
  static void TypeCell(Grid& g, int row, int col, const std::wstring& text) {
    ASSERT_TRUE(g.SetCurrentCell(row, col));
    SetFocus(g.Handle());
    PumpPending();
    for (size_t i = 0; i < text.size(); ++i) {
      // The first character goes to the grid itself, which starts the edit and replaces the old
      // content; the rest go to whatever then has the focus.
      if (i == 0) {
        Key(g.Handle(), 0, text[0]);
      } else {
        Type(std::wstring(1, text[i]));
      }
    }
    KeyToFocus(VK_RETURN, L'\r');
    // A refused amount also has to end the edit, with the cell back at its old value.
    ASSERT_FALSE(g.IsEditing());
  }
  std::vector<std::string> Row(Grid& g, int r) {
    std::vector<std::string> out;
    for (int c = 0; c < g.ColumnCount(); ++c) out.push_back(U(g.CellText(r, c)));
    return out;
  }
  Texts BoxTexts() const { return Us(boxes); }
  // Reads the table through a database object of its own, so a test checks what was stored and not
  // what the window shows. The year is always the current one.
  std::optional<MonthWageRecord> Stored(const char* set, int month) {
    TableDatabase db;
    return FindMonthWageRecord(db, folder + "\\gzk\\gzjl.edb", "", set, std::to_string(today.year),
                               std::to_string(month));
  }
  uint32_t VoucherCount() {
    TableDatabase db;
    // A count no test would expect, so a table that cannot be opened is not mistaken for an empty
    // one.
    if (!db.Open(folder + "\\hsk\\pz.edb")) return 9999;
    uint32_t n = db.RecordCount();
    db.Close();
    return n;
  }
  static std::string Shot(HWND h, const std::string& name) {
    std::string path = OutputFolder() + "\\" + name;
    // A failed screenshot fails the test without stopping it. The picture goes to the output
    // folder, outside the folder TearDown deletes.
    EXPECT_TRUE(SaveShot(h, path));
    return path;
  }

  // The same folder twice: wide for the file system calls, GBK in folder for the program's own
  // functions.
  std::wstring dir;
  std::string folder;
  CivilDate today{};
  // Texts stay in GBK as received. The entries of boxes, boxButtons and boxIcons at one index
  // belong to the same box, so a test that clears one and goes on to compare the others must clear
  // those too.
  Texts boxes;
  std::vector<int> boxButtons, boxIcons;
  std::deque<int> answers;
  Texts inputs;
  std::deque<rt::InputBoxResult> inputAnswers;
};

}  // namespace kelvra::payroll_ui_testing
