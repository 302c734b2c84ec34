// Controls that copy in their last drawing when the same drawing meets the same pixels: a
// control drawn again after one of its inputs (or the ground under it) changed shows what a
// control made with those inputs from the start draws, and a copied drawing is the drawn one.
#include <algorithm>
#include <functional>
#include <vector>

#include "skin/controls/image_button.h"
#include "skin/controls/label.h"
#include "skin/controls/list_view.h"
#include "skin/controls/push_button.h"
#include "skin/tests/controls_fixture.h"

namespace kelvra::test {
namespace {

// What the scene's controls are made with.
struct Inputs {
  uint32_t theme = RGB(70, 110, 160);
  std::string caption = "保存";
  uint32_t buttonColour = ColorToArgb(RGB(255, 255, 255), 200);
  std::string labelText = "状态：就绪";
  uint32_t labelColour = ColorToArgb(0, 230);
  std::string tileCaption = "帐套管理";
  std::string firstRow = "一月";
  int32_t currentRow = 1;
};

// A skinned window with a label, a push button, a tile and a list, all drawn.
struct Scene {
  explicit Scene(const Inputs& in) : theme(in.theme), win(360, 300, Options(in)) {
    SkinKit& kit = BaseKit();
    label.CreateLabel(win.hwnd, in.labelText, 20, 40, 120, 24, in.labelColour);
    button.CreatePushButton(win.hwnd, in.caption, 20, 80, 88, 22, in.buttonColour);
    tile.CreateImageButton(win.hwnd, in.tileCaption, 20, 120, 94, 80, {},
                           GradientPng(32, 32, 0xFF2E7BD6, 0xFF1A4E9A, true), 1,
                           ColorToArgb(RGB(255, 255, 255), 200));
    list.CreateListView(win.hwnd, 180, 40, 150, 200);
    list.InsertListColumn({}, " 月份 ", 144);
    list.InsertListRow({}, in.firstRow);
    for (const char* m : {"二月", "三月", "四月"}) list.InsertListRow({}, m);
    list.ListCurrentRow(in.currentRow);
    (void)kit;
  }
  static SkinWindowOptions Options(const Inputs& in) {
    SkinWindowOptions o = SkinnedWindow::Plain();
    o.themeColour = in.theme;
    return o;
  }
  void FullRedraw() {
    win.skin->RedrawSkinWindow(std::nullopt, int64_t{theme});
  }
  // The back-buffer pixels of each control's rectangle and a few pixels round it.
  std::vector<std::vector<uint32_t>> Areas() const {
    std::vector<std::vector<uint32_t>> out;
    for (const SkinControl* c : std::initializer_list<const SkinControl*>{&label, &button, &tile,
                                                                          &list}) {
      const RectF r = c->GetControlRect();
      std::vector<uint32_t> px;
      for (int y = static_cast<int>(r.y) - 4; y < static_cast<int>(r.y + r.height) + 4; ++y)
        for (int x = static_cast<int>(r.x) - 4; x < static_cast<int>(r.x + r.width) + 4; ++x)
          px.push_back(win.Back(x, y));
      out.push_back(std::move(px));
    }
    return out;
  }

