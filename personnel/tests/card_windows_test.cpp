// The roster editor and the card designer under Wine, driven with real clicks and keys: a person
// added through every cell editor, modified, refused on a held number, deleted; paging and
// following the roster's selection; printing; damaged card files; the designer's steps and save.
#include <windows.h>
#include <commctrl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/card/default_card.h"
#include "core/files/file_seam.h"
#include "core/files/files.h"
#include "core/files/ini.h"
#include "personnel/birthday_window.h"
#include "personnel/card_designer_window.h"
#include "personnel/card_module.h"
#include "personnel/query_window.h"
#include "personnel/roster_editor_window.h"
#include "personnel/roster_window.h"
#include "personnel/rules/card_records.h"
#include "personnel/rules/roster_view.h"
#include "personnel/scaling_window.h"
#include "personnel/tests/personnel_fixture.h"
#include "report/tests/file_printer.h"
#include "runtime/win_text.h"
#include "shell/login_state.h"
#include "shell/names.h"
#include "shell/unsaved_edits.h"
#include "skin/base/skin_kit.h"
#include "skin/tests/text_contrast.h"
#include "skin/window/window_rules.h"

namespace kelvra::personneltest {
namespace {

using namespace personnel;

class CardWindowsTest : public PersonnelTest {
 protected:
  void SetUp() override {
    PersonnelTest::SetUp();
    ConstructCardObjects();  // other tests put hooks of their own in the roster's place
  }
  void TearDown() override {
    CloseRosterEditor();
    PersonnelTest::TearDown();
  }

  RosterEditorWindow& OpenEditorFrom(RosterWindow& roster, int button) {
    // Low on the button: the roster's wide title label lies over the top of the first buttons.
    SkinImageButton& b = *roster.Objects().imageButtons[button - 1];
    HWND hwnd = roster.Form().Hwnd();
    const LPARAM at = MAKELPARAM(b.ControlLeft() + b.ControlWidth() / 2, b.ControlTop() + 52);
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
    Pump();
    RosterEditorWindow* e = OpenRosterEditorInstance();
    if (!e) throw std::runtime_error("the editor did not open");
    return *e;
  }

  static void Press(RosterEditorWindow& e, int button) {
    ClickControl(e.Form().Hwnd(), *e.Objects().imageButtons[button - 1]);
    Pump();
  }

  // The value cell right of a label of the card.
  static std::pair<int, int> ValueCell(RosterEditorWindow& e, const std::string& label) {
    const CardSheet& s = e.CardCells();
    for (int r = 1; r <= s.RowCount(); ++r)
      for (int c = 1; c < s.ColumnCount(); ++c)
        if (s.CellText(r, c) == label) return {r, c + 1};
    ADD_FAILURE() << "no label " << U(label);
    return {0, 0};
  }

  // Clicks a cell of a card table as the user does.
  static void ClickCell(CardTable* t, int r, int c) {
    RECT rc = t->CellRect(r, c);
    const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    SendMessageW(t->Window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(t->Window(), WM_LBUTTONUP, 0, at);
    Pump();
  }

  // Types GBK text as characters into the focused window.
  static void TypeText(HWND to, const std::string& gbk) {
    for (wchar_t ch : Wide(gbk)) SendMessageW(to, WM_CHAR, ch, 1);
    Pump();
  }

  // Clicks the cell, starts typing on it (the table opens its in-place edit, the editor of the
  // cell takes over) and types the rest into whatever has the focus.
  static void TypeIntoCell(RosterEditorWindow& e, std::pair<int, int> cell,
                           const std::string& text) {
    ClickCell(e.Card(), cell.first, cell.second);
    const std::wstring w = Wide(text);
    SendMessageW(e.Card()->Window(), WM_CHAR, w[0], 1);
    Pump();
    HWND focus = GetFocus();
    // An editable combo box types into its edit child.
    for (wchar_t ch : w.substr(1)) SendMessageW(focus, WM_CHAR, ch, 1);
    Pump();
  }

  // Selects the box's text and types the digits key by key, as the user does; Enter at the end
  // when asked.
  static void TypeIntoBox(rt::Control& box, const std::string& digits, bool enter) {
    box.Focus();
    SendMessageW(box.Hwnd(), EM_SETSEL, 0, -1);
    for (char ch : digits) Key(box.Hwnd(), static_cast<UINT>(ch), static_cast<wchar_t>(ch));
    if (enter) Key(box.Hwnd(), VK_RETURN, L'\r');
  }
  static void Key(HWND to, UINT vk, wchar_t ch) {
    SendMessageW(to, WM_KEYDOWN, vk, 1);
    SendMessageW(to, WM_CHAR, ch, 1);
    SendMessageW(to, WM_KEYUP, vk, 0xC0000001);
  }
  static int Caret(rt::Control& box) {
    DWORD from = 0, to = 0;
    SendMessageW(box.Hwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                 reinterpret_cast<LPARAM>(&to));
    return static_cast<int>(to);
  }

  // A small portrait in PNG for the photo cell.
  std::string MakePortrait() {
    const std::string path = folder + "\\portrait.png";
    Gdiplus::Bitmap bmp(120, 150, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&bmp);
      g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
      g.Clear(Gdiplus::Color(255, 200, 220, 240));
      Gdiplus::SolidBrush skin(Gdiplus::Color(255, 240, 200, 170));
      Gdiplus::SolidBrush coat(Gdiplus::Color(255, 40, 60, 110));
      Gdiplus::SolidBrush hair(Gdiplus::Color(255, 40, 30, 20));
      g.FillEllipse(&coat, 10, 95, 100, 90);
      g.FillEllipse(&hair, 33, 18, 54, 50);
      g.FillEllipse(&skin, 37, 28, 46, 58);
    }
    CLSID png;
    CLSIDFromString(L"{557CF406-1A04-11D3-9A73-0000F81EF32E}", &png);
    EXPECT_EQ(bmp.Save(Wide(path).c_str(), &png, nullptr), Gdiplus::Ok);
    return path;
  }

