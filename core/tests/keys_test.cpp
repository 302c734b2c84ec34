/*
 * Checks how the runtime keys are derived from the installation's source text and selector. The
 * material is validated first, then turned into a key text and two enciphered passwords, which the
 * key text alone opens again; modules carry the key text with the second of them. Material that
 * cannot be used must leave no result behind, and a setup.ini in the program folder may replace
 * the defaults.
 */
#include "core/crypto/keys.h"

#include <gtest/gtest.h>

#include <set>

#include "core/crypto/cipher.h"
#include "core/files/ini.h"
#include "core/tests/test_folder.h"
#include "core/text/text_convert.h"

namespace kelvra {
namespace {

using testing::TempFolder;

TEST(Keys, DefaultMaterialBuildsTheExpectedTexts) {
  const KeyMaterial k = DefaultKeyMaterial();
  ASSERT_TRUE(ValidKeyMaterial(k.source, k.selector, nullptr));
  // Both outputs start with leftovers, so the size and text checks below also show that the build
  // replaces them and does not append.
  std::vector<std::string> list = {"old"};
  std::string keyText = "old";
  ASSERT_TRUE(BuildKeyTable(k.source, &list, k.selector, &keyText));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(keyText, "e5aXo1iBk0n");  // the last selector + 8 bytes of the piece text
  EXPECT_EQ(keyText.size(), static_cast<size_t>(k.selector) + 8);
  std::string ini, table;
  ASSERT_TRUE(DecipherPassword(list[0], keyText, &ini));
  ASSERT_TRUE(DecipherPassword(list[1], keyText, &table));
  EXPECT_EQ(ini, "sWd4TRmQ2x8bHc6");
  EXPECT_EQ(table, "v7RmQ2xLp9sWfJ3gUe");
  EXPECT_EQ(KeyPasswordText(k.source, k.selector, 1), ini);
  EXPECT_EQ(KeyPasswordText(k.source, k.selector, 2), table);
  // The stored byte sets hold no password in the clear.
  EXPECT_EQ(list[1].find(table), std::string::npos);
  // A wrong key is reported as a failure and also clears the output, which still held the right
  // password from above.
  EXPECT_FALSE(DecipherPassword(list[1], "wrong key", &table));
  EXPECT_TRUE(table.empty());
}

TEST(Keys, PositionTableAndPieces) {
  // Group 1 selects rows (2,3,1,2) and (1,1,9,4); the piece text is "ABCDEFGHIJ".
  const std::string source = "2/3/1/2,1/1/9/4>x>x>x>x>x>x>x>x>ABCDEFGHIJ>extra";
  std::vector<std::string> list;
  std::string keyText;
  ASSERT_TRUE(BuildKeyTable(source, &list, 1, &keyText));
  EXPECT_EQ(keyText, "BCDEFGHIJ");
  std::string p;
  ASSERT_TRUE(DecipherPassword(list[0], keyText, &p));
  // The last number of a row is the piece length, the other three are start bytes counted from 1,
  // taken in the order second, first, third. Row (2,3,1,2) gives CD from 3, BC from 2 and AB from
  // 1.
  EXPECT_EQ(p, "CDBCAB");
  ASSERT_TRUE(DecipherPassword(list[1], keyText, &p));
  EXPECT_EQ(p, "ABCDABCDIJ");  // the piece at byte 9 is cut short at the end
  // A module copy derives the same table password as every other module.
  ModuleKeys personnel{keyText, list[1]}, travel{keyText, list[1]};
  std::string a, b;
  ASSERT_TRUE(TablePasswordText(personnel, &a));
  ASSERT_TRUE(TablePasswordText(travel, &b));
  EXPECT_EQ(a, b);
  EXPECT_FALSE(TablePasswordText(ModuleKeys{}, &a));
}

TEST(Keys, UnusableMaterialIsRefused) {
  const KeyMaterial k = DefaultKeyMaterial();
  const struct {
    std::string source;
    int selector;
  } cases[] = {{k.source, 0},
               {k.source, 10},
               {"1/2/3/4,1/2/3/4>a>b", 1},
               {"1/2/3,1/2/3/4>x>x>x>x>x>x>x>x>ABCDEFGHIJ", 1},
               {"1/2/3/4>x>x>x>x>x>x>x>x>ABCDEFGHIJ", 1},
               {"1/2/3/x,1/2/3/4>x>x>x>x>x>x>x>x>ABCDEFGHIJ", 1},
               {"0/2/3/4,1/2/3/4>x>x>x>x>x>x>x>x>ABCDEFGHIJ", 1},
               {"1/2/3/4,1/2/3/4>x>x>x>x>x>x>x>x>ABCDEFGH", 1}};
  // Validation and build must refuse the same material. The last case has 8 bytes of piece text,
  // one fewer than the 9 that selector 1 takes for its key text.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ValidKeyMaterial(c.source, c.selector, &error)) << c.source;
    EXPECT_FALSE(error.empty());
    std::vector<std::string> list = {"x"};
    std::string keyText = "x";
    EXPECT_FALSE(BuildKeyTable(c.source, &list, c.selector, &keyText));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(keyText.empty());
  }
}

TEST(Keys, MaterialIsAnInstallationSetting) {
  TempFolder dir;
  KeyMaterial k;
  std::string error;
  ASSERT_TRUE(LoadKeyMaterial(dir.Path(), &k, &error));  // no setup.ini: the defaults
  EXPECT_EQ(k.source, DefaultKeyMaterial().source);
  EXPECT_EQ(k.selector, DefaultKeyMaterial().selector);

  const std::string setup = dir.File(kKeySettingFile);
  const std::string mine = "2/3/1/2,1/1/9/4>x>x>x>x>x>x>x>x>ABCDEFGHIJ";
  ASSERT_TRUE(WriteIniText(setup, kKeySettingSection, kKeySourceKey, mine));
  ASSERT_TRUE(WriteIniText(setup, kKeySettingSection, kKeySelectorKey, "1"));
  ASSERT_TRUE(LoadKeyMaterial(dir.Path(), &k, &error)) << error;
  EXPECT_EQ(k.source, mine);
  EXPECT_EQ(k.selector, 1);

  // The selector must be a number as a whole; the leading 2 is not used.
  ASSERT_TRUE(WriteIniText(setup, kKeySettingSection, kKeySelectorKey, "2x"));
  EXPECT_FALSE(LoadKeyMaterial(dir.Path(), &k, &error));
  EXPECT_NE(error.find("[运行密钥] 选择"), std::string::npos) << GbkToUtf8(error);
  EXPECT_EQ(k.source, DefaultKeyMaterial().source);  // unusable: the defaults, reported
  // The selector is made good again first, so that the source text is the only fault the error can
  // name.
  ASSERT_TRUE(WriteIniText(setup, kKeySettingSection, kKeySelectorKey, "1"));
  ASSERT_TRUE(WriteIniText(setup, kKeySettingSection, kKeySourceKey, "1/2/3>x"));
  EXPECT_FALSE(LoadKeyMaterial(dir.Path(), &k, &error));
  EXPECT_NE(error.find("[运行密钥] 源文"), std::string::npos) << GbkToUtf8(error);
}

}  // namespace
}  // namespace kelvra
