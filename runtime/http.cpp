#include "runtime/http.h"

#include <windows.h>
#include <winhttp.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/window.h"

namespace kelvra::rt {
namespace {

struct Handle {
  HINTERNET h = nullptr;
  ~Handle() {
    if (h) WinHttpCloseHandle(h);
  }
};

// A download with a cancel flag runs on a thread of its own, so that the caller gets control back
// as soon as it cancels even while a read is blocked (a blocked WinHTTP read returns only when
// its buffer is full, the body ends or the receive timeout passes). The caller then closes the
// request handle, which ends the blocked call; the download's thread ends by itself.
struct Transfer {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  HttpResult result;
  std::atomic<bool> abandoned{false};
  HINTERNET request = nullptr;  // while the download uses it
};

bool Stop(const std::atomic<bool>* flag) { return flag && flag->load(); }

HttpResult Download(const std::string& url, const HttpOptions& options,
                    const std::atomic<bool>* cancel, Transfer* transfer) {
  HttpResult r;
  std::wstring wurl = Wide(url);
  URL_COMPONENTS uc = {};
  uc.dwStructSize = sizeof(uc);
  std::vector<wchar_t> host(256), path(4096), extra(4096);
  uc.lpszHostName = host.data();
  uc.dwHostNameLength = 255;
  uc.lpszUrlPath = path.data();
  uc.dwUrlPathLength = 4095;
  uc.lpszExtraInfo = extra.data();
  uc.dwExtraInfoLength = 4095;
  if (wurl.empty() || !WinHttpCrackUrl(wurl.c_str(), static_cast<DWORD>(wurl.size()), 0, &uc)) {
    r.error = "bad url";
    return r;
  }
  if (uc.nScheme != INTERNET_SCHEME_HTTP && uc.nScheme != INTERNET_SCHEME_HTTPS) {
    r.error = "scheme";
    return r;
  }
  Handle session, connect, request;
  session.h = WinHttpOpen(Wide(options.user_agent).c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                          WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (!session.h) {
    r.error = "open";
    return r;
  }
  int t = options.timeout_ms > 0 ? options.timeout_ms : 30000;
  WinHttpSetTimeouts(session.h, t, t, t, t);
  connect.h = WinHttpConnect(session.h, host.data(), uc.nPort, 0);
  if (!connect.h) {
    r.error = "connect";
    return r;
  }
  std::wstring object = std::wstring(path.data()) + extra.data();
  if (object.empty()) object = L"/";
  // Certificates are checked by WinHTTP; no SECURITY_FLAG_IGNORE_* is ever set.
  DWORD flags = uc.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
  request.h = WinHttpOpenRequest(connect.h, L"GET", object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                 WINHTTP_DEFAULT_ACCEPT_TYPES, flags);
  if (!request.h) {
    r.error = "request";
    return r;
  }
  if (transfer) {
    std::lock_guard<std::mutex> lock(transfer->mutex);
    if (transfer->abandoned) {
      r.error = "cancelled";
      return r;
    }
    transfer->request = request.h;
  }
  // from now on the handle belongs to whoever takes it out of the transfer
  auto release = [&]() {
    if (!transfer) return;
    std::lock_guard<std::mutex> lock(transfer->mutex);
    if (transfer->request) transfer->request = nullptr;
    else request.h = nullptr;  // the caller closed it
  };
  struct Releaser {
    std::function<void()> f;
    ~Releaser() { f(); }
  } releaser{release};

  // never from https down to http on a redirect
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
  WinHttpSetOption(request.h, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy));
  if (!WinHttpSendRequest(request.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(request.h, nullptr)) {
    r.error = Stop(cancel) ? "cancelled" : "send/receive";
    return r;
  }
  DWORD status = 0, size = sizeof(status);
  if (!WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    r.error = "status";
    return r;
  }
  r.status = status;
  if (status != 200) {
    r.error = "http status";
    return r;
  }
  // A declared length above the limit fails before reading.
  wchar_t length[32] = {};
  DWORD length_size = sizeof(length);
  if (WinHttpQueryHeaders(request.h, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, length,
                          &length_size, WINHTTP_NO_HEADER_INDEX)) {
    unsigned long long declared = wcstoull(length, nullptr, 10);
    if (declared > options.max_bytes) {
      r.error = "too large";
      return r;
    }
  }
  std::string body;
  std::vector<char> chunk(16 * 1024);
  for (;;) {
    if (Stop(cancel)) {
      r.error = "cancelled";
      return r;
    }
    DWORD got = 0;
    if (!WinHttpReadData(request.h, chunk.data(), static_cast<DWORD>(chunk.size()), &got)) {
      r.error = Stop(cancel) ? "cancelled" : "read";
      return r;
    }
    if (got == 0) break;
    if (body.size() + got > options.max_bytes) {
      r.error = "too large";
      return r;
    }
    body.append(chunk.data(), got);
  }
  if (Stop(cancel)) {
    r.error = "cancelled";
    return r;
  }
  r.ok = true;
  r.body = std::move(body);
  return r;
}

}  // namespace

HttpResult HttpGetDetailed(const std::string& url, const HttpOptions& options) {
  if (Stop(options.cancel)) {
    HttpResult r;
    r.error = "cancelled";
    return r;
  }
  if (!options.cancel) return Download(url, options, nullptr, nullptr);

  auto transfer = std::make_shared<Transfer>();
  HttpOptions own = options;
  own.cancel = nullptr;  // the caller's flag may be gone when the thread ends
  std::thread worker([transfer, url, own]() {
    HttpResult r = Download(url, own, &transfer->abandoned, transfer.get());
    std::lock_guard<std::mutex> lock(transfer->mutex);
    transfer->result = std::move(r);
    transfer->done = true;
    transfer->finished.notify_all();
  });
  std::unique_lock<std::mutex> lock(transfer->mutex);
  while (!transfer->done) {
    if (options.cancel->load()) {
      transfer->abandoned = true;
      HINTERNET taken = transfer->request;
      transfer->request = nullptr;
      lock.unlock();
      if (taken) WinHttpCloseHandle(taken);  // ends a blocked call (outside the lock)
      worker.detach();  // it ends by itself; it holds its own share of the transfer
      HttpResult r;
      r.error = "cancelled";
      return r;
    }
    transfer->finished.wait_for(lock, std::chrono::milliseconds(20));
  }
  lock.unlock();
  worker.join();
  return std::move(transfer->result);
}

std::string HttpGet(const std::string& url, const HttpOptions& options) {
  HttpResult r = HttpGetDetailed(url, options);
  return r.ok ? std::move(r.body) : std::string();
}

}  // namespace kelvra::rt