  std::vector<std::pair<std::string, std::string>> PersonByNumber(const std::string& number) {
    TableDatabase& db = PersonnelDatabase();
    std::vector<std::pair<std::string, std::string>> out;
    if (!Files().Open(db, Files().RosterPath())) return out;
    db.First();
    if (db.FindNext(TableCondition::Text("档案编号", number)))
      for (int f = 1; f <= db.FieldCount(); ++f)
        out.push_back({db.FieldName(f), RosterFieldText(db, f)});
    db.CloseAll();
    return out;
  }
  static std::string Field(const std::vector<std::pair<std::string, std::string>>& rec,
                           const std::string& name) {
    for (auto& [k, v] : rec)
      if (k == name) return v;
    return "?";
  }
  int CountNumber(const std::string& number) {
    TableDatabase& db = PersonnelDatabase();
    int n = 0;
    if (!Files().Open(db, Files().RosterPath())) return -1;
    for (db.First(); db.FindNext(TableCondition::Text("档案编号", number)); db.Next()) ++n;
    db.CloseAll();
    return n;
  }
};

// The captions of the personnel windows (the roster editor, the card designer, the birthday
// window) and the birthday list's texts read at 4.5:1 or more
// over every background picture a clerk can choose, measured on the windows' own pixels.
TEST_F(CardWindowsTest, CaptionsAndListTextsReadInEverySkin) {
  using testing_contrast::TextContrast;
  {
    // Two people born on this day, so that the birthday list has rows.
    TableDatabase& db = PersonnelDatabase();
    ASSERT_TRUE(Files().Open(db, Files().RosterPath()));
    CivilDate t = SplitDate(Today());
    const int day = t.month == 2 && t.day == 29 ? 28 : t.day;
    for (int r : {1, 2}) {
      ASSERT_TRUE(db.GoTo(r));
      db.SetValue("出生年月", TableValue::Date(MakeDate(t.year - 30 - r, t.month, day)));
    }
    ASSERT_TRUE(db.Close());
  }
  SkinKit& kit = ModuleSkinKit(SkinModule::Personnel);
  auto captionContrast = [&](HWND hwnd, SkinWindow& sw, const std::string& caption) {
    const WindowRecord* rec = kit.Window(kit.FindWindowIndex(hwnd));
    if (!rec) return 0.0;
    const int inset = IsZoomed(hwnd) ? 0 : 5;
    const RectF box = CaptionTextBox(sw.captionButtonBits,
                                     static_cast<int>(sw.captionButtons.size()), sw.width, inset);
    // The text's own part of the caption band (a character is about 14 pixels wide).
    const int chars = static_cast<int>(rt::Wide(caption).size());
    RECT r{static_cast<LONG>(box.x), static_cast<LONG>(box.y - 1),
           static_cast<LONG>(box.x) + chars * 14 + 4, static_cast<LONG>(box.y + box.height + 1)};
    return TextContrast(*rec, r);
  };
  for (int n = 1; n <= 6; ++n) {
    const std::string skin = folder + "\\skin\\bk\\" + std::to_string(n) + ".jpg";
    ASSERT_TRUE(WriteIniText(folder + "\\dycc.ini", "皮肤", "子窗", skin));
    RosterWindow& roster = OpenRoster();
    RosterEditorWindow& e = OpenEditorFrom(roster, 1);
    EXPECT_GE(captionContrast(e.Form().Hwnd(), *e.Objects().skinWindow, "花名册编辑"), 4.5)
        << U("花名册编辑") << ", skin " << n;
    if (n == 3) SaveWindowShot(e.Form().Hwnd(), "personnel_editor_caption_skin3.png");
    CloseRosterEditor();
    Pump();
    // The card designer, opened by its button of the roster as a clerk opens it.
    bool designed = false;
    SetCardDesignerShownHook([&](CardDesignerWindow& d) {
      designed = true;
      EXPECT_GE(captionContrast(d.Form().Hwnd(), *d.Objects().skinWindow, "人事登记卡设计"), 4.5)
          << U("人事登记卡设计") << ", skin " << n;
      if (n == 1) SaveWindowShot(d.Form().Hwnd(), "personnel_designer_caption_skin1.png");
      d.Form().Close();
    });
    ClickControl(roster.Form().Hwnd(), *roster.Objects().buttons[1]);  // 设置卡片
    SetCardDesignerShownHook(nullptr);
    EXPECT_TRUE(designed) << n;
    Pump();
    ClickControl(roster.Form().Hwnd(), *roster.Objects().buttons[4]);
    BirthdayWindow* b = OpenBirthdayWindowInstance();
    ASSERT_NE(b, nullptr);
    Pump();
    HWND bh = b->Form().Hwnd();
    EXPECT_GE(captionContrast(bh, *b->Objects().skinWindow, "生日唤醒"), 4.5)
        << U("生日唤醒") << ", skin " << n;
    // The list's column titles and, when somebody has a birthday today, its first row.
    SkinListView& list = *b->Objects().list;
    const WindowRecord* rec = kit.Window(kit.FindWindowIndex(bh));
    ASSERT_NE(rec, nullptr);
    const RECT titles{list.ControlLeft() + 3, list.ControlTop() + 2,
                      list.ControlLeft() + list.ControlWidth() / 2 - 2, list.ControlTop() + 18};
    EXPECT_GE(TextContrast(*rec, titles), 4.5) << U("生日唤醒") << " column titles, skin " << n;
    RectF row{};
    const CivilDate today = SplitDate(Today());
    if (!(today.month == 2 && today.day == 29)) {
      ASSERT_GE(list.GetListRowCount(), 2);
      ASSERT_TRUE(list.GetListRowRect(1, &row));
      const RECT cell{static_cast<LONG>(row.x) + 3, static_cast<LONG>(row.y) + 2,
                      static_cast<LONG>(row.x + row.width / 2) - 3,
                      static_cast<LONG>(row.y + row.height) - 1};
      EXPECT_GE(TextContrast(*rec, cell), 4.5) << U("生日唤醒") << " list row, skin " << n;
    }
    if (n == 3) SaveWindowShot(bh, "personnel_birthdays_skin3.png");
    CloseBirthdayWindow();
    roster.Form().Destroy();
    Pump();
  }
}

// The 部门 cell's department tree opens where it shows whole: below the cell when there is room,
// above it when the editor's bottom edge lies close under the cell; always inside the editor.
TEST_F(CardWindowsTest, TheDepartmentTreeOpensWhereItFits) {
  RosterWindow& roster = OpenRoster();
  RosterEditorWindow& e = OpenEditorFrom(roster, 1);
  HWND hwnd = e.Form().Hwnd();
  auto dept = ValueCell(e, "部门");
  auto cellInForm = [&] {
    RECT rc = e.Card()->CellRect(dept.first, dept.second);
    MapWindowPoints(e.Card()->Window(), hwnd, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  };
  RECT window{};
  GetWindowRect(hwnd, &window);
  RECT client{};
  GetClientRect(hwnd, &client);
  const RECT cell = cellInForm();
  // Tall enough for the tree below the cell; then its bottom edge 60 pixels under the cell.
  const int frame = (window.bottom - window.top) - client.bottom;
  for (int room : {300, 60}) {
    SetWindowPos(hwnd, nullptr, 0, 0, window.right - window.left, cell.bottom + room + frame,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    const RECT at = cellInForm();
    TypeIntoCell(e, dept, "x");
    TreeBox& tree = e.DepartmentTree();
    ASSERT_TRUE(tree.IsVisible()) << room;
    RECT tr{};
    GetWindowRect(tree.Handle(), &tr);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&tr), 2);
    GetClientRect(hwnd, &client);
    EXPECT_GE(tr.top, 0) << room;
    EXPECT_GE(tr.left, 0) << room;
    EXPECT_LE(tr.right, client.right) << room;
    EXPECT_NEAR(tr.left, at.left, 2) << room;
    EXPECT_LE(tr.bottom, client.bottom) << room;
    EXPECT_EQ(tr.bottom - tr.top, 220) << room;  // whole: every row it has room for
    if (room == 300)
      EXPECT_NEAR(tr.top, at.top, 2);  // over the cell (its in-place edit), hanging down
    else
      EXPECT_NEAR(tr.bottom, at.bottom, 2);  // rising from the cell's foot
    // Its items are visible rows, not cut by the edge: the last visible item lies inside.
    const RECT first = tree.ItemRect(0);
    EXPECT_FALSE(IsRectEmpty(&first)) << room;
    RedrawWindow(tree.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    SaveWindowShot(hwnd, room == 60 ? "personnel_editor_department_above.png"
                                    : "personnel_editor_department_below.png");
    SendMessageW(tree.TreeHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
    tree.Show(false);
    Pump();
  }
}

TEST_F(CardWindowsTest, NewCardAddsAPersonThroughEveryEditor) {
  RosterWindow& roster = OpenRoster();
  const int rows = roster.Viewer().RowCount();
  RosterEditorWindow& e = OpenEditorFrom(roster, 1);
  EXPECT_EQ(U(e.Form().Caption()), U("花名册编辑"));
  EXPECT_EQ(e.ShownNumber(), "");
  const std::string portrait = MakePortrait();
  e.photoChooser = [&](HWND) { return portrait; };

  // Text cells: the combo box with the field's optional values takes the typing.
  TypeIntoCell(e, ValueCell(e, "档案编号"), "N900");
  EXPECT_TRUE(e.Form()["组合框1"].Visible());
  TypeIntoCell(e, ValueCell(e, "姓名"), "李新");
  auto sex = ValueCell(e, "性别");
  TypeIntoCell(e, sex, "男");
  // Enter closes the combo box.
  SendMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
  SendMessageW(GetFocus(), WM_CHAR, VK_RETURN, 0);
  Pump();
  // A date cell: the date box; a key changes its date and the cell follows.
  auto born = ValueCell(e, "出生年月");
  TypeIntoCell(e, born, "1");
  rt::Control& date = e.Form()["日期框1"];
  EXPECT_TRUE(date.Visible());
  SendMessageW(date.Hwnd(), WM_KEYDOWN, VK_UP, 0);
  SendMessageW(date.Hwnd(), WM_KEYUP, VK_UP, 0);
  Pump();
  DateValue bornDate = 0;
  EXPECT_TRUE(TextToDate(e.CardCells().CellText(born.first, born.second), &bornDate))
      << U(e.CardCells().CellText(born.first, born.second));
  // The department cell: the department tree; a key chooses an item.
  auto dept = ValueCell(e, "部门");
  TypeIntoCell(e, dept, "x");
  ASSERT_TRUE(e.DepartmentTree().IsVisible());
  ASSERT_GT(e.DepartmentTree().ItemCount(), 1);
  SendMessageW(e.DepartmentTree().TreeHandle(), WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(e.DepartmentTree().TreeHandle(), WM_KEYUP, VK_DOWN, 0);
  Pump();
  const std::string chosenDept = e.CardCells().CellText(dept.first, dept.second);
  EXPECT_FALSE(chosenDept.empty());
  EXPECT_FALSE(e.DepartmentPath().empty());
  EXPECT_EQ(e.DepartmentPath().substr(e.DepartmentPath().size() - chosenDept.size()), chosenDept);
  // A clause cell: the multi-line box.
  auto cv = ValueCell(e, "个人简历");
  TypeIntoCell(e, cv, "二〇一〇年起在本单位工作");
  EXPECT_TRUE(e.Form()["超级编辑框1"].Visible());
  EXPECT_EQ(U(e.CardCells().CellText(cv.first, cv.second)), U("二〇一〇年起在本单位工作"));
  // The photo cell: the file dialog, then the picture in the cell.
  const CardPlaces& p = e.Places();
  ClickCell(e.Card(), p.photoRow, p.photoCol);
  EXPECT_EQ(e.PhotoPath(), portrait);
  EXPECT_FALSE(e.CardCells().Cell(p.photoRow, p.photoCol).picture.empty());
  EXPECT_TRUE(SaveWindowShot(e.Form().Hwnd(), "personnel_editor_new.png"));

  boxes.clear();
  Press(e, 5);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("保存完成！")}));
  EXPECT_EQ(e.ShownNumber(), "N900");
  EXPECT_EQ(roster.Viewer().RowCount(), rows + 1);
  EXPECT_EQ(roster.Viewer().SelectedRow(), rows);
  auto rec = PersonByNumber("N900");
  EXPECT_EQ(U(Field(rec, "姓名")), U("李新"));
  EXPECT_EQ(U(Field(rec, "性别")), U("男"));
  EXPECT_EQ(Field(rec, "出生年月"), DateToText(bornDate));
  EXPECT_EQ(Field(rec, "部门"), e.DepartmentPath());
  EXPECT_EQ(Field(rec, "照片"), portrait);
  EXPECT_EQ(U(Field(rec, "个人简历")), U("二〇一〇年起在本单位工作"));

  // Saving the same card again is refused, with the error icon.
  boxes.clear();
  Press(e, 5);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(U(boxes[0].text), U("编号重复，请修改"));
  EXPECT_EQ(boxes[0].icon, 16);
  EXPECT_EQ(CountNumber("N900"), 1);
}

// Each typed value against its designed field in GBK bytes before anything is written: the
// message names the field and its limit, the roster stays as it was; a value exactly at the
// limit in two-byte characters is stored whole.
TEST_F(CardWindowsTest, SaveRefusesAnEmptyOrOverlongNumberAndOverlongValues) {
  RosterWindow& roster = OpenRoster();
  const int rows = roster.Viewer().RowCount();
  RosterEditorWindow& e = OpenEditorFrom(roster, 1);
  auto limit = [](const char* field, int width, int bytes) {
    return U(std::string(field) + "最多" + std::to_string(width) +
             "个字节（一个汉字占2个字节），现在是" + std::to_string(bytes) + "个字节");
  };
  boxes.clear();
  Press(e, 5);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("档案编号不能为空，请填写")}));
  auto number = ValueCell(e, "档案编号");
  e.CardCells().SetCellText(number.first, number.second, "12345678901");
  boxes.clear();
  Press(e, 5);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({limit("档案编号", 10, 11)}));
  e.CardCells().SetCellText(number.first, number.second, "N1");
  auto name = ValueCell(e, "姓名");
  e.CardCells().SetCellText(name.first, name.second, std::string(30, 'x'));
  boxes.clear();
  Press(e, 5);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({limit("姓名", 20, 30)}));
  EXPECT_EQ(roster.Viewer().RowCount(), rows);
  // Modify and delete need a stored person.
  boxes.clear();
  Press(e, 2);
  Press(e, 3);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>({U("尚未保存本条信息，请先保存"), U("请选择删除对象")}));

  // A designed field of the demonstration roster, typed key by key: 籍贯 holds 10 bytes.
  e.CardCells().SetCellText(name.first, name.second, "");
  TypeIntoCell(e, number, "N901");
  TypeIntoCell(e, name, "张远");
  auto home = ValueCell(e, "籍贯");
  TypeIntoCell(e, home, "内蒙古自治区");
  EXPECT_EQ(U(e.CardCells().CellText(home.first, home.second)), U("内蒙古自治区"));
  boxes.clear();
  Press(e, 5);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(U(boxes[0].text), limit("籍贯", 10, 12));
  EXPECT_EQ(boxes[0].icon, 16);
  EXPECT_EQ(roster.Viewer().RowCount(), rows);
  EXPECT_EQ(CountNumber("N901"), 0);
  EXPECT_EQ(e.ShownNumber(), "");
  // Five two-byte characters: exactly the limit, stored whole.
  TypeIntoCell(e, home, "内蒙古赤峰");
  EXPECT_TRUE(SaveWindowShot(e.Form().Hwnd(), "personnel_editor_at_limit.png"));
  boxes.clear();
  Press(e, 5);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("保存完成！")}));
  EXPECT_EQ(roster.Viewer().RowCount(), rows + 1);
  EXPECT_EQ(U(Field(PersonByNumber("N901"), "籍贯")), U("内蒙古赤峰"));

  // 修改 of the stored person alike: refused over the limit, the record as it was.
  const auto stored = PersonByNumber("N901");
  TypeIntoCell(e, home, "黑龙江省漠河");
  boxes.clear();
  Press(e, 2);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({limit("籍贯", 10, 12)}));
  EXPECT_EQ(PersonByNumber("N901"), stored);
  TypeIntoCell(e, home, "黑龙江漠河");
  boxes.clear();
  Press(e, 2);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("修改完成！")}));
  EXPECT_EQ(U(Field(PersonByNumber("N901"), "籍贯")), U("黑龙江漠河"));
  EXPECT_EQ(CountNumber("N901"), 1);
}

