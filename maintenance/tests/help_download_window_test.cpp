// The help-manual download against a local server that the test starts and stops (under Wine
// the server runs as a Linux program through /bin/sh).
#include <gcrypt.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "core/files/ini.h"
#include "core/files/zip.h"
#include "maintenance/help_download_window.h"
#include "maintenance/rules/help_download_rules.h"
#include "maintenance/rules/tests/test_key.h"
#include "maintenance/tests/maintenance_fixture.h"
#include "runtime/process.h"

namespace kelvra::mainttest {
namespace {

// Wine's ntdll exports wine_get_version and the Windows one does not, so finding the export tells
// the two apart.
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

using kelvra::testing::TestKey;

// One server serves the whole suite, so its folder, port and public key are static, while the
// program folder is new for each test. Control passes through files in the state folder: the
// server announces itself with "port", is told to end by "stop" and confirms with "stopped".
class HelpDownloadTest : public MaintenanceTest {
 protected:
  static void SetUpTestSuite() {
    if (!UnderWine()) return;
    // The process id keeps two runs at the same time from sharing a state folder. state_ and
    // unixState must lead to the same folder, one as the test opens it and one as the Linux
    // program gets it.
    const std::string name = "help_server_" + std::to_string(GetCurrentProcessId());
    state_ = rt::test::OutputFolder() + "\\" + name;
    const std::string unixState = std::string(KELVRA_BINARY_DIR) + "/" + name;
    const std::string script =
        std::string(KELVRA_SOURCE_DIR) + "/maintenance/tests/help_test_server.py";
    MakeFolderPath(state_ + "\\files\\other\\updatg");
    MakeFolderPath(state_ + "\\files\\bad");
    // The package, its signature, and a package whose signature does not match.
    TestKey key;
    // The key object ends with this method and only its public half is kept, so each signature the
    // tests need has to be made here.
    publicHex_ = key.publicHex;
    const std::string src = state_ + "\\src";
    MakeFolderPath(src + "\\软件说明");
    // ITSF is the mark a CHM file starts with. With the 200000 filler bytes the manual comes to
    // 200004 bytes.
    std::string manual(200000, 'm');
    WriteWholeFile(src + "\\软件说明\\Kelvra软件说明书.chm", "ITSF" + manual, nullptr);
    PackFolder(src, state_ + "\\files\\other\\updatg\\gg.zip", {}, nullptr);
    std::string package;
    ReadWholeFile(state_ + "\\files\\other\\updatg\\gg.zip", &package, nullptr);
    // The signature covers the bytes of the zip as read back from disk, so packing the folder
    // again would need a new signature.
    WriteWholeFile(state_ + "\\files\\other\\updatg\\gg.zip.sig", key.Sign(package), nullptr);
    WriteWholeFile(state_ + "\\files\\bad\\gg.zip", package, nullptr);
    // This signature is well formed and made with the right key, but over the package plus one
    // byte. The check therefore has to fail on the content, not on the form of the signature or on
    // an unknown key.
    WriteWholeFile(state_ + "\\files\\bad\\gg.zip.sig", key.Sign(package + "x"), nullptr);
    const std::string command = "-c \"exec python3 '" + script + "' '" + unixState + "'\"";
    if (!rt::SpawnProgram("Z:\\bin\\sh", command)) return;
    // The port file is awaited for up to 300 × 50 ms, that is 15 seconds. If it never comes, atoi
    // turns the empty text into 0 and SetUp fails each test with its own message.
    for (int i = 0; i < 300 && !IsRegularFile(state_ + "\\port"); ++i) Sleep(50);
    std::string port;
    ReadWholeFile(state_ + "\\port", &port, nullptr);
    port_ = atoi(port.c_str());
  }
  static void TearDownTestSuite() {
    // state_ stays empty when the suite was not set up under Wine. Without this return the paths
    // below would start at the drive root.
    if (state_.empty()) return;
    WriteWholeFile(state_ + "\\stop", "1", nullptr);
    // The server gets up to 5 seconds to confirm its end before the folder it works in is deleted.
    for (int i = 0; i < 100 && !IsRegularFile(state_ + "\\stopped"); ++i) Sleep(50);
    DeleteFolderTree(state_);
  }
  void SetUp() override {
    MaintenanceTest::SetUp();
    // The base SetUp has to run before the skip, because googletest calls TearDown for a skipped
    // test too.
    if (!UnderWine()) GTEST_SKIP() << "the local test server is started through Wine";
    ASSERT_GT(port_, 0) << "the local test server did not start";
  }
  void TearDown() override {
    // The hook holds references to locals of the test body, which are gone by now, so it is
    // cleared before anything else.
    SetHelpDownloadShownHook(nullptr);
    MaintenanceTest::TearDown();
  }
  // Only the keys named here are written and the rest of setup.ini stays. With withKey false a
  // public key from an earlier call would survive, so the caller deletes the file first.
  void Settings(const std::string& path, bool withKey = true) {
    const std::string ini = folder + "\\setup.ini";
    WriteIniText(ini, kHelpSettingsSection, kHelpServerKey,
                 "http://127.0.0.1:" + std::to_string(port_));
    WriteIniText(ini, kHelpSettingsSection, kHelpPathKey, path);
    if (withKey) WriteIniText(ini, kHelpSettingsSection, kHelpPublicKeyKey, publicHex_);
  }
  static std::string Status(HelpDownloadWindow& w) { return U(w.Form()["标签1"].Text()); }

