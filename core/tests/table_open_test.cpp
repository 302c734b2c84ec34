// Opening a table with a module's stored table password.
#include "core/table/table_open.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/crypto/cipher.h"
#include "core/files/crc32.h"
#include "core/files/files.h"
#include "core/table/table_crypto.h"
#include "core/tests/table_test_util.h"

namespace kelvra {
namespace {

using testing_table::TempFolder;

TEST(DeriveTableKey, KeptPerPasswordSaltAndRounds) {
  uint8_t saltA[kTableSaltSize] = {1, 2, 3};
  uint8_t saltB[kTableSaltSize] = {1, 2, 4};
  TableKeyMaterial first{}, again{}, otherSalt{}, otherPassword{}, otherRounds{};
  ASSERT_TRUE(DeriveTableKey("表密码", saltA, 1000, &first));
  ASSERT_TRUE(DeriveTableKey("表密码", saltB, 1000, &otherSalt));
  ASSERT_TRUE(DeriveTableKey("表密码x", saltA, 1000, &otherPassword));
  ASSERT_TRUE(DeriveTableKey("表密码", saltA, 1001, &otherRounds));
  ASSERT_TRUE(DeriveTableKey("表密码", saltA, 1000, &again));  // taken from memory
  EXPECT_EQ(0, std::memcmp(&first, &again, sizeof first));
  for (const TableKeyMaterial* k : {&otherSalt, &otherPassword, &otherRounds}) {
    EXPECT_NE(0, std::memcmp(first.key, k->key, sizeof first.key));
    EXPECT_NE(0, std::memcmp(first.verifier, k->verifier, sizeof first.verifier));
  }
  // More keys than are kept push the oldest out; it is derived again to the same result.
  for (uint8_t i = 0; i < 200; ++i) {
    uint8_t salt[kTableSaltSize] = {9, i};
    TableKeyMaterial k{};
    ASSERT_TRUE(DeriveTableKey("p", salt, 1000, &k));
  }
  TableKeyMaterial derivedAgain{};
  ASSERT_TRUE(DeriveTableKey("表密码", saltA, 1000, &derivedAgain));
  EXPECT_EQ(0, std::memcmp(&first, &derivedAgain, sizeof first));
  TableKeyMaterial none{};
  EXPECT_FALSE(DeriveTableKey("", saltA, 1000, &none));
}

TEST(OpenDataTable, UsesTheDecipheredPassword) {
  TempFolder dir;
  TableDatabase db;
  std::string path = dir.Path("hmc.edb");
  ASSERT_TRUE(db.CreateTable(path, {{"姓名", FieldType::Text, 20, 0}}));
  ASSERT_TRUE(db.Open(path));
  ASSERT_TRUE(db.Append({"张三"}));
  ASSERT_TRUE(db.SetPassword("表密码"));
  ASSERT_TRUE(db.Close());
  std::string stored;
  ASSERT_TRUE(EncryptBytes("表密码", "key-text", kMinCipherIterations, &stored));

  ASSERT_TRUE(OpenDataTable(db, path, stored, "key-text")) << db.LastError();
  EXPECT_EQ(db.GetText("姓名"), "张三");
  EXPECT_EQ(db.CurrentPath(), path);
  db.CloseAll();

  // A wrong key text or a missing file: no current table, the previous one is not written to.
  std::string other = dir.Path("other.edb");
  ASSERT_TRUE(db.CreateTable(other, {{"名", FieldType::Text, 10, 0}}));
  ASSERT_TRUE(db.Open(other));
  EXPECT_FALSE(OpenDataTable(db, path, stored, "wrong-key"));
  EXPECT_FALSE(db.HasCurrent());
  EXPECT_NE(db.LastError().find("表密码无法解出"), std::string::npos);
  EXPECT_FALSE(db.AppendBlank());
  EXPECT_FALSE(OpenDataTable(db, dir.Path("none.edb"), stored, "key-text"));
  EXPECT_FALSE(db.HasCurrent());
  ASSERT_TRUE(db.Select(other));
  EXPECT_EQ(db.RecordCount(), 0u);
}

// A cipher context given back by one table and taken by the next has lost its key.
TEST(TablePageCipher, ReusedContextsForgetTheirKey) {
  uint8_t key[32] = {5, 6, 7};
  const uint8_t plain[64] = {1, 2, 3, 4};
  uint8_t sealed[64 + kTableNonceSize + kTableTagSize] = {};
  {
    TablePageCipher first;
    ASSERT_TRUE(first.SetKey(key));
    ASSERT_TRUE(first.Seal(plain, sizeof plain, nullptr, 0, sealed));
  }
  uint8_t back[64] = {};
  for (int i = 0; i < 3; ++i) {
    TablePageCipher next;  // the same context again, or a new one
    EXPECT_FALSE(next.Open(sealed, sizeof plain, nullptr, 0, back));
    ASSERT_TRUE(next.SetKey(key));
    ASSERT_TRUE(next.Open(sealed, sizeof plain, nullptr, 0, back));
    EXPECT_EQ(0, std::memcmp(back, plain, sizeof plain));
  }
}

TEST(TableLogCheck, SameValueAsTheFileCheckShortAndLongAndUnaligned) {
  std::vector<uint8_t> bytes((3u << 20) + 7);
  uint32_t x = 12345;
  for (uint8_t& b : bytes) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  for (size_t n : {size_t(0), size_t(1), size_t(4095), (size_t(256) << 10) - 1, size_t(256) << 10,
                   (size_t(256) << 10) + 1, bytes.size() - 1}) {
    EXPECT_EQ(TableLogCheck(bytes.data(), n), Crc32(bytes.data(), n)) << n;
    EXPECT_EQ(TableLogCheck(bytes.data() + 1, n), Crc32(bytes.data() + 1, n)) << n;
  }
}

// Keys kept under an alias are found by that alias, salt and rounds only, never by a password
// of the same text.
TEST(TableKeyAlias, FoundByAliasSaltAndRoundsOnly) {
  uint8_t salt[kTableSaltSize] = {7, 7, 7};
  uint8_t otherSalt[kTableSaltSize] = {7, 7, 8};
  TableKeyMaterial derived{}, found{};
  ASSERT_TRUE(DeriveTableKey("别名密码", salt, 1000, &derived));
  EXPECT_FALSE(FindTableKeyByAlias("别名密码", salt, 1000, &found));
  KeepTableKeyByAlias("5:abcde3:key", salt, 1000, derived);
  ASSERT_TRUE(FindTableKeyByAlias("5:abcde3:key", salt, 1000, &found));
  EXPECT_EQ(0, std::memcmp(&derived, &found, sizeof found));
  EXPECT_FALSE(FindTableKeyByAlias("5:abcde3:kez", salt, 1000, &found));
  EXPECT_FALSE(FindTableKeyByAlias("5:abcde3:key", otherSalt, 1000, &found));
  EXPECT_FALSE(FindTableKeyByAlias("5:abcde3:key", salt, 1001, &found));
  EXPECT_FALSE(FindTableKeyByAlias("", salt, 1000, &found));
}

// Opened again with the same stored password the table takes its kept key; a stored password
// that deciphers to a wrong password fails every time, and a table without a password still
// needs a stored password that deciphers.
TEST(OpenDataTable, KeptKeysAndFailures) {
  TempFolder dir;
  TableDatabase db;
  std::string path = dir.Path("gzzt.edb");
  ASSERT_TRUE(db.CreateTable(path, {{"帐套", FieldType::Text, 20, 0}}));
  ASSERT_TRUE(db.Open(path));
  ASSERT_TRUE(db.Append({"一套"}));
  ASSERT_TRUE(db.SetPassword("正确密码"));
  ASSERT_TRUE(db.Close());
  std::string right, wrong;
  ASSERT_TRUE(EncryptBytes("正确密码", "key-text", kMinCipherIterations, &right));
  ASSERT_TRUE(EncryptBytes("错误密码", "key-text", kMinCipherIterations, &wrong));
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(OpenDataTable(db, path, right, "key-text")) << db.LastError();
    EXPECT_EQ(db.GetText("帐套"), "一套");
    ASSERT_TRUE(db.Close());
    EXPECT_FALSE(OpenDataTable(db, path, wrong, "key-text"));
    EXPECT_NE(db.LastError().find("密码错误"), std::string::npos) << db.LastError();
    EXPECT_FALSE(db.HasCurrent());
    EXPECT_FALSE(db.IsOpen(path));
  }

