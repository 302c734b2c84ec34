// The query-print window "应用扩展": the roster or the last query result as a report with titles
// that describe the query, in a viewer that prints and exports it.
#pragma once
#include <windows.h>

#include <functional>

#include "personnel/rules/roster_files.h"
#include "personnel/rules/roster_report.h"
#include "report/report_viewer.h"
#include "runtime/window.h"

namespace kelvra {

class QueryPrintWindow {
 public:
  QueryPrintWindow();
  ~QueryPrintWindow();
  rt::Window& Form() { return form_; }
  ReportViewer& Viewer() { return viewer_; }
  Report& PrintReportObject() { return report_; }

  void OpenQueryPrint();
  void LayoutQueryPrint(int width, int height);

 private:
  rt::Window form_;
  personnel::RosterFiles files_;
  ReportViewer viewer_;
  Report report_;
  personnel::RosterReportEvents events_;
};

// Opens the window modally over the roster window, which stays disabled while it is open.
void OpenQueryPrintWindow(HWND owner);
QueryPrintWindow* OpenQueryPrintWindowInstance();
void SetQueryPrintShownHook(std::function<void(QueryPrintWindow&)> hook);

}  // namespace kelvra