  static inline std::string state_, publicHex_;
  static inline int port_ = 0;
};

TEST_F(HelpDownloadTest, DownloadsVerifiesUnpacksAndOpensTheHelp) {
  Settings("/other/updatg/gg.zip");
  ModuleLoginState(SkinModule::SystemWindows).HelpTopic = "1";
  bool sawWaiting = false, finished = false, barWrapped = true, helpOpened = false;
  int barAtEnd = -1;
  // The hook runs inside RunHelpDownloadWindow and plays the user. Its last press, on 按钮2, closes
  // the window, and the results are checked after the run has returned.
  SetHelpDownloadShownHook([&](HelpDownloadWindow& w) {
    rt::Window& f = w.Form();
    sawWaiting = Status(w) == U("等待下载。。。。。。");
    Shot(f.Hwnd(), "maintenance_help_download_waiting.png");
    // 打开 with the help file missing: the message, then the download as 下载更新 starts it.
    Press(f["按钮3"].Hwnd());
    finished = rt::test::PumpUntil([&] { return Status(w) == U("下载完成！"); }, 20000);
    // The finished text and the end of the worker are separate events, so each gets its own wait.
    rt::test::PumpUntil([&] { return !w.DownloadRunning(); }, 5000);
    rt::test::Pump(300);
    barAtEnd = f["进度条1"].Value();
    rt::test::Pump(300);
    // Despite its name, barWrapped is true when two readings 300 ms apart are equal, so the bar
    // has come to rest.
    barWrapped = f["进度条1"].Value() == barAtEnd;  // the timer no longer moves it
    Shot(f.Hwnd(), "maintenance_help_download_done.png");
    Press(f["按钮3"].Hwnd());
    helpOpened = !spawned.empty();
    Press(f["按钮2"].Hwnd());
  });
  RunHelpDownloadWindow();
  EXPECT_TRUE(sawWaiting);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], U("初次使用，需要下载说明书"));
  EXPECT_TRUE(finished);
  EXPECT_EQ(barAtEnd, 100);
  EXPECT_TRUE(barWrapped);
  EXPECT_TRUE(IsRegularFile(folder + "\\软件说明\\Kelvra软件说明书.chm"));
  EXPECT_TRUE(IsRegularFile(folder + "\\update\\sms.zip"));
  ASSERT_TRUE(helpOpened);
  // The spawn seam records the command line instead of starting the viewer. The HelpTopic "1" set
  // above must come out as the page /1.htm inside the manual.
  EXPECT_NE(U(spawned[0]).find(U("hh.exe")), std::string::npos);
  EXPECT_NE(U(spawned[0]).find(U(folder + "\\软件说明\\Kelvra软件说明书.chm::/1.htm")),
            std::string::npos);
}