  std::string plain = dir.Path("plain.edb");
  ASSERT_TRUE(db.CreateTable(plain, {{"名", FieldType::Text, 10, 0}}));
  EXPECT_FALSE(OpenDataTable(db, plain, right, "other-key"));
  EXPECT_NE(db.LastError().find("表密码无法解出"), std::string::npos);
  EXPECT_FALSE(db.IsOpen(plain));
  ASSERT_TRUE(OpenDataTable(db, plain, right, "key-text")) << db.LastError();
  // Open already: it stays open, but a bad stored password makes it no longer current.
  EXPECT_FALSE(OpenDataTable(db, plain, right, "other-key"));
  EXPECT_FALSE(db.HasCurrent());
  EXPECT_TRUE(db.IsOpen(plain));
}

TEST(PrepareDataTableKey, SaltReadAndKeyDerivedAhead) {
  TempFolder dir;
  TableDatabase db;
  std::string path = dir.Path("pswd.edb");
  ASSERT_TRUE(db.CreateTable(path, {{"组", FieldType::Text, 20, 0}}));
  ASSERT_TRUE(db.Open(path));
  ASSERT_TRUE(db.Append({"管理员"}));
  ASSERT_TRUE(db.SetPassword("表密码甲"));
  ASSERT_TRUE(db.Close());
  std::string plain = dir.Path("plain.edb");
  ASSERT_TRUE(db.CreateTable(plain, {{"名", FieldType::Text, 10, 0}}));
  std::string junk = dir.Path("junk.edb");
  {
    FileHandle f;
    ASSERT_TRUE(f.Open(junk, FileHandle::Mode::kCreateTruncate));
    ASSERT_TRUE(f.WriteAt(0, "not a table", 11));
  }

  uint8_t salt[kTableSaltSize] = {};
  uint32_t rounds = 0;
  ASSERT_TRUE(ReadTableKeySalt(path, salt, &rounds));
  EXPECT_EQ(rounds, kTableKdfIterations);
  EXPECT_NE(std::string(reinterpret_cast<char*>(salt), kTableSaltSize),
            std::string(kTableSaltSize, '\0'));
  for (const std::string& p : {plain, junk, dir.Path("missing.edb")})
    EXPECT_FALSE(ReadTableKeySalt(p, salt, &rounds)) << p;

  std::string right, wrong;
  ASSERT_TRUE(EncryptBytes("表密码甲", "key-text", kMinCipherIterations, &right));
  ASSERT_TRUE(EncryptBytes("表密码乙", "key-text", kMinCipherIterations, &wrong));
  EXPECT_FALSE(PrepareDataTableKey(plain, right, "key-text"));
  EXPECT_FALSE(PrepareDataTableKey(path, "", "key-text"));

  // The open right after the start waits for the worker's key; a wrong or undecipherable stored
  // password prepared ahead fails the open as it would without.
  ASSERT_TRUE(PrepareDataTableKey(path, right, "key-text"));
  ASSERT_TRUE(OpenDataTable(db, path, right, "key-text")) << db.LastError();
  EXPECT_EQ(db.GetText("组"), "管理员");
  ASSERT_TRUE(db.Close());
  ASSERT_TRUE(PrepareDataTableKey(path, wrong, "key-text"));
  EXPECT_FALSE(OpenDataTable(db, path, wrong, "key-text"));
  EXPECT_NE(db.LastError().find("密码错误"), std::string::npos) << db.LastError();
  ASSERT_TRUE(PrepareDataTableKey(path, right, "other-key"));
  ASSERT_TRUE(PrepareDataTableKey(path, right, "other-key"));  // being derived: once is enough
  EXPECT_FALSE(OpenDataTable(db, path, right, "other-key"));
  EXPECT_NE(db.LastError().find("表密码无法解出"), std::string::npos) << db.LastError();
  WaitForPreparedTableKeys();
  ASSERT_TRUE(OpenDataTable(db, path, right, "key-text")) << db.LastError();
  EXPECT_EQ(db.GetText("组"), "管理员");
  db.CloseAll();
}

}  // namespace
}  // namespace kelvra
