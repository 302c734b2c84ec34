#include "payroll/rules/wage_account_set.h"

#include <algorithm>

#include "core/text/text.h"

namespace kelvra {

std::vector<std::string> WageAccountSet::Items() const {
  std::vector<std::string> items = earnings;
  items.insert(items.end(), deductions.begin(), deductions.end());
  return items;
}

std::string JoinBangList(const std::vector<std::string>& items) { return JoinText(items, "!"); }

std::vector<std::string> SplitBangList(std::string_view text) {
  if (text.empty()) return {};
  std::vector<std::string> out;
  for (std::string_view part : SplitAtByte(text, '!')) out.emplace_back(part);
  return out;
}

namespace {

bool HasSeparator(std::string_view text) {
  return FindText(text, "!") != std::string::npos || FindText(text, "&") != std::string::npos;
}

bool HasPathCharacter(std::string_view text) {
  for (const char* c : {"\\", "/", ":", "*", "?", "\"", "<", ">", "|"})
    if (FindText(text, c) != std::string::npos) return true;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return true;
  return FindText(text, "..") != std::string::npos || text.front() == '.' || text.back() == '.' ||
         text.front() == ' ' || text.back() == ' ';
}

}  // namespace

std::string CheckAccountSetName(std::string_view name, const std::vector<std::string>& otherNames) {
  if (TrimText(name).empty()) return "请填写帐套名称";
  if (HasSeparator(name)) return "帐套名称不能含有“!”或“&”";
  if (HasPathCharacter(name)) return "帐套名称不能含有\\ / : * ? \" < > | 或..等路径字符";
  if (std::find(otherNames.begin(), otherNames.end(), name) != otherNames.end())
    return "帐套名称已经存在";
  return {};
}

std::string CheckWageItemName(std::string_view item, const std::vector<std::string>& setItems) {
  if (TrimText(item).empty()) return "请填写栏目名称";
  if (HasSeparator(item)) return "栏目名称不能含有“!”或“&”";
  if (std::find(setItems.begin(), setItems.end(), item) != setItems.end()) return "栏目名称重复";
  return {};
}

std::string CheckAccountSet(const WageAccountSet& set, const std::vector<std::string>& otherNames) {
  std::string error = CheckAccountSetName(set.name, otherNames);
  if (!error.empty()) return error;
  std::vector<std::string> seen;
  for (const std::string& item : set.Items()) {
    error = CheckWageItemName(item, seen);
    if (!error.empty()) return error + "：" + item;
    seen.push_back(item);
  }
  for (const std::string& member : set.memberNames)
    if (HasSeparator(member)) return "职工姓名不能含有“!”或“&”：" + member;
  return {};
}

namespace {

WageAccountSet ReadCurrentSet(TableDatabase& db) {
  WageAccountSet set;
  set.name = db.GetText("帐套");
  set.memberNames = SplitBangList(db.GetText("姓名"));
  set.earnings = SplitBangList(db.GetText("加方"));
  set.deductions = SplitBangList(db.GetText("减方"));
  set.memberNumbers = SplitBangList(db.GetText("编号"));
  set.ledgerAccount = db.GetText("总账科目");
  set.detailAccount = db.GetText("明细科目");
  return set;
}

}  // namespace

bool ReadWageAccountSets(TableDatabase& db, const std::string& path, std::string_view password,
                         std::vector<WageAccountSet>* sets) {
  sets->clear();
  if (!db.Open(path, password)) return false;
  for (db.First(); !db.Eof(); db.Next())
    if (!db.IsDeleted()) sets->push_back(ReadCurrentSet(db));
  db.Close();
  return true;
}

std::optional<WageAccountSet> FindWageAccountSet(TableDatabase& db, const std::string& path,
                                                 std::string_view password, std::string_view name) {
  if (!db.Open(path, password)) return std::nullopt;
  std::optional<WageAccountSet> found;
  db.First();
  if (db.FindNext(TableCondition::Text("帐套", std::string(name)))) found = ReadCurrentSet(db);
  db.Close();
  return found;
}

bool StoreWageAccountSet(TableDatabase& db, const std::string& path, std::string_view password,
                         const WageAccountSet& set) {
  if (!db.Open(path, password)) return false;
  std::string ledger = set.ledgerAccount.empty() ? kDefaultLedgerAccount : set.ledgerAccount;
  std::string detail = set.detailAccount.empty() ? kDefaultDetailAccount : set.detailAccount;
  std::vector<std::pair<std::string, TableValue>> values = {
      {"帐套", set.name},
      {"姓名", JoinBangList(set.memberNames)},
      {"加方", JoinBangList(set.earnings)},
      {"减方", JoinBangList(set.deductions)},
      {"编号", JoinBangList(set.memberNumbers)},
      {"总账科目", ledger},
      {"明细科目", detail}};
  bool ok;
  db.First();
  if (db.FindNext(TableCondition::Text("帐套", set.name))) {
    ok = db.SetFields(values);
  } else {
    std::vector<TableValue> row;
    for (auto& [field, value] : values) row.push_back(value);
    ok = db.Append(row);
  }
  ok = db.Flush() && ok;
  return db.Close() && ok;
}

bool DeleteRecordsOfSet(TableDatabase& db, const std::string& path, std::string_view password,
                        std::string_view name, bool* found) {
  if (found) *found = false;
  if (!db.Open(path, password)) return false;
  db.First();
  uint32_t marked = db.DeleteMatching(TableCondition::Text("帐套", std::string(name)));
  if (found) *found = marked > 0;
  bool ok = marked == 0 || db.Purge();
  return db.Close() && ok;
}

std::vector<std::string> ReadLedgerAccounts(TableDatabase& db, const std::string& path,
                                            std::string_view password) {
  std::vector<std::string> accounts;
  if (!db.Open(path, password)) return accounts;
  for (db.First(); !db.Eof(); db.Next()) {
    if (db.IsDeleted()) continue;
    std::string account = db.GetText("总账科目");
    if (!account.empty()) accounts.push_back(std::move(account));
  }
  db.Close();
  return accounts;
}

}  // namespace kelvra
