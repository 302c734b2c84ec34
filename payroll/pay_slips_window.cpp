/*
 * Shows a report of pay slips built from a snapshot of the wage grid. Creating the form takes the
 * snapshot, builds the report on it and starts the viewer; the report then calls back through
 * OnFetchRecords for its records, which come from the snapshot and not from the live grid. The
 * viewer points at the report, so it is detached before either goes away.
 */
#include "payroll/pay_slips_window.h"

#include <utility>

#include "print_services/print_job.h"
#include "report/model/report_grid_source.h"
#include "report/model/report_page_settings.h"
#include "shell/module_window.h"
#include "shell/shell.h"

namespace kelvra {
namespace {

OwnedModuleWindow<PaySlipsWindow>& TheWindow() {
  static OwnedModuleWindow<PaySlipsWindow> window;
  return window;
}

rt::WindowSpec SlipsSpec() {
  rt::WindowSpec spec;
  spec.caption = "工资条打印";
  spec.width = 640;
  spec.height = 480;
  // Made maximised: built at its final size and drawn once, as it is shown.
  spec.options = rt::kWindowCentre | rt::kWindowSizable | rt::kWindowMaximized;
  return spec;
}

}  // namespace

PaySlipsWindow::PaySlipsWindow(const Grid& wages, std::string title)
    : wages_(wages), title_(std::move(title)), form_(SlipsSpec()) {
  form_.onCreate = [this](rt::Window& w) {
    RegisterModuleWindow(w.Hwnd());
    OpenPaySlips();
  };
  form_.onResize = [this](rt::Window&, int w, int h) { LayoutPaySlips(w, h); };
  form_.onDestroy = [this](rt::Window& w) {
    // Detached while the form is going, so the viewer no longer refers to the report.
    viewer_.Attach(nullptr);
    UnregisterModuleWindow(w.Hwnd());
  };
}

// report_ is declared after viewer_ and is therefore destroyed first; without this the viewer
// would still point at it.
PaySlipsWindow::~PaySlipsWindow() {
  viewer_.Attach(nullptr);
  EndOwnedModuleForm(form_);
}

bool PaySlipsWindow::Open(HWND owner) { return form_.Load(owner); }

void PaySlipsWindow::OpenPaySlips() {
  RECT r{};
  GetClientRect(wages_.Handle(), &r);
  // The snapshot must exist before BuildPaySlips, which takes it by reference. It is given the
  // grid's client width.
  grid_ = std::make_unique<GridSnapshot>(GridModelSource(wages_, r.right - r.left));
  BuildPaySlips(report_, this, title_, *grid_, NormalizePageSettings(kDefaultPageSettingsText));
  SIZE sz = form_.ClientSize();
  viewer_.Create(form_.Hwnd(), form_.NewControlId(), 8, 8, sz.cx - 16, sz.cy - 16);
  TellPrintFailuresOf(viewer_);
  viewer_.Attach(&report_);
  viewer_.Start();
}

void PaySlipsWindow::LayoutPaySlips(int width, int height) {
  // A resize can arrive before OpenPaySlips has created the viewer; it is ignored then, as
  // creation uses the client size.
  if (viewer_.Window()) viewer_.Move(8, 8, width - 16, height - 16);
}

void PaySlipsWindow::OnFetchRecords(Report& report) {
  if (grid_) FetchPaySlipRecords(report, *grid_);
}

void OpenPaySlipsFor(const Grid& wages, const std::string& title, HWND owner) {
  OwnedModuleWindow<PaySlipsWindow>& window = TheWindow();
  window.Reset();  // opening again builds the slips anew
  if (!window.Make(wages, title).Open(owner)) window.Reset();
}

PaySlipsWindow* OpenPaySlipsInstance() { return TheWindow().Loaded(); }

void ClosePaySlips() { TheWindow().Reset(); }

}  // namespace kelvra
