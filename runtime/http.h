// HTTP GET of a URL into bytes through WinHTTP. HTTPS certificates are checked by the system
// (no check is switched off). The result is empty on any failure: a bad URL, a scheme other than
// http or https, no connection, a status other than 200, a body larger than the limit, a cancel.
#pragma once
#include <atomic>
#include <cstddef>
#include <string>

namespace kelvra::rt {

struct HttpOptions {
  size_t max_bytes = 64u << 20;                 // a larger body fails
  const std::atomic<bool>* cancel = nullptr;    // set to stop; checked between reads
  int timeout_ms = 30000;                       // connect, send and each receive
  std::string user_agent = "Kelvra";
};

struct HttpResult {
  bool ok = false;
  unsigned long status = 0;   // the HTTP status when one was received
  std::string body;           // empty unless ok
  std::string error;          // what failed (for logs and tests)
};

HttpResult HttpGetDetailed(const std::string& url, const HttpOptions& options = {});
// The whole body, or "" when the download failed.
std::string HttpGet(const std::string& url, const HttpOptions& options = {});

}  // namespace kelvra::rt
