// Operator table, login checks, rights test, group save and the group tree.
#include <gtest/gtest.h>

#include "core/crypto/password_hash.h"
#include "core/files/files.h"
#include "core/operators/login_rules.h"
#include "core/operators/operator_groups.h"
#include "core/operators/right_names.h"
#include "core/setup/first_run.h"
#include "core/table/table_open.h"
#include "core/tests/test_folder.h"
#include "core/text/text_convert.h"

namespace kelvra {
namespace {

using testing::TestFolder;

// Texts in the program are GBK; converting both sides of a comparison keeps the output of a failed
// check readable.
std::string U(const std::string& gbk) { return GbkToUtf8(gbk); }

// "億" is a two-byte character whose trail byte is "|".
const std::string kTrailBar = "億元";

TEST(BarList, SeparatorNeverMatchesATrailByte) {
  EXPECT_FALSE(ContainsBar(kTrailBar));
  EXPECT_TRUE(ContainsBar("a|b"));
  // A split by single bytes would cut inside the first character and give three pieces instead of
  // two.
  EXPECT_EQ(SplitBarList(kTrailBar + "|yyy").size(), 2u);
  EXPECT_EQ(U(GroupListCaption("管理员")), U("管理员"));
  // A group path is shown by its last piece only.
  EXPECT_EQ(U(GroupListCaption("总部|财务")), U("财务"));
  EXPECT_EQ(U(GroupListCaption(kTrailBar)), U(kTrailBar));
  // Joining keeps empty elements, because names, passwords and rights are matched by their
  // position in parallel lists.
  EXPECT_EQ(JoinBarList({"a", "", "b"}), "a||b");
}

TEST(Rights, FirstMatchDecidesAndShortFlagListsRefuse) {
  // Names and flags pair up by position. 数据备份 stands at positions 1 and 3 with the flags 0 and 1,
  // and 工资管理 at position 4 has no flag left, which counts as refused.
  GroupRights r = RightsFromLists("数据管理|数据备份|数据修复|数据备份|工资管理", "0|0|1|1");
  ASSERT_EQ(r.names.size(), 5u);
  ASSERT_EQ(r.flags.size(), 4u);
  struct Case {
    const char* name;
    bool granted;
  } cases[] = {
      {"数据备份", false},  // first occurrence (flag 0) decides over the later 1
      {"数据修复", true},   {"工资管理", false},  // the flags list is one element short
      {"数据修复 ", false},                       // an added blank is another name
      {"数据转移", false},                        // not in the list at all
      {"数据管理", false},                        // a caption holds "0"
  };
  for (const Case& c : cases)
    EXPECT_EQ(HasPermission(r.names, r.flags, c.name), c.granted) << U(c.name);
  EXPECT_FALSE(HasPermission({}, {}, "数据备份"));
  // Only "1" grants.
  GroupRights odd = RightsFromLists("数据备份|数据清理", "true|1 ");
  // The flag is compared as exact text, so neither a word for true nor a 1 with a blank after it
  // grants anything.
  EXPECT_FALSE(HasPermission(odd.names, odd.flags, "数据备份"));
  EXPECT_FALSE(HasPermission(odd.names, odd.flags, "数据清理"));
}

TEST(Rights, ModuleButtonsTestTheirRightsAndTravelNone) {
  const char* expected[] = {"人事档案", "工资管理", "数据备份", "数据修复",
                            "数据清理", "数据转移", "管理员权"};
  // Buttons count from 1 while the array counts from 0. Numbers outside 1 to 7, such as the 0 and
  // 8 below, give an empty name.
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(U(ModuleRightName(i)), U(expected[i - 1])) << i;
  EXPECT_EQ(ModuleRightName(8), "");
  EXPECT_EQ(ModuleRightName(0), "");
  // The full administrator lists grant every button's right.
  std::string names, flags;
  FullRightLists(&names, &flags);
  GroupRights all = RightsFromLists(names, flags);
  // Ties the two sources of names together: a right renamed in only one of them would shut the
  // full administrator out of that button.
  for (int i = 1; i <= 7; ++i)
    EXPECT_TRUE(HasPermission(all.names, all.flags, ModuleRightName(i))) << i;
}

TEST(LoginChecks, RunInTheirOrder) {
  const std::string hash = HashPassword("Secret", 1000);
  const std::vector<std::string> stored = {hash, ""};
  // The first check that fails decides the message, so a form with nothing filled in is asked for
  // the group alone. Missing entries come with icon 0 and a failed password with 48. A position
  // outside the stored list gets the same answer as a wrong password.
  struct Case {
    std::string group, name, typed;
    int index;
    const char* message;
    int icon;
  } cases[] = {
      {"", "", "", -1, "请填写分组名称", 0},
      {"管理员", "", "", -1, "请填写用户名称", 0},
      {"管理员", "yyy", "", 0, "请填写密码", 0},
      {"管理员", "yyy", "secret", 0, "密码错误", 48},   // case-sensitive
      {"管理员", "yyy", "Secret ", 0, "密码错误", 48},  // nothing trimmed
      {"管理员", "zzz", "Secret", 1, "密码错误", 48},   // an empty stored value never matches
      {"管理员", "zzz", hash, 1, "密码错误", 48},       // nor does the hash typed as text
      {"管理员", "yyy", "Secret", 5, "密码错误", 48},   // position past the list
      {"管理员", "yyy", "Secret", 0, "", 0},
  };
  for (const Case& c : cases) {
    CheckMessage m = CheckLogin(c.group, c.name, c.typed, c.index, stored);
    EXPECT_EQ(U(m.text), U(c.message)) << U(c.typed);
    EXPECT_EQ(m.icon, c.icon);
  }
}

TEST(LoginChecks, APasswordStoredAsTypedMatchesOnlyItself) {
  // An operator table from an earlier installation keeps the passwords as typed.
  const std::vector<std::string> stored = {"915", "億元", ""};
  // The comparison takes the whole text: a longer text, a shorter one, an added blank or the first
  // half of a two-character password all fail. An empty stored value matches nothing, and an empty
  // entry is refused even where a password is stored.
  struct Case {
    std::string typed;
    int index;
    bool ok;
  } cases[] = {
      {"915", 0, true},  {"9150", 0, false}, {"91", 0, false}, {"915 ", 0, false},
      {"億元", 1, true}, {"億", 1, false},   {"", 0, false},   {"915", 2, false},
  };
  for (const Case& c : cases) {
    CheckMessage m = CheckLogin("管理员", "yyy", c.typed, c.index, stored);
    EXPECT_EQ(m.Ok(), c.ok) << U(c.typed) << " at " << c.index;
  }
  EXPECT_TRUE(StoredInTheClear("915"));
  // An empty value counts as neither clear text nor hash; it is the mark of an operator who cannot
  // log in.
  EXPECT_FALSE(StoredInTheClear(""));
  EXPECT_FALSE(StoredInTheClear(HashPassword("915", 1000)));
  // The current password check of the change accepts it too.
  size_t pos = 9;
  // The starting 9 is no valid position here, so the 1 found afterwards must come from the check,
  // which hands back where the name stands in the list.
  EXPECT_TRUE(CheckPasswordChange(0, "李四", "lisi", "张三|李四", "zs|lisi", &pos).Ok());
  EXPECT_EQ(pos, 1u);
}

TEST(PasswordChange, ChecksAndReplacesTheFirstOfEqualNames) {
  const std::string a = HashPassword("aa", 1000), b = HashPassword("bb", 1000);
  // The name 张三 occurs twice with different passwords, so the position found decides which
  // password is tested and later replaced.
  const std::string names = "张三|李四|张三";
  const std::string passwords = a + "|" + b + "|" + b;
  size_t pos = 99;
  EXPECT_EQ(U(CheckPasswordChange(-1, "张三", "aa", names, passwords, &pos).text),
            U("请选择一个分组"));
  EXPECT_EQ(U(CheckPasswordChange(0, "", "aa", names, passwords, &pos).text), U("请选择一个姓名"));
  EXPECT_EQ(U(CheckPasswordChange(0, "张三", "", names, passwords, &pos).text),
            U("请填写现有密码"));
  CheckMessage none = CheckPasswordChange(0, "王五", "aa", names, passwords, &pos);
  EXPECT_EQ(U(none.text), U("用户不存在"));
  EXPECT_EQ(none.icon, 16);
  // The second 张三 has "bb", but the first decides.
  CheckMessage wrong = CheckPasswordChange(0, "张三", "bb", names, passwords, &pos);
  // Accepting the password of the second entry here would let the change that follows overwrite
  // the first entry, which belongs to another password.
  EXPECT_EQ(U(wrong.text), U("现有密码错误"));
  EXPECT_EQ(wrong.icon, 16);
  ASSERT_TRUE(CheckPasswordChange(0, "张三", "aa", names, passwords, &pos).Ok());
  EXPECT_EQ(pos, 0u);

  std::string list;
  // Only the piece at the position is hashed anew; the others must come through byte for byte,
  // since a stored hash cannot be turned back into its password.
  ASSERT_TRUE(ReplacePasswordAt(passwords, pos, "new", &list));
  std::vector<std::string> p = SplitBarList(list);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_TRUE(VerifyPassword("new", p[0]));
  EXPECT_EQ(p[1], b);
  EXPECT_EQ(p[2], b);
  // An empty new password locks the operator out.
  ASSERT_TRUE(ReplacePasswordAt(passwords, 1, "", &list));
  EXPECT_EQ(list, a + "||" + b);
  // Splitting must keep the empty piece in the middle. If it were dropped, b would move up to
  // position 1 and "bb" would log in.
  EXPECT_FALSE(CheckLogin("g", "李四", "bb", 1, SplitBarList(list)).Ok());
  // A "|" in the new password is refused.
  EXPECT_EQ(U(CheckNewPassword("a|b").text), U(kBarRefusedText));
  // The trail byte of the first character looks like a separator but is part of a character, so
  // this password is allowed.
  EXPECT_TRUE(CheckNewPassword(kTrailBar).Ok());
}

TEST(LoginKeys, ActOnlyWhileThePasswordBoxLacksTheFocus) {
  EXPECT_EQ(LoginKeyCommand('O', false), 1);
  EXPECT_EQ(LoginKeyCommand('B', false), 2);
  EXPECT_EQ(LoginKeyCommand('C', false), 3);
  EXPECT_EQ(LoginKeyCommand('X', false), 0);
  // With the focus in the password box the same letters are part of the password being typed and
  // must not trigger a command.
  for (int k : {'O', 'B', 'C'}) EXPECT_EQ(LoginKeyCommand(k, true), 0);
  EXPECT_EQ(U(StatusText("管理员", "yyy")), U("分 组：管理员    姓 名：yyy"));
}

// A program folder after the first-run setup, with the installation's keys.
class OperatorTable : public ::testing::Test {
 protected:
  // Each test gets its own folder, keys and operator table. The keys must be built before the
  // first-run setup, which creates the table with them, and every later open needs the same pair.
  void SetUp() override {
    KeyMaterial m = DefaultKeyMaterial();
    std::vector<std::string> stored;
    ASSERT_TRUE(BuildKeyTable(m.source, &stored, m.selector, &keys.keyText));
    // Element 0 of the key table belongs to the ini password and element 1 to the tables. Using
    // at() makes a short list throw instead of reading past its end.
    keys.storedTablePassword = stored.at(1);
    ASSERT_TRUE(SetUpFirstRun(prog.path(), "rgk", keys));
    table = prog / "rgk\\pswd.edb";
  }
  std::vector<OperatorGroupRow> Rows() {
    std::vector<OperatorGroupRow> rows;
    // The helper returns a value, so it cannot use ASSERT, which needs a void function. On a
    // failed read the caller goes on with whatever rows came back.
    EXPECT_TRUE(ReadOperatorGroups(db, table, keys, &rows)) << U(db.LastError());
    return rows;
  }
  // Gives a record with all rights and no operators; tests overwrite the parts they are about.
  GroupRecordInput Input(const std::string& group) {
    GroupRecordInput in;
    in.group = group;
    FullRightLists(&in.rightNames, &in.rightFlags);
    return in;
  }
  // Members are destroyed in reverse order, so the database object goes before the folder its
  // tables lie in.
  TestFolder prog{"operators"};
  ModuleKeys keys;
  TableDatabase db;
  std::string table;
};

TEST_F(OperatorTable, FirstRunAdministratorLogsInWithTheDefaultPassword) {
  std::vector<OperatorGroupRow> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(U(rows[0].group), U("管理员"));
  EXPECT_EQ(rows[0].names, "yyy");
  // With a single operator the password list has no separator, which is why the whole field can be
  // tested as one hash.
  EXPECT_TRUE(IsPasswordHash(rows[0].passwords));
  EXPECT_TRUE(CheckLogin(rows[0].group, "yyy", "915", 0, SplitBarList(rows[0].passwords)).Ok());
  GroupRights r = LoadGroupRights(db, table, keys, "管理员");
  EXPECT_EQ(r.names.size(), 10u);
  EXPECT_TRUE(HasPermission(r.names, r.flags, "管理员权"));
  // An unknown group and a table that does not exist both end in empty lists, and empty lists
  // grant nothing.
  EXPECT_TRUE(LoadGroupRights(db, table, keys, "营业员").names.empty());
  EXPECT_TRUE(LoadGroupRights(db, prog / "rgk\\none.edb", keys, "管理员").names.empty());
}

TEST_F(OperatorTable, SaveGroupReplacesItsRecordAndKeepsUntouchedHashes) {
  const std::string adminHash = Rows()[0].passwords;
  GroupRecordInput in = Input("营业员");
  // An operator row holds the name, the stored hash, whether the password was retyped, and the
  // typed text. 李四 is retyped as empty and so gets an empty stored password.
  in.operators = {{"张三", "", true, "zs1"}, {"李四", "", true, ""}};
  // Only position 1 is granted, which is 数据备份 in the full list; the checks below rely on that
  // order.
  in.rightFlags = "0|1|0|0|0|0|0|0|0|0";
  ASSERT_EQ(SaveGroup(db, prog.path(), table, keys, in), SaveGroupResult::Saved);
  EXPECT_TRUE(IsRegularFile(prog / "lsk\\lsqx.edb"));

  std::vector<OperatorGroupRow> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(U(rows[1].group), U("营业员"));
  EXPECT_EQ(U(rows[1].names), U("张三|李四"));
  std::vector<std::string> p = SplitBarList(rows[1].passwords);
  ASSERT_EQ(p.size(), 1u);  // "hash|": the empty last element is no piece
  EXPECT_TRUE(CheckLogin("营业员", "张三", "zs1", 0, p).Ok());
  // The list has one piece, so position 1 lies past its end. The login has to treat this like an
  // empty password and not read beyond the list.
  EXPECT_FALSE(CheckLogin("营业员", "李四", "x", 1, p).Ok());
  GroupRights r = LoadGroupRights(db, table, keys, "营业员");
  EXPECT_TRUE(HasPermission(r.names, r.flags, "数据备份"));
  EXPECT_FALSE(HasPermission(r.names, r.flags, "数据清理"));

  // Saving again: one record per group, the group moves to the end, an untouched row keeps its
  // stored hash, a retyped one gets a fresh hash.
  GroupRecordInput again = Input("管理员");
  again.operators = {{"yyy", adminHash, false, ""}, {"王五", "", true, "ww"}};
  ASSERT_EQ(SaveGroup(db, prog.path(), table, keys, again), SaveGroupResult::Saved);
  // The second save of the same input would leave a duplicate of the group if saving merely
  // appended; the row count below must stay at 2.
  ASSERT_EQ(SaveGroup(db, prog.path(), table, keys, again), SaveGroupResult::Saved);
  rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(U(rows[0].group), U("营业员"));
  EXPECT_EQ(U(rows[1].group), U("管理员"));
  p = SplitBarList(rows[1].passwords);
  ASSERT_EQ(p.size(), 2u);
  // The row for yyy was not flagged as retyped, so its hash is copied. Hashing it again would lock
  // the operator out, because the typed password would no longer match.
  EXPECT_EQ(p[0], adminHash);
  EXPECT_TRUE(CheckLogin("管理员", "王五", "ww", 1, p).Ok());
}

TEST_F(OperatorTable, GroupDetailsAndPasswordWriteGoThroughTheRules) {
  GroupRecordInput in = Input("营业员");
  in.operators = {{"张三", "", true, "zs1"}, {"李四", "", true, ""}};
  in.rightFlags = "0|1|0|0|0|0|0|0|0|0";
  ASSERT_EQ(SaveGroup(db, prog.path(), table, keys, in), SaveGroupResult::Saved);

  GroupDetails d;
  ASSERT_TRUE(ReadGroupDetails(db, table, keys, "营业员", &d));
  EXPECT_EQ(U(JoinBarList(d.names)), U("张三|李四"));
  ASSERT_EQ(d.passwordHashes.size(), 1u);
  EXPECT_TRUE(IsPasswordHash(d.passwordHashes[0]));
  ASSERT_EQ(d.rightFlags.size(), 10u);
  // Here the flags arrive as true or false, in the same positions as the "0|1|0..." text that was
  // saved.
  EXPECT_TRUE(d.rightFlags[1]);
  EXPECT_FALSE(d.rightFlags[0]);
  EXPECT_FALSE(ReadGroupDetails(db, table, keys, "无此组", &d));
  // The details still held 营业员 from the earlier read, so the failed lookup must have cleared them.
  EXPECT_TRUE(d.names.empty());

  // The password list is written only into the record that still holds the group.
  const std::string list = HashPassword("new1") + "|" + HashPassword("new2");
  // Record positions count from 0 here. The group name is compared as well as the position, since
  // a save moves its group to the end and a position read earlier may by then belong to another
  // group.
  EXPECT_FALSE(WriteGroupPasswords(db, table, keys, 0, "营业员", list));  // record 1 is 管理员
  EXPECT_FALSE(WriteGroupPasswords(db, table, keys, 5, "营业员", list));  // past the end
  EXPECT_FALSE(WriteGroupPasswords(db, prog / "rgk\\none.edb", keys, 1, "营业员", list));
  ASSERT_TRUE(WriteGroupPasswords(db, table, keys, 1, "营业员", list));
  const std::vector<OperatorGroupRow> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  // The list is stored exactly as handed in, so the caller has to hash the passwords beforehand.
  EXPECT_EQ(rows[1].passwords, list);
  EXPECT_TRUE(CheckLogin("营业员", "李四", "new2", 1, SplitBarList(rows[1].passwords)).Ok());
  EXPECT_TRUE(CheckLogin("管理员", "yyy", "915", 0, SplitBarList(rows[0].passwords)).Ok());
}

TEST_F(OperatorTable, SaveGroupCarriesTheFirstRecordsReservedBytes) {
  ASSERT_TRUE(OpenDataTable(db, table, keys.storedTablePassword, keys.keyText));
  // The length is given explicitly because the value contains a zero byte, at which a plain C
  // string would end after one byte.
  ASSERT_TRUE(db.SetValue("备用", TableValue::Bytes(std::string("\x01\x00\x7f", 3))));
  ASSERT_TRUE(db.Close());
  ASSERT_EQ(SaveGroup(db, prog.path(), table, keys, Input("营业员")), SaveGroupResult::Saved);
  ASSERT_TRUE(OpenDataTable(db, table, keys.storedTablePassword, keys.keyText));
  // GoTo counts from 1, unlike recordIndex, so this is the newly appended group after the
  // administrator's record.
  ASSERT_TRUE(db.GoTo(2));
  EXPECT_EQ(db.GetText("备用"), std::string("\x01\x00\x7f", 3));
  // Only the reserved bytes are carried over; this field stays empty in the new record.
  EXPECT_EQ(db.GetText("单位"), "");
  db.Close();
}

TEST_F(OperatorTable, FailedAppendRestoresTheGroupsRecord) {
  const std::vector<OperatorGroupRow> before = Rows();
  GroupRecordInput in = Input("管理员");
  in.operators = {{"yyy", before[0].passwords, false, ""}};
  // With all flags at 0 the new record could be told from the old one: the right tested at the end
  // is granted only if the old record survived.
  in.rightFlags = "0|0|0|0|0|0|0|0|0|0";
  // Stands in for the append step of SaveGroup, so that the save fails after the group's old
  // record has been dealt with.
  auto failing = [](TableDatabase&, const std::vector<TableValue>&) { return false; };
  EXPECT_EQ(SaveGroup(db, prog.path(), table, keys, in, failing), SaveGroupResult::NotAppended);
  const std::vector<OperatorGroupRow> after = Rows();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].passwords, before[0].passwords);
  GroupRights r = LoadGroupRights(db, table, keys, "管理员");
  EXPECT_TRUE(HasPermission(r.names, r.flags, "管理员权"));
}