  uint32_t theme;
  SkinnedWindow win;
  SkinLabel label{BaseKit()};
  SkinPushButton button{BaseKit()};
  SkinImageButton tile{BaseKit()};
  SkinListView list{BaseKit()};
};

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
  return n;
}

enum Area { LabelArea, ButtonArea, TileArea, ListArea, NoArea };

struct Case {
  const char* name;
  std::function<void(Inputs&)> input;  // the changed input, for the scene made with it
  // The same change made to a drawn scene without a repaint of its own, as while the window
  // waits for its full redraw: the next full redraw meets the kept drawings with it.
  std::function<void(Scene&)> change;
  std::vector<Area> changed;           // the areas whose pixels the change alters
};

TEST(ControlsKeptDrawing, DrawnAgainAfterAChangeShowsWhatTheNewInputsDraw) {
  const uint32_t black = ColorToArgb(0, 230), dark = RGB(150, 60, 40);
  const Case cases[] = {
      {"nothing changed: the copied drawings are the drawn ones", [](Inputs&) {},
       [](Scene&) {}, {}},
      {"button caption", [](Inputs& i) { i.caption = "另存"; },
       [](Scene& s) { s.button.caption = "另存"; }, {ButtonArea}},
      {"button caption colour", [black](Inputs& i) { i.buttonColour = black; },
       [black](Scene& s) { s.button.textColour = black; },
       {ButtonArea}},
      {"label text", [](Inputs& i) { i.labelText = "完成"; },
       [](Scene& s) { s.label.text = "完成"; }, {LabelArea}},
      {"label colour", [](Inputs& i) { i.labelColour = ColorToArgb(RGB(255, 255, 0), 255); },
       [](Scene& s) { s.label.textColour = ColorToArgb(RGB(255, 255, 0), 255); },
       {LabelArea}},
      {"tile caption", [](Inputs& i) { i.tileCaption = "工资统计"; },
       [](Scene& s) { s.tile.caption = "工资统计"; }, {TileArea}},
      {"list row text", [](Inputs& i) { i.firstRow = "十二月"; },
       [](Scene& s) { s.list.ListCellText(1, 1, std::string("十二月")); }, {ListArea}},
      {"list current row", [](Inputs& i) { i.currentRow = 3; },
       [](Scene& s) { s.list.ListCurrentRow(3); }, {ListArea}},
      {"the ground under every control", [dark](Inputs& i) { i.theme = dark; },
       [dark](Scene& s) { s.theme = dark; },
       {LabelArea, ButtonArea, TileArea, ListArea}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Inputs changed;
    c.input(changed);
    std::vector<std::vector<uint32_t>> before, after, fresh;
    {
      Scene drawn{Inputs{}};
      // Drawn twice whole: the second drawing copies the kept ones in.
      drawn.FullRedraw();
      drawn.FullRedraw();
      before = drawn.Areas();
      c.change(drawn);
      drawn.FullRedraw();
      after = drawn.Areas();
    }
    {
      Scene made{changed};
      made.FullRedraw();
      fresh = made.Areas();
    }
    for (int a = LabelArea; a < NoArea; ++a) {
      SCOPED_TRACE(a);
      EXPECT_EQ(Differing(after[a], fresh[a]), 0u);
      const bool alters = std::find(c.changed.begin(), c.changed.end(), a) != c.changed.end();
      EXPECT_EQ(after[a] != before[a], alters);
    }
  }
}

// A look the mouse gives (hover, pressed) is drawn, not the kept drawing of another look, and
// the look it left comes back as it was drawn.
TEST(ControlsKeptDrawing, LooksOfTheMouseAreDrawnAndComeBackAsDrawn) {
  Scene s{Inputs{}};
  s.FullRedraw();
  const std::vector<uint32_t> normal = s.Areas()[ButtonArea];
  s.win.Mouse(WM_MOUSEMOVE, 40, 90);
  ASSERT_EQ(s.button.lastLook, LookHover);
  const std::vector<uint32_t> hover = s.Areas()[ButtonArea];
  EXPECT_TRUE(hover != normal);
  s.win.Mouse(WM_LBUTTONDOWN, 40, 90, MK_LBUTTON);
  ASSERT_EQ(s.button.lastLook, LookPressed);
  EXPECT_TRUE(s.Areas()[ButtonArea] != hover);
  s.win.Mouse(WM_LBUTTONUP, 40, 90);
  s.win.Mouse(WM_MOUSEMOVE, 300, 280);
  s.FullRedraw();
  const int32_t look = s.button.lastLook;
  // The same look drawn again whole, over the same ground, gives the same pixels.
  const std::vector<uint32_t> again = s.Areas()[ButtonArea];
  s.FullRedraw();
  EXPECT_EQ(s.button.lastLook, look);
  EXPECT_TRUE(s.Areas()[ButtonArea] == again);
}

}  // namespace
}  // namespace kelvra::test