TEST_F(CardWindowsTest, ModifyWritesThePersonAndRefusesAnotherPersonsNumberThenDelete) {
  RosterWindow& roster = OpenRoster();
  roster.Viewer().SetSelectedRow(1);
  RosterEditorWindow& e = OpenEditorFrom(roster, 2);
  const std::string number = e.ShownNumber();
  ASSERT_FALSE(number.empty());
  auto before = PersonByNumber(number);
  auto nameCell = ValueCell(e, "姓名");
  EXPECT_EQ(e.CardCells().CellText(nameCell.first, nameCell.second), Field(before, "姓名"));
  // 部门 shows its last part, the whole path is kept.
  auto dept = ValueCell(e, "部门");
  EXPECT_EQ(e.DepartmentPath(), Field(before, "部门"));

  TypeIntoCell(e, nameCell, "改名");
  boxes.clear();
  Press(e, 2);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("修改完成！")}));
  auto after = PersonByNumber(number);
  EXPECT_EQ(U(Field(after, "姓名")), U("改名"));
  EXPECT_EQ(Field(after, "部门"), Field(before, "部门"));  // untouched department kept
  EXPECT_EQ(roster.Viewer().SelectedRow(), 1);
  (void)dept;

  // Another person's number is refused; nothing changes.
  roster.Viewer().SetSelectedRow(0);
  roster.OnRosterSelectionChanged(0);
  Pump();
  const std::string other = e.ShownNumber();
  roster.Viewer().SetSelectedRow(1);
  roster.OnRosterSelectionChanged(1);
  Pump();
  ASSERT_EQ(e.ShownNumber(), number);
  auto numberCell = ValueCell(e, "档案编号");
  e.CardCells().SetCellText(numberCell.first, numberCell.second, other);
  boxes.clear();
  Press(e, 2);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("编号重复，请修改")}));
  EXPECT_EQ(CountNumber(other), 1);
  EXPECT_EQ(CountNumber(number), 1);

  // Delete asks; 取消 keeps the person, 确认 removes exactly that one.
  const int rows = roster.Viewer().RowCount();
  boxes.clear();
  answers = {1};
  Press(e, 3);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("确定要删除选中的记录吗?")}));
  EXPECT_EQ(CountNumber(number), 1);
  answers = {0};
  Press(e, 3);
  EXPECT_EQ(CountNumber(number), 0);
  EXPECT_EQ(CountNumber(other), 1);
  EXPECT_EQ(roster.Viewer().RowCount(), rows - 1);
  EXPECT_EQ(roster.Viewer().SelectedRow(), 1);
}

