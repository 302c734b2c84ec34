/*
 * Checks the conversion between a grid and a text whose rows and cells are joined by two
 * separators, and the lists of right names. A fake grid feeds GridToText, and some of its output
 * goes on into TextToTable, where the table read back must keep the grid's shape. Tables of cases
 * then pin how reading chooses the table size and how a single part is picked. The last test
 * splits the right names by group and holds them against the captions, the entry list and the
 * flags.
 */
#include "core/text/text_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/operators/right_names.h"
#include "core/text/text.h"

namespace kelvra {
namespace {

// A grid given as its data cells; row 0 and column 0 are headings.
class FakeGrid : public TextGrid {
 public:
  // `cols` counts the heading column but `dataRows` holds no headings, so rows of three cells go
  // with 4, and 1 means no data column.
  FakeGrid(int cols, std::vector<std::vector<std::string>> dataRows)
      : cols_(cols), rows_(std::move(dataRows)) {}
  int RowCount() const override { return static_cast<int>(rows_.size()) + 1; }
  int ColCount() const override { return cols_; }
  std::string CellText(int row, int col) const override {
    // If a conversion read a heading by mistake, this H would show up in the text and fail the
    // comparison.
    if (row == 0 || col == 0) return "H";  // headings are never written
    return rows_.at(static_cast<size_t>(row) - 1).at(static_cast<size_t>(col) - 1);
  }

