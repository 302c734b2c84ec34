#include "core/setup/startup_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "core/crypto/keys.h"
#include "core/files/ini.h"
#include "core/tests/test_folder.h"

namespace kelvra {
namespace {

using testing::TempFolder;

std::string Plain(const StartupKeys& k, size_t row) {
  std::string password;
  EXPECT_TRUE(DecipherPassword(k.passwords.at(row), k.runTimeKey, &password));
  return password;
}

// The key table worked out ahead on the start-up thread is the one worked out on the spot; the
// result is handed over once, and only to the folder it was started for.
TEST(StartupKeys, AheadOrOnTheSpotGiveOneKeyTable) {
  TempFolder dir, other;
  const KeyMaterial defaults = DefaultKeyMaterial();
  const std::string ini = KeyPasswordText(defaults.source, defaults.selector, 1);
  const std::string table = KeyPasswordText(defaults.source, defaults.selector, 2);

  StartStartupKeys(dir.Path(), "rgk");
  StartStartupKeys(dir.Path(), "rgk");  // already running: nothing more
  StartupKeys ahead = TakeStartupKeys(dir.Path(), "rgk");
  ASSERT_TRUE(ahead.settingRead) << ahead.settingError;
  ASSERT_TRUE(ahead.tableBuilt);
  ASSERT_EQ(ahead.passwords.size(), 2u);
  EXPECT_EQ(Plain(ahead, 0), ini);
  EXPECT_EQ(Plain(ahead, 1), table);

  StartupKeys now = TakeStartupKeys(dir.Path(), "rgk");  // nothing running: worked out here
  ASSERT_TRUE(now.tableBuilt);
  EXPECT_EQ(now.runTimeKey, ahead.runTimeKey);
  EXPECT_EQ(Plain(now, 0), ini);
  EXPECT_EQ(Plain(now, 1), table);

  // Started for one folder, taken for another with an unusable setting: that folder's answer.
  ASSERT_TRUE(WriteIniText(other.File(kKeySettingFile), kKeySettingSection, kKeySelectorKey, "2x"));
  StartStartupKeys(dir.Path(), "rgk");
  StartupKeys refused = TakeStartupKeys(other.Path(), "rgk");
  EXPECT_FALSE(refused.settingRead);
  EXPECT_NE(refused.settingError.find("[运行密钥] 选择"), std::string::npos);
  EXPECT_FALSE(refused.tableBuilt);
  EXPECT_TRUE(refused.passwords.empty());

  // Work left untaken is waited for at the end.
  StartStartupKeys(other.Path(), "rgk");
  EndStartupKeys();
  EXPECT_FALSE(TakeStartupKeys(other.Path(), "rgk").settingRead);
}

}  // namespace
}  // namespace kelvra
