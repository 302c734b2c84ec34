// The pay-slip window "工资条打印": the month's wage table as it stood when the window opened,
// one slip per row, in a report viewer that previews and prints it. Non-modal.
#pragma once
#include <memory>
#include <string>

#include "payroll/rules/pay_slips.h"
#include "report/report_viewer.h"
#include "runtime/grid.h"
#include "runtime/window.h"

namespace kelvra {

class PaySlipsWindow : public ReportEventSink {
 public:
  // The slips of `wages` as it stands when the window opens, under `title`.
  PaySlipsWindow(const Grid& wages, std::string title);
  ~PaySlipsWindow() override;
  rt::Window& Form() { return form_; }
  ReportViewer& Viewer() { return viewer_; }
  Report& SlipReport() { return report_; }
  bool Open(HWND owner);

  void OnFetchRecords(Report& report) override;

 private:
  void OpenPaySlips();
  void LayoutPaySlips(int width, int height);

  const Grid& wages_;  // read once, while the window opens
  std::string title_;
  rt::Window form_;
  std::unique_ptr<GridSnapshot> grid_;
  ReportViewer viewer_;
  Report report_;
};

// Opens the pay slips anew from the wage grid, owned by `owner`; the window open now, or nullptr.
void OpenPaySlipsFor(const Grid& wages, const std::string& title, HWND owner);
PaySlipsWindow* OpenPaySlipsInstance();
void ClosePaySlips();

}  // namespace kelvra
