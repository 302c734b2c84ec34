// Opening a table with a module's stored table password.
#include "core/table/table_open.h"

#include <gtest/gtest.h>

#include "core/crypto/cipher.h"
#include "core/tests/table_test_util.h"

namespace kelvra {
namespace {

using testing_table::TempFolder;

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

}  // namespace
}  // namespace kelvra
