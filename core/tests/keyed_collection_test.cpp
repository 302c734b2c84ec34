/*
 * Checks that KeyedCollection keeps items in the order they were added, finds them by exact key
 * and closes the gap when one is removed.
 */
#include "core/text/keyed_collection.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvra {
namespace {

TEST(KeyedCollection, KeepsOrderAndRefusesDuplicateKeys) {
  KeyedCollection<int> c;
  EXPECT_TRUE(c.Add("工资帐套", 1));
  EXPECT_TRUE(c.Add("A", 2));
  EXPECT_TRUE(c.Add("a", 3));  // keys are case-sensitive
  EXPECT_FALSE(c.Add("工资帐套", 9));
  ASSERT_EQ(c.Count(), 3u);
  EXPECT_EQ(c.KeyAt(0), "工资帐套");
  EXPECT_EQ(c.At(0), 1);  // the refused add changed nothing
  EXPECT_EQ(c.KeyAt(2), "a");
  // Find gives a pointer to the stored value, or null for an absent key, so the result is tested
  // before it is dereferenced.
  ASSERT_NE(c.Find("A"), nullptr);
  EXPECT_EQ(*c.Find("A"), 2);
  EXPECT_EQ(c.Find("B"), nullptr);
  EXPECT_TRUE(c.Contains("a"));
  EXPECT_FALSE(c.Contains(""));
}

TEST(KeyedCollection, RemoveRenumbersLaterItems) {
  KeyedCollection<std::string> c;
  for (const char* k : {"1", "2", "3", "4"}) c.Add(k, std::string("v") + k);
  EXPECT_TRUE(c.Remove("2"));
  EXPECT_FALSE(c.Remove("2"));
  ASSERT_EQ(c.Count(), 3u);
  // With "2" gone the order is 1, 3, 4, so "3" moves from index 2 to 1.
  EXPECT_EQ(c.KeyAt(1), "3");
  EXPECT_EQ(*c.Find("4"), "v4");
  EXPECT_TRUE(c.Add("2", "again"));  // a removed key can come back, at the end
  EXPECT_EQ(c.KeyAt(3), "2");
  c.Clear();
  EXPECT_TRUE(c.Empty());
  EXPECT_FALSE(c.Contains("1"));
}

}  // namespace
}  // namespace kelvra