 private:
  int cols_;
  std::vector<std::vector<std::string>> rows_;
};

// Copies from row 1 and column 1 on, so expected tables leave out index 0 of both.
std::vector<std::vector<std::string>> Cells(const TextTableCells& t) {
  std::vector<std::vector<std::string>> out;
  for (int r = 1; r <= t.Rows(); ++r) {
    out.emplace_back();
    for (int c = 1; c <= t.Cols(); ++c) out.back().push_back(t.At(r, c));
  }
  return out;
}

TEST(TextTable, GridToTextAndTrailingSpaces) {
  struct Case {
    int cols;
    std::vector<std::vector<std::string>> rows;
    int skip;
    std::string want;
  } cases[] = {
      {4, {{"a", "b", "c"}, {"d", "", ""}}, 0, "a!b!c&d!! "},
      {4, {{"a", "b", "c"}, {"d", "e", ""}}, 0, "a!b!c&d!e! "},
      {2, {{"a"}, {""}}, 0, "a& "},
      {4, {}, 0, ""},
      {4, {{"a", "b", "c"}}, 1, ""},
      {2, {{"1"}, {"2"}, {"3"}, {"4"}}, 1, "2&3&4"},
      {2, {{"1"}, {"2"}}, 0, "1&2"},
      {1, {{}, {}}, 0, "& "},
      {3, {{"工资", "人事"}}, 0, "工资!人事"},
  };
  // A text that would end in a separator gets one space: splitting drops an empty last piece, so
  // "a&" would come back as one row, while "a& " gives two. `skip` leaves out leading data rows: 1
  // turns rows 1 to 4 into "2&3&4".
  for (const auto& c : cases)
    EXPECT_EQ(GridToText(FakeGrid(c.cols, c.rows), "&", "!", c.skip), c.want);
  // Read back, the written table keeps its shape; the space stays in the last cell.
  TextTableCells t;
  TextToTable(&t, GridToText(FakeGrid(4, {{"a", "b", "c"}, {"d", "e", ""}}), "&", "!", 0), "&", "!",
              0, 0);
  EXPECT_EQ(Cells(t), (std::vector<std::vector<std::string>>{{"a", "b", "c"}, {"d", "e", " "}}));
  TextToTable(&t, "a& ", "&", "!", 0, 0);
  EXPECT_EQ(Cells(t), (std::vector<std::vector<std::string>>{{"a"}, {" "}}));
}

TEST(TextTable, TextToTableSizes) {
  using Rows = std::vector<std::vector<std::string>>;
  struct Case {
    std::string text;
    int rows, cols;
    Rows want;
  } cases[] = {
      {"a!b&c", 0, 0, {{"a", "b"}, {"c", ""}}},
      {"a!b&c", 1, 1, {{"a", "b"}, {"c", ""}}},
      {"a!b&c", 0, 3, {{"a", "b", "", ""}, {"c", "", "", ""}}},
      {"a!b!c&d", 0, 0, {{"a", "b", "c"}, {"d", "", ""}}},
      {"", 2, 3, Rows(3, std::vector<std::string>(4))},
      {"", 0, 0, {{""}}},
      {"a&b&c", 1, 0, {{"a"}, {"b"}}},
      {"&a!b", 0, 0, {{""}, {"a"}}},  // a first row text without pieces: one column
      {"a!b!c", 2, 0, {{"a", "b", "c"}, {"", "", ""}, {"", "", ""}}},
      {"a!b!c", 0, 1, {{"a", "b"}}},
      {"&", 0, 2, {{"", "", ""}}},
      {"x!!y&", 0, 0, {{"x", "", "y"}}},
  };
  // A count of 0 takes the size from the text, with the columns set by the first row; a count n
  // above 0 gives n + 1. So "a&b&c" with rows 1 keeps two rows and loses "c", and "a!b!c" with
  // columns 1 loses "c".
  for (const auto& c : cases) {
    // Starts larger than any expected result, so a size left over from before would show.
    TextTableCells t(9, 9);
    TextToTable(&t, c.text, "&", "!", c.rows, c.cols);
    EXPECT_EQ(Cells(t), c.want) << c.text << " " << c.rows << " " << c.cols;
  }
  TextTableCells t;
  TextToTable(&t, "a!b", "&", "!", 0, 0);
  EXPECT_EQ(t.At(0, 1), "");
  EXPECT_EQ(t.At(1, 3), "");
  EXPECT_EQ(t.At(5, 5), "");
}

TEST(TextTable, PickPart) {
  struct Case {
    std::string text;
    int n;
    std::string sep, want;
  } cases[] = {{"x&y", 2, "&", "y"},   {"x&y", 3, "&", ""},
               {"", 1, "&", ""},       {"x&", 2, "&", ""},
               {"x&", 1, "&", "x"},    {"&y", 1, "&", ""},
               {"a|b|c", 3, "|", "c"}, {"a|\xB1\x7C|c", 2, "|", "\xB1\x7C"},
               {"a|b", 0, "|", ""}};
  // Parts count from 1; 0 and numbers past the last part give an empty text.
  for (const auto& c : cases)
    EXPECT_EQ(PickPart(c.text, c.n, c.sep), c.want) << c.text << " " << c.n;
}

TEST(RightNames, ThreeGroupsOfDistinctNames) {
  std::string names;
  std::vector<std::string> captions = {"stale"};
  GetPermissionMenuText(&names, &captions);
  // Three groups need two "*"; their 4, 2 and 1 names need 3 + 1 + 0 = 4 "|".
  EXPECT_EQ(std::count(names.begin(), names.end(), '*'), 2);
  EXPECT_EQ(std::count(names.begin(), names.end(), '|'), 4);
  ASSERT_EQ(captions, (std::vector<std::string>{"数据管理", "人事工资", "核心权限"}));
  const auto groups = SplitText(names, "*");
  ASSERT_EQ(groups.size(), captions.size());
  const std::vector<std::vector<std::string>> want = {
      {"数据备份", "数据清理", "数据修复", "数据转移"}, {"人事档案", "工资管理"}, {"管理员权"}};
  std::set<std::string> seen;
  for (size_t i = 0; i < groups.size(); ++i) {
    const auto rights = SplitText(groups[i], "|");
    EXPECT_EQ(rights, want[i]);
    for (const auto& r : rights) {
      EXPECT_FALSE(r.empty());
      // `second` is false for a name already seen, in this group or an earlier one.
      EXPECT_TRUE(seen.insert(r).second);
    }
  }
  const auto entries = FullRightEntryList();
  EXPECT_EQ(
      JoinText(entries, "|"),
      "数据管理|数据备份|数据清理|数据修复|数据转移|人事工资|人事档案|工资管理|核心权限|管理员权");
  // The flags run parallel to the entries above: 0 at the captions (positions 0, 5 and 8), 1 at
  // each right.
  EXPECT_EQ(JoinText(AllGrantedFlags(), "|"), "0|1|1|1|1|0|1|1|0|1");
}

}  // namespace
}  // namespace kelvra