TEST_F(CardWindowsTest, PagingFollowsTheRosterAndStopsAtBothEnds) {
  RosterWindow& roster = OpenRoster();
  const int rows = roster.Viewer().RowCount();
  roster.Viewer().SetSelectedRow(-1);
  RosterEditorWindow& e = OpenEditorFrom(roster, 1);
  auto numberAt = [&](int row) {
    return ReadRosterRows(PersonnelDatabase(), Files(), Files().RosterPath(),
                          ParseFieldTable("档案编号!10!1"))
        .at(static_cast<size_t>(row))[0];
  };
  // Nothing selected: 上一个 goes to the first row.
  Press(e, 6);
  EXPECT_EQ(roster.Viewer().SelectedRow(), 0);
  EXPECT_EQ(e.ShownNumber(), numberAt(0));
  boxes.clear();
  Press(e, 6);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("已经是第一条")}));
  Press(e, 7);
  EXPECT_EQ(e.ShownNumber(), numberAt(1));
  // The menu's 下一个.
  e.Form().onMenu(e.Form(), 0, 1);
  Pump();
  EXPECT_EQ(e.ShownNumber(), numberAt(2));
  // The roster's selection moves: the card follows.
  roster.Viewer().SetSelectedRow(rows - 1);
  roster.OnRosterSelectionChanged(rows - 1);
  Pump();
  EXPECT_EQ(e.ShownNumber(), numberAt(rows - 1));
  boxes.clear();
  Press(e, 7);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("已经是最后一条")}));
  // 新建 empties the card.
  Press(e, 1);
  EXPECT_EQ(e.ShownNumber(), "");
  auto number = ValueCell(e, "档案编号");
  EXPECT_EQ(e.CardCells().CellText(number.first, number.second), "");
}

TEST_F(CardWindowsTest, WindowScalingResizesTheEditorAndItsCard) {
  RosterWindow& roster = OpenRoster();
  RosterEditorWindow& e = OpenEditorFrom(roster, 1);
  EXPECT_EQ(e.Card()->Zoom(), 136);
  bool ran = false;
  SetScalingShownHook([&](ScalingWindow& w) {
    ran = true;
    TypeIntoBox(w.Form()["宽度框"], "1000", true);
    TypeIntoBox(w.Form()["比例框"], "100", true);
    RECT r{};
    GetWindowRect(e.Form().Hwnd(), &r);
    EXPECT_EQ(r.right - r.left, 1000);
    EXPECT_EQ(e.Card()->Zoom(), 100);
    // The card follows the window's width.
    RECT t{};
    GetWindowRect(e.Card()->Window(), &t);
    EXPECT_EQ(t.right - t.left, e.Form().ClientSize().cx - 32);
    // The typed scale is not stored: the close asks.
    boxes.clear();
    answers = {kResultYes};
    w.Form().Close();
    answers.clear();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({U(UnsavedEditsQuestion("窗口显示调整"))}));
  });
  Press(e, 8);
  SetScalingShownHook(nullptr);
  EXPECT_TRUE(ran);
  EXPECT_EQ(ReadIniText(Files().LayoutIniPath(), "花名册编辑", "宽度", ""), "1000");
}

TEST_F(CardWindowsTest, ShowsADemonstrationPersonWithPhotoAndPrintsTheCard) {
  RosterWindow& roster = OpenRoster();
  const std::string portrait = MakePortrait();
  {
    TableDatabase& db = PersonnelDatabase();
    ASSERT_TRUE(Files().Open(db, Files().RosterPath()));
    ASSERT_TRUE(db.GoTo(3));
    ASSERT_TRUE(db.SetFields({{"照片", portrait}}));
    ASSERT_TRUE(db.GoTo(4));
    ASSERT_TRUE(db.SetFields({{"照片", folder + "\\gone.jpg"}}));
    ASSERT_TRUE(db.GoTo(5));
    ASSERT_TRUE(db.SetFields({{"照片", folder + "\\rsk\\hmc.edb"}}));
    ASSERT_TRUE(db.Close());
  }
  roster.Viewer().SetSelectedRow(2);
  RosterEditorWindow& e = OpenEditorFrom(roster, 2);
  const CardPlaces& p = e.Places();
  EXPECT_FALSE(e.CardCells().Cell(p.photoRow, p.photoCol).picture.empty());
  EXPECT_EQ(e.PhotoPath(), portrait);
  // Wide enough to show the whole card with its photo; the new size is kept for the next time.
  SetWindowPos(e.Form().Hwnd(), nullptr, 0, 0, 1180, 900, SWP_NOZORDER);
  Pump();
  EXPECT_EQ(ReadIniText(Files().LayoutIniPath(), "花名册编辑", "宽度", ""), "1180");
  EXPECT_TRUE(SaveWindowShot(e.Form().Hwnd(), "personnel_editor_person.png"));
  // A photo that is gone or no picture: an empty photo cell, no message; the path is kept.
  boxes.clear();
  Press(e, 7);
  EXPECT_TRUE(e.CardCells().Cell(p.photoRow, p.photoCol).picture.empty());
  EXPECT_EQ(e.PhotoPath(), folder + "\\gone.jpg");
  Press(e, 7);
  EXPECT_TRUE(e.CardCells().Cell(p.photoRow, p.photoCol).picture.empty());
  EXPECT_TRUE(boxes.empty());

  if (!testing_printer::InstallFilePrinter())
    GTEST_SKIP() << "this Wine offers no printer driver to print to a file";
  testing_printer::PrintLock lock;
  const std::string out = folder + "\\card.ps";
  PersonnelPrintOptions().printerName = testing_printer::kTestPrinter;
  PersonnelPrintOptions().outputFile = Wide(out);
  Press(e, 4);
  std::string ps;
  ASSERT_TRUE(ReadWholeFile(out, &ps, nullptr));
  EXPECT_EQ(ps.rfind("%!PS", 0), 0u);
  EXPECT_NE(ps.find("%%Page: 1"), std::string::npos);
}

TEST_F(CardWindowsTest, MismatchedCardFilesAreReportedAndTheDefaultOffered) {
  RosterWindow& roster = OpenRoster();
  CardSheet small(2, 2);
  ASSERT_TRUE(SaveCardSheetFile(folder + "\\rsk\\czy.grd", small, nullptr));
  const int rows = roster.Viewer().RowCount();
  // Declined: an empty card that saves nothing.
  answers = {6};
  RosterEditorWindow& e = OpenEditorFrom(roster, 1);
  ASSERT_GE(boxes.size(), 1u);
  EXPECT_NE(U(boxes[0].text).find(U("不一致")), std::string::npos) << U(boxes[0].text);
  boxes.clear();
  Press(e, 5);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(U(boxes[0].text).find(U("不能保存")), std::string::npos);
  EXPECT_EQ(roster.Viewer().RowCount(), rows);
  CloseRosterEditor();
  // Accepted, but the card files cannot be written: the failure is told and the card stays empty.
  boxes.clear();
  answers = {5};
  SetFileChangeSeam([](FileChange, const std::string& path) {
    return path.find(".grd") == std::string::npos;
  });
  RosterEditorWindow& failing = OpenEditorFrom(roster, 1);
  SetFileChangeSeam({});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_FALSE(boxes[1].text.empty());
  EXPECT_LE(failing.Places().numberRow, 0);
  CloseRosterEditor();
  // Accepted: the default card is written and used.
  boxes.clear();
  answers = {5};
  RosterEditorWindow& again = OpenEditorFrom(roster, 1);
  EXPECT_EQ(boxes.size(), 1u);
  CardSheet card, reference;
  EXPECT_EQ(LoadCardFiles(folder + "\\rsk", &card, &reference), "");
  EXPECT_GT(again.Places().numberRow, 0);
}

