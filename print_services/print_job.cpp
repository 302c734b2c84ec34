/*
 * Runs prints through the report engine and shows failures in the same message box, whether they
 * come from PrintFromWindow or from a viewer's callback.
 */
#include "print_services/print_job.h"

#include "shell/names.h"
#include "shell/shell.h"

namespace kelvra {

void TellPrintFailure(HWND owner, PrintOutcome outcome) {
  const std::string text = PrintFailureText(outcome);
  // An empty text means there is nothing to tell.
  if (!text.empty()) ShowMessageBox(owner, text, kButtonsOk, kPrintFailureTitle, kIconError);
}

PrintOutcome PrintFromWindow(HWND owner, Report& report, PrintOptions options) {
  // An owner already set in the options is kept for printing; the failure message still goes to
  // `owner`.
  if (!options.owner) options.owner = owner;
  const PrintOutcome outcome = PrintReport(report, options);
  TellPrintFailure(owner, outcome);
  return outcome;
}

void TellPrintFailuresOf(ReportViewer& viewer) {
  viewer.onPrintFailed = [](HWND owner, const std::string& text) {
    ShowMessageBox(owner, text, kButtonsOk, kPrintFailureTitle, kIconError);
  };
}

}  // namespace kelvra
