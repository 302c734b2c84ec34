#include "runtime/worker.h"

namespace kelvra::rt {

WorkerThread::~WorkerThread() { Stop(); }

bool WorkerThread::Start(std::function<void(const WorkerContext&)> routine) {
  if (Running()) return false;
  Join();
  // The thread that starts workers is the UI thread unless one was set up before.
  UiThread::Init();
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  running_ = std::make_shared<std::atomic<bool>>(true);
  WorkerContext context;
  context.cancel_ = cancel_;
  auto running = running_;
  thread_ = std::thread([routine = std::move(routine), context, running]() {
    try {
      routine(context);
    } catch (...) {
      // a routine's failure ends the routine, never the program
    }
    running->store(false);
  });
  return true;
}

void WorkerThread::RequestCancel() {
  if (cancel_) cancel_->store(true);
}

void WorkerThread::Join() {
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();  // a routine that ends its own handle: nothing to wait for
    } else {
      thread_.join();
    }
  }
}

void WorkerThread::Stop() {
  RequestCancel();
  Join();
}

}  // namespace kelvra::rt
