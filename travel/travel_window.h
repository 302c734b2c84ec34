// The travel window "差旅费专项管理": one travel-expense claim on one sheet (header fields and the
// expense grid), stored by number, printed on the claim form, found again through the history
// window.
#pragma once
#include <windows.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "report/model/report_model.h"
#include "report/report_viewer.h"
#include "runtime/grid.h"
#include "runtime/window.h"
#include "shell/unsaved_edits.h"
#include "skin/controls/label.h"
#include "skin/controls/push_button.h"
#include "skin/window/skin_window.h"
#include "travel/rules/claim_form.h"
#include "travel/rules/pick_lists.h"
#include "travel/rules/travel_sheet.h"
#include "travel/travel_history_window.h"

namespace kelvra {

struct LoginState;

// The skinned objects of the travel window, made once with the travel module's toolkit.
struct TravelObjects {
  explicit TravelObjects(SkinKit& kit);
  std::unique_ptr<SkinWindow> skinWindow;  // TravelSkinWindow
  std::unique_ptr<SkinLabel> titleLabel;   // TravelTitleLabel
  // 插入行, 删除行, 清空数据, 保存, 查询, 打印
  std::array<std::unique_ptr<SkinPushButton>, 6> buttons;
};

constexpr const char* kTravelCaption = "差旅费专项管理";

// The commands of the six buttons below the sheet, in the order of TravelObjects::buttons.
enum class TravelCommand {
  kInsertRow = 1,  // 插入行
  kDeleteRow,      // 删除行
  kClearRows,      // 清空数据
  kSave,           // 保存
  kFind,           // 查询
  kPrint,          // 打印
};

class TravelWindow : public TravelClaimTarget {
 public:
  // `openHistory` opens the history window (查询).
  TravelWindow(TravelObjects& objects, LoginState& state, std::function<void()> openHistory);
  ~TravelWindow();
  TravelWindow(const TravelWindow&) = delete;
  TravelWindow& operator=(const TravelWindow&) = delete;

  // Opens the window non-modally without a parent.
  bool Open();
  rt::Window& Form() { return form_; }
  Grid& ExpenseGrid() { return grid_; }
  Report& ClaimForm() { return report_; }
  TravelObjects& Objects() { return objects_; }
  const std::string& HistoryTablePath() const { return historyPath_; }

  // Handlers, as the window's events call them.
  void OpenTravelWindow();
  void LayoutTravelWindow();
  void OnTravelClick(HWND hwnd, int32_t controlId, SkinControl* control, int32_t kind);
  void RunTravelButton(TravelCommand command);
  void UpdateTravelDays(bool sayWhenRefused = true);
  void UpdateRowSubtotal(int row, int col);
  void SaveTravelSheet();
  void PrintTravelReport();
  void ChangeSkin();

  // The sheet's header as the controls hold it, and written back (the history's reopen).
  TravelSheetHeader ReadHeader();
  void ShowClaim(const std::string& numberText, const TravelSheetRecord& record) override;

 private:
  void PrepareTravelReport();
  void SetUpGridAndPickLists();
  void GuardHeaderText(const char* name);
  void AddComboPickValue(TravelPick pick, const char* comboName, const std::string& value);
  void AddGridPickValue(TravelPick pick, int col, const std::string& value);
  void AddSavedPickValues();

  TravelObjects& objects_;
  LoginState& state_;
  std::function<void()> openHistory_;
  rt::Window form_;
  Grid grid_;
  Report report_;
  TravelReportEvents events_;
  ReportViewer viewer_;
  std::array<TravelPickList, kTravelPickCount> picks_;
  std::string historyPath_;
  std::map<std::string, std::string> acceptedTexts_;  // header fields: the last text let in
  std::string cellBefore_;                            // the current cell's text before an edit
  bool guarding_ = false;
  UnsavedEdits edits_{"差旅费报销单"};
};

}  // namespace kelvra