TEST_F(CardWindowsTest, DesignerKeepsBothFilesInStepAndTheEditorUsesTheSavedCard) {
  RosterWindow& roster = OpenRoster();
  CardSheet card0, reference0;
  ASSERT_EQ(LoadCardFiles(folder + "\\rsk", &card0, &reference0), "");
  bool ran = false;
  SetCardDesignerShownHook([&](CardDesignerWindow& d) {
    ran = true;
    HWND hwnd = d.Form().Hwnd();
    EXPECT_EQ(U(d.Form().Caption()), U("人事登记卡设计"));
    CardTable* t = d.Card();
    auto& o = d.Objects();
    auto press = [&](int n) {
      ClickControl(hwnd, *o.buttons[n - 1]);
      Pump();
    };
    auto inStep = [&] {
      EXPECT_EQ(d.Design().card.RowCount(), d.Design().reference.RowCount());
      EXPECT_EQ(d.Design().card.ColumnCount(), d.Design().reference.ColumnCount());
    };
    const int rows = d.Design().card.RowCount(), cols = d.Design().card.ColumnCount();
    const int last = rows;
    ClickCell(t, last, 1);
    press(2);  // 下插入行
    press(1);  // 上插入行
    inStep();
    EXPECT_EQ(d.Design().card.RowCount(), rows + 2);
    press(5);  // 后插入列
    inStep();
    EXPECT_EQ(d.Design().card.ColumnCount(), cols + 1);
    ClickCell(t, 3, 2);
    EXPECT_EQ(d.Design().card.CellText(3, 2), "");
    press(6);  // 删除列: the new column 2
    EXPECT_EQ(d.Design().card.ColumnCount(), cols);
    inStep();
    // The new row below the old last one: a label typed into its first cell, a field bound to
    // the second.
    const int newRow = rows + 2;
    ClickCell(t, newRow, 1);
    SendMessageW(t->Window(), WM_CHAR, L'A', 1);
    Pump();
    TypeText(GetFocus(), "BC");
    ClickCell(t, newRow, 2);
    EXPECT_EQ(d.Design().card.CellText(newRow, 1), "ABC");
    SendMessageW(t->Window(), WM_CHAR, L'x', 1);
    Pump();
    rt::Control& combo = d.Form()["组合框1"];
    ChooseComboText(hwnd, combo, "出生年月");
    EXPECT_FALSE(combo.Visible());
    EXPECT_EQ(d.Design().card.CellText(newRow, 2), "出生年月");
    EXPECT_EQ(d.Design().reference.CellText(newRow, 2), "出生年月");
    EXPECT_EQ(d.Design().reference.CellText(newRow, 3), "8");
    // Merge the two cells after it, split again, merge once more.
    ClickCell(t, newRow, 3);
    t->SetSelectionEnd(newRow, 5);
    press(7);
    ASSERT_NE(d.Design().card.MergeAt(newRow, 4), nullptr);
    ASSERT_NE(d.Design().reference.MergeAt(newRow, 4), nullptr);
    press(8);
    EXPECT_EQ(d.Design().card.MergeAt(newRow, 4), nullptr);
    ClickCell(t, newRow, 3);
    t->SetSelectionEnd(newRow, 5);
    press(7);
    // Delete the extra row above the bound one.
    ClickCell(t, rows, 1);
    press(3);
    inStep();
    EXPECT_TRUE(SaveWindowShot(hwnd, "personnel_designer.png"));
    boxes.clear();
    press(9);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("保存完成！")}));
    d.Form().Close();
  });
  ClickControl(roster.Form().Hwnd(), *roster.Objects().buttons[1]);  // 设置卡片
  SetCardDesignerShownHook(nullptr);
  ASSERT_TRUE(ran);
  EXPECT_EQ(OpenCardDesignerInstance(), nullptr);

  CardSheet card, reference;
  ASSERT_EQ(LoadCardFiles(folder + "\\rsk", &card, &reference), "");
  EXPECT_EQ(card.RowCount(), card0.RowCount() + 1);
  EXPECT_EQ(card.ColumnCount(), card0.ColumnCount());
  const int bound = card0.RowCount() + 1;  // the row added below the old last one
  EXPECT_EQ(card.CellText(bound, 2), "出生年月");
  EXPECT_EQ(reference.CellText(bound, 3), "8");
  EXPECT_NE(card.MergeAt(bound, 4), nullptr);
  EXPECT_TRUE(card.Cell(bound, 2).readOnly);
  EXPECT_EQ(card.Cell(bound, 3).mark, 1);

  // The editor shows the designed card: the bound cell shows the person's birth date.
  roster.Viewer().SetSelectedRow(0);
  RosterEditorWindow& e = OpenEditorFrom(roster, 2);
  EXPECT_EQ(e.CardCells().RowCount(), card.RowCount());
  auto person = ReadRosterRows(PersonnelDatabase(), Files(), Files().RosterPath(),
                               ParseFieldTable("出生年月!10!1"));
  EXPECT_EQ(e.CardCells().CellText(bound, 3), person.at(0)[0]);
}

// The card goes blank when the roster shows nobody (a query that matches nobody): the blank card
// has no record behind it, so 删除 and 修改 refuse and leave every person as it was, while 保存
// adds the typed person.
TEST_F(CardWindowsTest, ABlankCardAfterAnEmptyQueryActsOnNobody) {
  RosterWindow& roster = OpenRoster();
  HWND hwnd = roster.Form().Hwnd();
  const int people = roster.Viewer().RowCount();
  roster.Viewer().SetSelectedRow(4);
  RosterEditorWindow& e = OpenEditorFrom(roster, 2);
  ASSERT_EQ(e.ShownNumber(), "00005");
  const auto fifth = PersonByNumber("00005"), sixth = PersonByNumber("00006");

  ClickControl(hwnd, *roster.Objects().imageButtons[5]);  // 查询
  QueryWindow* q = OpenQueryWindowInstance();
  ASSERT_NE(q, nullptr);
  Pump();
  q->Form()["组合框1"].SetText("姓名");
  q->Form()["组合框3"].SetText("没有这个人");
  SendMessageW(q->Form()["按钮1"].Hwnd(), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(U(roster.Objects().countLabel->LabelText()), U("共0人"));
  EXPECT_EQ(e.ShownNumber(), "");  // the open card followed the query
  // The roster's 修改 again: the card is blank.
  RosterEditorWindow& again = OpenEditorFrom(roster, 2);
  ASSERT_EQ(&again, &e);
  auto numberCell = ValueCell(e, "档案编号");
  EXPECT_EQ(e.CardCells().CellText(numberCell.first, numberCell.second), "");
  EXPECT_EQ(e.ShownNumber(), "");

  boxes.clear();
  answers = {0};
  Press(e, 3);  // 删除 → refused before any question
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("请选择删除对象")}));
  TypeIntoCell(e, numberCell, "99999");
  TypeIntoCell(e, ValueCell(e, "姓名"), "ABC");
  boxes.clear();
  Press(e, 2);  // 修改 → refused
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U(kNotSavedText)}));
  EXPECT_EQ(PersonByNumber("00005"), fifth);
  EXPECT_EQ(PersonByNumber("00006"), sixth);
  EXPECT_EQ(CountNumber("99999"), 0);
  ASSERT_TRUE(SaveWindowShot(e.Form().Hwnd(), "personnel_editor_blank_after_query.png"));
  boxes.clear();
  Press(e, 5);  // 保存 adds the typed person
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("保存完成！")}));
  EXPECT_EQ(CountNumber("99999"), 1);
  EXPECT_EQ(e.ShownNumber(), "99999");
  EXPECT_EQ(ReadRosterRows(PersonnelDatabase(), Files(), Files().RosterPath(),
                           ParseFieldTable("档案编号!10!1"))
                .size(),
            static_cast<size_t>(people + 1));
  q->Form().Close();
}

