// The roster window "花名册": the staff roster, or the last query result, as a report in a
// viewer, with the toolbar (new, modify, delete, print, page settings, query, query print,
// columns) and the design commands (fields, card, departments, optional values, birthdays).
#pragma once
#include <windows.h>

#include <array>
#include <memory>
#include <string>

#include "personnel/personnel_state.h"
#include "personnel/rules/roster_files.h"
#include "personnel/rules/roster_report.h"
#include "report/report_viewer.h"
#include "runtime/window.h"
#include "skin/controls/image_button.h"
#include "skin/controls/label.h"
#include "skin/controls/picture.h"
#include "skin/controls/push_button.h"
#include "skin/window/skin_window.h"

namespace kelvra {

struct RosterObjects {
  explicit RosterObjects(SkinKit& kit);
  std::unique_ptr<SkinWindow> skinWindow;  // RosterSkinWindow
  std::unique_ptr<SkinPicture> picture;    // RosterPicture
  std::array<std::unique_ptr<SkinImageButton>, 8> imageButtons;
  std::array<std::unique_ptr<SkinPushButton>, 5> buttons;
  std::unique_ptr<SkinLabel> titleLabel, countLabel, queryLabel;
};

// The toolbar's commands, in the order of its image buttons.
enum class RosterCommand {
  kNewPerson = 1,
  kModifyPerson,
  kDeletePerson,
  kPrint,
  kPageSettings,
  kQuery,
  kQueryPrint,
  kColumns,
};
// The design commands, in the order of the push buttons (the fifth, "应用扩展", opens the
// birthday reminder) and of the menu "设置项目", then the menu "唤醒".
enum class RosterMenuCommand {
  kFieldDesign = 1,
  kCardDesign,
  kDepartments,
  kOptionalValues,
  kBirthdays,
};

class RosterWindow final : public RosterLink {
 public:
  explicit RosterWindow(RosterObjects& objects);
  ~RosterWindow();
  RosterWindow(const RosterWindow&) = delete;
  RosterWindow& operator=(const RosterWindow&) = delete;
  rt::Window& Form() { return form_; }
  RosterObjects& Objects() { return objects_; }
  ReportViewer& Viewer() { return viewer_; }
  Report& RosterReport() { return report_; }

  void OnRosterWindowCreated();
  void LayoutRosterWindow();
  void OnRosterWindowNotify(HWND hwnd, int32_t controlId, SkinControl* control, int32_t kind);
  void RunRosterCommand(RosterCommand command);
  void OnRosterMenuCommand(RosterMenuCommand command);
  void OpenRecordFromRoster(int row);
  void OnRosterSelectionChanged(int row);

  // After a change of data: the report is generated again, the selected row kept.
  void RefreshRoster() override;
  // After the rows shown changed (a query, everyone again): the report is generated again and the
  // open record card shows the selected row of the new rows (a blank card when there is none).
  void ShowNewRows() override;
  // The context menu's column choice: stored in the field table, as the column window stores it.
  void ChooseRosterColumn(int column, bool shown);
  // After a change of structure or of the column list: the report's columns are built again
  // from the field table and the whole roster is shown.
  void RebuildRosterColumns() override;
  // The query description (RosterQueryLabel).
  void SetQueryText(const std::string& text) override;
  HWND RosterHandle() override { return form_.Hwnd(); }
  int SelectedRosterRow() override { return viewer_.SelectedRow(); }
  int RosterRowCount() override { return viewer_.RowCount(); }
  void SelectRosterRow(int row) override { viewer_.SetSelectedRow(row); }

  // The window's first screen shows its rows before the hidden columns are read; this reads
  // them now (told to the user when the table cannot be read, false then). Everything that
  // uses a hidden value goes through it.
  bool EnsureAllColumnsRead();

 private:
  void DeleteSelectedPerson();
  void ReadPageSettingsAgain();
  void ChangeSkin();
  void FollowSelection();

  RosterObjects& objects_;
  bool readFailurePosted_ = false;  // the message telling a failed read is on its way
  bool fillAfterPaint_ = false;     // the hidden columns are read once the first screen is up
  bool filling_ = false;
  rt::Window form_;
  personnel::RosterFiles files_;
  ReportViewer viewer_;
  Report report_;
  personnel::RosterReportEvents events_;
};

// Opens the roster window (or brings the open one to the front).
void OpenRosterWindowWith(RosterObjects& objects);
// The open roster window, nullptr when none.
RosterWindow* OpenRosterWindowInstance();
void CloseRosterWindow();

}  // namespace kelvra
