// Wage account sets: one record of gzzt.edb per set (name, members, earning and deduction items,
// members' staff numbers, posting accounts), the "!" lists they are kept in, and the checks a
// set passes before it is stored.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/table/table_db.h"

namespace kelvra {

struct WageAccountSet {
  std::string name;                        // 帐套: the set's key
  std::vector<std::string> memberNames;    // 姓名
  std::vector<std::string> earnings;       // 加方, in wage-table column order
  std::vector<std::string> deductions;     // 减方
  std::vector<std::string> memberNumbers;  // 编号, parallel to memberNames
  std::string ledgerAccount;               // 总账科目
  std::string detailAccount;               // 明细科目
  int EarningCount() const { return static_cast<int>(earnings.size()); }
  // The wage table's item columns: the earnings, then the deductions.
  std::vector<std::string> Items() const;
};

inline constexpr const char* kDefaultLedgerAccount = "管理费用";
inline constexpr const char* kDefaultDetailAccount = "工资";

// A "!" list: items joined by one "!", nothing before the first or after the last; the empty
// list is the empty text and the empty text reads as no item.
std::string JoinBangList(const std::vector<std::string>& items);
std::vector<std::string> SplitBangList(std::string_view text);

// The checks of the set designer; each gives "" when the text is fine, else the message.
// A set name: not empty, no "!" or "&" (they separate the stored tables), no path characters
// (the name is part of a file name), within its field's bytes, not the name of another set.
std::string CheckAccountSetName(std::string_view name, const std::vector<std::string>& otherNames);
// An earning or deduction item: not empty, no "!" or "&", not already one of the set's items.
std::string CheckWageItemName(std::string_view item, const std::vector<std::string>& setItems);
// A whole set before it is stored: its name (against the other sets' names), every item, the
// member names (which are stored in "!" lists too) and the two accounts (as they will be
// stored, defaults applied) within their fields' bytes.
std::string CheckAccountSet(const WageAccountSet& set, const std::vector<std::string>& otherNames);

// The tables. Each routine opens the table, works and closes it; false when the table cannot
// be opened or read or a write fails, with the store's reason in *error when given.
bool ReadWageAccountSets(TableDatabase& db, const std::string& path, std::string_view password,
                         std::vector<WageAccountSet>* sets, std::string* error = nullptr);
// The first set of that name; nullopt when there is none or the table cannot be read (then
// *error, when given, holds the reason; it is emptied otherwise).
std::optional<WageAccountSet> FindWageAccountSet(TableDatabase& db, const std::string& path,
                                                 std::string_view password, std::string_view name,
                                                 std::string* error = nullptr);
// Overwrites the first record of the set's name, else appends one. Empty accounts are stored as
// "管理费用" and "工资", each on its own. A text longer than its field in the table is refused
// before anything is written; a store that still had to cut a text is a failure too.
bool StoreWageAccountSet(TableDatabase& db, const std::string& path, std::string_view password,
                         const WageAccountSet& set, std::string* error = nullptr);
// Deletes every record whose 帐套 is the name (in gzzt.edb, or the month records in gzjl.edb)
// and compacts the table; the table is rewritten beside the old one and swapped in whole.
// *found tells whether there was any.
bool DeleteRecordsOfSet(TableDatabase& db, const std::string& path, std::string_view password,
                        std::string_view name, bool* found = nullptr);

// Every non-empty 总账科目 of the account table zzkm.edb, in record order (the ledger accounts the
// set designer offers).
std::vector<std::string> ReadLedgerAccounts(TableDatabase& db, const std::string& path,
                                            std::string_view password);

}  // namespace kelvra
