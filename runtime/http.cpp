#include "runtime/http.h"

#include <windows.h>
#include <winhttp.h>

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

bool Cancelled(const HttpOptions& o) { return o.cancel && o.cancel->load(); }

}  // namespace

HttpResult HttpGetDetailed(const std::string& url, const HttpOptions& options) {
  HttpResult r;
  std::wstring wurl = Wide(url);
  URL_COMPONENTS uc = {};
  uc.dwStructSize = sizeof(uc);
  wchar_t host[256] = {}, path[4096] = {}, extra[4096] = {};
  uc.lpszHostName = host;
  uc.dwHostNameLength = 255;
  uc.lpszUrlPath = path;
  uc.dwUrlPathLength = 4095;
  uc.lpszExtraInfo = extra;
  uc.dwExtraInfoLength = 4095;
  if (wurl.empty() || !WinHttpCrackUrl(wurl.c_str(), static_cast<DWORD>(wurl.size()), 0, &uc)) {
    r.error = "bad url";
    return r;
  }
  if (uc.nScheme != INTERNET_SCHEME_HTTP && uc.nScheme != INTERNET_SCHEME_HTTPS) {
    r.error = "scheme";
    return r;
  }
  if (Cancelled(options)) {
    r.error = "cancelled";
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
  connect.h = WinHttpConnect(session.h, host, uc.nPort, 0);
  if (!connect.h) {
    r.error = "connect";
    return r;
  }
  std::wstring object = std::wstring(path) + extra;
  if (object.empty()) object = L"/";
  DWORD flags = uc.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
  request.h = WinHttpOpenRequest(connect.h, L"GET", object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                 WINHTTP_DEFAULT_ACCEPT_TYPES, flags);
  if (!request.h) {
    r.error = "request";
    return r;
  }
  // never from https down to http on a redirect
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
  WinHttpSetOption(request.h, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy));
  if (!WinHttpSendRequest(request.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(request.h, nullptr)) {
    r.error = "send/receive";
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
  std::vector<char> chunk(64 * 1024);
  for (;;) {
    if (Cancelled(options)) {
      r.error = "cancelled";
      return r;
    }
    // Wait for what has arrived and read only that, so that a cancel is seen between chunks.
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request.h, &available)) {
      r.error = "read";
      return r;
    }
    if (available == 0) break;
    if (Cancelled(options)) {
      r.error = "cancelled";
      return r;
    }
    DWORD want = available < chunk.size() ? available : static_cast<DWORD>(chunk.size());
    DWORD got = 0;
    if (!WinHttpReadData(request.h, chunk.data(), want, &got)) {
      r.error = "read";
      return r;
    }
    if (got == 0) break;
    if (body.size() + got > options.max_bytes) {
      r.error = "too large";
      return r;
    }
    body.append(chunk.data(), got);
  }
  if (Cancelled(options)) {
    r.error = "cancelled";
    return r;
  }
  r.ok = true;
  r.body = std::move(body);
  return r;
}

std::string HttpGet(const std::string& url, const HttpOptions& options) {
  HttpResult r = HttpGetDetailed(url, options);
  return r.ok ? std::move(r.body) : std::string();
}

}  // namespace kelvra::rt
