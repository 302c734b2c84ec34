// The work and the checks shared by the crash and full-disk tests.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/table/table_db.h"
#include "core/tests/table_test_util.h"

namespace kelvra::testing_table {

// The length depends on k, and NewMemo uses other lengths and another fill: for k = 10, 110 fill
// bytes here against 370 there. A memo that is cut short, mixed or taken from another record
// matches neither.
inline std::string OldMemo(int k) {
  return "旧备注" + std::to_string(k) + std::string(size_t(100 + k), 'o');
}
inline std::string NewMemo(int k) {
  return "新备注" + std::to_string(k) + std::string(size_t(300 + k * 7), 'n');
}

inline void MakeBase(const std::string& path, const std::string& password) {
  TableDatabase db;
  ASSERT_TRUE(db.CreateTable(path, {{"编号", FieldType::Integer, 0, 0},
                                    {"名称", FieldType::Text, 20, 0},
                                    {"备注", FieldType::Memo, 0, 0}}));
  ASSERT_TRUE(db.Open(path));
  for (int k = 1; k <= 50; ++k) ASSERT_TRUE(db.Append({k, "旧" + std::to_string(k), OldMemo(k)}));
  // The password comes after the records, so existing content has to be enciphered too.
  if (!password.empty()) {
    ASSERT_TRUE(db.SetPassword(password));
  }
  ASSERT_TRUE(db.Close());
}

// The writer's work: rewrite every record, append 20, mark every tenth, purge. Failures are
// ignored: what matters is what the files hold afterwards.
inline void WriterOps(TableDatabase& db, const std::string& path, const std::string& password) {
  if (!db.Open(path, password)) return;
  for (int k = 1; k <= 50; ++k) {
    if (!db.GoTo(uint32_t(k))) return;
    // The number is read from the record, because the new name and memo must match what that
    // record holds and not its position.
    int id = int(db.GetNumber("编号"));
    db.SetFields({{"名称", "新" + std::to_string(id)}, {"备注", NewMemo(id)}});
  }
  for (int k = 51; k <= 70; ++k) db.Append({k, "新" + std::to_string(k), NewMemo(k)});
  for (int k = 10; k <= 50; k += 10) {
    // The search runs forward from the current record, so each one starts again at the top.
    db.First();
    if (db.FindNext(TableCondition::Number("编号", k))) db.DeleteCurrent();
  }
  db.Flush();
  db.Purge();
  db.Close();
}

// Checks what a crash left.
inline void Verify(const std::string& path, const std::string& password, const std::string& where) {
  TableDatabase db;
  // Opening must succeed whatever the writer was doing when it ended.
  ASSERT_TRUE(db.Open(path, password)) << where << ": " << U8(db.LastError());
  std::set<int> ids;
  std::vector<int> appended;
  for (db.First(); !db.Eof(); db.Next()) {
    int id = int(db.GetNumber("编号"));
    std::string name = db.GetText("名称"), memo = db.GetText("备注");
    ASSERT_TRUE(db.LastError().empty() || db.LastError().find("损坏") == std::string::npos)
        << where << ": " << U8(db.LastError());
    ASSERT_TRUE(id >= 1 && id <= 70) << where << " id " << id;
    ASSERT_TRUE(ids.insert(id).second) << where << " duplicate " << id;
    // Name and memo are written by one SetFields call, so a new name beside an old memo is a torn
    // record and fails.
    bool is_old = name == "旧" + std::to_string(id) && memo == OldMemo(id);
    bool is_new = name == "新" + std::to_string(id) && memo == NewMemo(id);
    ASSERT_TRUE(is_old || is_new) << where << " record " << id << " " << U8(name);
    if (id > 50) appended.push_back(id);
  }
  for (int k = 1; k <= 50; ++k) {
    // The writer deletes every tenth record, so those may be present or gone. The other 45 must
    // remain.
    if (k % 10 == 0) continue;
    ASSERT_TRUE(ids.count(k)) << where << " lost " << k;
  }
  // Appends must survive as an unbroken run from 51: 51, 52, 53 passes, while 51, 53 means that an
  // earlier append was lost.
  for (size_t i = 0; i < appended.size(); ++i) ASSERT_EQ(appended[i], 51 + int(i)) << where;
}

}  // namespace kelvra::testing_table