// In the query view the card follows each new query; 修改 writes the person the card shows, in
// the roster and in the query result, and nobody else.
TEST_F(CardWindowsTest, InTheQueryViewTheCardFollowsTheQueryAndModifiesWhatItShows) {
  RosterWindow& roster = OpenRoster();
  HWND hwnd = roster.Form().Hwnd();
  ClickControl(hwnd, *roster.Objects().imageButtons[5]);
  QueryWindow* q = OpenQueryWindowInstance();
  ASSERT_NE(q, nullptr);
  Pump();
  auto query = [&](const char* field, const char* value) {
    q->Form()["组合框1"].SetText(field);
    q->Form()["组合框3"].SetText(value);
    SendMessageW(q->Form()["按钮1"].Hwnd(), BM_CLICK, 0, 0);
    Pump();
  };
  query("性别", "女");
  ASSERT_EQ(roster.Viewer().RowCount(), 20);
  // A real click on the second row of the result, then the card.
  RECT row = roster.Viewer().RowRect(1);
  ASSERT_FALSE(IsRectEmpty(&row));
  const LPARAM at = MAKELPARAM(row.left + 40, (row.top + row.bottom) / 2);
  SendMessageW(roster.Viewer().Window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(roster.Viewer().Window(), WM_LBUTTONUP, 0, at);
  Pump();
  ASSERT_EQ(roster.Viewer().SelectedRow(), 1);
  RosterEditorWindow& e = OpenEditorFrom(roster, 2);
  const std::string woman = e.ShownNumber();
  ASSERT_FALSE(woman.empty());
  const auto womanBefore = PersonByNumber(woman);
  // Another query: the card shows the selected row of the new result.
  query("性别", "男");
  ASSERT_EQ(roster.Viewer().SelectedRow(), 1);
  const std::string man = e.ShownNumber();
  ASSERT_NE(man, woman);
  EXPECT_EQ(Field(PersonByNumber(man), "性别"), "男");
  TypeIntoCell(e, ValueCell(e, "姓名"), "新名字");
  boxes.clear();
  Press(e, 2);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("修改完成！")}));
  EXPECT_EQ(U(Field(PersonByNumber(man), "姓名")), U("新名字"));
  EXPECT_EQ(PersonByNumber(woman), womanBefore);
  auto result = ReadRosterRows(PersonnelDatabase(), Files(), Files().QueryResultPath(),
                               ParseFieldTable("档案编号!10!1&姓名!10!1"));
  ASSERT_EQ(result.size(), 20u);
  EXPECT_EQ(result[1][0], man);
  EXPECT_EQ(U(result[1][1]), U("新名字"));
  q->Form().Close();
}

