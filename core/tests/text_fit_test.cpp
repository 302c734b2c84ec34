// Typed texts against an open table's text fields: the check before a write refuses exactly what
// the store would cut, and names the field and its limit; the report after a write names what
// was cut.
#include "core/table/text_fit.h"

#include <gtest/gtest.h>

#include "core/tests/table_test_util.h"

namespace kelvra {
namespace {

using testing_table::TempFolder;
using testing_table::U8;

TEST(TextFit, TheCheckRefusesExactlyWhatTheStoreWouldCut) {
  TempFolder dir;
  TableDatabase db;
  const std::string path = dir.Path("t.edb");
  ASSERT_TRUE(db.CreateTable(path, {{"编号", FieldType::Integer, 0, 0},
                                    {"姓名", FieldType::Text, 8, 0},
                                    {"简历", FieldType::Memo, 0, 0}}));
  ASSERT_TRUE(db.Open(path));
  ASSERT_TRUE(db.Append({1, "人"}));
  struct Case {
    const char* field;
    TableValue value;
    std::string message;  // "" when it fits
  } cases[] = {
      {"姓名", "张三丰李", ""},  // 8 bytes in four two-byte characters
      {"姓名", "abcdefgh", ""},
      {"姓名", "张三丰李四", "姓名最多8个字节（一个汉字占2个字节），现在是10个字节"},
      {"姓名", "abc张三丰", "姓名最多8个字节（一个汉字占2个字节），现在是9个字节"},
      {"姓名", TableValue::Bytes("123456789"),
       "姓名最多8个字节（一个汉字占2个字节），现在是9个字节"},
      {"简历", std::string(5000, 'x'), ""},  // a memo takes any length
      {"没有", std::string(50, 'x'), ""},    // not a field of this table
  };
  for (const Case& c : cases) {
    const std::vector<std::pair<std::string, TableValue>> values = {{c.field, c.value}};
    EXPECT_EQ(U8(OverlongTextMessage(db, values)), U8(c.message)) << U8(c.value.Text());
    if (db.FieldPosition(c.field) == 0) continue;
    // What the store does with the same value.
    ASSERT_TRUE(db.SetFields(values)) << U8(db.LastError());
    EXPECT_EQ(db.TextsFit(), c.message.empty()) << U8(c.value.Text());
    EXPECT_EQ(U8(CutTextsMessage(db)),
              c.message.empty() ? "" : U8(std::string("字段放不下：") + c.field))
        << U8(c.value.Text());
  }
  // Several values: the first that does not fit is named.
  EXPECT_EQ(U8(OverlongTextMessage(db, {{"简历", std::string(90, 'x')},
                                        {"姓名", std::string(12, 'y')},
                                        {"编号", 123456789}})),
            U8("姓名最多8个字节（一个汉字占2个字节），现在是12个字节"));
  EXPECT_TRUE(db.Close());
}

}  // namespace
}  // namespace kelvra
