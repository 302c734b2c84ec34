/*
 * Downloads the help package and its signature on a worker thread, installs them and opens the
 * help viewer. The worker does not touch controls itself: it posts closures to the UI thread, and
 * each one runs only while the shared alive_ flag is true. Closing the form, destroying it and
 * destroying the object all go through StopManualDownload, which clears that flag before it stops
 * the worker. The creation handler must have run before a download starts, because it makes the
 * lock and the flag that the worker uses.
 */
#include "maintenance/help_download_window.h"

#include "core/files/files.h"
#include "maintenance/guard_window_skin.h"
#include "maintenance/rules/help_download_rules.h"
#include "runtime/dialogs.h"
#include "runtime/http.h"
#include "runtime/process.h"
#include "runtime/win_text.h"
#include "shell/login_state.h"
#include "shell/module_window.h"
#include "shell/shell.h"

namespace kelvra {
namespace {

constexpr const char* kWaiting = "等待下载。。。。。。";
constexpr const char* kDownloading = "正在下载。。。。。。";
constexpr const char* kWriting = "正在写入文件到指定位置......";
constexpr const char* kUnpacking = "正在解压文件。。。。。。";
constexpr const char* kFinished = "下载完成！";

ModuleWindowSlot<HelpDownloadWindow>& Current() {
  static ModuleWindowSlot<HelpDownloadWindow> slot;
  return slot;
}

rt::WindowSpec DownloadSpec() {
  rt::WindowSpec spec;
  spec.caption = "";
  spec.width = 395;
  spec.height = 154;
  spec.options = rt::kWindowNoCaption | rt::kWindowCentre;
  spec.controls = {
      {rt::ControlKind::TransparentLabel, "透明标签1", 16, 36, 72, 20, "下载提示："},
      {rt::ControlKind::TransparentLabel, "标签1", 88, 36, 290, 20, ""},
      {rt::ControlKind::Edit, "编辑框1", 16, 60, 362, 22, "", rt::kReadOnly},
      {rt::ControlKind::Progress, "进度条1", 16, 90, 362, 16},
      {rt::ControlKind::Timer, "时钟1", 0, 0, 0, 0, "", rt::kStopped},
      {rt::ControlKind::Button, "按钮1", 142, 116, 76, 24, "下载更新"},
      {rt::ControlKind::Button, "按钮3", 222, 116, 76, 24, "打开"},
      {rt::ControlKind::Button, "按钮2", 302, 116, 76, 24, "退出"},
  };
  return spec;
}

std::string MainWindowCaption() {
  HWND main = ModuleLoginState(SkinModule::Main).MainWindowRef;
  if (!main) return "";
  // Room for 255 characters and the terminator; a longer caption is cut, which does not matter to
  // a skin key made from its first 8 bytes.
  wchar_t text[256] = {};
  int n = GetWindowTextW(main, text, 256);
  return rt::Narrow(std::wstring(text, n > 0 ? n : 0));
}

}  // namespace

HelpDownloadWindow* OpenHelpDownloadWindowInstance() { return Current().Get(); }
void SetHelpDownloadShownHook(std::function<void(HelpDownloadWindow&)> hook) {
  ShownHookOf<HelpDownloadWindow>() = std::move(hook);
}

HelpDownloadObjects::HelpDownloadObjects(SkinKit& kit)
    : skinWindow(std::make_unique<SkinWindow>(kit)) {}

HelpDownloadWindow::HelpDownloadWindow(HelpDownloadObjects& objects, LoginState& state)
    : objects_(objects), state_(state), form_(DownloadSpec()) {
  form_.onCreate = [this](rt::Window&) { OnDownloadWindowCreated(); };
  form_.onPaintBackground = [this](rt::Window&, HDC dc, const RECT& rc) {
    PaintGuardBackground(*objects_.skinWindow, dc, rc);
  };
  form_.onClose = [this](rt::Window&) { StopManualDownload(); };
  // The download stops before the form leaves the registry; the slot stays held until the
  // window itself goes, after its modal run.
  form_.onDestroy = [this](rt::Window&) {
    StopManualDownload();
    UnregisterModuleWindow(form_.Hwnd());
  };
  form_.onShown = [this](rt::Window&) { RunShownHook(*this); };
  Current().Take(this);
}

// The worker must be stopped here, not left to the member destructors: members go in reverse order
// of declaration, so lock_ would be destroyed before worker_ while the worker may still hold it.
HelpDownloadWindow::~HelpDownloadWindow() {
  StopManualDownload();
  Current().Close(this, form_);
}

void HelpDownloadWindow::RunModal() { form_.LoadModal(nullptr); }

void HelpDownloadWindow::OnDownloadWindowCreated() {
  AttachGuardWindowSkin(form_, *objects_.skinWindow, MainWindowCaption());
  lock_ = std::make_unique<rt::Lock>();
  alive_ = std::make_shared<std::atomic<bool>>(true);
  for (const char* name : {"透明标签1", "标签1"}) form_[name].SetColors(RGB(255, 255, 255));
  SetStatus(kWaiting);
  HelpDownloadSettings settings;
  std::string error;
  // When the settings cannot be read the address box just stays empty; the error text is shown
  // once a download is started, which reads the settings again.
  if (ReadHelpDownloadSettings(ProgramFolder(), &settings, &error))
    form_["编辑框1"].SetText(settings.packageUrl);
  form_["进度条1"].SetRange(0, 100);
  form_["按钮1"].onClick = [this](rt::Control&) { StartManualDownload(); };
  form_["按钮3"].onClick = [this](rt::Control&) { OpenHelpFromDownloadWindow(); };
  form_["按钮2"].onClick = [this](rt::Control&) { CloseDownloadWindow(); };
  form_["时钟1"].onTimer = [this](rt::Control&) { StepDownloadProgress(); };
  RegisterModuleWindow(form_.Hwnd());
}

void HelpDownloadWindow::SetStatus(const std::string& text) { form_["标签1"].SetText(text); }

void HelpDownloadWindow::StartManualDownload() {
  // One download at a time: a click while one runs changes nothing.
  if (worker_.Running()) return;
  // An earlier run that has finished is joined before the same worker object is started again.
  worker_.Join();
  HelpDownloadSettings settings;
  std::string error;
  if (!ReadHelpDownloadSettings(ProgramFolder(), &settings, &error)) {
    SetStatus(error);
    return;
  }
  MakeFolder(ProgramPath("update"));
  form_["编辑框1"].SetText(settings.packageUrl);
  form_["时钟1"].SetPeriod(100);
  const std::string folder = ProgramFolder();
  // The worker gets copies of the flag's shared pointer, the settings and the folder. The flag
  // therefore outlives the window for closures still in the queue, while the lock is a bare
  // pointer and relies on the worker being stopped before lock_ goes.
  auto alive = alive_;
  rt::Lock* lock = lock_.get();
  HelpDownloadWindow* self = this;
  worker_.Start([=](const rt::WorkerContext& ctx) {
    // Every change of the window runs on the UI thread, and only while the window lives.
    auto post = [&](std::function<void()> change) {
      ctx.PostToUi([alive, change = std::move(change)] {
        if (alive->load()) change();
      });
    };
    auto status = [&](const std::string& text) { post([self, text] { self->SetStatus(text); }); };
    // Held until the routine ends, across both requests and the installation.
    rt::LockHolder hold(*lock);
    status(kDownloading);
    rt::HttpOptions options;
    options.max_bytes = kMaxHelpPackageBytes;
    options.cancel = ctx.CancelFlag();
    rt::HttpResult package = rt::HttpGetDetailed(settings.packageUrl, options);
    std::string failure;
    // A run cancelled during the package request skips the signature, the writing and the status
    // texts; only the last post below is still made.
    if (!ctx.CancelRequested()) {
      rt::HttpResult signature;
      if (package.ok) {
        // The copy keeps the cancel flag, so closing the window also reaches this second request;
        // only the size limit changes, to 4096 bytes.
        rt::HttpOptions small = options;
        small.max_bytes = 4096;
        signature = rt::HttpGetDetailed(settings.signatureUrl, small);
      }
      status(kWriting);
      if (!package.ok) {
        failure = "说明书下载失败";
        // An empty or failed download is still written, never unpacked.
        WriteWholeFile(JoinPath(folder, kHelpPackageRelative), "", nullptr);
      } else {
        std::string error;
        HelpInstallStep step = InstallHelpPackage(folder, package.body, signature.body,
                                                  settings.publicKeyHex, &error, [&](int s) {
                                                    if (s == 1) status(kUnpacking);
                                                  });
        if (step == HelpInstallStep::kDone)
          status(kFinished);
        else
          failure = error;
      }
      // Posted after the writing and unpacking texts, so the reason for the failure is the text
      // that stays in the label.
      if (!failure.empty()) status(failure);
    }
    // Reached after success, failure and cancellation alike, so the timer does not keep moving the
    // bar after the worker has ended; on a closed window the flag drops this closure.
    post([self] {
      self->form_["时钟1"].SetPeriod(0);
      self->form_["进度条1"].SetValue(100);
    });
  });
}

// The bar shows activity, not bytes received. From 98 it goes to 99, and from 99 back to 0, so a
// full bar appears only through the worker's last post. A new run that starts with the bar at 100
// also wraps to 0 on its first tick.
void HelpDownloadWindow::StepDownloadProgress() {
  rt::Control& bar = form_["进度条1"];
  int next = bar.Value() + 1;
  bar.SetValue(next >= 100 ? 0 : next);
}

void HelpDownloadWindow::OpenHelpFromDownloadWindow() {
  const std::string help = ProgramPath(kHelpFileRelative);
  if (IsRegularFile(help)) {
    // The viewer from the Windows folder, the help file by its full path.
    wchar_t windows[MAX_PATH];
    UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    const std::string viewer = JoinPath(rt::Narrow(std::wstring(windows, n)), "hh.exe");
    // The argument has the form "help file::/topic.htm", with the topic taken from the login
    // state; it is quoted as one argument because the program path may contain spaces.
    StartProgram(viewer, rt::QuoteArgument(help + "::/" + state_.HelpTopic + ".htm"));
    return;
  }
  // A missing help file is announced through the replacement message routine when one is set,
  // otherwise through the runtime's box; the download then starts without another click.
  if (Seams().runtimeMessage)
    Seams().runtimeMessage(form_.Hwnd(), "初次使用，需要下载说明书");
  else
    rt::RuntimeMessageBox(form_.Hwnd(), "初次使用，需要下载说明书");
  StartManualDownload();
}

void HelpDownloadWindow::CloseDownloadWindow() { form_.Close(); }

// May run several times for one window: on close, on destruction of the form and from the
// destructor. Clearing the flag again changes nothing, and alive_ is still null if the form was
// never created. The flag is cleared before the worker is stopped so that closures already queued
// do nothing when their turn comes.
void HelpDownloadWindow::StopManualDownload() {
  if (alive_) alive_->store(false);
  if (!worker_.Started()) return;
  worker_.Stop();
  if (form_.IsLoaded()) form_["时钟1"].SetPeriod(0);
}

}  // namespace kelvra