// 窗口宽度 typed key by key: nothing moves while the value is incomplete, the box keeps the typing
// and its caret; the whole value applies on Enter, after a pause, or on leaving the box, and the
// stored size is written with it.
TEST_F(CardWindowsTest, TypedScalingValuesApplyWhenWhole) {
  RosterWindow& roster = OpenRoster();
  RosterEditorWindow& e = OpenEditorFrom(roster, 1);
  HWND editor = e.Form().Hwnd();
  // At the screen's left edge, so that the wider window stays on the screen for its picture.
  SetWindowPos(editor, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  auto outer = [&] {
    RECT r{};
    GetWindowRect(editor, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  };
  auto stored = [&](const char* key) {
    return ReadIniText(Files().LayoutIniPath(), "花名册编辑", key, "");
  };
  const SIZE start = outer();
  ASSERT_NE(start.cx, 900);
  const std::string startWidth = stored("宽度");
  bool ran = false;
  SetScalingShownHook([&](ScalingWindow& w) {
    ran = true;
    rt::Control& width = w.Form()["宽度框"];
    const char* typed[3] = {"9", "90", "900"};
    TypeIntoBox(width, "", false);
    for (int k = 0; k < 3; ++k) {
      const char ch = typed[2][k];
      Key(width.Hwnd(), static_cast<UINT>(ch), static_cast<wchar_t>(ch));
      Pump();  // shorter than the pause
      EXPECT_EQ(width.Text(), typed[k]);
      EXPECT_EQ(Caret(width), k + 1);
      EXPECT_EQ(outer().cx, start.cx) << "after " << typed[k];
      EXPECT_EQ(stored("宽度"), startWidth) << "after " << typed[k];
    }
    Key(width.Hwnd(), VK_RETURN, L'\r');
    Pump();
    EXPECT_EQ(outer().cx, 900);
    EXPECT_EQ(width.Text(), "900");
    EXPECT_EQ(Caret(width), 3);
    EXPECT_EQ(stored("宽度"), "900");
    // 高度: a pause in typing applies it.
    rt::Control& height = w.Form()["高度框"];
    TypeIntoBox(height, "640", false);
    EXPECT_EQ(outer().cy, start.cy);
    const DWORD until = GetTickCount() + ScalingWindow::kTypingPauseMs * 3;
    while (outer().cy != 640 && GetTickCount() < until) Pump();
    EXPECT_EQ(outer().cy, 640);
    EXPECT_EQ(height.Text(), "640");
    EXPECT_EQ(stored("高度"), "640");
    // 表格缩放: leaving the box applies it.
    rt::Control& scale = w.Form()["比例框"];
    TypeIntoBox(scale, "110", false);
    EXPECT_EQ(e.Card()->Zoom(), 136);
    width.Focus();
    Pump();
    EXPECT_EQ(e.Card()->Zoom(), 110);
    EXPECT_TRUE(SaveWindowShot(w.Form().Hwnd(), "personnel_scaling_typed.png"));
    answers = {kResultYes};  // the typed scale is not stored: the close asks
    w.Form().Close();
    answers.clear();
  });
  Press(e, 8);
  SetScalingShownHook(nullptr);
  EXPECT_TRUE(ran);
  EXPECT_EQ(outer().cx, 900);
  EXPECT_TRUE(SaveWindowShot(editor, "personnel_editor_scaled.png"));
}

// The card's department tree from a damaged rsbm.edb (16 bytes overwritten): told when the card
// opens, not shown as an organisation without departments.
TEST_F(CardWindowsTest, TheCardTellsADamagedDepartmentTree) {
  RosterWindow& roster = OpenRoster();
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(Files().DepartmentsPath(), &bytes, nullptr));
  ASSERT_GT(bytes.size(), 600u);
  for (size_t k = 0; k < 16; ++k) bytes[bytes.size() - 40 + k] = static_cast<char>(k);
  ASSERT_TRUE(WriteWholeFile(Files().DepartmentsPath(), bytes, nullptr));
  boxes.clear();
  RosterEditorWindow& e = OpenEditorFrom(roster, 2);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(BoxTexts()[0].rfind(U("部门表读取失败："), 0), 0u) << BoxTexts()[0];
  EXPECT_EQ(e.DepartmentTree().ItemCount(), 0);
  EXPECT_FALSE(e.ShownNumber().empty());  // the person is shown all the same
}

// A printer that cannot be opened: the card's 打印 says so.
TEST_F(CardWindowsTest, AFailedCardPrintIsTold) {
  RosterWindow& roster = OpenRoster();
  RosterEditorWindow& e = OpenEditorFrom(roster, 2);
  PersonnelPrintOptions().printerName = L"没有这台打印机";
  boxes.clear();
  Press(e, 4);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(BoxTexts()[0].rfind(U("打印失败："), 0), 0u) << BoxTexts()[0];
  EXPECT_EQ(boxes[0].icon, kIconError);
}


// Every change the card holds and 保存 or 修改 has not written is asked about before it is
// dropped: a close, the roster's or the card's own move to another record and 新建 each ask, 否
// keeps the card, its record and the roster's row, 是 lets the change go. Showing stored data
// marks nothing; a change that was written or a record shown afresh is not asked about.
TEST_F(CardWindowsTest, AChangeTheCardDidNotWriteIsAskedAboutBeforeItIsDropped) {
  RosterWindow& roster = OpenRoster();
  const std::string question = U(UnsavedEditsQuestion("人事登记卡"));
  const std::string portrait = MakePortrait();
  auto closeAnswering = [&](RosterEditorWindow& e, int answer) {
    answers = {answer};
    SendMessageW(e.Form().Hwnd(), WM_CLOSE, 0, 0);
    Pump();
    answers.clear();
  };
  auto openOnRow = [&](int row) -> RosterEditorWindow& {
    roster.Viewer().SetSelectedRow(row);
    RosterEditorWindow& e = OpenEditorFrom(roster, 2);
    e.photoChooser = [&](HWND) { return portrait; };
    return e;
  };
  auto cellText = [](RosterEditorWindow& e, const char* label) {
    auto cell = ValueCell(e, label);
    return e.CardCells().CellText(cell.first, cell.second);
  };

  // Opened on a record, paged twice and back, followed to another row: nothing to ask.
  {
    boxes.clear();
    RosterEditorWindow& e = openOnRow(1);
    Press(e, 7);
    Press(e, 7);
    Press(e, 6);
    roster.Viewer().SetSelectedRow(5);
    roster.OnRosterSelectionChanged(5);
    Pump();
    EXPECT_FALSE(e.HasUnsavedEdits());
    closeAnswering(e, kResultNo);
    EXPECT_TRUE(boxes.empty()) << U(boxes[0].text);
    ASSERT_EQ(OpenRosterEditorInstance(), nullptr);
  }

  // Each kind of change: 否 keeps the window with the change, 是 closes it.
  const struct {
    const char* what;
    std::function<void(RosterEditorWindow&)> change;
    std::function<std::string(RosterEditorWindow&)> value;  // what the change changes
  } changes[] = {
      {"a typed name", [](RosterEditorWindow& e) { TypeIntoCell(e, ValueCell(e, "姓名"), "改名"); },
       [&](RosterEditorWindow& e) { return cellText(e, "姓名"); }},
      {"a picked date",
       [](RosterEditorWindow& e) {
         TypeIntoCell(e, ValueCell(e, "出生年月"), "1");
         HWND date = e.Form()["日期框1"].Hwnd();
         ASSERT_EQ(GetFocus(), date);
         // The year is clicked, then raised by a key.
         RECT box{};
         GetClientRect(date, &box);
         const LPARAM year = MAKELPARAM(10, (box.top + box.bottom) / 2);
         SendMessageW(date, WM_LBUTTONDOWN, MK_LBUTTON, year);
         SendMessageW(date, WM_LBUTTONUP, 0, year);
         SendMessageW(date, WM_KEYDOWN, VK_UP, 0);
         SendMessageW(date, WM_KEYUP, VK_UP, 0);
         Pump();
       },
       [&](RosterEditorWindow& e) { return cellText(e, "出生年月"); }},
      {"a department chosen",
       [](RosterEditorWindow& e) {
         TypeIntoCell(e, ValueCell(e, "部门"), "x");
         SendMessageW(e.DepartmentTree().TreeHandle(), WM_KEYDOWN, VK_DOWN, 0);
         SendMessageW(e.DepartmentTree().TreeHandle(), WM_KEYUP, VK_DOWN, 0);
         Pump();
       },
       [](RosterEditorWindow& e) { return e.DepartmentPath(); }},
      {"a typed clause",
       [](RosterEditorWindow& e) { TypeIntoCell(e, ValueCell(e, "个人简历"), "新的简历"); },
       [&](RosterEditorWindow& e) { return cellText(e, "个人简历"); }},
      {"a cell emptied with Delete",
       [](RosterEditorWindow& e) {
         auto cell = ValueCell(e, "姓名");
         ClickCell(e.Card(), cell.first, cell.second);
         SendMessageW(e.Card()->Window(), WM_KEYDOWN, VK_DELETE, 0);
         SendMessageW(e.Card()->Window(), WM_KEYUP, VK_DELETE, 0);
         Pump();
       },
       [&](RosterEditorWindow& e) { return cellText(e, "姓名"); }},
      {"a photo chosen",
       [](RosterEditorWindow& e) {
         ClickCell(e.Card(), e.Places().photoRow, e.Places().photoCol);
       },
       [](RosterEditorWindow& e) { return e.PhotoPath(); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    RosterEditorWindow& e = openOnRow(2);
    const std::string number = e.ShownNumber();
    ASSERT_FALSE(number.empty());
    const std::string before = c.value(e);
    c.change(e);
    ASSERT_TRUE(boxes.empty()) << U(boxes[0].text);
    const std::string changed = c.value(e);
    ASSERT_NE(U(changed), U(before));
    closeAnswering(e, kResultNo);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>({question}));
    EXPECT_EQ(boxes[0].buttons, kButtonsNoYes);
    ASSERT_EQ(OpenRosterEditorInstance(), &e);
    EXPECT_EQ(U(c.value(e)), U(changed));
    EXPECT_EQ(e.ShownNumber(), number);
    closeAnswering(e, kResultYes);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(OpenRosterEditorInstance(), nullptr);
  }

  // Each way another record or a blank card takes the card's place: 否 keeps the card, its record
  // and the roster's row; 是 shows the other one.
  const int rows = roster.Viewer().RowCount();
  const struct {
    const char* what;
    std::function<void(RosterEditorWindow&)> move;
    int rowAfter;  // the roster's row once the card let its change go
    bool blank;    // the card is blank then
  } moves[] = {
      {"下一个", [](RosterEditorWindow& e) { Press(e, 7); }, 4, false},
      {"上一个", [](RosterEditorWindow& e) { Press(e, 6); }, 2, false},
      {"the menu's 下一个",
       [](RosterEditorWindow& e) {
         e.Form().onMenu(e.Form(), 0, 1);
         Pump();
       },
       4, false},
      {"新建", [](RosterEditorWindow& e) { Press(e, 1); }, 3, true},
      {"the roster's 修改 on another row",
       [&](RosterEditorWindow&) {
         roster.Viewer().SetSelectedRow(7);
         OpenEditorFrom(roster, 2);
       },
       7, false},
      {"the roster's 新增", [&](RosterEditorWindow&) { OpenEditorFrom(roster, 1); }, 3, true},
      {"a click on another roster row",
       [&](RosterEditorWindow&) {
         RECT row = roster.Viewer().RowRect(6);
         const LPARAM at = MAKELPARAM(row.left + 40, (row.top + row.bottom) / 2);
         SendMessageW(roster.Viewer().Window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
         SendMessageW(roster.Viewer().Window(), WM_LBUTTONUP, 0, at);
         Pump();
       },
       6, false},
  };
  auto numberAt = [&](int row) {
    return ReadRosterRows(PersonnelDatabase(), Files(), Files().RosterPath(),
                          ParseFieldTable("档案编号!10!1"))
        .at(static_cast<size_t>(row))[0];
  };
  ASSERT_GT(rows, 8);
  for (const auto& m : moves) {
    SCOPED_TRACE(m.what);
    boxes.clear();
    RosterEditorWindow& e = openOnRow(3);
    const std::string number = e.ShownNumber();
    ASSERT_EQ(number, numberAt(3));
    TypeIntoCell(e, ValueCell(e, "姓名"), "改名");
    answers = {kResultNo};
    m.move(e);
    answers.clear();
    ASSERT_EQ(BoxTexts(), std::vector<std::string>({question}));
    EXPECT_EQ(e.ShownNumber(), number);
    EXPECT_EQ(cellText(e, "姓名"), "改名");
    EXPECT_EQ(roster.Viewer().SelectedRow(), 3);  // back on the card's record, where it moved
    // The same way once more, letting the change go.
    answers = {kResultYes};
    m.move(e);
    answers.clear();
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(roster.Viewer().SelectedRow(), m.rowAfter);
    EXPECT_EQ(e.ShownNumber(), m.blank ? "" : numberAt(m.rowAfter));
    EXPECT_NE(cellText(e, "姓名"), "改名");
    EXPECT_FALSE(e.HasUnsavedEdits());
    CloseRosterEditor();
  }
  EXPECT_NE(U(Field(PersonByNumber(numberAt(3)), "姓名")), U("改名"));  // nothing was written

  // The roster deletes a row above the card's record: its rows move up, so 否 leaves the roster
  // where the delete put it rather than on a row that now holds someone else.
  {
    RosterEditorWindow& e = openOnRow(3);
    const std::string number = e.ShownNumber();
    TypeIntoCell(e, ValueCell(e, "姓名"), "改名");
    roster.Viewer().SetSelectedRow(1);
    boxes.clear();
    answers = {kResultOk, kResultNo};
    SkinImageButton& del = *roster.Objects().imageButtons[2];
    const LPARAM at = MAKELPARAM(del.ControlLeft() + del.ControlWidth() / 2, del.ControlTop() + 52);
    SendMessageW(roster.Form().Hwnd(), WM_MOUSEMOVE, 0, at);
    SendMessageW(roster.Form().Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(roster.Form().Hwnd(), WM_LBUTTONUP, 0, at);
    Pump();
    answers.clear();
    ASSERT_EQ(BoxTexts(), std::vector<std::string>({U("确定要删除当前选中记录吗?"), question}));
    EXPECT_EQ(e.ShownNumber(), number);
    EXPECT_EQ(cellText(e, "姓名"), "改名");
    EXPECT_EQ(roster.Viewer().SelectedRow(), 1);
    EXPECT_EQ(numberAt(2), number);  // the card's person, one row up
    CloseRosterEditor();
  }

  // Written, then closed or paged: nothing to ask. 修改 and 保存 each clear.
  {
    boxes.clear();
    RosterEditorWindow& e = openOnRow(2);
    TypeIntoCell(e, ValueCell(e, "姓名"), "改名");
    Press(e, 2);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>({U("修改完成！")}));
    Press(e, 7);
    EXPECT_EQ(boxes.size(), 1u);
    Press(e, 1);
    TypeIntoCell(e, ValueCell(e, "档案编号"), "N950");
    TypeIntoCell(e, ValueCell(e, "姓名"), "新人");
    boxes.clear();
    Press(e, 5);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>({U("保存完成！")}));
    closeAnswering(e, kResultNo);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(OpenRosterEditorInstance(), nullptr);
  }
  // A 修改 that is refused keeps the change asked about.
  {
    boxes.clear();
    RosterEditorWindow& e = openOnRow(2);
    TypeIntoCell(e, ValueCell(e, "籍贯"), "黑龙江省漠河");
    Press(e, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(e.HasUnsavedEdits());
    closeAnswering(e, kResultYes);
    EXPECT_EQ(BoxTexts().back(), question);
  }
  // 删除 of the shown record asks its own question only, and leaves nothing to ask about.
  {
    RosterEditorWindow& e = openOnRow(2);
    TypeIntoCell(e, ValueCell(e, "姓名"), "改名");
    boxes.clear();
    answers = {kResultOk};
    Press(e, 3);
    answers.clear();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("确定要删除选中的记录吗?")}));
    closeAnswering(e, kResultNo);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(OpenRosterEditorInstance(), nullptr);
  }
  // The program's end, a lock or a log-out ask for the open card too; 否 keeps it.
  {
    RosterEditorWindow& e = openOnRow(2);
    TypeIntoCell(e, ValueCell(e, "姓名"), "改名");
    boxes.clear();
    answers = {kResultNo};
    EXPECT_FALSE(ConfirmDropModuleEdits());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({question}));
    answers = {kResultYes};
    EXPECT_TRUE(ConfirmDropModuleEdits());
    answers.clear();
    EXPECT_EQ(OpenRosterEditorInstance(), &e);
    // The roster asks the same before it closes, and the card it owns with it: 否 keeps both.
    boxes.clear();
    answers = {kResultNo};
    SendMessageW(roster.Form().Hwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({question}));
    EXPECT_TRUE(roster.Form().IsLoaded());
    EXPECT_EQ(OpenRosterEditorInstance(), &e);
    answers = {kResultNo};
    EXPECT_FALSE(PersonnelWindowHooks().recordCardMayClose());
    answers.clear();
    CloseRosterEditor();
    boxes.clear();
    EXPECT_TRUE(ConfirmDropModuleEdits());
    EXPECT_TRUE(PersonnelWindowHooks().recordCardMayClose());
    EXPECT_TRUE(boxes.empty());
  }
}


