// The tables one demonstration data generation writes, worked on as copies: every table (with
// its memo file and its index files) and every ini file is staged through the program folder's
// journal (a copy beside itself under the journal's staged name), the generators write the
// copies, and only a generation that went through to its end commits them. A generation that
// stops half way, or a process killed in it, leaves the live data exactly as it was.
//
// Inside a change under way (the folders handed in are already staged copies) the tables are
// written where they are, and the enclosing change commits or drops them.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/files/journal.h"
#include "core/table/table_db.h"

namespace kelvra {

class DemoTables {
 public:
  // `programFolder` holds the journal; `insideChange`: write in place (see above).
  DemoTables(TableDatabase& db, std::string password, std::string programFolder,
             bool insideChange = false);
  ~DemoTables();  // working copies not committed are deleted
  DemoTables(const DemoTables&) = delete;
  DemoTables& operator=(const DemoTables&) = delete;

  // Copies a live table, its memo file and the given index files (full paths) to their working
  // names. The table must exist: the generator never creates one.
  bool StageTable(const std::string& table, const std::vector<std::string>& indexes = {});
  // Copies a plain file (an ini file) to its working name; a missing file is staged as missing.
  bool StageFile(const std::string& file);
  // The working path of a staged file (the path itself when it is not staged).
  std::string Work(const std::string& live) const;

  // Opens the working copy of a staged table with its working index files; it becomes current.
  bool Open(const std::string& table);
  TableDatabase& Db() { return db_; }

  // Appends a record (values in field order) to the current table. Every text must fit its
  // field: a value that the field would cut is refused with the reason, as is a value for a
  // field the table does not have.
  bool Append(const std::vector<TableValue>& values);
  // Sets a field of the current record by name, with the same width check. A field the table
  // lacks is an error unless `optional` is set (then nothing is written).
  bool Set(const std::string& field, const TableValue& value, bool optional = false);

  // Replaces every live file with its working copy, all or none (the journal's commit). False
  // with the reason when it did not happen; the live files are then as they were.
  bool Commit();
  // Deletes the working copies (after a failure); nothing live changes.
  void Discard();

  bool Fail(const std::string& reason);
  const std::string& Error() const { return error_; }

  // Test seam: the n-th append from now fails as a full disk would (0: off).
  void FailAppendAfter(int appends) { failAfter_ = appends; }

 private:
  bool CheckWidth(int position, const TableValue& value);

  bool BeginJournal();

  TableDatabase& db_;
  std::string password_;
  std::string programFolder_;
  bool insideChange_ = false;
  std::unique_ptr<FileJournal> journal_;
  struct Staged {
    std::string live, work;
  };
  std::vector<Staged> files_;
  std::vector<std::pair<std::string, std::vector<std::string>>> indexes_;  // work table, indexes
  std::string error_;
  int failAfter_ = 0;
  bool committed_ = false;
};

}  // namespace kelvra
