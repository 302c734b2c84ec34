/*
 * Shows a small modal form whose year and month boxes start at today's date, and hands their
 * contents to a callback when the button is pressed. The constructor wires the handlers before
 * RunModal loads the form. The texts go to the callback as they stand, and pressing the button
 * does not itself close the form.
 */
#include "payroll/wage_import_window.h"

#include <utility>

#include "core/text/datetime.h"
#include "shell/module_window.h"

namespace kelvra {
namespace {

rt::WindowSpec ImportSpec() {
  const CivilDate today = SplitDate(Today());
  rt::WindowSpec spec;
  spec.caption = "工资导入";
  spec.width = 380;
  spec.height = 232;
  spec.options = rt::kWindowCentre;
  spec.controls = {
      {rt::ControlKind::Label, "年度标签", 56, 40, 90, 22, "导入年度："},
      rt::ControlSpec(rt::ControlKind::Edit, "年框", 150, 36, 120, 24, std::to_string(today.year),
                      rt::kSpin)
          .Range(2000, 3000),
      {rt::ControlKind::Label, "月份标签", 56, 84, 90, 22, "导入月份："},
      rt::ControlSpec(rt::ControlKind::Edit, "月框", 150, 80, 120, 24, std::to_string(today.month),
                      rt::kSpin)
          .Range(1, 12),
      {rt::ControlKind::Button, "按钮1", 150, 132, 120, 30, "开始"},
  };
  return spec;
}

}  // namespace

void SetWageImportShownHook(std::function<void(WageImportWindow&)> hook) {
  ShownHookOf<WageImportWindow>() = std::move(hook);
}

WageImportWindow::WageImportWindow(ImportMonthWagesFrom import)
    : import_(std::move(import)), form_(ImportSpec()) {
  // The handlers capture this, so the object must stay in place for as long as the form is loaded.
  form_.onCreate = [this](rt::Window& w) {
    w["按钮1"].onClick = [this](rt::Control&) { ImportMonthWages(); };
  };
  form_.onShown = [this](rt::Window&) { RunShownHook(*this); };
}

// A form still loaded is taken down while import_, which its button uses, is alive.
WageImportWindow::~WageImportWindow() {
  if (form_.IsLoaded()) form_.Destroy();
}

void WageImportWindow::RunModal(HWND owner) { form_.LoadModal(owner); }

void WageImportWindow::ImportMonthWages() {
  // Calling an empty std::function would throw, so without a callback the button does nothing.
  if (import_) import_(form_["年框"].Text(), form_["月框"].Text());
}

}  // namespace kelvra
