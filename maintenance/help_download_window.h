// The help-manual download window: fetches the signed help package on a worker thread, checks
// it, unpacks it over the program folder and opens the help. Closing the window cancels the
// download and joins the worker; nothing the worker posts reaches a closed window.
#pragma once
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "runtime/window.h"
#include "runtime/worker.h"
#include "skin/window/skin_window.h"

namespace kelvra {

struct LoginState;

struct HelpDownloadObjects {
  explicit HelpDownloadObjects(SkinKit& kit);
  std::unique_ptr<SkinWindow> skinWindow;
};

class HelpDownloadWindow {
 public:
  HelpDownloadWindow(HelpDownloadObjects& objects, LoginState& state);
  ~HelpDownloadWindow();
  // Modal, without a parent.
  void RunModal();
  rt::Window& Form() { return form_; }
  bool DownloadRunning() const { return worker_.Running(); }

  void OnDownloadWindowCreated();
  void StartManualDownload();
  void StepDownloadProgress();
  void OpenHelpFromDownloadWindow();
  void CloseDownloadWindow();
  void StopManualDownload();

 private:
  void SetStatus(const std::string& text);

  HelpDownloadObjects& objects_;
  LoginState& state_;
  rt::Window form_;
  rt::WorkerThread worker_;
  std::unique_ptr<rt::Lock> lock_;
  // Shared with the worker's posted routines: false once the window is gone.
  std::shared_ptr<std::atomic<bool>> alive_;
};

HelpDownloadWindow* OpenHelpDownloadWindowInstance();
// Called with the window once it is shown (tests drive it from inside its modal loop).
void SetHelpDownloadShownHook(std::function<void(HelpDownloadWindow&)> hook);

}  // namespace kelvra
