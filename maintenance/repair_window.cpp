/*
 * Shows the repair window and runs two table repairs when its button is clicked. RunDataRepair
 * works from start to end on the UI thread: it obtains the table password from the login keys,
 * repairs the customer indexes, then the goods table, and collects the messages of both in one
 * summary. That summary goes to the result box and the log. The creation handler connects the
 * button and the timer, so the form must be loaded first.
 */
#include "maintenance/repair_window.h"

#include "core/crypto/keys.h"
#include "core/files/files.h"
#include "core/text/datetime.h"
#include "maintenance/guard_window_skin.h"
#include "maintenance/rules/repair_rules.h"
#include "shell/login_state.h"
#include "shell/module_database.h"
#include "shell/module_window.h"
#include "shell/shell.h"

namespace kelvra {
namespace {

constexpr const char* kCaption = "数据修复";

ModuleWindowSlot<RepairWindow>& Current() {
  static ModuleWindowSlot<RepairWindow> slot;
  return slot;
}

rt::WindowSpec RepairSpec() {
  rt::WindowSpec spec;
  spec.caption = kCaption;
  spec.width = 628;
  spec.height = 271;
  spec.options = rt::kWindowNoCaption | rt::kWindowCentre;
  spec.controls = {
      {rt::ControlKind::TransparentLabel, "透明标签2", 5, 16, 616, 32, kCaption, rt::kCentre},
      {rt::ControlKind::TransparentLabel, "透明标签1", 16, 48, 596, 22,
       "错误以及错误修复情况记录："},
      {rt::ControlKind::Edit, "错误汇总框", 16, 72, 596, 136, "", rt::kMultiLine | rt::kReadOnly},
      {rt::ControlKind::Progress, "进度条1", 120, 218, 400, 22, "", rt::kHidden},
      {rt::ControlKind::Button, "按钮2", 525, 218, 76, 22, "开始修复"},
      {rt::ControlKind::Label, "标签1", 16, 288, 72, 24, "", rt::kHidden},
      {rt::ControlKind::Timer, "时钟1", 0, 0, 0, 0, "", rt::kStopped},
  };
  return spec;
}

}  // namespace

RepairWindow* OpenRepairWindowInstance() { return Current().Get(); }

RepairObjects::RepairObjects(SkinKit& kit) : skinWindow(std::make_unique<SkinWindow>(kit)) {}

RepairWindow::RepairWindow(RepairObjects& objects, LoginState& state)
    : objects_(objects), state_(state), form_(RepairSpec()) {
  form_.onCreate = [this](rt::Window&) { OnRepairWindowCreated(); };
  form_.onPaintBackground = [this](rt::Window&, HDC dc, const RECT& rc) {
    PaintGuardBackground(*objects_.skinWindow, dc, rc);
  };
  // The form can end while this object lives on, because the module keeps it until the next
  // opening; the slot is told at that moment, not only in the destructor.
  form_.onDestroy = [this](rt::Window&) { Current().FormEnded(this, form_); };
  Current().Take(this);
}

RepairWindow::~RepairWindow() { Current().Close(this, form_); }

void RepairWindow::Open(HWND owner) { form_.Load(owner); }

void RepairWindow::OnRepairWindowCreated() {
  AttachGuardWindowSkin(form_, *objects_.skinWindow, kCaption);
  form_["透明标签2"].SetFont("宋体", 16, true);
  for (const char* name : {"透明标签2", "透明标签1"}) form_[name].SetColors(RGB(255, 255, 255));
  form_["按钮2"].onClick = [this](rt::Control&) { RunDataRepair(); };
  form_["时钟1"].onTimer = [this](rt::Control&) { StepProgressBar(); };
  form_["进度条1"].SetRange(0, 100);
  RegisterModuleWindow(form_.Hwnd());
}

// Cycles from 1 to 100: at 99 a tick gives 100, and at 100 the bar drops to 0 and moves on to 1
// within the same tick.
void RepairWindow::StepProgressBar() {
  rt::Control& bar = form_["进度条1"];
  if (bar.Value() >= 100) bar.SetValue(0);
  bar.SetValue(bar.Value() + 1);
}

void RepairWindow::RunDataRepair() {
  form_["标签1"].SetText("修复正在运行中");
  form_["标签1"].SetVisible(true);
  form_["时钟1"].SetPeriod(10);
  form_["进度条1"].SetValue(0);
  form_["错误汇总框"].SetText("");
  // The previous cursor is kept and put back at the end; a return added in between would have to
  // restore it too.
  HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));

  TableDatabase& db = ModuleDatabase(SkinModule::SystemWindows);
  std::string password;
  TablePasswordText(state_.Keys(), &password);
  std::string summary, error;
  // A failure here is noted in the summary but does not stop the goods repair, so one run can
  // report problems of both tables.
  if (!RepairCustomerIndexes(db, ProgramPath("khk"), password, &error))
    summary += "\r\n客户表索引修复失败：" + error;
  GoodsRepairResult goods = RepairGoodsTable(db, ProgramPath("spk"), password, &error);
  summary += goods.summary;
  // The general line is added only when the goods repair failed without any text of its own. A
  // failed repair thus always leaves the summary non-empty and cannot end in the "没有错误" branch.
  if (!goods.ok && goods.summary.empty()) summary += "\r\n商品表没有修复：" + error;
  // The length stays the same, so the zeros fit the existing buffer and overwrite the password in
  // place.
  password.assign(password.size(), '\0');

  if (!summary.empty()) {
    form_["错误汇总框"].SetText(summary);
    AppendTextToFile(ProgramPath(kRepairLogName), RepairLogBlock(DateToText(Now(), true), summary));
  } else {
    form_["错误汇总框"].SetText("没有错误");
    // The log exists after a run, empty when nothing was ever found.
    const std::string log = ProgramPath(kRepairLogName);
    if (!IsRegularFile(log)) AppendTextToFile(log, "");
  }
  SetCursor(old);
  form_["进度条1"].SetValue(100);
  form_["时钟1"].SetPeriod(0);
}

}  // namespace kelvra
