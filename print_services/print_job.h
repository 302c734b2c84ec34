// Printing from a window of the program: one way for every print (the report engine's
// PrintReport) and one way of telling a print that failed (the program's message box with the
// engine's one text), for the prints a window starts and for its report viewer's own menu.
#pragma once
#include <windows.h>

#include "report/report_print.h"
#include "report/report_viewer.h"

namespace kelvra {

// Prints the report (PrintReport with `options`; `owner` owns the dialogs) and tells a print
// that did not go through to `owner` (PrintFailureText, error icon). The outcome is returned.
PrintOutcome PrintFromWindow(HWND owner, Report& report, PrintOptions options = {});

// The viewer's prints (its 打印… and the window's own calls of Print) tell their failures in
// the program's message box, as PrintFromWindow does.
void TellPrintFailuresOf(ReportViewer& viewer);

// The program's message box for a print that failed.
void TellPrintFailure(HWND owner, PrintOutcome outcome);

}  // namespace kelvra
