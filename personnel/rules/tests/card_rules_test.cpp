// The registration card's rules: places and editors found in the reference grid, bindings, the
// card filled from a person, the save checks, paging, the designer's steps on both sheets, the
// two card files written together, and the person's add, modify and delete.
#include "personnel/rules/card_rules.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/card/default_card.h"
#include "core/files/file_seam.h"
#include "core/files/files.h"
#include "core/files/journal.h"
#include "personnel/rules/card_records.h"
#include "personnel/rules/tests/save_sweep.h"

namespace kelvra::personnel::testing {
namespace {

struct DefaultCard {
  DefaultCard() { BuildDefaultCard(DefaultCardFields(), DefaultCardClauses(), &card, &reference); }
  CardSheet card, reference;
};

// Row and column of the first cell holding a text, (0, 0) when none.
std::pair<int, int> Where(const CardSheet& s, const std::string& text) {
  for (int r = 1; r <= s.RowCount(); ++r)
    for (int c = 1; c <= s.ColumnCount(); ++c)
      if (s.CellText(r, c) == text) return {r, c};
  return {0, 0};
}

TEST(CardPlaces, DefaultCardHasPhotoNumberAndClausesAfterTheDepartment) {
  DefaultCard d;
  CardPlaces p = FindCardPlaces(d.reference);
  EXPECT_EQ(std::make_pair(p.photoRow, p.photoCol), Where(d.reference, "照片"));
  auto number = Where(d.reference, "档案编号");
  EXPECT_EQ(std::make_pair(p.numberRow, p.numberCol),
            std::make_pair(number.first, number.second + 1));
  // 部门 carries "12" too but is no clause: the first clause is 个人简历's row.
  EXPECT_EQ(p.firstClauseRow, Where(d.reference, "个人简历").first);
  EXPECT_GT(p.firstClauseRow, Where(d.reference, "部门").first);
}

TEST(CardPlaces, ThePhotoFieldsTypeCodeBesideThePhotoCellIsNoClause) {
  CardSheet ref(4, 4);
  ref.SetCellText(2, 1, "档案编号");
  ref.SetCellText(2, 2, "10");
  ref.SetCellText(2, 3, "照片");
  ref.SetCellText(2, 4, "12");  // what binding 照片 in the designer leaves beside it
  ref.SetCellText(3, 1, "部门");
  ref.SetCellText(3, 2, "12");
  ref.SetCellText(4, 1, "个人简历");
  ref.SetCellText(4, 2, "12");
  CardPlaces p = FindCardPlaces(ref);
  EXPECT_EQ(p.firstClauseRow, 4);
  EXPECT_EQ(p.photoRow, 2);
  EXPECT_EQ(p.photoCol, 3);
  EXPECT_EQ(p.numberCol, 2);

  // Without clause cells: no clause row, and every cell but photo and department is a clause
  // cell for the editor.
  CardSheet plain(2, 4);
  plain.SetCellText(1, 1, "姓名");
  plain.SetCellText(1, 2, "10");
  plain.SetCellText(2, 1, "部门");
  plain.SetCellText(2, 2, "12");
  plain.SetCellText(1, 3, "照片");
  CardPlaces q = FindCardPlaces(plain);
  EXPECT_EQ(q.firstClauseRow, 0);
  EXPECT_EQ(EditorOfCell(plain, q, 1, 2), CellEditor::Clause);
  EXPECT_EQ(EditorOfCell(plain, q, 2, 2), CellEditor::Department);
  EXPECT_EQ(EditorOfCell(plain, q, 1, 3), CellEditor::Photo);
}

TEST(CardPlaces, EditorsFollowTheDescriptors) {
  DefaultCard d;
  CardPlaces p = FindCardPlaces(d.reference);
  auto value = [&](const char* label) {
    auto at = Where(d.reference, label);
    return EditorOfCell(d.reference, p, at.first, at.second + 1);
  };
  EXPECT_EQ(value("姓名"), CellEditor::Choice);
  EXPECT_EQ(value("出生年月"), CellEditor::Date);
  EXPECT_EQ(value("部门"), CellEditor::Department);
  EXPECT_EQ(value("家庭成员"), CellEditor::Clause);
  auto photo = Where(d.reference, "照片");
  EXPECT_EQ(EditorOfCell(d.reference, p, photo.first, photo.second), CellEditor::Photo);
  EXPECT_EQ(EditorOfCell(d.reference, p, 99, 1), CellEditor::None);
  for (auto [text, kind] :
       std::vector<std::pair<std::string, CellDescriptor>>{{"10", CellDescriptor::Text},
                                                           {"8", CellDescriptor::Date},
                                                           {"12", CellDescriptor::Memo},
                                                           {"6", CellDescriptor::Text},
                                                           {"照片", CellDescriptor::Photo},
                                                           {"", CellDescriptor::None},
                                                           {"0", CellDescriptor::None},
                                                           {"姓名", CellDescriptor::None}})
    EXPECT_EQ(DescriptorOf(text), kind) << U8(text);
}

TEST(CardPlaces, EditorWidthSpansMergedColumns) {
  CardSheet s(2, 4);
  for (int c = 1; c <= 4; ++c) s.SetColumnWidth(c, 260);
  EXPECT_EQ(CellEditorWidth(s, 1, 2, 4), 96);
  s.Merge(1, 2, 1, 4);
  EXPECT_EQ(CellEditorWidth(s, 1, 2, 4), 296);
  EXPECT_EQ(CellEditorWidth(s, 2, 2, 0), 100);
}

TEST(CardPlaces, MismatchedSheetsAreReported) {
  DefaultCard d;
  EXPECT_EQ(CheckCardMatch(d.card, d.reference), "");
  CardSheet shorter = d.reference;
  shorter.DeleteRows(2);
  EXPECT_NE(CheckCardMatch(d.card, shorter), "");
  EXPECT_NE(CheckCardMatch(CardSheet(), CardSheet()), "");
}

class CardPerson : public RosterFolder {
 protected:
  void SetUp() override {
    RosterFolder::SetUp();
    MakeRoster(3);
    fields = RosterFieldDefs(db, files);
    ASSERT_FALSE(fields.empty());
    bindings = CardBindings(d.card, d.reference, fields);
    places = FindCardPlaces(d.reference);
  }
  void SetValue(const char* label, const std::string& text) {
    auto at = Where(d.card, label);
    d.card.SetCellText(at.first, at.second + 1, text);
  }
  std::string ValueOf(const char* label) {
    auto at = Where(d.card, label);
    return d.card.CellText(at.first, at.second + 1);
  }
  CardFieldValues Values(const std::string& photo = "", const std::string& dept = "总部\\人事部") {
    return CardValues(d.card, bindings, fields, photo, dept);
  }
  std::string Field(const std::vector<std::pair<std::string, std::string>>& rec, const char* n) {
    for (auto& [k, v] : rec)
      if (k == n) return v;
    return "?";
  }
  DefaultCard d;
  CardFieldValues addValues;
  std::vector<FieldDef> fields;
  std::vector<CardBinding> bindings;
  CardPlaces places;
};

TEST_F(CardPerson, CardShowsThePersonAndWritesBackFieldByField) {
  PersonTexts person;
  ASSERT_TRUE(ReadPersonTexts(db, files, files.RosterPath(), 2, &person));
  EXPECT_FALSE(ReadPersonTexts(db, files, files.RosterPath(), 9, &person));
  FillCard(&d.card, fields, person);
  EXPECT_EQ(ValueOf("档案编号"), "A1002");
  EXPECT_EQ(ValueOf("姓名"), "职工2");
  EXPECT_EQ(ValueOf("部门"), "财务部");  // the last part of 总部\财务部
  EXPECT_EQ(ValueOf("出生年月"), person["出生年月"]);
  EXPECT_EQ(ValueOf("入本单位时间"), "");  // the store's empty date
  EXPECT_EQ(ValueOf("个人简历"), Resume(2));
  // Every bound field but 照片 has a binding; values come in table order.
  CardFieldValues v = Values("c:\\p.jpg", person["部门"]);
  EXPECT_EQ(v.front().first, "档案编号");
  EXPECT_EQ(Field(v, "照片"), "c:\\p.jpg");
  EXPECT_EQ(Field(v, "部门"), "总部\\财务部");
  EXPECT_EQ(CheckCardForSave(places, d.card), "");
}

TEST_F(CardPerson, SaveChecksNameTheFault) {
  SetValue("档案编号", "B1");
  SetValue("姓名", "新人");
  EXPECT_EQ(CheckCardForSave(places, d.card), "");
  for (const char* number : {"", "   "}) {
    SetValue("档案编号", number);
    EXPECT_EQ(U8(CheckCardForSave(places, d.card)), U8("档案编号不能为空，请填写")) << number;
  }
  CardPlaces none = places;
  none.numberRow = 0;
  EXPECT_NE(CheckCardForSave(none, d.card), "");
}

// Each typed text against its designed field in GBK bytes, before anything is written: a text
// over its field is refused with the field and its limit, for a new person and for a modified
// one, and the roster is left as it was; a text exactly at the limit in two-byte characters is
// stored whole.
TEST_F(CardPerson, TextsLongerThanTheirFieldsAreRefusedBeforeAnyWrite) {
  auto limit = [](const char* field, int width, int bytes) {
    return U8(std::string(field) + "最多" + std::to_string(width) +
              "个字节（一个汉字占2个字节），现在是" + std::to_string(bytes) + "个字节");
  };
  struct Case {
    const char* label;
    std::string value;
    std::string expected;
  };
  const auto before = Records(files.RosterPath());
  for (const Case& c : std::vector<Case>{
           {"档案编号", "12345678901", limit("档案编号", 10, 11)},
           {"档案编号", "一二三四五六", limit("档案编号", 10, 12)},
           {"姓名", std::string(21, 'x'), limit("姓名", 20, 21)},
           {"籍贯", "内蒙古自治区", limit("籍贯", 10, 12)},
           {"籍贯", "123456789一", limit("籍贯", 10, 11)}}) {
    d.card = DefaultCard().card;
    SetValue("档案编号", "B1");
    SetValue(c.label, c.value);
    EXPECT_EQ(U8(AddCardPerson(db, files, RosterView::kWholeRoster, Values())), c.expected) << U8(c.value);
    EXPECT_EQ(U8(ModifyCardPerson(db, files, RosterView::kWholeRoster, 0, Number(1), Values())), c.expected)
        << U8(c.value);
    EXPECT_EQ(Records(files.RosterPath()), before) << U8(c.value);
  }
  // At the limit: five two-byte characters in a field of 10 bytes.
  d.card = DefaultCard().card;
  SetValue("档案编号", "一二三四五");
  SetValue("籍贯", "内蒙古赤峰");
  ASSERT_EQ(AddCardPerson(db, files, RosterView::kWholeRoster, Values()), "");
  auto records = Records(files.RosterPath());
  ASSERT_EQ(records.size(), before.size() + 1);
  EXPECT_EQ(U8(Field(records.back(), "档案编号")), U8("一二三四五"));
  EXPECT_EQ(U8(Field(records.back(), "籍贯")), U8("内蒙古赤峰"));
  SetValue("籍贯", "黑龙江漠河");
  ASSERT_EQ(ModifyCardPerson(db, files, RosterView::kWholeRoster, 0, "一二三四五", Values()), "");
  EXPECT_EQ(U8(Field(Records(files.RosterPath()).back(), "籍贯")), U8("黑龙江漠河"));
}

// In the query view a query result of an older design with a narrower field: the text that fits
// the roster but not the query result is refused before either table is written (the store
// would otherwise cut it in the query result after the roster took it whole).
TEST_F(CardPerson, AQueryResultWithANarrowerFieldRefusesBeforeTheRosterIsWritten) {
  std::string design = kDefaultFieldDesignList;
  const std::string wide = "籍贯!10!10", narrow = "籍贯!10!6";
  design.replace(design.find(wide), wide.size(), narrow);
  ASSERT_TRUE(db.CreateTable(files.QueryResultPath(),
                             RosterFieldsOf(ParseFieldDesignList(design),
                                            ParseClauseList(kDefaultClauseList))));
  std::string password;
  ASSERT_TRUE(files.Password(&password));
  ASSERT_TRUE(db.Open(files.QueryResultPath()));
  ASSERT_TRUE(db.SetPassword(password));
  ASSERT_TRUE(db.Close());
  const auto roster = Records(files.RosterPath());
  SetValue("档案编号", "Q1");
  SetValue("籍贯", "内蒙古赤峰");
  const std::string expected = U8("籍贯最多6个字节（一个汉字占2个字节），现在是10个字节");
  EXPECT_EQ(U8(AddCardPerson(db, files, RosterView::kQueryResult, Values())), expected);
  EXPECT_EQ(U8(ModifyCardPerson(db, files, RosterView::kQueryResult, 0, Number(1), Values())), expected);
  EXPECT_EQ(Records(files.RosterPath()), roster);
  EXPECT_TRUE(Records(files.QueryResultPath()).empty());
  // What fits both goes into both.
  SetValue("籍贯", "漠河");
  ASSERT_EQ(AddCardPerson(db, files, RosterView::kQueryResult, Values()), "");
  EXPECT_EQ(U8(Field(Records(files.QueryResultPath()).at(0), "籍贯")), U8("漠河"));
  EXPECT_EQ(Records(files.RosterPath()).size(), roster.size() + 1);
}

TEST_F(CardPerson, AddRefusesAHeldNumberModifyToo) {
  SetValue("档案编号", "A1002");
  SetValue("姓名", "重复");
  EXPECT_EQ(AddCardPerson(db, files, RosterView::kWholeRoster, Values()), kDuplicateNumberText);
  EXPECT_EQ(Records(files.RosterPath()).size(), 3u);

  SetValue("档案编号", "B7");
  SetValue("出生年月", "1990年5月6日");
  ASSERT_EQ(AddCardPerson(db, files, RosterView::kWholeRoster, Values()), "");
  auto records = Records(files.RosterPath());
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(Field(records[3], "姓名"), "重复");
  EXPECT_EQ(Field(records[3], "出生年月"), "1990年5月6日");
  EXPECT_EQ(Field(records[3], "部门"), "总部\\人事部");
  // Saving the same card again is refused.
  EXPECT_EQ(AddCardPerson(db, files, RosterView::kWholeRoster, Values()), kDuplicateNumberText);

  // Modify: the person behind B7 changes; a number another person holds is refused.
  SetValue("档案编号", "A1001");
  EXPECT_EQ(ModifyCardPerson(db, files, RosterView::kWholeRoster, 0, "B7", Values()),
            kDuplicateNumberText);
  EXPECT_EQ(Records(files.RosterPath()), records);
  SetValue("档案编号", "B8");
  SetValue("姓名", "改名");
  ASSERT_EQ(ModifyCardPerson(db, files, RosterView::kWholeRoster, 0, "B7", Values()), "");
  records = Records(files.RosterPath());
  EXPECT_EQ(Field(records[3], "档案编号"), "B8");
  EXPECT_EQ(Field(records[3], "姓名"), "改名");
  EXPECT_EQ(ModifyCardPerson(db, files, RosterView::kWholeRoster, 0, "B7", Values()),
            kNotSavedText);
  EXPECT_EQ(ModifyCardPerson(db, files, RosterView::kWholeRoster, 0, "", Values()), kNotSavedText);

  // Delete by number; an empty number deletes nobody.
  EXPECT_EQ(DeleteCardPerson(db, files, RosterView::kWholeRoster, ""), "");
  EXPECT_EQ(Records(files.RosterPath()).size(), 4u);
  EXPECT_EQ(DeleteCardPerson(db, files, RosterView::kWholeRoster, "B8"), "");
  EXPECT_EQ(Records(files.RosterPath()).size(), 3u);
}

TEST_F(CardPerson, QueryViewWritesTheQueryResultToo) {
  ASSERT_TRUE(CopyFileOver(files.RosterPath(), files.QueryResultPath()));
  ASSERT_TRUE(CopyFileOver(MemoPathOf(files.RosterPath()), MemoPathOf(files.QueryResultPath())));
  SetValue("档案编号", "Q1");
  SetValue("姓名", "查询中");
  ASSERT_EQ(AddCardPerson(db, files, RosterView::kQueryResult, Values()), "");
  EXPECT_EQ(Records(files.QueryResultPath()).size(), 4u);
  SetValue("姓名", "查询改");
  ASSERT_EQ(ModifyCardPerson(db, files, RosterView::kQueryResult, 3, "Q1", Values()), "");
  EXPECT_EQ(Field(Records(files.QueryResultPath())[3], "姓名"), "查询改");
  ASSERT_EQ(DeleteCardPerson(db, files, RosterView::kQueryResult, "Q1"), "");
  EXPECT_EQ(Records(files.QueryResultPath()).size(), 3u);
  EXPECT_EQ(Records(files.RosterPath()).size(), 3u);
}

// The query result changed under the card (another query): the row the roster selects now holds
// someone else, whose record is left alone; the shown person's own query record is written.
TEST_F(CardPerson, QueryViewWritesThePersonShownNotTheRowSelected) {
  ASSERT_TRUE(CopyFileOver(files.RosterPath(), files.QueryResultPath()));
  ASSERT_TRUE(CopyFileOver(MemoPathOf(files.RosterPath()), MemoPathOf(files.QueryResultPath())));
  auto before = Records(files.QueryResultPath());
  ASSERT_EQ(before.size(), 3u);
  const std::string shown = Field(before[2], "档案编号"), other = Field(before[0], "档案编号");
  SetValue("档案编号", shown);
  SetValue("姓名", "改过");
  ASSERT_EQ(ModifyCardPerson(db, files, RosterView::kQueryResult, 0, shown, Values()), "");
  auto after = Records(files.QueryResultPath());
  EXPECT_EQ(Field(after[0], "档案编号"), other);
  EXPECT_EQ(Field(after[0], "姓名"), Field(before[0], "姓名"));
  EXPECT_EQ(Field(after[2], "姓名"), "改过");
  // Someone not in the result at all: the roster record only.
  ASSERT_TRUE(files.Open(db, files.QueryResultPath()));
  ASSERT_TRUE(db.GoTo(3));
  ASSERT_TRUE(db.DeleteCurrent());
  ASSERT_TRUE(db.Purge());
  ASSERT_TRUE(db.Close());
  SetValue("姓名", "再改");
  ASSERT_EQ(ModifyCardPerson(db, files, RosterView::kQueryResult, 0, shown, Values()), "");
  after = Records(files.QueryResultPath());
  ASSERT_EQ(after.size(), 2u);
  for (auto& rec : after) EXPECT_NE(Field(rec, "姓名"), "再改");
}

// A full disk at any write of an add or a modify: the roster holds the old or the whole new
// person afterwards, never a half-written one, and a reported success is one.
TEST_F(CardPerson, AWriteRefusedByAFullDiskLeavesTheOldOrTheWholeNewPerson) {
  SetValue("档案编号", "F1");
  SetValue("姓名", "满盘");
  using Snapshot = decltype(Records(files.RosterPath()));
  auto run = [&](const Snapshot& before, const std::function<std::string()>& write) -> Snapshot {
    std::vector<Snapshot> refused;
    Snapshot done;
    for (int n = 1; n < 200; ++n) {
      SetFileFailCountdown(uint64_t(n));
      const std::string out = write();
      SetFileFailCountdown(0);
      db.CloseAll();
      Snapshot now = Records(files.RosterPath());
      if (out.empty()) {
        done = now;
        EXPECT_GT(n, 1);
        break;
      }
      refused.push_back(now);
      // Start the next round from the old roster again.
      if (now != before) {
        EXPECT_EQ(DeleteCardPerson(db, files, RosterView::kWholeRoster, "F1"), "");
        if (before.size() == 4)
          EXPECT_EQ(AddCardPerson(db, files, RosterView::kWholeRoster, addValues), "");
      }
    }
    EXPECT_FALSE(done.empty());
    EXPECT_NE(done, before);
    for (const Snapshot& s : refused) EXPECT_TRUE(s == before || s == done);
    return done;
  };
  addValues = Values();
  const Snapshot before = Records(files.RosterPath());
  const Snapshot added =
      run(before, [&] { return AddCardPerson(db, files, RosterView::kWholeRoster, addValues); });
  ASSERT_EQ(added.size(), before.size() + 1);
  SetValue("姓名", "再改");
  const CardFieldValues changed = Values();
  const Snapshot modified = run(added, [&] {
    return ModifyCardPerson(db, files, RosterView::kWholeRoster, 0, "F1", changed);
  });
  EXPECT_EQ(Field(modified.back(), "姓名"), "再改");
}

TEST(CardPaging, ClampsToRowsThatExist) {
  struct Case {
    int selected, count, previous, next;
  };
  for (const Case& c : std::vector<Case>{{-1, 5, 0, 0},
                                         {0, 5, -1, 1},
                                         {2, 5, 1, 3},
                                         {4, 5, 3, -1},
                                         {7, 5, 4, 4},
                                         {0, 0, -1, -1},
                                         {0, 1, -1, -1}}) {
    EXPECT_EQ(PreviousRosterRow(c.selected, c.count), c.previous) << c.selected << "/" << c.count;
    EXPECT_EQ(NextRosterRow(c.selected, c.count), c.next) << c.selected << "/" << c.count;
  }
}

TEST(CardDesignSteps, RowsColumnsAndMergesKeepBothSheetsInStep) {
  DefaultCard d;
  CardDesign design{d.card, d.reference};
  const int rows = design.card.RowCount(), cols = design.card.ColumnCount();
  auto same = [&] {
    EXPECT_EQ(design.card.RowCount(), design.reference.RowCount());
    EXPECT_EQ(design.card.ColumnCount(), design.reference.ColumnCount());
  };
  ASSERT_TRUE(design.InsertRowAbove(3));
  same();
  EXPECT_EQ(design.card.Cell(2, 1).style, kRowLineStyle);
  ASSERT_TRUE(design.InsertRowBelow(3));
  same();
  EXPECT_EQ(design.card.Cell(4, 2).style, kRowLineStyle);
  ASSERT_TRUE(design.InsertColumnBefore(2));
  ASSERT_TRUE(design.InsertColumnAfter(4));
  same();
  EXPECT_EQ(design.card.Cell(3, 5).style, kBoxStyle);
  EXPECT_EQ(design.card.RowCount(), rows + 2);
  EXPECT_EQ(design.card.ColumnCount(), cols + 2);
  ASSERT_TRUE(design.DeleteRow(3));
  ASSERT_TRUE(design.DeleteRow(3));
  ASSERT_TRUE(design.DeleteColumn(5));
  ASSERT_TRUE(design.DeleteColumn(2));
  same();
  EXPECT_EQ(design.reference.CellText(2, 1), d.reference.CellText(2, 1));
  EXPECT_FALSE(design.DeleteRow(999));

  ASSERT_TRUE(design.Merge(2, 2, 3, 3));
  ASSERT_NE(design.reference.MergeAt(3, 3), nullptr);
  ASSERT_TRUE(design.Split(3, 3, 3, 3));
  EXPECT_EQ(design.card.MergeAt(2, 2), nullptr);
  EXPECT_EQ(design.reference.MergeAt(2, 2), nullptr);
  EXPECT_EQ(design.card.Cell(3, 3).style, kBoxStyle);
  EXPECT_FALSE(design.Split(3, 3, 3, 3));

  // Binding a date field and unbinding it again.
  design.PickField(3, 3, "出生年月", "8");
  EXPECT_EQ(design.card.CellText(3, 3), "出生年月");
  EXPECT_EQ(design.reference.CellText(3, 3), "出生年月");
  EXPECT_EQ(design.reference.CellText(3, 4), "8");
  design.PickField(3, 3, "", "");
  EXPECT_EQ(design.card.CellText(3, 3), "");
  EXPECT_EQ(design.reference.CellText(3, 3), "");
  EXPECT_EQ(design.reference.CellText(3, 4), "");
}

class CardFiles : public RosterFolder {};

TEST_F(CardFiles, BothFilesAreReplacedTogetherOrNeither) {
  ASSERT_TRUE(WriteDefaultCardFilesIfMissing(files.hrFolder, nullptr));
  CardDesign design;
  ASSERT_EQ(LoadCardFiles(files.hrFolder, &design.card, &design.reference), "");
  const CardDesign before = design;
  design.PickField(2, 2, kPhotoField, "12");
  design.card.SetColumnWidth(2, 500);
  ASSERT_EQ(SaveCardFiles(files.hrFolder, design), "");
  CardDesign loaded;
  ASSERT_EQ(LoadCardFiles(files.hrFolder, &loaded.card, &loaded.reference), "");
  EXPECT_EQ(loaded.reference.ColumnWidth(2), 500);
  EXPECT_EQ(loaded.card.Cell(2, 2).pictureMode, 3);
  EXPECT_FALSE(loaded.card.Cell(2, 2).readOnly);
  EXPECT_TRUE(loaded.card.Cell(2, 1).readOnly);  // a label
  EXPECT_EQ(loaded.card.Cell(2, 4).mark, 1);     // an empty value cell

  // czy.grd cannot be replaced (another program holds it): drk.grd stays as it was.
  std::string cardBytes;
  ASSERT_TRUE(ReadWholeFile(files.hrFolder + "\\drk.grd", &cardBytes, nullptr));
  SetFileChangeSeam([](FileChange change, const std::string& path) {
    return !(change == FileChange::kRename && path.size() >= 7 &&
             path.compare(path.size() - 7, 7, "czy.grd") == 0);
  });
  design = before;
  design.InsertRowBelow(2);
  const std::string refused = SaveCardFiles(files, design);
  SetFileChangeSeam({});
  EXPECT_NE(refused, "");
  std::string after;
  ASSERT_TRUE(ReadWholeFile(files.hrFolder + "\\drk.grd", &after, nullptr));
  EXPECT_EQ(after, cardBytes);
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(ListFolder(files.hrFolder, &entries));
  for (const FolderEntry& e : entries) EXPECT_EQ(e.name.find("~j"), std::string::npos) << e.name;
  EXPECT_FALSE(IsRegularFile(files.programFolder + "\\" + kJournalNoteName));
}

// The card designer's save writes drk.grd and czy.grd as one change: after a kill at any write
// and the next start, or with the disk refusing any write, both are old or both are new.
class CardFilesSweep : public SaveSweep {
 protected:
  void SetUp() override {
    SaveSweep::SetUp();
    ASSERT_TRUE(WriteDefaultCardFilesIfMissing(files.hrFolder, nullptr));
    ASSERT_EQ(LoadCardFiles(files.hrFolder, &design.card, &design.reference), "");
    design.PickField(2, 2, kPhotoField, "12");
    design.InsertRowBelow(3);
    const FolderBytes old = Snapshot();
    ASSERT_EQ(SaveCardFiles(files, design), "");
    const FolderBytes saved = Snapshot();
    card = saved.at("rsk\\drk.grd");
    reference = saved.at("rsk\\czy.grd");
    ASSERT_NE(card, old.at("rsk\\drk.grd"));
    Restore(old);
  }
  void ExpectNewData(const std::string& where) {
    FolderBytes now = Snapshot();
    EXPECT_EQ(now["rsk\\drk.grd"], card) << where;
    EXPECT_EQ(now["rsk\\czy.grd"], reference) << where;
  }
  CardDesign design;
  std::string card, reference;
};

TEST_F(CardFilesSweep, AKillAtAnyWriteLeavesBothFilesOldOrBothNew) {
  SweepKills([&](TableDatabase&) { return SaveCardFiles(files, design); },
             [&](const std::string& where) { ExpectNewData(where); }, false);
}

TEST_F(CardFilesSweep, AFullDiskAtAnyWriteLeavesBothOldAndSaysSo) {
  SweepFullDisk([&](TableDatabase&) { return SaveCardFiles(files, design); },
                [&](const std::string& where) { ExpectNewData(where); }, false);
}

TEST_F(CardFiles, DamagedOrMismatchedFilesAreReportedAndLeaveTheSheets) {
  ASSERT_TRUE(WriteDefaultCardFilesIfMissing(files.hrFolder, nullptr));
  CardSheet card(1, 1), reference(1, 1);
  CardSheet smaller(2, 2);
  ASSERT_TRUE(SaveCardSheetFile(files.hrFolder + "\\czy.grd", smaller, nullptr));
  EXPECT_NE(LoadCardFiles(files.hrFolder, &card, &reference), "");
  ASSERT_TRUE(WriteWholeFile(files.hrFolder + "\\czy.grd", "KCSH damaged", nullptr));
  EXPECT_NE(LoadCardFiles(files.hrFolder, &card, &reference), "");
  ASSERT_TRUE(DeleteFileAt(files.hrFolder + "\\drk.grd"));
  EXPECT_NE(LoadCardFiles(files.hrFolder, &card, &reference), "");
  EXPECT_EQ(card, CardSheet(1, 1));
  EXPECT_EQ(reference, CardSheet(1, 1));
}

}  // namespace
}  // namespace kelvra::personnel::testing
