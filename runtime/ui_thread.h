// Posting work to the user-interface thread from any thread.
#pragma once
#include <functional>

namespace kelvra::rt {

class UiThread {
 public:
  // Makes the hidden message window on the calling thread, which becomes the UI thread.
  // Called by the first runtime window; idempotent.
  static void Init();
  // True on the thread that called Init.
  static bool IsCurrent();
  // Runs the routine on the UI thread inside its message loop (any loop: modal ones too).
  // Returns false when there is no UI thread (Init never called) or it has gone away.
  static bool Post(std::function<void()> routine);
  // Runs every routine already posted (for code that waits on the UI thread without a loop).
  static void RunPending();
};

}  // namespace kelvra::rt
