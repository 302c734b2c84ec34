// SkinTabControl: the windowless tab control (kind 13): a strip of tabs along one side and a
// page area; each tab has a caption, an image index and members (controls of the same window by
// id, child windows by handle) that are visible only while the tab is current. A before-change
// handler can veto a change; a changed handler learns the new tab. An overflowing strip gets an
// embedded scroll bar at its far end.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "skin/controls/control_common.h"
#include "skin/controls/scroll_bar.h"

namespace kelvra {

enum TabSide : int32_t { TabNone = 0, TabTop = 1, TabBottom = 2, TabLeft = 3, TabRight = 4 };
enum TabState : int32_t { TabNormal = 0, TabHoverState = 1, TabCurrent = 2 };

struct PageMember {
  intptr_t value = 0;  // a control id (kind 1) or a window handle (kind 0)
  int32_t kind = 0;
};

struct TabRecord {
  std::string caption;
  int32_t image = 0;
  std::vector<PageMember> members;
};

// Strip and page rectangles of a control rectangle for a side and strip thickness.
void ComputeStripAndPage(const RectF& control, int32_t side, int32_t thickness, RectF& strip,
                         RectF& page);

class SkinTabControl : public SkinControl {
 public:
  explicit SkinTabControl(SkinKit& kit);
  ~SkinTabControl() override;                          // DestroyTabControl
  std::unique_ptr<SkinControl> Copy() const override;  // CopyTabControl

  int32_t HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam, int32_t w,
                        int32_t c, int32_t standalone) override;  // HandleTabControlMessage
  // Own operation 2 is ScrollTabStrip (argument 2: the scroll position); the strip's scroll bar
  // calls it as its change handler.
  SkinSubroutine OwnMethod(int n) override;

  // ---- layout and painting ----
  void ScrollTabStrip(int32_t position);
  void ComputeTabPageArea();
  void RepaintTabControl(int32_t w, int32_t c, int32_t standalone,
                         std::optional<int32_t> forceStandalone = {});
  void LayoutTabs(int32_t w, int32_t c);
  void PaintTabs(int32_t w, int32_t c, int32_t standalone);
  void DrawTabOutlines(GpGraphics* g);
  void PlaceTabScrollBar(int32_t w, int32_t c);
  void DrawTab(int32_t w, int32_t c, int32_t n, int32_t state, int32_t insidePaint);
  int32_t TabAtCursor(int32_t w);
  int32_t ShowTabMembers(int32_t n, int32_t show);
  // ---- operations ----
  int32_t CreateTabControl(
      HWND window, int32_t x, int32_t y, int32_t width, int32_t height,
      std::optional<uint32_t> textColour = {}, std::optional<uint32_t> pageColour = {},
      std::optional<uint32_t> frameColour = {}, std::optional<std::string> fontFamily = {},
      std::optional<int32_t> fontSize = {}, std::optional<int32_t> fontStyle = {},
      std::optional<int32_t> alignment = {}, std::optional<int32_t> textEffect = {},
      std::optional<int32_t> rounded = {}, std::optional<int32_t> visible = {});
  void SetTabStyle(std::optional<int32_t> side = {}, std::optional<int32_t> thickness = {},
                   std::optional<int32_t> gap = {}, std::optional<int32_t> imageList = {},
                   std::optional<uint32_t> normalFill = {}, std::optional<uint32_t> hoverFill = {},
                   std::optional<uint32_t> currentFill = {},
                   std::optional<uint32_t> normalSheen = {},
                   std::optional<uint32_t> hoverSheen = {},
                   std::optional<uint32_t> currentSheen = {});
  int32_t AddTab(const std::string& caption, std::optional<int32_t> image = {});
  int32_t RemoveTab(int32_t n, std::optional<int32_t> destroyMembers = {});
  std::string TabCaption(int32_t n, std::optional<std::string> caption = {},
                         std::optional<int32_t> image = {});
  int32_t GetTabCount() const { return static_cast<int32_t>(tabs.size()); }
  int32_t SelectTab(std::optional<int32_t> n = std::nullopt);
  int32_t AddTabControlMember(int32_t n, int32_t controlId);
  int32_t AddTabWindowMember(int32_t n, HWND window);
  // The changing handler answers non-zero to keep the current tab; the changed handler gets
  // the new tab number.
  SkinSubroutine SetTabChangedHandler(SkinSubroutine handler);
  SkinSubroutine SetTabChangingHandler(SkinSubroutine handler);
  int32_t IsTabNumberValid(int32_t n) const { return n >= 1 && n <= GetTabCount() ? 1 : 0; }

  SkinScrollBar& StripScrollBar() { return *stripScrollBar; }

  int32_t stripSide = 0;
  int32_t imageList = 0;
  GpFont* font = nullptr;
  int32_t textEffect = 0;
  int32_t textFormat = 0;
  uint32_t textColour = 0;
  uint32_t pageColour = 0;
  uint32_t frameColour = 0;
  uint32_t normalFill = 0, hoverFill = 0, currentFill = 0;
  uint32_t normalSheen = 0, hoverSheen = 0, currentSheen = 0;
  int32_t tabGap = 0;
  std::vector<TabRecord> tabs;
  std::vector<RectF> tabRects;
  RectF stripRect, pageRect, extentRect, currentTabRect;
  int32_t currentTab = 0;
  int32_t cornerSize = 0;
  int32_t stripThickness = 0;
  int32_t totalExtent = 0;
  std::unique_ptr<SkinScrollBar> stripScrollBar;
  int32_t overflow = 0;
  int32_t stripOffset = 0;
  GpBitmap* stripCache = nullptr;
  GpGraphics* stripCacheGraphics = nullptr;
  int32_t hoverTab = 0;
  SkinSubroutine changedHandler;
  SkinSubroutine changingHandler;

 private:
  void RunSelection(int32_t n);
  void ReleaseCache();
  bool AlongX() const { return stripSide == TabTop || stripSide == TabBottom; }
  float StripLength() const { return AlongX() ? stripRect.width : stripRect.height; }
  float ExtentLength() const { return AlongX() ? extentRect.width : extentRect.height; }
};

}  // namespace kelvra