TEST_F(HelpDownloadTest, ABadSignatureOrMissingSettingsUnpackNothing) {
  Settings("/bad/gg.zip");
  std::string failed;
  SetHelpDownloadShownHook([&](HelpDownloadWindow& w) {
    Press(w.Form()["按钮1"].Hwnd());
    // The wait pumps messages instead of sleeping, so that what the worker posts to the window is
    // delivered and the status text can change.
    rt::test::PumpUntil([&] { return !w.DownloadRunning(); }, 20000);
    rt::test::Pump(100);
    failed = Status(w);
    Press(w.Form()["按钮2"].Hwnd());
  });
  RunHelpDownloadWindow();
  EXPECT_EQ(failed, U("说明书签名校验失败"));
  EXPECT_FALSE(PathExists(folder + "\\软件说明"));

  // A missing file on the server: an empty package, never "下载完成！".
  Settings("/none/gg.zip");
  SetHelpDownloadShownHook([&](HelpDownloadWindow& w) {
    Press(w.Form()["按钮1"].Hwnd());
    rt::test::PumpUntil([&] { return !w.DownloadRunning(); }, 20000);
    rt::test::Pump(100);
    failed = Status(w);
    Press(w.Form()["按钮2"].Hwnd());
  });
  RunHelpDownloadWindow();
  EXPECT_EQ(failed, U("说明书下载失败"));
  // The size has to be 0, so neither bytes of the bad package before it nor the text of a server
  // error page may remain in sms.zip.
  EXPECT_EQ(FileSize(folder + "\\update\\sms.zip"), 0);
  EXPECT_FALSE(PathExists(folder + "\\软件说明"));

  // No key set: the window says so and downloads nothing.
  DeleteFileAt(folder + "\\setup.ini");
  // The runs above used the same folder, so it is removed to let the last check prove that this
  // run wrote no package.
  DeleteFolderTree(folder + "\\update");
  Settings("/other/updatg/gg.zip", false);
  bool started = true;
  SetHelpDownloadShownHook([&](HelpDownloadWindow& w) {
    Press(w.Form()["按钮1"].Hwnd());
    // This is read straight after the click, without waiting, because a refusal must not start a
    // worker even for a moment.
    started = w.DownloadRunning();
    failed = Status(w);
    Press(w.Form()["按钮2"].Hwnd());
  });
  RunHelpDownloadWindow();
  EXPECT_FALSE(started);
  EXPECT_EQ(failed, U("没有设置说明书签名公钥"));
  EXPECT_FALSE(PathExists(folder + "\\update\\sms.zip"));
}

TEST_F(HelpDownloadTest, ClosingDuringADownloadEndsTheWorker) {
  Settings("/slow/other/updatg/gg.zip");
  bool wasRunning = false, secondRefused = false;
  int bar = -1;
  std::chrono::steady_clock::time_point closedAt;
  SetHelpDownloadShownHook([&](HelpDownloadWindow& w) {
    rt::Window& f = w.Form();
    Press(f["按钮1"].Hwnd());
    rt::test::PumpUntil([&] { return Status(w) == U("正在下载。。。。。。"); }, 5000);
    rt::test::Pump(600);
    wasRunning = w.DownloadRunning();
    bar = f["进度条1"].Value();
    Press(f["按钮1"].Hwnd());  // a second click while one runs starts nothing
    secondRefused = w.DownloadRunning();
    Shot(f.Hwnd(), "maintenance_help_download_running.png");
    // The clock starts just before the closing click and is read once RunHelpDownloadWindow has
    // returned, so the span includes any wait for the worker. The cast cuts off fractions: 7.9
    // seconds counts as 7 and passes, 8.0 fails.
    closedAt = std::chrono::steady_clock::now();
    Press(f["按钮2"].Hwnd());
  });
  RunHelpDownloadWindow();
  const auto closing = std::chrono::steady_clock::now() - closedAt;
  EXPECT_TRUE(wasRunning);
  EXPECT_TRUE(secondRefused);
  EXPECT_GT(bar, 0);
  EXPECT_LT(bar, 100);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(closing).count(), 8);
  rt::test::Pump(300);  // whatever the worker posted finds the window gone
  EXPECT_FALSE(PathExists(folder + "\\软件说明"));
  EXPECT_FALSE(PathExists(folder + "\\update\\sms.zip"));
}

}  // namespace
}  // namespace kelvra::mainttest
