/*
 * Lets the user pick a month, lists the numbers of the claims stored for it, and hands a
 * double-clicked one back to the travel window. The search and the reopening share the work table
 * lsk\clcx.edb: the search is given its path, and the reopening loads the chosen number from
 * there, so a search has to come first. Both use the keys of the login state held by reference,
 * which must outlive this window.
 */
#include "travel/travel_history_window.h"

#include "core/files/files.h"
#include "core/text/datetime.h"
#include "shell/login_state.h"
#include "shell/names.h"
#include "shell/shell.h"
#include "travel/rules/claim_store.h"
#include "travel/travel_state.h"

namespace kelvra {
namespace {

constexpr const char* kNoHistory = "没有历史记录";

rt::WindowSpec HistorySpec() {
  using rt::ControlKind;
  rt::WindowSpec spec;
  spec.caption = "差旅费查询";
  spec.width = 225;
  spec.height = 406;
  spec.options = rt::kWindowCentre;
  spec.controls = {
      {ControlKind::Label, "透明标签7", 8, 8, 84, 20, "历史记录查询"},
      {ControlKind::DateBox, "日期框1", 95, 8, 112, 24},
      {ControlKind::ListBox, "列表框1", 8, 32, 200, 296},
      {ControlKind::Button, "按钮1", 136, 336, 63, 24, "查找"},
  };
  return spec;
}

}  // namespace

TravelHistoryWindow::TravelHistoryWindow(LoginState& state,
                                         std::function<TravelClaimTarget*()> claimTarget)
    : state_(state), claimTarget_(std::move(claimTarget)), form_(HistorySpec()) {
  // Registration needs a live window handle, so it waits for creation; CloseModuleWindows can then
  // close this window with the others.
  form_.onCreate = [this](rt::Window& w) {
    RegisterModuleWindow(w.Hwnd());
    w["按钮1"].onClick = [this](rt::Control&) { FindMonthSheets(); };
    w["列表框1"].onDoubleClick = [this](rt::Control&) { ReopenTravelSheet(); };
  };
  form_.onDestroy = [](rt::Window& w) { UnregisterModuleWindow(w.Hwnd()); };
}

// The handlers capture this, so a window still loaded must not outlive the object.
TravelHistoryWindow::~TravelHistoryWindow() {
  if (form_.IsLoaded()) form_.Destroy();
}

bool TravelHistoryWindow::Open() { return form_.Load(nullptr); }

void TravelHistoryWindow::FindMonthSheets() {
  HWND hwnd = form_.Hwnd();
  // Only year and month go into the search: picking 20 March 2024 also finds a claim dated 15
  // March.
  const CivilDate month = form_["日期框1"].Date();
  const std::string workPath = ProgramPath("lsk\\clcx.edb");
  // Every search starts from an empty list: numbers of an earlier month are never left
  // standing under the answer of this one.
  rt::Control& list = form_["列表框1"];
  list.ClearItems();
  MakeFolderPath(ProgramPath("lsk"));
  // The kelvra:: prefix is required, because the member of the same name hides the free function
  // here.
  MonthSearch found = kelvra::FindMonthSheets(TravelDatabase(), TravelClaimTablePath(), workPath,
                                              state_.Keys(), month.year, month.month);
  if (found.failed) {
    ShowMessageBox(hwnd, "查找失败：" + found.error, kButtonsOk, "提示：", kIconError);
    return;
  }
  if (!found.anyStored || !found.anyInMonth) {
    ShowMessageBox(hwnd, kNoHistory);
    return;
  }
  for (const std::string& number : found.numbers) list.AddItem(number);
}

void TravelHistoryWindow::ReopenTravelSheet() {
  HWND hwnd = form_.Hwnd();
  rt::Control& list = form_["列表框1"];
  const int chosen = list.Selected();
  // A double click with nothing selected, as in an empty list, ends here silently.
  if (chosen < 0) return;
  const std::string number = list.ItemText(chosen);
  // The target is asked for at each double click, since the travel window may have closed since
  // the search.
  TravelClaimTarget* travel = claimTarget_ ? claimTarget_() : nullptr;
  if (!travel) {
    ShowMessageBox(hwnd, "差旅费专项管理窗口已关闭，请先打开它", kButtonsOk, "提示：",
                   kIconWarning);
    return;
  }
  TravelSheetRecord record;
  if (!LoadWorkingClaim(TravelDatabase(), ProgramPath("lsk\\clcx.edb"), state_.Keys(), number,
                        &record)) {
    // The list still shows an earlier month's numbers after a search that found none.
    ShowMessageBox(hwnd, "该单据不在本次查找的月份中，请重新查找", kButtonsOk, "提示：",
                   kIconWarning);
    return;
  }
  travel->ShowClaim(number, record);
}

}  // namespace kelvra
