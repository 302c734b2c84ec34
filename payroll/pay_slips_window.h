// The pay-slip window "工资条打印": the month's wage table as it stood when the window opened,
// one slip per row, in a report viewer that previews and prints it. Non-modal.
#pragma once
#include <memory>

#include "payroll/rules/pay_slips.h"
#include "report/report_viewer.h"
#include "runtime/window.h"

namespace kelvra {

class PayrollWindow;

class PaySlipsWindow : public ReportEventSink {
 public:
  explicit PaySlipsWindow(PayrollWindow& payroll);
  ~PaySlipsWindow() override;
  rt::Window& Form() { return form_; }
  ReportViewer& Viewer() { return viewer_; }
  Report& SlipReport() { return report_; }
  bool Open(HWND owner);

  void OnFetchRecords(Report& report) override;

 private:
  void OpenPaySlips();
  void LayoutPaySlips(int width, int height);

  PayrollWindow& payroll_;
  rt::Window form_;
  std::unique_ptr<GridSnapshot> grid_;
  ReportViewer viewer_;
  Report report_;
};

// Opens the pay slips anew from the payroll window's table; the window open now, or nullptr.
void OpenPaySlipsFor(PayrollWindow& payroll);
PaySlipsWindow* OpenPaySlipsInstance();
void ClosePaySlips();

}  // namespace kelvra
