// HTTP GET through WinHTTP against a local Python http.server on 127.0.0.1, started and stopped
// by the fixture (under Wine the server runs as a Linux program through /bin/sh).
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/http.h"
#include "runtime/process.h"
#include "runtime/tests/test_support.h"
#include "runtime/worker.h"

namespace kelvra::rt {
namespace {

// Wine's ntdll exports wine_get_version and the one in Windows does not, so the presence of that
// export tells the two apart.
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// A file that cannot be opened gives an empty string, which atoi turns into port 0 in
// SetUpTestSuite.
std::string ReadSmallFile(const std::string& path) {
  std::ifstream f(path);  // ASCII paths
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool FileExists(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

class HttpTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite. Outside Wine it leaves state_ empty, which makes
  // TearDownTestSuite do nothing.
  static void SetUpTestSuite() {
    if (!UnderWine()) return;
    std::string name = "http_server_" + std::to_string(GetCurrentProcessId());
    // state_ and unix_state must lead to the same folder: the server is given the Linux path,
    // while the fixture polls and deletes through the Windows one.
    state_ = test::OutputFolder() + "\\" + name;
    std::string unix_state = std::string(KELVRA_BINARY_DIR) + "/" + name;
    std::string script = std::string(KELVRA_SOURCE_DIR) + "/runtime/tests/http_test_server.py";
    CreateDirectoryW(Wide(state_).c_str(), nullptr);
    std::string command = "-c \"exec python3 '" + script + "' '" + unix_state + "'\"";
    if (!SpawnProgram("Z:\\bin\\sh", command)) return;
    // The port file is the sign that the server is ready, awaited for up to 300 * 50 ms = 15 s.
    // tls_port gets no wait of its own.
    for (int i = 0; i < 300 && !FileExists(state_ + "\\port"); ++i) Sleep(50);
    port_ = atoi(ReadSmallFile(state_ + "\\port").c_str());
    tls_port_ = atoi(ReadSmallFile(state_ + "\\tls_port").c_str());
  }
  static void TearDownTestSuite() {
    if (state_.empty()) return;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // wait of up to 5 s begins.
    std::ofstream(state_ + "\\stop") << "1";
    for (int i = 0; i < 100 && !FileExists(state_ + "\\stopped"); ++i) Sleep(50);
    for (const char* f : {"port", "tls_port", "stop", "stopped", "cert.pem", "key.pem"})
      DeleteFileW(Wide(state_ + "\\" + f).c_str());
    // RemoveDirectoryW takes only an empty folder, hence the deletions first.
    RemoveDirectoryW(Wide(state_).c_str());
  }
  void SetUp() override {
    if (!UnderWine()) GTEST_SKIP() << "the local test server is started through Wine";
    // A fatal failure here keeps the test body from running against port 0.
    ASSERT_GT(port_, 0) << "the local test server did not start";
  }
  // Port 0 stands for the plain HTTP port in port_.
  static std::string Url(const std::string& path, int port = 0) {
    return "http://127.0.0.1:" + std::to_string(port ? port : port_) + path;
  }
  static inline std::string state_;
  static inline int port_ = 0;
  static inline int tls_port_ = 0;
};

TEST_F(HttpTest, GetsTheWholeBodyAsBytes) {
  std::string body = HttpGet(Url("/bytes"));
  ASSERT_EQ(body.size(), 70000u);
  bool same = true;
  // The period 251 is prime, so a lost or repeated block shows up: the byte at 4096 must be 80,
  // not 0 again.
  for (size_t i = 0; i < body.size(); ++i) same = same && static_cast<unsigned char>(body[i]) == i % 251;
  EXPECT_TRUE(same);
  // a redirect is followed
  EXPECT_EQ(HttpGet(Url("/redirect")), body);
}

TEST_F(HttpTest, FailuresGiveAnEmptyResult) {
  HttpResult r = HttpGetDetailed(Url("/missing"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 404u);
  EXPECT_EQ(r.body, "");
  EXPECT_EQ(HttpGet(Url("/missing")), "");
  for (const char* bad : {"", "not a url", "ftp://127.0.0.1/file", "file:///C:/windows/win.ini"})
    EXPECT_EQ(HttpGet(bad), "") << bad;
  // nothing listens on the stopped-server's neighbour port 1
  HttpOptions quick;
  quick.timeout_ms = 3000;
  EXPECT_EQ(HttpGet("http://127.0.0.1:1/bytes", quick), "");
  // https against a plain http port: the TLS handshake fails
  EXPECT_EQ(HttpGet("https://127.0.0.1:" + std::to_string(port_) + "/bytes", quick), "");
}

TEST_F(HttpTest, CertificatesAreChecked) {
  // Without a tls_port file the port is 0, and only this test is skipped.
  if (tls_port_ <= 0) GTEST_SKIP() << "no certificate could be made for the TLS server";
  HttpOptions quick;
  quick.timeout_ms = 5000;
  // a self-signed certificate is not trusted: nothing is downloaded
  HttpResult r = HttpGetDetailed("https://127.0.0.1:" + std::to_string(tls_port_) + "/bytes", quick);
  EXPECT_FALSE(r.ok) << r.error;
  EXPECT_EQ(r.body, "");
}

TEST_F(HttpTest, SizeLimit) {
  HttpOptions limit;
  // Both bodies hold 300000 bytes, so this limit refuses them whole; the result is empty, not cut
  // to 100000 bytes.
  limit.max_bytes = 100000;
  EXPECT_EQ(HttpGet(Url("/big"), limit), "");         // declared length above the limit
  EXPECT_EQ(HttpGet(Url("/big-stream"), limit), "");  // no length: stopped while reading
  EXPECT_EQ(HttpGetDetailed(Url("/big-stream"), limit).error, "too large");
  limit.max_bytes = 300000;  // exactly the size is allowed
  EXPECT_EQ(HttpGet(Url("/big"), limit).size(), 300000u);
  EXPECT_EQ(HttpGet(Url("/big-stream"), limit).size(), 300000u);
}

TEST_F(HttpTest, CancelStopsADownloadOnAWorkerThread) {
  std::atomic<bool> cancel{true};
  HttpOptions options;
  options.cancel = &cancel;
  EXPECT_EQ(HttpGet(Url("/bytes"), options), "");  // cancelled before it starts

  cancel = false;
  WorkerThread worker;
  std::atomic<bool> done{false};
  // A value no download gives, so an empty result proves that the callback ran.
  std::string result = "untouched";
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(worker.Start([&](const WorkerContext& ctx) {
    HttpOptions o;
    o.cancel = &cancel;
    std::string body = HttpGet(Url("/slow"), o);
    // body is copied because the worker's function may return before the callback runs; result and
    // done are captured by reference and must outlive it.
    ctx.PostToUi([&, body]() {
      result = body;
      done = true;
    });
  }));
  test::Pump(400);  // the stream is under way (it lasts about 10 s)
  cancel = true;
  EXPECT_TRUE(test::PumpUntil([&] { return done.load(); }, 8000));
  worker.Join();
  EXPECT_EQ(result, "");
  // The bound lies below the stream's 10 s or so, so a download that ignored cancel and ran to its
  // end would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
}

}  // namespace
}  // namespace kelvra::rt