// The card design is written only by its 保存: a change not saved is asked about.
TEST_F(CardWindowsTest, CardDesignChangesNotSavedAreAskedAboutBeforeTheyAreDropped) {
  RosterWindow& roster = OpenRoster();
  CardSheet card0, reference0;
  ASSERT_EQ(LoadCardFiles(folder + "\\rsk", &card0, &reference0), "");
  using Change = UnsavedChange<CardDesignerWindow>;
  auto design = [](CardDesignerWindow& d) {
    std::string all;
    for (const CardSheet* s : {&d.Design().card, &d.Design().reference})
      for (int r = 1; r <= s->RowCount(); ++r)
        for (int c = 1; c <= s->ColumnCount(); ++c)
          all += s->CellText(r, c) + (s->MergeAt(r, c) ? "M|" : "|");
    return all;
  };
  auto press = [](CardDesignerWindow& d, int n) {
    ClickControl(d.Form().Hwnd(), *d.Objects().buttons[n - 1]);
    Pump();
  };
  const std::vector<Change> changes = {
      {"a row inserted",
       [&](CardDesignerWindow& d) {
         ClickCell(d.Card(), 3, 1);
         press(d, 2);
       },
       design},
      {"a typed label",
       [](CardDesignerWindow& d) {
         const int last = d.Design().card.RowCount();
         ClickCell(d.Card(), last, 1);
         SendMessageW(d.Card()->Window(), WM_CHAR, L'A', 1);
         Pump();
         TypeText(GetFocus(), "BC");
         ClickCell(d.Card(), last - 1, 1);
       },
       design},
      {"a field bound",
       [&](CardDesignerWindow& d) {
         // On a row of its own, saved first: the binding is the only change then.
         ClickCell(d.Card(), d.Design().card.RowCount(), 1);
         press(d, 2);
         press(d, 9);
         boxes.clear();
         const int last = d.Design().card.RowCount();
         ClickCell(d.Card(), last, 2);
         SendMessageW(d.Card()->Window(), WM_CHAR, L'x', 1);
         Pump();
         ChooseComboText(d.Form().Hwnd(), d.Form()["组合框1"], "出生年月");
       },
       design},
      {"cells merged",
       [&](CardDesignerWindow& d) {
         const int last = d.Design().card.RowCount();
         ClickCell(d.Card(), last, 1);
         d.Card()->SetSelectionEnd(last, 3);
         press(d, 7);
       },
       design},
  };
  ExpectUnsavedChangesAsked<CardDesignerWindow>(
      "卡片设计", SetCardDesignerShownHook,
      [&] { ClickControl(roster.Form().Hwnd(), *roster.Objects().buttons[1]); }, changes,
      [&](CardDesignerWindow& d) { press(d, 9); }, {U("保存完成！")});
  CardSheet card, reference;
  ASSERT_EQ(LoadCardFiles(folder + "\\rsk", &card, &reference), "");
  EXPECT_EQ(card.RowCount(), card0.RowCount() + 2);  // the saved rows only
}


// A typed scale is the card table's only until 保存 stores it as the window's default: the close
// asks. A typed size asks nothing, as the window keeps its size itself.
TEST_F(CardWindowsTest, AScaleNotSavedIsAskedAboutBeforeItIsDropped) {
  RosterWindow& roster = OpenRoster();
  RosterEditorWindow& e = OpenEditorFrom(roster, 1);
  using Change = UnsavedChange<ScalingWindow>;
  auto scale = [&](ScalingWindow& w) {
    return w.Form()["比例框"].Text() + "/" + std::to_string(e.Card()->Zoom());
  };
  const std::vector<Change> changes = {
      {"a typed scale", [](ScalingWindow& w) { TypeIntoBox(w.Form()["比例框"], "110", true); },
       scale},
      {"a scale being typed",
       [](ScalingWindow& w) { TypeIntoBox(w.Form()["比例框"], "90", false); }, scale},
  };
  ExpectUnsavedChangesAsked<ScalingWindow>(
      "窗口显示调整", SetScalingShownHook, [&] { Press(e, 8); }, changes,
      [](ScalingWindow& w) { SendMessageW(w.Form()["按钮1"].Hwnd(), BM_CLICK, 0, 0); },
      {U("保存完成")});
  EXPECT_EQ(ReadIniText(Files().LayoutIniPath(), "花名册编辑", "比例", ""), "110");
  bool ran = false;
  SetScalingShownHook([&](ScalingWindow& w) {
    ran = true;
    TypeIntoBox(w.Form()["宽度框"], "1000", true);
    boxes.clear();
    CloseAnswering(w.Form().Hwnd(), kResultNo);
    EXPECT_TRUE(boxes.empty()) << U(boxes[0].text);
    if (IsWindow(w.Form().Hwnd())) w.Form().Destroy();
  });
  Press(e, 8);
  SetScalingShownHook(nullptr);
  EXPECT_TRUE(ran);
  EXPECT_EQ(ReadIniText(Files().LayoutIniPath(), "花名册编辑", "宽度", ""), "1000");
}

}  // namespace
}  // namespace kelvra::personneltest
