/*
 * Checks wage account sets and keeps them in a table, one record per set, with each list packed
 * into one text by "!". The checks return a message, empty when the input is accepted, and keep
 * the separators out of names so that a packed list splits back into the same names. Each table
 * function opens the table itself and closes it again before returning, so one TableDatabase can
 * serve call after call.
 */
#include "payroll/rules/wage_account_set.h"

#include <algorithm>

#include "core/table/schema_catalogue.h"
#include "core/table/text_fit.h"
#include "core/text/text.h"

namespace kelvra {

std::vector<std::string> WageAccountSet::Items() const {
  std::vector<std::string> items = earnings;
  items.insert(items.end(), deductions.begin(), deductions.end());
  return items;
}

std::string JoinBangList(const std::vector<std::string>& items) { return JoinText(items, "!"); }

// Empty text means no entries, not one empty entry. An empty part between separators is kept, so
// the entries after it hold their positions.
std::vector<std::string> SplitBangList(std::string_view text) {
  if (text.empty()) return {};
  std::vector<std::string> out;
  for (std::string_view part : SplitAtByte(text, '!')) out.emplace_back(part);
  return out;
}

namespace {

// "!" separates the entries of a list and "&" the rows of a stored month, so a name holding either
// would be split.
bool HasSeparator(std::string_view text) {
  return FindText(text, "!") != std::string::npos || FindText(text, "&") != std::string::npos;
}

// Needs a non-empty text, because front() and back() are undefined on an empty one;
// CheckAccountSetName refuses blank names first.
bool HasPathCharacter(std::string_view text) {
  for (const char* c : {"\\", "/", ":", "*", "?", "\"", "<", ">", "|"})
    if (FindText(text, c) != std::string::npos) return true;
  // The cast matters where char is signed: byte 0xD5 would be -43 there, and a two-byte character
  // would pass for a control character.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return true;
  return FindText(text, "..") != std::string::npos || text.front() == '.' || text.back() == '.' ||
         text.front() == ' ' || text.back() == ' ';
}

}  // namespace

// otherNames must leave out the set's own name when an existing set is checked, or it would clash
// with itself.
std::string CheckAccountSetName(std::string_view name, const std::vector<std::string>& otherNames) {
  if (TrimText(name).empty()) return "请填写帐套名称";
  if (HasSeparator(name)) return "帐套名称不能含有“!”或“&”";
  if (HasPathCharacter(name)) return "帐套名称不能含有\\ / : * ? \" < > | 或..等路径字符";
  std::string tooLong = TextFieldLimitMessage("帐套名称", name, SchemaTextWidth("gzzt", "帐套"));
  if (!tooLong.empty()) return tooLong;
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
  // Holds the items accepted so far, across earnings and deductions: 奖金 in both is refused when
  // the deduction comes up.
  std::vector<std::string> seen;
  for (const std::string& item : set.Items()) {
    error = CheckWageItemName(item, seen);
    if (!error.empty()) return error + "：" + item;
    seen.push_back(item);
  }
  for (const std::string& member : set.memberNames)
    if (HasSeparator(member)) return "职工姓名不能含有“!”或“&”：" + member;
  // An empty account is measured as its default, the text that StoreWageAccountSet writes in its
  // place.
  error = TextFieldLimitMessage("总账科目",
                                set.ledgerAccount.empty() ? kDefaultLedgerAccount : set.ledgerAccount,
                                SchemaTextWidth("gzzt", "总账科目"));
  if (!error.empty()) return error;
  return TextFieldLimitMessage("明细科目",
                               set.detailAccount.empty() ? kDefaultDetailAccount : set.detailAccount,
                               SchemaTextWidth("gzzt", "明细科目"));
}

namespace {

// The current record as a set; false when a field cannot be read (a damaged page or memo).
bool ReadCurrentSet(TableDatabase& db, WageAccountSet* set) {
  std::string members, earnings, deductions, numbers;
  if (!db.ReadText("帐套", &set->name) || !db.ReadText("姓名", &members) ||
      !db.ReadText("加方", &earnings) || !db.ReadText("减方", &deductions) ||
      !db.ReadText("编号", &numbers) || !db.ReadText("总账科目", &set->ledgerAccount) ||
      !db.ReadText("明细科目", &set->detailAccount))
    return false;
  set->memberNames = SplitBangList(members);
  set->earnings = SplitBangList(earnings);
  set->deductions = SplitBangList(deductions);
  set->memberNumbers = SplitBangList(numbers);
  return true;
}

// Takes the error text before closing, so that Close cannot disturb it, and returns false so that
// callers can return its result directly.
bool Failed(TableDatabase& db, std::string* error) {
  if (error) *error = db.LastError().empty() ? std::string("未知错误") : db.LastError();
  db.Close();
  return false;
}

}  // namespace

bool ReadWageAccountSets(TableDatabase& db, const std::string& path, std::string_view password,
                         std::vector<WageAccountSet>* sets, std::string* error) {
  sets->clear();
  if (error) error->clear();
  if (!db.Open(path, password)) return Failed(db, error);
  for (db.First(); !db.Eof(); db.Next()) {
    bool deleted = false;
    WageAccountSet set;
    // A record marked deleted is read no further, so damage in its fields does not fail the list.
    // Damage in a live one discards the sets already read, so a caller gets no partial list.
    if (!db.ReadDeleted(&deleted) || (!deleted && !ReadCurrentSet(db, &set))) {
      sets->clear();
      return Failed(db, error);
    }
    if (!deleted) sets->push_back(std::move(set));
  }
  db.Close();
  return true;
}

// Returns nothing both for an unknown name and for a failed read; only error, empty in the first
// case, tells them apart. The whole table is read, so a damaged live record also fails the search
// for another set.
std::optional<WageAccountSet> FindWageAccountSet(TableDatabase& db, const std::string& path,
                                                 std::string_view password, std::string_view name,
                                                 std::string* error) {
  if (error) error->clear();
  std::vector<WageAccountSet> sets;
  if (!ReadWageAccountSets(db, path, password, &sets, error)) return std::nullopt;
  for (WageAccountSet& s : sets)
    if (s.name == name) return std::move(s);
  return std::nullopt;
}

bool StoreWageAccountSet(TableDatabase& db, const std::string& path, std::string_view password,
                         const WageAccountSet& set, std::string* error) {
  if (error) error->clear();
  if (!db.Open(path, password)) return Failed(db, error);
  std::string ledger = set.ledgerAccount.empty() ? kDefaultLedgerAccount : set.ledgerAccount;
  std::string detail = set.detailAccount.empty() ? kDefaultDetailAccount : set.detailAccount;
  // The order is binding: Append below gets the values without their field names, so they must
  // stand in the order of the table's columns.
  std::vector<std::pair<std::string, TableValue>> values = {
      {"帐套", set.name},
      {"姓名", JoinBangList(set.memberNames)},
      {"加方", JoinBangList(set.earnings)},
      {"减方", JoinBangList(set.deductions)},
      {"编号", JoinBangList(set.memberNumbers)},
      {"总账科目", ledger},
      {"明细科目", detail}};
  // Every text against the table's own field before anything is written.
  if (std::string tooLong = OverlongTextMessage(db, values); !tooLong.empty()) {
    if (error) *error = tooLong;
    db.Close();
    return false;
  }
  bool ok;
  db.First();
  if (db.FindNext(TableCondition::Text("帐套", set.name))) {
    ok = db.SetFields(values);
  } else {
    std::vector<TableValue> row;
    for (auto& [field, value] : values) row.push_back(value);
    ok = db.Append(row);
  }
  if (ok && !db.TextsFit()) {
    if (error) *error = CutTextsMessage(db);
    ok = false;
  } else if (!ok && error) {
    *error = db.LastError();
  }
  // Flushes even after a failed write, but fills error only if nothing failed earlier, so the
  // first cause is the one reported.
  const bool flushed = db.Flush();
  if (!flushed && ok && error) *error = db.LastError();
  ok = flushed && ok;
  // Close stands to the left of && so that it runs even when ok is false.
  return db.Close() && ok;
}

// A name without records is a success with found false. found is set before the purge, so it can
// be true although the function returns false.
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

// An empty result stands for a table that cannot be opened as well as for one without accounts. An
// account shared by several sets is listed once for each.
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
