#include "core/card/card_sheet.h"

#include <gtest/gtest.h>

#include "core/card/default_card.h"
#include "core/files/files.h"
#include "core/tests/test_folder.h"
#include "core/text/text_convert.h"

namespace kelvra {
namespace {

CardSheet SheetWithMerge(CellRange m) {
  CardSheet s(6, 6);
  EXPECT_TRUE(s.Merge(m.row1, m.col1, m.row2, m.col2));
  return s;
}

TEST(CardSheet, RowInsertAndDeleteMoveMergedAreas) {
  struct Case {
    const char* what;
    bool insert;
    int at, count;
    CellRange before;
    bool kept;
    CellRange after;
  } cases[] = {
      {"insert above moves down", true, 2, 1, {3, 1, 4, 2}, true, {4, 1, 5, 2}},
      {"insert inside grows", true, 4, 2, {3, 1, 4, 2}, true, {3, 1, 6, 2}},
      {"insert below leaves it", true, 5, 1, {3, 1, 4, 2}, true, {3, 1, 4, 2}},
      {"insert at top row moves it", true, 3, 1, {3, 1, 4, 2}, true, {4, 1, 5, 2}},
      {"delete above moves up", false, 1, 1, {3, 1, 4, 2}, true, {2, 1, 3, 2}},
      {"delete inside shrinks", false, 4, 1, {3, 1, 5, 2}, true, {3, 1, 4, 2}},
      {"delete all its rows drops it", false, 3, 2, {3, 1, 4, 2}, false, {}},
      {"shrinking to one cell drops it", false, 4, 1, {3, 1, 4, 1}, false, {}},
      {"delete across its top", false, 2, 2, {3, 1, 5, 2}, true, {2, 1, 3, 2}},
  };
  for (const auto& k : cases) {
    CardSheet s = SheetWithMerge(k.before);
    ASSERT_TRUE(k.insert ? s.InsertRows(k.at, k.count) : s.DeleteRows(k.at, k.count)) << k.what;
    EXPECT_EQ(s.RowCount(), 6 + (k.insert ? k.count : -k.count)) << k.what;
    ASSERT_EQ(s.Merges().size(), k.kept ? 1u : 0u) << k.what;
    if (k.kept) {
      EXPECT_EQ(s.Merges()[0], k.after) << k.what;
    }
  }
}

TEST(CardSheet, ColumnInsertAndDeleteMoveCellsAndMerges) {
  CardSheet s(3, 4);
  s.SetCellText(2, 2, "姓名");
  s.SetColumnWidth(3, 500);
  s.Merge(2, 3, 2, 4);
  s.SetMark(2, 2, 1);
  ASSERT_TRUE(s.InsertColumns(2, 1));
  EXPECT_EQ(s.ColumnCount(), 5);
  EXPECT_EQ(s.CellText(2, 3), "姓名");
  EXPECT_EQ(s.Cell(2, 3).mark, 1);
  EXPECT_EQ(s.CellText(2, 2), "");
  EXPECT_EQ(s.ColumnWidth(4), 500);
  EXPECT_TRUE(s.IsMergedWithRight(2, 4));
  ASSERT_TRUE(s.DeleteColumns(5, 1));  // cuts the merge down to one cell: no merge left
  EXPECT_TRUE(s.Merges().empty());
  EXPECT_FALSE(s.InsertColumns(0, 1));
  EXPECT_FALSE(s.DeleteColumns(5, 1));
}

TEST(CardSheet, MergeAbsorbsOverlapsAndSplitRemovesTheArea) {
  CardSheet s(5, 5);
  EXPECT_FALSE(s.Merge(2, 2, 2, 2)) << "one cell is no merge";
  EXPECT_FALSE(s.Merge(0, 1, 2, 2));
  ASSERT_TRUE(s.Merge(2, 2, 3, 3));
  ASSERT_TRUE(s.Merge(3, 4, 3, 3));  // corners in any order; overlaps (3,3)
  ASSERT_EQ(s.Merges().size(), 1u);
  EXPECT_EQ(s.Merges()[0], (CellRange{2, 2, 3, 4}));
  EXPECT_TRUE(s.IsMergedWithRight(2, 3));
  EXPECT_FALSE(s.IsMergedWithRight(2, 4));
  EXPECT_FALSE(s.IsMergedWithRight(1, 1));
  EXPECT_FALSE(s.Split(1, 1));
  EXPECT_TRUE(s.Split(3, 4));
  EXPECT_EQ(s.MergeAt(2, 2), nullptr);
}

TEST(CardSheet, StyleIsClampedToTheSheet) {
  CardSheet s(3, 3);
  s.SetStyle(2, 0, 9, 2, 63);
  EXPECT_EQ(s.Cell(1, 1).style, 0);
  EXPECT_EQ(s.Cell(2, 1).style, 63);
  EXPECT_EQ(s.Cell(3, 2).style, 63);
  EXPECT_EQ(s.Cell(3, 3).style, 0);
}

CardSheet RichSheet() {
  CardSheet s(4, 3);
  s.SetCellText(1, 1, "人 事 登 记 卡");
  s.Merge(1, 1, 1, 3);
  s.SetCellText(2, 1, "档案编号|\\");
  s.SetReadOnly(2, 1, true);
  s.SetMark(2, 2, 1);
  s.SetPictureMode(3, 3, 3);
  s.SetPicture(3, 3, std::string("\x89PNG\0\x01", 6));
  s.SetStyle(2, 1, 4, 3, 53);
  s.SetRowHeight(4, 90);
  s.SetColumnWidth(2, 338);
  return s;
}

TEST(CardSheet, SaveAndLoadRoundTrip) {
  CardSheet s = RichSheet();
  CardSheet t;
  std::string error;
  ASSERT_TRUE(t.Load(s.Save(), &error)) << error;
  EXPECT_EQ(t, s);
  CardSheet empty;
  ASSERT_TRUE(t.Load(empty.Save(), &error)) << error;
  EXPECT_EQ(t.RowCount(), 0);
}

TEST(CardSheet, DamagedFilesAreRefusedAndLeaveTheSheetAlone) {
  const std::string good = RichSheet().Save();
  CardSheet t(2, 2);
  t.SetCellText(1, 1, "keep");
  std::string error;
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_FALSE(t.Load(good.substr(0, n), &error)) << "truncated at " << n;
  }
  for (size_t i = 0; i < good.size(); i += 7) {
    std::string bad = good;
    bad[i] = static_cast<char>(bad[i] ^ 0x5A);
    EXPECT_FALSE(t.Load(bad, &error)) << "flipped byte " << i;
  }
  EXPECT_EQ(t.CellText(1, 1), "keep");
  EXPECT_FALSE(error.empty());
}

// The card designer's buttons, applied to the card and to the reference grid alike at the
// card's current cell, keep the two the same size; saving copies the card's row heights and
// column widths to the reference grid.
TEST(CardSheet, DesignerButtonsKeepCardAndReferenceInStep) {
  CardSheet card(5, 4), reference(5, 4);
  card.SetCellText(2, 2, "姓名");
  reference.SetCellText(2, 2, "姓名");
  reference.SetCellText(2, 3, "10");
  auto both = [&](auto op) {
    op(card);
    op(reference);
    ASSERT_EQ(card.RowCount(), reference.RowCount());
    ASSERT_EQ(card.ColumnCount(), reference.ColumnCount());
  };
  int row = 2, col = 2;  // the current cell
  // 上插入行: a row at the current row; the row above it gets style 53 across all columns.
  both([&](CardSheet& s) {
    s.InsertRows(row);
    s.SetStyle(row - 1, 1, row - 1, s.ColumnCount(), 53);
  });
  EXPECT_EQ(card.RowCount(), 6);
  EXPECT_EQ(card.CellText(3, 2), "姓名");
  EXPECT_EQ(reference.CellText(3, 3), "10");
  EXPECT_EQ(card.Cell(1, 4).style, 53);
  // 下插入行: a row below the current row, styled 53.
  both([&](CardSheet& s) {
    s.InsertRows(row + 1);
    s.SetStyle(row + 1, 1, row + 1, s.ColumnCount(), 53);
  });
  EXPECT_EQ(reference.Cell(3, 1).style, 53);
  // 前插入列 / 后插入列: style 63 from row 2 to the last row of the column beside.
  both([&](CardSheet& s) {
    s.InsertColumns(col);
    s.SetStyle(2, col - 1, s.RowCount(), col - 1, 63);
  });
  both([&](CardSheet& s) {
    s.InsertColumns(col + 1);
    s.SetStyle(2, col + 1, s.RowCount(), col + 1, 63);
  });
  EXPECT_EQ(card.ColumnCount(), 6);
  EXPECT_EQ(card.Cell(1, 1).style, 53);  // row 1 keeps what 上插入行 gave it
  EXPECT_EQ(card.Cell(2, 1).style, 63);
  EXPECT_EQ(card.Cell(7, 3).style, 63);
  EXPECT_EQ(card.CellText(4, 4), "姓名");
  // 合并行列 and 分开合并 from the current cell to the selection's end.
  both([&](CardSheet& s) { EXPECT_TRUE(s.Merge(4, 4, 5, 5)); });
  EXPECT_TRUE(card.IsMergedWithRight(4, 4));
  EXPECT_TRUE(reference.IsMergedWithRight(5, 4));
  both([&](CardSheet& s) {
    EXPECT_TRUE(s.Split(4, 4));
    s.SetStyle(4, 4, 5, 5, 63);
  });
  EXPECT_EQ(card.MergeAt(4, 4), nullptr);
  // 删除行 and 删除列 at the current cell.
  both([&](CardSheet& s) { s.DeleteRows(row); });
  both([&](CardSheet& s) { s.DeleteColumns(col); });
  EXPECT_EQ(card.RowCount(), 6);
  EXPECT_EQ(card.ColumnCount(), 5);
  EXPECT_EQ(card.CellText(3, 3), "姓名");
  EXPECT_EQ(reference.CellText(3, 4), "10");
  // Saving: the reference grid takes the card's metrics.
  card.SetRowHeight(3, 60);
  card.SetColumnWidth(4, 520);
  reference.CopyMetricsFrom(card);
  for (int r = 1; r <= card.RowCount(); ++r) EXPECT_EQ(reference.RowHeight(r), card.RowHeight(r));
  for (int c = 1; c <= card.ColumnCount(); ++c)
    EXPECT_EQ(reference.ColumnWidth(c), card.ColumnWidth(c));
  // A smaller sheet takes what it has room for.
  CardSheet small(2, 2);
  small.CopyMetricsFrom(card);
  EXPECT_EQ(small.RowHeight(2), card.RowHeight(2));
  EXPECT_EQ(small.ColumnWidth(2), card.ColumnWidth(2));
}

// The record card finds its photo, number and clause rows by the reference grid's descriptors.
TEST(DefaultCard, FollowsTheRecordCardConventions) {
  CardSheet card, ref;
  std::string error;
  ASSERT_TRUE(card.Load(DefaultCardFile(), &error)) << error;
  ASSERT_TRUE(ref.Load(DefaultReferenceFile(), &error)) << error;
  ASSERT_EQ(card.RowCount(), ref.RowCount());
  ASSERT_EQ(card.ColumnCount(), ref.ColumnCount());

  int firstClauseRow = 0, photoRow = 0, numberRow = 0, numberCol = 0;
  for (int r = 1; r <= ref.RowCount() && !firstClauseRow; ++r)
    for (int c = 1; c <= ref.ColumnCount(); ++c) {
      const std::string& d = ref.CellText(r, c);
      if (d == "12" && ref.CellText(r, c - 1) != "部门") {
        firstClauseRow = r;
        break;
      }
      if (d == "照片") photoRow = r;
      if (d == "档案编号") numberRow = r, numberCol = c + 1;
    }
  EXPECT_GT(photoRow, 0);
  EXPECT_GT(numberRow, 0);
  ASSERT_GT(firstClauseRow, photoRow);
  EXPECT_EQ(ref.CellText(firstClauseRow, 1), "个人简历");
  EXPECT_EQ(ref.CellText(ref.RowCount(), 1), "培训记录");
  EXPECT_EQ(card.CellText(numberRow, numberCol), "");
  EXPECT_FALSE(card.Cell(numberRow, numberCol).readOnly);
  EXPECT_EQ(card.Cell(numberRow, numberCol).mark, 1);
  EXPECT_TRUE(card.Cell(numberRow, numberCol - 1).readOnly);

  // Every field of the default design has a label cell followed by its value cell.
  for (const auto& f : DefaultCardFields()) {
    bool found = false;
    for (int r = 2; r < firstClauseRow && !found; ++r)
      for (int c = 1; c < ref.ColumnCount() && !found; ++c)
        found = ref.CellText(r, c) == f.name && ref.CellText(r, c + 1) == f.typeCode &&
                card.CellText(r, c + 1).empty();
    EXPECT_TRUE(found) << GbkToUtf8(f.name);
  }
  // Clause value cells span the rest of the row.
  EXPECT_TRUE(card.IsMergedWithRight(firstClauseRow, 2));
}

TEST(DefaultCard, DesignAndUseMarking) {
  CardSheet card, ref;
  BuildDefaultCard(DefaultCardFields(), DefaultCardClauses(), &card, &ref);
  MarkCardCellsForDesign(&card, ref);
  EXPECT_FALSE(card.Cell(2, 1).readOnly);
  EXPECT_EQ(card.Cell(2, 1).mark, 0);
  EXPECT_EQ(card.Cell(2, 2).mark, 1);
  EXPECT_EQ(card.Cell(2, 7).pictureMode, 1);
  MarkCardCellsForUse(&card, ref);
  EXPECT_TRUE(card.Cell(2, 1).readOnly);
  EXPECT_FALSE(card.Cell(2, 7).readOnly);
  EXPECT_EQ(card.Cell(2, 7).pictureMode, 3);
}

TEST(DefaultCard, FilesAreWrittenOnlyWhenTheCardIsMissing) {
  testing::TempFolder hr;
  std::string error;
  // czy.grd alone does not count: both are rewritten so that they match.
  ASSERT_TRUE(WriteWholeFile(hr.File("czy.grd"), "stale", &error)) << error;
  ASSERT_TRUE(WriteDefaultCardFilesIfMissing(hr.Path(), &error)) << error;
  CardSheet card, ref;
  ASSERT_TRUE(LoadCardSheetFile(hr.File("drk.grd"), &card, &error)) << error;
  ASSERT_TRUE(LoadCardSheetFile(hr.File("czy.grd"), &ref, &error)) << error;
  EXPECT_EQ(card.RowCount(), ref.RowCount());

  // An existing card is left alone, even a changed one.
  card.SetCellText(2, 2, "改过");
  ASSERT_TRUE(SaveCardSheetFile(hr.File("drk.grd"), card, &error)) << error;
  ASSERT_TRUE(WriteDefaultCardFilesIfMissing(hr.Path(), &error));
  CardSheet again;
  ASSERT_TRUE(LoadCardSheetFile(hr.File("drk.grd"), &again, &error));
  EXPECT_EQ(again.CellText(2, 2), "改过");

  EXPECT_FALSE(LoadCardSheetFile(hr.File("none.grd"), &again, &error));
  ASSERT_TRUE(WriteWholeFile(hr.File("bad.grd"), "KCSH\x01", &error));
  EXPECT_FALSE(LoadCardSheetFile(hr.File("bad.grd"), &again, &error));
  EXPECT_EQ(again.CellText(2, 2), "改过");
}

}  // namespace
}  // namespace kelvra
