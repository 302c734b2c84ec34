// The roster editor's reads and writes of one person: the record behind a roster row, and the
// add, modify and delete of the card's person in the roster (and, in the query view, in the
// query result). Every write is checked whole before the table is touched and is one record
// write, so a refused or failed write leaves the tables as they were.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "core/table/table_db.h"
#include "personnel/rules/card_rules.h"
#include "personnel/rules/roster_files.h"
#include "personnel/rules/roster_view.h"

namespace kelvra::personnel {

inline constexpr char kDuplicateNumberText[] = "编号重复，请修改";
inline constexpr char kNotSavedText[] = "尚未保存本条信息，请先保存";

// The fields of the roster table; empty when it does not open.
std::vector<FieldDef> RosterFieldDefs(TableDatabase& db, const RosterFiles& files);

// The texts of record `record` (from 1) of the table at `path`; false when there is none.
bool ReadPersonTexts(TableDatabase& db, const RosterFiles& files, const std::string& path,
                     uint32_t record, PersonTexts* person);

using CardFieldValues = std::vector<std::pair<std::string, std::string>>;

// Adds the person as a new roster record (and, in the query-result view, to the query result). Refused
// with kDuplicateNumberText when a record holds the number, and with the message naming the
// field and its limit when a text is longer in GBK bytes than its field in either table (checked
// before anything is written). "" or the message.
std::string AddCardPerson(TableDatabase& db, const RosterFiles& files, RosterView viewMode,
                          const CardFieldValues& values);

// Writes the person over the roster record holding `number` (and, in the query-result view, over the
// query-result record of that person: row `queryRow` (from 0) when it holds `number`, else the
// record that does). kNotSavedText when no record holds `number` (an empty number included);
// kDuplicateNumberText when the card's new number is held by another record; texts longer than
// their fields are refused as by AddCardPerson.
std::string ModifyCardPerson(TableDatabase& db, const RosterFiles& files, RosterView viewMode,
                             int queryRow, const std::string& number,
                             const CardFieldValues& values);

// Deletes every record holding `number` from the roster (and, in the query-result view, from the query
// result). An empty number deletes nothing. "" or the reason.
std::string DeleteCardPerson(TableDatabase& db, const RosterFiles& files, RosterView viewMode,
                             const std::string& number);

// The number the values carry ("" when none).
std::string NumberOf(const CardFieldValues& values);

}  // namespace kelvra::personnel
