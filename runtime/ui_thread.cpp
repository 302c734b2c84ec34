/*
 * Hands routines to the thread that first called Init, through a queue and a message-only window.
 * Post queues a routine and posts kRunPosted; that thread's message loop then reaches RunPending,
 * which runs routines in queue order. g_mutex guards the queue, the window and the thread id.
 */
#include "runtime/ui_thread.h"

#include <windows.h>

#include <deque>
#include <mutex>

namespace kelvra::rt {
namespace {

constexpr UINT kRunPosted = WM_APP + 0x321;
std::mutex g_mutex;
std::deque<std::function<void()>> g_queue;
HWND g_window = nullptr;
DWORD g_thread = 0;

LRESULT CALLBACK DispatchProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kRunPosted) {
    UiThread::RunPending();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

void UiThread::Init() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_window) return;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DispatchProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KelvraRuntimeDispatch";
  RegisterClassExW(&wc);
  g_window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             wc.hInstance, nullptr);
  g_thread = GetCurrentThreadId();
}

bool UiThread::IsCurrent() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_thread != 0 && GetCurrentThreadId() == g_thread;
}

bool UiThread::Post(std::function<void()> routine) {
  HWND target;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_window) return false;
    g_queue.push_back(std::move(routine));
    target = g_window;
  }
  return PostMessageW(target, kRunPosted, 0, 0) != 0;
}

void UiThread::RunPending() {
  // One message can drain several routines; later messages then find the queue empty.
  for (;;) {
    std::function<void()> next;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      if (g_queue.empty()) return;
      next = std::move(g_queue.front());
      g_queue.pop_front();
    }
    // Called with the mutex released, since a routine may itself call Post or IsCurrent, which
    // lock it.
    if (next) next();
  }
}

}  // namespace kelvra::rt
