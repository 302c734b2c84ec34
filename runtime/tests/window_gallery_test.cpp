// A gallery window holding every standard control, declared as a control table the way the
// program's windows are. Its screenshot is written to build/win/screenshots/runtime_gallery.png
// for a person to look at.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/custom_controls.h"
#include "runtime/picture.h"
#include "runtime/tests/test_support.h"
#include "runtime/window.h"

namespace kelvra::rt {
namespace {

// Draws into a memory bitmap and returns it as PNG bytes. The ellipse starts at w - 50 and is 36
// wide, so at w = 112 it spans 62 to 98; a width below 50 would cut its left side off.
std::string GradientPng(int w, int h) {
  // GDI+ has to be running before the first Gdiplus object is constructed.
  StartGdiplus();
  Gdiplus::Bitmap bmp(w, h, PixelFormat32bppARGB);
  {
    // The inner block ends the Graphics before the bitmap is encoded, so no drawing is still
    // pending on it.
    Gdiplus::Graphics g(&bmp);
    Gdiplus::LinearGradientBrush brush(Gdiplus::Point(0, 0), Gdiplus::Point(w, h),
                                       Gdiplus::Color(255, 30, 90, 170), Gdiplus::Color(255, 140, 210, 250));
    g.FillRectangle(&brush, 0, 0, w, h);
    Gdiplus::SolidBrush sun(Gdiplus::Color(255, 250, 200, 60));
    g.FillEllipse(&sun, w - 50, 10, 36, 36);
  }
  return test::EncodePng(bmp);
}

WindowSpec GallerySpec() {
  using K = ControlKind;
  WindowSpec s;
  s.caption = "控件一览";
  s.x = 20;
  s.y = 20;
  // The test expects the saved picture to measure exactly 780 by 600, so change these sizes there
  // too.
  s.width = 780;
  s.height = 600;
  s.options = kWindowMinimize | kWindowMaximize;
  // A "-" takes up an item index as well: 打印编辑表 is item 3 of menu 1, not item 2.
  s.menu = {{"设置项目", {"设置栏目", "设置卡片"}}, {"表格操作", {"上一个", "下一个", "-", "打印编辑表"}}};
  // The second field is the name by which the test finds a control and by which Parent refers to
  // the tab box; the number after it is the page, counted from 0.
  s.controls = {
      ControlSpec(K::Toolbar, "工具条1", 0, 0, 770, 28).Items({"总体累计", "单帐套累计", "单人累计", "-", "打印"}),
      {K::TransparentLabel, "透明标签1", 12, 36, 300, 24, "数据备份与恢复（透明标签）"},
      {K::Shape, "line", 12, 62, 740, 2},
      {K::Label, "标签1", 12, 76, 70, 22, "姓名："},
      {K::Edit, "姓名框", 84, 74, 140, 22, "张三"},
      {K::Label, "标签2", 12, 104, 70, 22, "密码："},
      {K::Edit, "密码框", 84, 102, 140, 22, "secret", kPassword},
      {K::Label, "标签3", 12, 132, 70, 22, "只读："},
      {K::Edit, "只读框", 84, 130, 140, 22, "不可修改", kReadOnly},
      {K::Edit, "备注框", 12, 160, 212, 70, "多行编辑框\r\n第二行\r\n第三行", kMultiLine},
      ControlSpec(K::Combo, "用户组框", 240, 74, 128, 22).Items({"管理员", "营业员", "会计"}),
      ControlSpec(K::Combo, "部门框", 240, 102, 128, 22, "销售部", kEditable).Items({"销售部", "财务部"}),
      {K::DateBox, "日期框1", 240, 130, 128, 24},
      {K::Progress, "进度条1", 240, 162, 128, 18},
      {K::Button, "按钮1", 240, 190, 62, 28, "确定"},
      {K::Button, "按钮2", 306, 190, 62, 28, "取消", kDisabled},
      ControlSpec(K::ListBox, "列表框1", 384, 74, 120, 156).Items({"一月", "二月", "三月", "四月", "五月", "六月"}),
      ControlSpec(K::CheckedListBox, "选择列表框", 516, 74, 120, 156).Items({"档案编号", "姓名", "部门", "职务", "出生年月"}),
      {K::Picture, "图片框1", 648, 74, 112, 156, "", kStretch | kBorder},
      {K::GroupBox, "分组框1", 12, 240, 300, 110, "指定时段"},
      {K::OptionBox, "单选1", 28, 264, 120, 22, "按月统计", kGroupStart | kChecked},
      {K::OptionBox, "单选2", 28, 290, 120, 22, "按年统计"},
      {K::CheckBox, "复选1", 160, 264, 140, 22, "包含离职人员", kChecked},
      {K::CheckBox, "复选2", 160, 290, 140, 22, "显示合计"},
      ControlSpec(K::TabBox, "选项卡1", 328, 240, 432, 230).Items({"导出数据", "导入数据"}),
      ControlSpec(K::Label, "页1标签", 16, 40, 200, 22, "导出到一个空白目录：").Parent("选项卡1", 0),
      ControlSpec(K::Edit, "页1编辑", 16, 66, 300, 22, "D:\\备份").Parent("选项卡1", 0),
      ControlSpec(K::Button, "页1按钮", 324, 64, 90, 26, "选择目录").Parent("选项卡1", 0),
      ControlSpec(K::Label, "页2标签", 16, 40, 200, 22, "导入目录：").Parent("选项卡1", 1),
      {K::Label, "标签4", 12, 362, 70, 22, "年度："},
      ControlSpec(K::Edit, "年框", 84, 360, 80, 22, "2024", kSpin).Range(2000, 3000),
      {K::Label, "标签5", 172, 362, 50, 22, "纸宽："},
      {K::Edit, "纸宽", 224, 360, 88, 22, "21.0", kDecimal},
      ControlSpec(K::Custom, "工资表", 12, 390, 300, 130).Custom(kGridControl),
      ControlSpec(K::Timer, "计时器1", 0, 0, 0, 0, "", kStopped).Interval(500),
      ControlSpec(K::StatusBar, "状态条1", 0, 528, 770, 22).Items({"当前帐套名称", "二月工资", "应发栏目", "12"}),
  };
  return s;
}

// Fills the grid before loading and sets the other controls' states afterwards, then lets the
// window paint, saves it, and decodes the file from disk, so that the checks cover the written PNG
// and not only the live window.
TEST(WindowGalleryTest, EveryControlShowsAndTheScreenshotIsWritten) {
  Window w(GallerySpec());
  Grid& g = *GridOf(w["工资表"]);
  g.SetColumnCount(4);
  // Row 0 holds the headings, rows 1 to 3 the people and row 4 the totals.
  g.SetRowCount(5);
  g.SetFixedRows(1);
  g.SetFixedColumns(1);
  const char* heads[] = {"姓名", "基本工资", "奖金", "合计"};
  for (int c = 0; c < 4; ++c) g.SetCellText(0, c, heads[c]);
  for (int c = 1; c < 4; ++c) g.SetColumnKind(c, GridColumnKind::Number, 2);
  const char* names[] = {"张三", "李四", "王五"};
  for (int r = 1; r <= 3; ++r) {
    g.SetCellText(r, 0, names[r - 1]);
    g.SetCellText(r, 1, std::to_string(1000 + r * 150));
    g.SetCellText(r, 2, std::to_string(r * 88));
    // The total is computed from the cells as read back: row 1 holds 1150 and 88, which gives
    // 1238.
    g.SetCellText(r, 3, GridModel::FormatGridSum(static_cast<float>(g.CellNumber(r, 1) + g.CellNumber(r, 2))));
  }
  g.SetCellText(4, 0, "累计");
  g.StyleRange({4, 0, 4, 3}, GridStyle::SetOff, 1);
  g.StyleRange({4, 0, 4, 0}, GridStyle::TextColor, 255);
  // Rows 1 to 3 are summed into row 4: 3900, 528 and 4428 for columns 1 to 3, where the first two
  // again add up to the third.
  for (int c = 1; c < 4; ++c) g.SetColumnSum(c, 1, 3, 4);
  // Four columns of 70 take 280 of the grid's 300 pixels.
  for (int c = 0; c < 4; ++c) g.SetColumnWidth(c, 70);
  ASSERT_TRUE(w.Load());
  w["用户组框"].SetSelected(0);
  w["列表框1"].SetSelected(1);
  // Items 2 and 4 stay unchecked, so the picture shows both states.
  w["选择列表框"].SetItemChecked(0, true);
  w["选择列表框"].SetItemChecked(1, true);
  w["选择列表框"].SetItemChecked(3, true);
  w["进度条1"].SetValue(60);
  // One entry for each of the four texts the status bar gets in GallerySpec.
  w["状态条1"].SetPanels({120, 120, 100, -1});
  w["透明标签1"].SetFont("黑体", 14, true);
  w["透明标签1"].SetColors(RGB(0, 70, 160));
  w["标签1"].SetColors(RGB(160, 0, 0));
  // A fixed date keeps the picture from changing with the day of the run.
  CivilDate d;
  d.year = 2024;
  d.month = 3;
  d.day = 15;
  w["日期框1"].SetDate(d);
  // The picture is made at the box's own 112 by 156 from GallerySpec.
  ASSERT_TRUE(w["图片框1"].SetPicture(GradientPng(112, 156)));
  SetForegroundWindow(w.Hwnd());
  w["姓名框"].Focus();
  test::Pump(300);
  // Repaints the window and all its children before returning, so the capture doesn't depend on
  // paint messages still waiting; the second pump handles whatever that repaint posted.
  RedrawWindow(w.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  test::Pump(200);

  std::string folder = test::OutputFolder() + "\\screenshots";
  // The result is ignored because the folder may remain from an earlier run. Only the last level
  // is created, so the output folder itself must already exist.
  CreateDirectoryW(Wide(folder).c_str(), nullptr);
  std::string file = folder + "\\runtime_gallery.png";
  ASSERT_TRUE(SaveWindowPng(w.Hwnd(), file));

  // the file is a picture of the window with more than a blank face
  std::string bytes;
  {
    HANDLE f = CreateFileW(Wide(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    bytes.resize(GetFileSize(f, nullptr));
    // ReadFile needs somewhere to put the count when it is given no OVERLAPPED.
    DWORD got = 0;
    ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(f);
  }
  // Takes ownership of the decoded bitmap; being declared after `bytes`, it is also destroyed
  // before it.
  std::unique_ptr<Gdiplus::Bitmap> decoded(DecodePicture(bytes));
  ASSERT_NE(decoded, nullptr);
  Gdiplus::Bitmap& shot = *decoded;
  EXPECT_EQ(static_cast<int>(shot.GetWidth()), 780);
  EXPECT_EQ(static_cast<int>(shot.GetHeight()), 600);
  std::set<Gdiplus::ARGB> colours;
  // Every seventh pixel both ways gives 112 by 86, or 9632, samples, which avoids a slow GetPixel
  // call for each of the 468000 pixels.
  for (UINT y = 0; y < shot.GetHeight(); y += 7)
    for (UINT x = 0; x < shot.GetWidth(); x += 7) {
      Gdiplus::Color c;
      shot.GetPixel(x, y, &c);
      colours.insert(c.GetValue());
    }
  // A blank face would yield only a few colours, while the gradient picture alone brings many
  // shades.
  EXPECT_GT(colours.size(), 20u);
  w.Destroy();
}

}  // namespace
}  // namespace kelvra::rt