TEST_F(OperatorTable, FailedPurgePutsTheOldRecordBackAndSaysSo) {
  const std::vector<OperatorGroupRow> before = Rows();
  GroupRecordInput in = Input("管理员");
  in.operators = {{"yyy", "", true, "changed"}};
  in.rightFlags = "0|0|0|0|0|0|0|0|0|0";
  auto failing = [](TableDatabase&) { return false; };
  // The empty argument leaves the append step as it is and only the purge fails. The result is
  // still NotAppended, because the caller is left with the old data.
  EXPECT_EQ(SaveGroup(db, prog.path(), table, keys, in, {}, failing), SaveGroupResult::NotAppended);
  const std::vector<OperatorGroupRow> after = Rows();
  // One row means that the old record is neither lost nor doubled by the new one. Its hash and the
  // login below show which of the two remained.
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].passwords, before[0].passwords);
  EXPECT_TRUE(CheckLogin("管理员", "yyy", "915", 0, SplitBarList(after[0].passwords)).Ok());
  GroupRights r = LoadGroupRights(db, table, keys, "管理员");
  EXPECT_TRUE(HasPermission(r.names, r.flags, "管理员权"));
}

TEST_F(OperatorTable, ReadersPassOverRecordsMarkedDeleted) {
  // A marked record of the group ahead of its live one, as an interrupted save leaves them.
  const std::string hash = HashPassword("live", 1000);
  ASSERT_TRUE(OpenDataTable(db, table, keys.storedTablePassword, keys.keyText));
  // Deleting only marks the record. It keeps its place in the file until a purge, so the record
  // appended next gets index 1.
  ASSERT_TRUE(db.DeleteCurrent());
  // The values follow the field order: group, names, passwords, right names, flags. The two
  // remaining fields are not given.
  ASSERT_TRUE(db.Append({TableValue("管理员"), TableValue("yyy"), TableValue(hash),
                         TableValue("管理员权"), TableValue("1")}));
  ASSERT_TRUE(db.Close());

  const std::vector<OperatorGroupRow> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].passwords, hash);
  // The index counts marked records too. Numbering only the live ones would give 0 and send a
  // later password write to the marked record.
  EXPECT_EQ(rows[0].recordIndex, 1u);
  GroupRights r = LoadGroupRights(db, table, keys, "管理员");
  EXPECT_EQ(r.names, std::vector<std::string>({"管理员权"}));
  GroupDetails d;
  ASSERT_TRUE(ReadGroupDetails(db, table, keys, "管理员", &d));
  EXPECT_EQ(d.passwordHashes, std::vector<std::string>({hash}));
  // A password change lands in the live record, never in the marked one.
  EXPECT_FALSE(WriteGroupPasswords(db, table, keys, 0, "管理员", "x"));
  ASSERT_TRUE(WriteGroupPasswords(db, table, keys, rows[0].recordIndex, "管理员", "y"));
  EXPECT_EQ(Rows()[0].passwords, "y");
}

