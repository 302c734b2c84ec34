/*
 * Checks how a help package is verified, installed and located, using a small real archive and
 * freshly made test keys. One packed archive and its signature feed both the signature checks and
 * the install, where a refused package must leave the help folder absent. The settings test needs
 * no archive: it turns server strings into download addresses, then fills an ini file key by key
 * to see which gap is reported.
 */
#include "maintenance/rules/help_download_rules.h"

#include <gcrypt.h>
#include <gtest/gtest.h>

#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/files/zip.h"
#include "core/tests/test_folder.h"
#include "maintenance/rules/tests/test_key.h"

namespace kelvra {
namespace {

using testing::Snapshot;
using testing::TestFolder;

using testing::TestKey;

// The archive is written beside src, not inside it, so it cannot pack itself. Paths are stored
// relative to src, which is why an install puts the manual's folder directly under the program
// folder. The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
std::string HelpPackage() {
  TestFolder t("help-pkg");
  EXPECT_TRUE(MakeFolderPath(t / "src\\软件说明"));
  EXPECT_TRUE(WriteWholeFile(t / "src\\软件说明\\Kelvra软件说明书.chm", "ITSF manual", nullptr));
  EXPECT_TRUE(PackFolder(t / "src", t / "p.zip", {}, nullptr));
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(t / "p.zip", &bytes, nullptr));
  return bytes;
}

TEST(HelpSignature, GoodTamperedWrongKeyMissingAndEmpty) {
  TestKey key, other;
  const std::string package = HelpPackage();
  const std::string sig = key.Sign(package);
  ASSERT_EQ(sig.size(), 64u);
  ASSERT_EQ(key.publicHex.size(), 64u);
  std::string error;
  EXPECT_TRUE(VerifyPackageSignature(package, sig, key.publicHex, &error)) << error;
  std::string tampered = package;
  // One bit changes and the length stays the same, so only the content can cause the refusal.
  tampered[tampered.size() / 2] ^= 1;
  EXPECT_FALSE(VerifyPackageSignature(tampered, sig, key.publicHex, &error));
  std::string badSig = sig;
  badSig[3] ^= 0x20;
  EXPECT_FALSE(VerifyPackageSignature(package, badSig, key.publicHex, &error));
  EXPECT_FALSE(VerifyPackageSignature(package, sig, other.publicHex, &error));
  EXPECT_FALSE(VerifyPackageSignature(package, "", key.publicHex, &error));
  // The signature here is made for the empty package with the matching key, so the refusal comes
  // from the emptiness, not from a mismatch.
  EXPECT_FALSE(VerifyPackageSignature("", key.Sign(""), key.publicHex, &error));
  EXPECT_FALSE(VerifyPackageSignature(package, sig, "", &error));
  // Swapping the first two digits keeps the key at 64 characters, so this tests the digits and not
  // the length.
  EXPECT_FALSE(VerifyPackageSignature(package, sig, "zz" + key.publicHex.substr(2), &error));
}

TEST(HelpInstall, UnpacksOnlyAVerifiedPackage) {
  TestKey key;
  TestFolder t("help-install");
  ASSERT_TRUE(WriteWholeFile(t / "keep.txt", "x", nullptr));
  const std::string package = HelpPackage();
  std::string error;
  // A bad signature: the package is written but nothing is unpacked.
  EXPECT_EQ(InstallHelpPackage(t.path(), package, std::string(64, 'a'), key.publicHex, &error),
            HelpInstallStep::kVerifyFailed);
  EXPECT_FALSE(PathExists(t / "软件说明"));
  EXPECT_TRUE(IsRegularFile(t / "update\\sms.zip"));
  // An empty download.
  EXPECT_EQ(InstallHelpPackage(t.path(), "", "", key.publicHex, &error),
            HelpInstallStep::kVerifyFailed);
  // Size 0 shows that the empty download replaced the package kept from the call before.
  EXPECT_EQ(FileSize(t / "update\\sms.zip"), 0);
  EXPECT_FALSE(PathExists(t / "软件说明"));
  // A good one.
  std::vector<int> steps;
  EXPECT_EQ(InstallHelpPackage(t.path(), package, key.Sign(package), key.publicHex, &error,
                               [&](int s) { steps.push_back(s); }),
            HelpInstallStep::kDone)
      << error;
  EXPECT_EQ(steps, (std::vector<int>{0, 1}));
  EXPECT_TRUE(IsRegularFile(t / "软件说明\\Kelvra软件说明书.chm"));
  EXPECT_EQ(FindFiles(t / "update\\*.*").size(), 1u);  // no temporary package left
}

TEST(HelpSettings, ServerRulesAndMissingSettings) {
  struct Case {
    const char* server;
    const char* want;  // "" = refused
  };
  const Case cases[] = {
      {"https://help.example.cn", "https://help.example.cn/other/updatg/gg.zip"},
      {"HTTPS://help.example.cn:8443/", "HTTPS://help.example.cn:8443/other/updatg/gg.zip"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/other/updatg/gg.zip"},
      {"http://localhost", "http://localhost/other/updatg/gg.zip"},
      {"http://help.example.cn", ""},
      {"http://127.0.0.1.evil.cn", ""},
      {"http://127.0.0.1@evil.cn", ""},
      {"ftp://help.example.cn", ""},
      {"help.example.cn", ""},
      {"", ""},
      {"   ", ""},
  };
  for (const auto& c : cases) {
    std::string url, error;
    // An empty path selects the default one, /other/updatg/gg.zip.
    bool ok = HelpPackageUrl(c.server, "", &url, &error);
    EXPECT_EQ(ok, *c.want != 0) << c.server;
    if (ok) {
      EXPECT_EQ(url, c.want) << c.server;
    } else {
      EXPECT_FALSE(error.empty()) << c.server;
    }
  }
  TestFolder t("help-settings");
  HelpDownloadSettings s;
  std::string error;
  EXPECT_FALSE(ReadHelpDownloadSettings(t.path(), &s, &error));
  EXPECT_EQ(error, "没有设置说明书下载服务器");
  const std::string ini = t / "setup.ini";
  ASSERT_TRUE(WriteIniText(ini, kHelpSettingsSection, kHelpServerKey, "https://h.example.cn"));
  // The path is still unset too, yet only the key is reported, after the server.
  EXPECT_FALSE(ReadHelpDownloadSettings(t.path(), &s, &error));
  EXPECT_EQ(error, "没有设置说明书签名公钥");
  TestKey key;
  ASSERT_TRUE(WriteIniText(ini, kHelpSettingsSection, kHelpPublicKeyKey, key.publicHex));
  ASSERT_TRUE(WriteIniText(ini, kHelpSettingsSection, kHelpPathKey, "/m/a.zip"));
  ASSERT_TRUE(ReadHelpDownloadSettings(t.path(), &s, &error)) << error;
  EXPECT_EQ(s.packageUrl, "https://h.example.cn/m/a.zip");
  EXPECT_EQ(s.signatureUrl, "https://h.example.cn/m/a.zip.sig");
}

}  // namespace
}  // namespace kelvra
