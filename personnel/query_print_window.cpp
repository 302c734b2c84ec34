/*
 * Shows the roster or a query result as a report in a maximized modal window. The constructor
 * wires the form's events; loading the form runs OpenQueryPrint, which creates the viewer, has
 * events_ build the report and attaches it. Resizes go through LayoutQueryPrint. The viewer keeps
 * pointing at report_ while attached, so it is detached when the form ends and before the members
 * are destroyed.
 */
#include "personnel/query_print_window.h"

#include "personnel/personnel_state.h"
#include "personnel/rules/roster_view.h"
#include "print_services/print_job.h"
#include "report/model/report_page_settings.h"
#include "shell/module_window.h"
#include "shell/names.h"
#include "shell/shell.h"

namespace kelvra {

using namespace personnel;

namespace {

constexpr const char* kNoteText =
    "说明：1、点表头可排序。2、可在表格中搜索任意内容。3、可任意指定打印列（需要选择打印应用当前"
    "布局，不会保存）。4、可指定查看行数.5、可导出各种常用格式文件。6、可以拖动列改变列顺序";

QueryPrintWindow*& Current() {
  static QueryPrintWindow* window = nullptr;
  return window;
}

rt::WindowSpec PrintSpec() {
  rt::WindowSpec spec;
  spec.caption = "应用扩展";
  spec.width = 562;
  spec.height = 367;
  spec.options = rt::kWindowCentre | rt::kWindowSizable | rt::kWindowMaximize;
  spec.controls = {{rt::ControlKind::Label, "透明标签1", 8, 300, 540, 24, kNoteText}};
  return spec;
}

}  // namespace

void SetQueryPrintShownHook(std::function<void(QueryPrintWindow&)> hook) {
  ShownHookOf<QueryPrintWindow>() = std::move(hook);
}
QueryPrintWindow* OpenQueryPrintWindowInstance() { return Current(); }

QueryPrintWindow::QueryPrintWindow()
    : form_(PrintSpec()),
      files_(PersonnelFiles()),
      events_(PersonnelDatabase(), files_, PersonnelState(), RosterReportEvents::Use::kQueryPrint) {
  form_.onCreate = [this](rt::Window&) { OpenQueryPrint(); };
  form_.onResize = [this](rt::Window&, int w, int h) { LayoutQueryPrint(w, h); };
  form_.onDestroy = [this](rt::Window&) { viewer_.Attach(nullptr); };
  form_.onShown = [this](rt::Window&) {
    // Told once the window is up, so the box has a visible owner.
    if (!events_.ReadError().empty())
      ShowMessageBox(form_.Hwnd(), events_.ReadError(), kButtonsOk, "提示：", kIconError);
    RunShownHook(*this);
  };
}

QueryPrintWindow::~QueryPrintWindow() {
  form_.onDestroy = nullptr;
  // report_ is declared after viewer_ and so is destroyed first; a viewer still attached would
  // point at a dead report.
  viewer_.Attach(nullptr);
  if (form_.IsLoaded()) form_.Destroy();
}

void QueryPrintWindow::OpenQueryPrint() {
  HWND hwnd = form_.Hwnd();
  SIZE sz = form_.ClientSize();
  viewer_.Create(hwnd, form_.NewControlId(), 8, 8, sz.cx - 16, sz.cy - 40);
  TellPrintFailuresOf(viewer_);
  events_.Build(report_);
  // Here the rows may be ordered by a click on a column title (nothing deletes by position).
  viewer_.SetSortable(true);
  viewer_.Attach(&report_);
  viewer_.Start();
  ApplyPrinterSettings(report_, PersonnelState().pageSettings);
  form_.SetState(rt::WindowState::Maximized);
  sz = form_.ClientSize();
  LayoutQueryPrint(sz.cx, sz.cy);
}

void QueryPrintWindow::LayoutQueryPrint(int width, int height) {
  // A resize can come before OpenQueryPrint has created the viewer. With a client area of 800 by
  // 600 the viewer gets 784 by 560 and the note starts at 568.
  if (!viewer_.Window()) return;
  form_["透明标签1"].Move(8, height - 32, width - 16, 24);
  viewer_.Move(8, 8, width - 16, height - 8 - 32);
}

void OpenQueryPrintWindow(HWND owner) {
  QueryPrintWindow window;
  // The window lives on this stack, so the pointer holds only while LoadModal runs.
  Current() = &window;
  window.Form().LoadModal(owner);
  Current() = nullptr;
}

}  // namespace kelvra
