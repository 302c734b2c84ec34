// The fixed images of the operator and account tables, and the header reader on bad input.
#include <gtest/gtest.h>

#include <cstring>

#include "core/files/byte_order.h"
#include "core/table/schema_catalogue.h"
#include "core/table/table_format.h"
#include "core/text/datetime.h"

namespace kelvra {
namespace {

// Expected values for one field descriptor. CheckImage looks for them in the 72-byte slot of the
// same index, so the order of a test's list matters as well as its contents.
struct Descriptor {
  const char* name;
  int type, offset, width;
};

// Checks a whole table image: a 116-byte header followed by one 72-byte descriptor per field. The
// expected size must equal 116 + 72 * fields.size(), e.g. 620 for seven fields, since the size
// assertion is what keeps the later reads inside the image.
void CheckImage(const std::string& img, size_t size, double created, uint32_t store,
                uint32_t reclen, const std::vector<Descriptor>& fields) {
  ASSERT_EQ(img.size(), size);
  EXPECT_EQ(img.substr(0, 4), "WEDB");
  // The explicit length is needed because the text starts with a NUL, which would otherwise end it
  // at once.
  EXPECT_EQ(std::string(img.data() + 4, 4), std::string("\x00\x00\x01\x00", 4));
  EXPECT_DOUBLE_EQ(LoadF64(img.data() + 8), created);
  EXPECT_EQ(LoadU32(img.data() + 16), 0u);
  EXPECT_EQ(LoadU32(img.data() + 20), store);
  EXPECT_EQ(LoadU32(img.data() + 24), reclen);
  for (int i = 28; i < 112; ++i) EXPECT_EQ(img[size_t(i)], '\0') << "byte " << i;
  EXPECT_EQ(LoadU32(img.data() + 112), fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    const char* d = img.data() + 116 + 72 * i;
    std::string name(d, 20);
    std::string want(fields[i].name);
    // Padding to the full 20 bytes makes the comparison also require NULs after the name.
    want.resize(20, '\0');
    EXPECT_EQ(name, want) << i;
    EXPECT_EQ(int(LoadU32(d + 20)), fields[i].type) << i;
    EXPECT_EQ(int(LoadU32(d + 24)), fields[i].offset) << i;
    EXPECT_EQ(int(LoadU32(d + 28)), fields[i].width) << i;
    for (int k = 32; k < 72; ++k) EXPECT_EQ(d[k], '\0');
  }
}

// The memo image must carry the same creation time as its table, so callers pass one value to both
// checks.
void CheckMemoImage(const std::string& m, double created) {
  ASSERT_EQ(m.size(), 512u);
  EXPECT_EQ(m.substr(0, 4), "WEDT");
  EXPECT_EQ(LoadU32(m.data() + 4), 65536u);
  EXPECT_DOUBLE_EQ(LoadF64(m.data() + 8), created);
  EXPECT_EQ(LoadU32(m.data() + 16), 1u);
  for (size_t i = 20; i < 512; ++i) EXPECT_EQ(m[i], '\0');
}

TEST(TableFormat, OperatorTableImage) {
  const TableSchema* s = FindTableSchema("pswd");
  ASSERT_NE(s, nullptr);
  double created = MakeDate(2012, 9, 27, 0, 41, 43);
  // Offsets start at 4 and run without gaps: the text field takes 4 to 33, six 4-byte fields
  // follow, and the last ends at 54 + 4 = 58, the record length.
  CheckImage(SchemaTableImage(*s), 620, created, 47, 58,
             {{"分组", 10, 4, 30},
              {"姓名", 12, 34, 0},
              {"密码", 12, 38, 0},
              {"名称", 12, 42, 0},
              {"权限", 12, 46, 0},
              {"备用", 11, 50, 0},
              {"单位", 12, 54, 0}});
  CheckMemoImage(SchemaMemoImage(*s), created);
}

TEST(TableFormat, AccountTableImage) {
  const TableSchema* s = FindTableSchema("zzkm.edb");
  ASSERT_NE(s, nullptr);
  double created = MakeDate(2013, 1, 23, 12, 1, 36);
  CheckImage(SchemaTableImage(*s), 548, created, 68, 72,
             {{"总账科目", 10, 4, 18},
              {"方向", 10, 22, 2},
              {"快捷方式", 10, 24, 20},
              {"备用", 11, 44, 0},
              {"编号", 10, 48, 20},
              {"属性", 3, 68, 0}});
  CheckMemoImage(SchemaMemoImage(*s), created);
}

TEST(TableFormat, HeaderReaderRejectsDamage) {
  std::string good = SchemaTableImage(*FindTableSchema("zzkm"));
  TableHeader h;
  std::string err;
  ASSERT_TRUE(ParseTableHeader(good, &h, &err)) << err;
  EXPECT_EQ(h.fields.size(), 6u);

  // Each case overwrites one 32-bit value at a byte offset. Descriptor i starts at 116 + 72 * i,
  // so the sixth field's offset is at 116 + 72 * 5 + 24; moving it from 68 to 70 pushes its 4
  // bytes past the 72-byte record.
  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;
  } cases[] = {
      {"version", 4, 2},
      {"field count", 112, 0},
      {"huge field count", 112, 0xFFFFFFFF},
      {"record length", 24, 2},
      {"record length too small for fields", 24, 30},
      {"unknown type", 116 + 20, 99},
      {"offset inside the store bytes", 116 + 24, 1},
      {"offset past the record", 116 + 72 * 5 + 24, 70},
      {"text width", 116 + 28, 0},
      {"flags", 28, 0x80},
  };
  for (const Case& c : cases) {
    // A fresh copy per case keeps earlier damage from causing the rejection.
    std::string bad = good;
    StoreU32(bad.data() + c.offset, c.value);
    EXPECT_FALSE(ParseTableHeader(bad, &h, &err)) << c.what;
    EXPECT_FALSE(err.empty());
  }
  // Six descriptors need 548 bytes; 300 end inside the third.
  EXPECT_FALSE(ParseTableHeader(good.substr(0, 300), &h, &err));  // descriptors cut off
  std::string dup = good;
  // Only the name is copied, so the second field's type, offset and width stay valid.
  std::memcpy(dup.data() + 116 + 72, dup.data() + 116, 20);  // two fields named alike
  EXPECT_FALSE(ParseTableHeader(dup, &h, &err));
}

TEST(TableFormat, LayoutRefusesBadFieldLists) {
  std::vector<std::vector<FieldDef>> bad = {
      {},
      {{"", FieldType::Text, 10, 0}},
      {{"a", FieldType::Text, 0, 0}},
      {{"a", FieldType::Text, 5, 0}, {"a", FieldType::Integer, 0, 0}},
      {{"一二三四五六七八九十一", FieldType::Integer, 0, 0}},  // 22 bytes
      {{"a", static_cast<FieldType>(2), 0, 0}},
  };
  for (auto& f : bad) {
    uint32_t len = 0;
    // Declared inside the loop so that each refusal has to supply its own message.
    std::string err;
    EXPECT_FALSE(LayoutFields(&f, &len, &err));
    EXPECT_FALSE(err.empty());
  }
}

}  // namespace
}  // namespace kelvra
