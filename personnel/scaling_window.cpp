/*
 * Drives a small modal form that resizes a target window and zooms its table from three typed
 * numbers. An edit marks its box in pending_ and restarts a pause timer; the timer, Enter, leaving
 * the box or the save button then clears the mark and calls the matching Scale method. Both size
 * methods end in PlaceTable, which refits the table and applies the scale again. In the other
 * direction, FollowCardWindowSize passes the target's new size to ShowTargetSize. The applying_
 * flag keeps the two directions apart.
 */
#include "personnel/scaling_window.h"

#include <algorithm>

#include "personnel/personnel_state.h"
#include "personnel/rules/card_window_size.h"
#include "shell/module_window.h"
#include "shell/names.h"
#include "shell/shell.h"

namespace kelvra {

using namespace personnel;

namespace {

// Points at the window on the stack of OpenScalingWindow while its modal loop runs and is null
// otherwise, so callers must test it.
ScalingWindow*& Current() {
  static ScalingWindow* window = nullptr;
  return window;
}

rt::WindowSpec ScalingSpec() {
  using rt::ControlKind;
  rt::WindowSpec spec;
  spec.caption = "窗口显示调整";
  spec.width = 380;
  spec.height = 250;
  spec.options = rt::kWindowCentre | rt::kWindowToolWindow;
  // The other methods look controls up by these names, so a name changed here must change there
  // too. The timer begins stopped and first runs when Typed starts it.
  spec.controls = {
      {ControlKind::Label, "标签1", 40, 30, 80, 24, "窗口宽度"},
      {ControlKind::Edit, "宽度框", 130, 26, 88, 32, "", rt::kInteger},
      {ControlKind::Label, "标签2", 40, 76, 80, 24, "窗口高度"},
      {ControlKind::Edit, "高度框", 130, 72, 88, 32, "", rt::kInteger},
      {ControlKind::Label, "标签3", 40, 122, 80, 24, "表格缩放"},
      {ControlKind::Edit, "比例框", 130, 118, 88, 32, "", rt::kInteger},
      {ControlKind::Button, "按钮1", 250, 160, 88, 32, "保存"},
      rt::ControlSpec(ControlKind::Timer, "停顿计时", 0, 0, 0, 0, "", rt::kStopped)
          .Interval(ScalingWindow::kTypingPauseMs),
  };
  return spec;
}

}  // namespace

void SetScalingShownHook(std::function<void(ScalingWindow&)> hook) {
  ShownHookOf<ScalingWindow>() = std::move(hook);
}
ScalingWindow* OpenScalingWindowInstance() { return Current(); }

ScalingWindow::ScalingWindow(ScalingTarget target) : target_(target), form_(ScalingSpec()) {
  if (target_.window) section_ = rt::WindowTextOf(target_.window);
  form_.onCreate = [this](rt::Window&) { OpenScalingWindow(); };
  form_.onShown = [this](rt::Window&) { RunShownHook(*this); };
  // A typed scale is the table's only until 保存 stores it: not dropped unasked.
  form_.onMayClose = [this](rt::Window&) { return edits_.ConfirmDrop(form_.Hwnd()); };
}

void ScalingWindow::OpenScalingWindow() {
  CardWindowSize size = LoadCardWindowSize(PersonnelFiles().LayoutIniPath(), section_);
  form_["宽度框"].SetText(std::to_string(size.width));
  form_["高度框"].SetText(std::to_string(size.height));
  form_["比例框"].SetText(std::to_string(size.scale));
  // Bound after the boxes are filled, so that opening changes nothing. A key only notes the box;
  // the value applies once it is whole, so that "900" never passes through a 9 or 90 px window.
  const char* const names[kBoxCount] = {"宽度框", "高度框", "比例框"};
  for (int b = 0; b < kBoxCount; ++b) {
    rt::Control& box = form_[names[b]];
    const Box which = static_cast<Box>(b);
    box.onChange = [this, which](rt::Control&) { Typed(which); };
    box.onEnter = [this, which](rt::Control&) { ApplyTyped(which); };
    box.onBlur = [this, which](rt::Control&) { ApplyTyped(which); };
  }
  form_["停顿计时"].onTimer = [this](rt::Control&) { ApplyAllTyped(); };
  form_["按钮1"].onClick = [this](rt::Control&) {
    // Values still waiting for the pause are applied before the save reads the boxes, so a quick
    // click does not skip them.
    ApplyAllTyped();
    SaveScaling();
  };
}

// Returns at once while applying_ is set, so SetText from ShowTargetSize does not count as typing.
// Stop and Start begin the wait anew with each key: keys at 0, 300 and 600 ms apply at about 1300
// ms.
void ScalingWindow::Typed(Box box) {
  if (applying_) return;
  pending_[box] = true;
  // Marked on typing rather than on applying, so closing in the middle of a number asks as well.
  if (box == kScaleBox) edits_.Mark();
  rt::Control& pause = form_["停顿计时"];
  pause.Stop();
  pause.Start();
}

void ScalingWindow::ApplyTyped(Box box) {
  if (!pending_[box]) return;
  // Cleared before the work, so Enter followed by leaving the box applies the value once. With
  // applying_ set, a ShowTargetSize call caused by the resize leaves the typed text alone.
  pending_[box] = false;
  applying_ = true;
  if (box == kWidthBox) ScaleWidth();
  if (box == kHeightBox) ScaleHeight();
  if (box == kScaleBox) ScaleTable();
  applying_ = false;
  // The timer is shared by the boxes, so it keeps running while another one still waits.
  bool any = false;
  for (bool p : pending_) any = any || p;
  if (!any) form_["停顿计时"].Stop();
}

void ScalingWindow::ApplyAllTyped() {
  form_["停顿计时"].Stop();
  for (int b = 0; b < kBoxCount; ++b) ApplyTyped(static_cast<Box>(b));
}

void ScalingWindow::ShowTargetSize(int width, int height) {
  if (applying_) return;
  auto show = [this](Box box, const char* name, int value) {
    rt::Control* c = form_.Find(name);
    if (!c || pending_[box]) return;
    const std::string text = std::to_string(value);
    if (c->Text() == text) return;
    DWORD from = 0, to = 0;
    SendMessageW(c->Hwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                 reinterpret_cast<LPARAM>(&to));
    applying_ = true;  // a shown size is no typed value
    c->SetText(text);
    applying_ = false;
    // The old selection is restored after SetText, cut to the new length: a caret at 4 in "1000"
    // lands at 3 when the box shows "900".
    const DWORD end = static_cast<DWORD>(text.size());
    SendMessageW(c->Hwnd(), EM_SETSEL, std::min(from, end), std::min(to, end));
  };
  show(kWidthBox, "宽度框", width);
  show(kHeightBox, "高度框", height);
}

// Keeps the table's top and sizes the rest from the window's outer size less 16 pixel margins: in
// a 1000 by 700 window with the table's top at 60, it becomes 968 by 624.
void ScalingWindow::PlaceTable() {
  if (!target_.table || !target_.table->Window() || !target_.window) return;
  RECT wr{}, tr{};
  GetWindowRect(target_.window, &wr);
  GetWindowRect(target_.table->Window(), &tr);
  POINT top{tr.left, tr.top};
  ScreenToClient(target_.window, &top);
  const int w = wr.right - wr.left, h = wr.bottom - wr.top;
  MoveWindow(target_.table->Window(), 16, top.y, w - 32, h - top.y - 16, TRUE);
  ScaleTable();
}

void ScalingWindow::ScaleWidth() {
  int width = 0;
  // Numbers below 10 (and what is no number) leave the window as it is.
  if (!ReadWholeNumber(form_["宽度框"].Text(), kMinWindowSide, kMaxWindowSide, &width)) return;
  if (!target_.window) return;
  RECT r{};
  GetWindowRect(target_.window, &r);
  // SWP_NOMOVE makes the zero position ignored, and the current outer height is passed back, so
  // only the width changes.
  SetWindowPos(target_.window, nullptr, 0, 0, width, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  PlaceTable();
}

void ScalingWindow::ScaleHeight() {
  int height = 0;
  if (!ReadWholeNumber(form_["高度框"].Text(), kMinWindowSide, kMaxWindowSide, &height)) return;
  if (!target_.window) return;
  RECT r{};
  GetWindowRect(target_.window, &r);
  SetWindowPos(target_.window, nullptr, 0, 0, r.right - r.left, height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  PlaceTable();
}

void ScalingWindow::ScaleTable() {
  int scale = 0;
  if (!ReadWholeNumber(form_["比例框"].Text(), kMinScale, kMaxScale, &scale)) return;
  if (target_.table) target_.table->SetZoom(scale);
}

void ScalingWindow::SaveScaling() {
  const std::string width = form_["宽度框"].Text(), height = form_["高度框"].Text(),
                    scale = form_["比例框"].Text();
  // The reads below ignore their results and rely on this check having passed for all three texts.
  const std::string bad = CheckCardWindowSize(width, height, scale);
  if (!bad.empty()) {
    ShowMessageBox(form_.Hwnd(), bad, kButtonsOk, "提示：", kIconWarning);
    return;
  }
  CardWindowSize size;
  ReadWholeNumber(width, kMinWindowSide, kMaxWindowSide, &size.width);
  ReadWholeNumber(height, kMinWindowSide, kMaxWindowSide, &size.height);
  ReadWholeNumber(scale, kMinScale, kMaxScale, &size.scale);
  if (!SaveCardWindowSize(PersonnelFiles().LayoutIniPath(), section_, size)) {
    ShowMessageBox(form_.Hwnd(), "保存失败！", kButtonsOk, "提示：", kIconError);
    return;
  }
  // Reached only after a successful write; after a refused or failed save an existing mark stays
  // and closing still asks.
  edits_.Clear();
  ShowMessageBox(form_.Hwnd(), "保存完成");
}

void OpenScalingWindow(const ScalingTarget& target) {
  ScalingWindow window(target);
  // Set before the modal loop so that resizes during it find the form, and reset before the local
  // window is destroyed, so no dangling pointer remains.
  Current() = &window;
  window.Form().LoadModal(target.window);
  Current() = nullptr;
}

void FollowCardWindowSize(HWND window, const std::string& layoutIni, const std::string& caption) {
  RECT rc{};
  GetWindowRect(window, &rc);
  if (ScalingWindow* s = OpenScalingWindowInstance())
    s->ShowTargetSize(rc.right - rc.left, rc.bottom - rc.top);
  // Loaded first so that the stored scale survives, as only width and height are replaced. The ini
  // is rewritten only when a side differs.
  CardWindowSize stored = LoadCardWindowSize(layoutIni, caption);
  if (!IsIconic(window) &&
      (stored.width != rc.right - rc.left || stored.height != rc.bottom - rc.top)) {
    stored.width = rc.right - rc.left;
    stored.height = rc.bottom - rc.top;
    SaveCardWindowSize(layoutIni, caption, stored);
  }
}

}  // namespace kelvra
