#include "payroll/pay_slips_window.h"

#include "payroll/payroll_window.h"
#include "print_services/print_job.h"
#include "report/model/report_grid_source.h"
#include "report/model/report_page_settings.h"
#include "shell/shell.h"

namespace kelvra {
namespace {

std::unique_ptr<PaySlipsWindow>& TheWindow() {
  static std::unique_ptr<PaySlipsWindow> window;
  return window;
}

rt::WindowSpec SlipsSpec() {
  rt::WindowSpec spec;
  spec.caption = "工资条打印";
  spec.width = 640;
  spec.height = 480;
  spec.options = rt::kWindowCentre | rt::kWindowSizable;
  return spec;
}

}  // namespace

PaySlipsWindow::PaySlipsWindow(PayrollWindow& payroll) : payroll_(payroll), form_(SlipsSpec()) {
  form_.onCreate = [this](rt::Window& w) {
    RegisterModuleWindow(w.Hwnd());
    OpenPaySlips();
  };
  form_.onResize = [this](rt::Window&, int w, int h) { LayoutPaySlips(w, h); };
  form_.onDestroy = [this](rt::Window& w) {
    viewer_.Attach(nullptr);
    UnregisterModuleWindow(w.Hwnd());
  };
}

PaySlipsWindow::~PaySlipsWindow() {
  form_.onDestroy = nullptr;
  viewer_.Attach(nullptr);
  if (form_.IsLoaded()) {
    UnregisterModuleWindow(form_.Hwnd());
    form_.Destroy();
  }
}

bool PaySlipsWindow::Open(HWND owner) { return form_.Load(owner); }

void PaySlipsWindow::OpenPaySlips() {
  Grid& wages = payroll_.WageGrid();
  RECT r{};
  GetClientRect(wages.Handle(), &r);
  grid_ = std::make_unique<GridSnapshot>(GridModelSource(wages, r.right - r.left));
  BuildPaySlips(report_, this, payroll_.StatusText(2), *grid_,
                NormalizePageSettings(kDefaultPageSettingsText));
  SIZE sz = form_.ClientSize();
  viewer_.Create(form_.Hwnd(), form_.NewControlId(), 8, 8, sz.cx - 16, sz.cy - 16);
  TellPrintFailuresOf(viewer_);
  viewer_.Attach(&report_);
  viewer_.Start();
  ToggleMaximize(form_.Hwnd());
  sz = form_.ClientSize();
  LayoutPaySlips(sz.cx, sz.cy);
}

void PaySlipsWindow::LayoutPaySlips(int width, int height) {
  if (viewer_.Window()) viewer_.Move(8, 8, width - 16, height - 16);
}

void PaySlipsWindow::OnFetchRecords(Report& report) {
  if (grid_) FetchPaySlipRecords(report, *grid_);
}

void OpenPaySlipsFor(PayrollWindow& payroll) {
  std::unique_ptr<PaySlipsWindow>& window = TheWindow();
  window.reset();  // opening again builds the slips anew
  window = std::make_unique<PaySlipsWindow>(payroll);
  if (!window->Open(payroll.Form().Hwnd())) window.reset();
}

PaySlipsWindow* OpenPaySlipsInstance() {
  std::unique_ptr<PaySlipsWindow>& window = TheWindow();
  return window && window->Form().IsLoaded() ? window.get() : nullptr;
}

void ClosePaySlips() { TheWindow().reset(); }

}  // namespace kelvra
