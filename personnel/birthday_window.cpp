/*
 * Finds the people whose birthday is today and lists them in a small skinned window.
 * OpenBirthdayWindow builds the window in one static slot and loads it; loading fires onCreate,
 * and ShowBirthdays then places, skins and fills it in a single pass. The caption's settings
 * button leads to OnBirthdayClick, which stores the name of the birth date field for the next
 * opening to read. The skinned objects are held by reference, so they must outlive the window.
 */
#include "personnel/birthday_window.h"

#include "core/files/files.h"
#include "core/files/ini.h"
#include "personnel/personnel_dialogs.h"
#include "personnel/personnel_state.h"
#include "personnel/rules/birthdays.h"
#include "shell/module_window.h"
#include "shell/names.h"
#include "shell/shell.h"
#include "skin/base/skin_types.h"

namespace kelvra {

using namespace personnel;

namespace {

constexpr int kWidth = 201;
constexpr int kHeight = 423;
constexpr const char* kFieldMissingText =
    "数据库对出生年月的认知失败，如果你已修改出生年月在数据库中的名称，请点本窗口顶端的生日设置手"
    "动链接";

OwnedModuleWindow<BirthdayWindow>& Slot() {
  static OwnedModuleWindow<BirthdayWindow> window;
  return window;
}

rt::WindowSpec BirthdaySpec() {
  rt::WindowSpec spec;
  spec.caption = "生日唤醒";
  spec.width = kWidth;
  spec.height = kHeight;
  // No kWindowSizable here: the layout is worked out once in ShowBirthdays and no resize handler
  // follows it.
  spec.options = 0;
  return spec;
}

}  // namespace

BirthdayObjects::BirthdayObjects(SkinKit& kit)
    : skinWindow(std::make_unique<SkinWindow>(kit)),
      label(std::make_unique<SkinLabel>(kit)),
      list(std::make_unique<SkinListView>(kit)) {}

BirthdayWindow::BirthdayWindow(BirthdayObjects& objects, HWND roster)
    : objects_(objects), form_(BirthdaySpec()), roster_(roster) {
  form_.onCreate = [this](rt::Window&) { ShowBirthdays(); };
  form_.onDestroy = [this](rt::Window&) { UnregisterModuleWindow(form_.Hwnd()); };
}

// Destroying the form in the body, while the members still exist, lets onDestroy read form_ to
// unregister the window.
BirthdayWindow::~BirthdayWindow() {
  // Its end runs the same clean-up as a close by the user (onDestroy).
  if (form_.IsLoaded()) form_.Destroy();
}

void BirthdayWindow::ShowBirthdays() {
  HWND hwnd = form_.Hwnd();
  BirthdayObjects& o = objects_;
  // 1: beside the roster's right edge, level with its report viewer; skinned.
  if (roster_) {
    RECT rc{};
    GetWindowRect(roster_, &rc);
    // The left edge is the roster's right edge less 217: a roster spanning 0 to 1024 puts this
    // window at 807.
    SetWindowPos(hwnd, nullptr, rc.left + (rc.right - rc.left) - kWidth - 16, rc.top + 138, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const std::string skin = ReadSkinChoice(ProgramFolder(), ProgramPath("skin\\bk\\3.jpg"));
  o.skinWindow->SetClickHandler([this](HWND h, int32_t id, SkinControl* c, int32_t kind) {
    OnBirthdayClick(h, id, c, kind);
  });
  SkinWindowOptions options;
  options.captionButtonBits =
      kCaptionTextBit | kCaptionCloseBit | kCaptionSkinBit | kCaptionSettingBit;
  o.skinWindow->CreateSkinWindow(hwnd, FileBytesOrEmpty(skin), options);
  o.skinWindow->SetCaptionButtonState(kCaptionSettingBit, 2, std::string("生日设置"));

  // 2: the label and the list.
  const DateValue today = Today();
  SIZE sz = form_.ClientSize();
  const uint32_t white = ColorToArgb(RGB(255, 255, 255), 200);
  o.label->CreateLabel(hwnd, "今天    " + DateToText(today), 16, 30, sz.cx, 20, white);
  // Starts below the label, which ends at 50, with 16 left at the sides and bottom: a client area
  // of 201 by 423 gives a list of 169 by 351.
  o.list->CreateListView(hwnd, 16, 56, sz.cx - 32, sz.cy - 56 - 16);
  // Rows and columns go first, since the list object is passed in and may have been filled by an
  // earlier opening.
  o.list->ClearListRows();
  while (o.list->GetListColumnCount() > 0) o.list->DeleteListColumn(1);
  o.list->InsertListColumn(std::nullopt, "姓名", kWidth / 2);
  o.list->InsertListColumn(std::nullopt, "周岁", kWidth / 5);

  // 3-5: the scan.
  const RosterFiles files = PersonnelFiles();
  // The key doubles as the fallback, so until a name has been stored the scan looks for a field
  // called kBirthdayKey.
  const std::string field =
      ReadIniText(files.LayoutIniPath(), kBirthdaySection, kBirthdayKey, kBirthdayKey);
  BirthdayScan scan = FindBirthdays(PersonnelDatabase(), files, field, today);
  // The error is tested before fieldFound, so a failed read is not reported as a renamed field.
  if (!scan.error.empty()) {
    // Nobody can be told to have a birthday from a roster that was not read.
    o.label->LabelText("今天  " + DateToText(today) + "  花名册读取失败");
    ShowMessageBox(hwnd, "花名册读取失败：" + scan.error, kButtonsOk, "提示：", kIconError);
  } else if (!scan.fieldFound) {
    ShowMessageBox(hwnd, kFieldMissingText);
  } else {
    for (const BirthdayRow& row : scan.rows) {
      const int r = o.list->InsertListRow(std::nullopt, row.name);
      // Columns count from 1: the name went into column 1 with the row, the age goes under 周岁.
      o.list->ListCellText(r, 2, row.age);
    }
    o.label->LabelText(BirthdayLabelText(today, scan.rows.size()));
  }
  o.skinWindow->RepaintWindowControls();
  RegisterModuleWindow(hwnd);
}

void BirthdayWindow::OnBirthdayClick(HWND hwnd, int32_t controlId, SkinControl*, int32_t kind) {
  if (kind != KindCaptionButton ||
      objects_.skinWindow->GetCaptionButtonIdByControl(controlId) != kCaptionSettingBit)
    return;
  rt::InputBoxResult answer =
      AskPersonnelText(hwnd, "填写出生年月在数据库中的名称", "出生年月名称链接", kBirthdayKey);
  if (!answer.ok) return;
  // Same file, section and key as ShowBirthdays reads. The open list is not scanned again, hence
  // the request to reopen the window.
  if (WriteIniText(PersonnelFiles().LayoutIniPath(), kBirthdaySection, kBirthdayKey, answer.text))
    ShowMessageBox(hwnd, "设置完成，请重启本窗口");
  else
    ShowMessageBox(hwnd, "设置失败", kButtonsOk, "提示：", kIconError);
}

void OpenBirthdayWindow(HWND roster) {
  if (Slot().BringToFront()) return;
  // Load comes after Make because the constructor sets the onCreate handler that fills the window.
  Slot().Make(PersonnelBirthdayObjects(), roster).Form().Load(roster);
}

BirthdayWindow* OpenBirthdayWindowInstance() { return Slot().Loaded(); }

void CloseBirthdayWindow() { Slot().Reset(); }

}  // namespace kelvra