TEST_F(OperatorTable, DamagedTableFailsEveryReaderWithTheStoresReason) {
  // Another group with longer lists, so that both files hold more than one page.
  GroupRecordInput in = Input("营业员");
  // Forty names and forty hashes fill the memo fields. The memo file must be longer than 4096
  // bytes, or the subtraction in the third case would wrap around.
  for (int i = 0; i < 40; ++i) in.operators.push_back({"职员" + std::to_string(i), "", true, "p"});
  ASSERT_EQ(SaveGroup(db, prog.path(), table, keys, in), SaveGroupResult::Saved);
  std::string tableBytes, memoBytes;
  ASSERT_TRUE(ReadWholeFile(table, &tableBytes, nullptr));
  ASSERT_TRUE(ReadWholeFile(MemoPathOf(table), &memoBytes, nullptr));
  struct Case {
    const char* what;
    std::string tableImage, memoImage;
  };
  // Changes a single bit and leaves the length alone, so the damage can be found only by checking
  // the page's content.
  auto flipLast = [](std::string b) {
    b.back() = static_cast<char>(b.back() ^ 0x40);
    return b;
  };
  Case cases[] = {
      {"a record page fails its check", flipLast(tableBytes), memoBytes},
      {"a memo page fails its check", tableBytes, flipLast(memoBytes)},
      {"the memo file is cut short", tableBytes, memoBytes.substr(0, memoBytes.size() - 4096)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are rewritten for each case, because the damage of the case before would
    // otherwise remain and hide what this one tests.
    ASSERT_TRUE(WriteWholeFile(table, c.tableImage, nullptr));
    ASSERT_TRUE(WriteWholeFile(MemoPathOf(table), c.memoImage, nullptr));
    std::vector<OperatorGroupRow> rows;
    EXPECT_FALSE(ReadOperatorGroups(db, table, keys, &rows));
    EXPECT_TRUE(rows.empty());
    // The store's own reason has to reach the caller, so that a damaged table is not mistaken for
    // one without groups.
    EXPECT_NE(db.LastError().find("损坏"), std::string::npos) << U(db.LastError());
    // This reader has no result to report a failure with; empty lists make a damaged table refuse
    // every right.
    EXPECT_TRUE(LoadGroupRights(db, table, keys, "营业员").names.empty());
    GroupDetails d;
    EXPECT_FALSE(ReadGroupDetails(db, table, keys, "营业员", &d));
    // After a failed read no record may stay current, or a later call could work on it.
    EXPECT_FALSE(db.HasCurrent());
  }
}

TEST_F(OperatorTable, SaveGroupRefusals) {
  struct Case {
    GroupRecordInput input;
    SaveGroupResult result;
  };
  GroupRecordInput barGroup = Input("总部|财务");
  GroupRecordInput barName = Input("营业员");
  barName.operators = {{"a|b", "", true, "x"}};
  GroupRecordInput barPassword = Input("营业员");
  barPassword.operators = {{"张三", "", true, "x|y"}};
  GroupRecordInput trailBar = Input(kTrailBar);                            // no "|" at all
  // Ten characters of two bytes, one backslash and six more characters make 20 + 1 + 12 = 33
  // bytes, over the 30 of the group field.
  GroupRecordInput tooLong = Input("一二三四五六七八九十\\一二三四五六");  // 33 bytes
  Case cases[] = {
      {Input(""), SaveGroupResult::NoGroup},    {barGroup, SaveGroupResult::BarRefused},
      {barName, SaveGroupResult::BarRefused},   {barPassword, SaveGroupResult::BarRefused},
      {tooLong, SaveGroupResult::GroupTooLong}, {trailBar, SaveGroupResult::Saved},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaveGroup(db, prog.path(), table, keys, c.input), c.result) << U(c.input.group);
  }
  // The administrator and the one accepted group; none of the refused inputs left a record.
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(U(SaveGroupMessage(SaveGroupResult::NoGroup)), U("请选择分组"));
  EXPECT_EQ(SaveGroupIcon(SaveGroupResult::NotAppended), 16);

  // The copy before the save cannot be made: nothing is saved.
  ASSERT_TRUE(DeleteFolderTree(prog / "lsk"));
  // A plain file now has the name of the backup folder, so the folder cannot be created and the
  // copy must fail.
  ASSERT_TRUE(WriteWholeFile(prog / "lsk", "a file where the folder belongs", nullptr));
  EXPECT_EQ(SaveGroup(db, prog.path(), table, keys, Input("新组")), SaveGroupResult::BackupFailed);
  EXPECT_EQ(U(SaveGroupMessage(SaveGroupResult::BackupFailed)), U("备份文件失败，数据不能保存"));
  // The copy comes before any change to the table, so a failed copy leaves the rows as they were.
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(OperatorTable, GroupTreeIsSavedWithPositionFlags) {
  const std::string tree = prog / "rgk\\ztfl.edb";
  const std::string scratch = prog / "lsk\\ggfl.dat";
  // Saves the nodes and reads them back from the table itself, so the checks see what was stored
  // and not the list that was passed in.
  auto saveAndRead = [&](std::vector<TreeNodeRecord> items) {
    EXPECT_TRUE(SaveCategoryTree(db, tree, keys, items, scratch));
    std::vector<TreeNodeRecord> back;
    EXPECT_TRUE(OpenDataTable(db, tree, keys.storedTablePassword, keys.keyText));
    for (db.First(); !db.Eof(); db.Next()) {
      TreeNodeRecord r;
      r.caption = db.GetText("标题");
      r.flag = static_cast<int32_t>(db.GetNumber("标志"));
      r.depth = static_cast<int32_t>(db.GetNumber("层次"));
      back.push_back(r);
    }
    db.Close();
    return back;
  };
  auto flags = [](const std::vector<TreeNodeRecord>& v) {
    std::vector<int> f;
    for (const auto& r : v) f.push_back(r.flag);
    return f;
  };
  std::vector<TreeNodeRecord> one = saveAndRead({{"管理员", 0, 0, 0, 9, 1}});
  // The flag comes from the position in the list: 3 for the first node, 0 for the last and 2 for
  // those between. A single node is both first and last and gets 3.
  EXPECT_EQ(flags(one), std::vector<int>({3}));
  EXPECT_EQ(flags(saveAndRead({{"管理员"}, {"营业员"}})), std::vector<int>({3, 0}));
  std::vector<TreeNodeRecord> four = saveAndRead({{"管理员", 0, 0, 0, 0, 1},
                                                  {"财务", 0, 0, 0, 0, 2},
                                                  {"出纳", 0, 0, 0, 0, 3},
                                                  {"营业员", 0, 0, 0, 0, 1}});
  EXPECT_EQ(flags(four), std::vector<int>({3, 2, 2, 0}));
  EXPECT_EQ(U(four[1].caption), U("财务"));
  EXPECT_EQ(four[2].depth, 3);
  std::string bytes;
  // The scratch file holds the same tree as a stream and must carry the flags set by the save, not
  // those of the input.
  ASSERT_TRUE(ReadWholeFile(scratch, &bytes, nullptr));
  std::vector<TreeNodeRecord> decoded;
  ASSERT_TRUE(DecodeTreeStream(bytes, &decoded, nullptr));
  EXPECT_EQ(flags(decoded), std::vector<int>({3, 2, 2, 0}));
  // Four nodes were stored before, so an empty result shows that a save replaces the old tree.
  EXPECT_TRUE(saveAndRead({}).empty());
}

}  // namespace
}  // namespace kelvra
