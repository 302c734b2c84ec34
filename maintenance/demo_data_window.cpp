/*
 * Runs the demonstration data generation behind a small captionless picture window. RunModal loads
 * the form modally; its creation handler does all the work on the UI thread, keeps the result in
 * done_ and posts WM_CLOSE, so RunModal can return that result once the window has closed. The
 * seed and the finished hook are process-wide and read inside that handler, so they must be set
 * before the window is loaded.
 */
#include "maintenance/demo_data_window.h"

#include "core/crypto/cipher.h"
#include "maintenance/maintenance_state.h"
#include "maintenance/rules/demo_generation.h"
#include "runtime/random.h"
#include "runtime/win_text.h"
#include "shell/names.h"
#include "shell/shell.h"

namespace kelvra {
namespace {

std::optional<uint32_t>& Seed() {
  static std::optional<uint32_t> seed;
  return seed;
}

std::function<void(bool)>& FinishedHook() {
  static std::function<void(bool)> hook;
  return hook;
}

constexpr const char* kLoadingText = "正在加载初始数据，请稍候";

rt::WindowSpec DemoDataSpec() {
  rt::WindowSpec spec;
  spec.caption = "";
  spec.width = 200;
  spec.height = 38;
  spec.options = rt::kWindowNoCaption | rt::kWindowCentre;
  return spec;
}

// The window's picture: the loading text on a light panel with a frame.
void PaintLoadingPicture(HDC dc, const RECT& rc) {
  HBRUSH panel = CreateSolidBrush(RGB(236, 244, 252));
  FillRect(dc, &rc, panel);
  DeleteObject(panel);
  HBRUSH frame = CreateSolidBrush(RGB(70, 120, 180));
  FrameRect(dc, &rc, frame);
  DeleteObject(frame);
  HFONT font = CreateFontW(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, CLEARTYPE_QUALITY,
                           0, L"宋体");
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(30, 60, 110));
  std::wstring text = Wide(kLoadingText);
  // DrawTextW takes a non-const rectangle, so it gets a copy of rc.
  RECT box = rc;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // A font must not be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(dc, old);
  DeleteObject(font);
}

}  // namespace

void SetDemoDataSeed(std::optional<uint32_t> seed) { Seed() = seed; }
void SetDemoDataFinishedHook(std::function<void(bool)> hook) { FinishedHook() = std::move(hook); }

DemoDataWindow::DemoDataWindow(DemoDataInputs inputs)
    : inputs_(std::move(inputs)), form_(DemoDataSpec()) {
  form_.onCreate = [this](rt::Window&) { OnDemoDataWindowCreated(); };
  form_.onPaintBackground = [](rt::Window&, HDC dc, const RECT& rc) {
    PaintLoadingPicture(dc, rc);
  };
}

DemoDataWindow::~DemoDataWindow() {
  WipeText(&inputs_.tablePassword);
  if (form_.IsLoaded()) form_.Destroy();
}

bool DemoDataWindow::RunModal() {
  form_.LoadModal(nullptr);
  return done_;
}

void DemoDataWindow::OnDemoDataWindowCreated() {
  HWND hwnd = form_.Hwnd();
  // At -1000, -1000 with a size of 160 by 120 the tree ends at -840, -880, outside the window; the
  // generation still works on it through the pointer passed below.
  tree_.Create(hwnd, form_.NewControlId(), -1000, -1000, 160, 120);
  form_.SetVisible(true);
  // The generation blocks this thread, so the picture is painted now; a queued WM_PAINT would wait
  // until the work is over.
  UpdateWindow(hwnd);

  if (Seed()) rt::SeedRandom(*Seed());
  DemoGenerationOptions options;
  options.random = [](int low, int high) { return rt::RandomInteger(low, high); };
  std::string error;
  done_ = GenerateDemoData(MaintenanceDatabase(), inputs_, StandardDemoWords(), options, &tree_,
                           &error);
  if (!done_)
    ShowMessageBox(hwnd, "演示数据没有生成，数据保持原样：" + error, kButtonsOk, "提示：",
                   kIconError);
  if (FinishedHook()) FinishedHook()(done_);
  // Posted, not closed directly, so that the close is handled by the message loop after this
  // creation handler has returned.
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

}  // namespace kelvra
