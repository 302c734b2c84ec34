// The table database: table files with memo and index files, as every module keeps its data.
//
// One TableDatabase per module (and per thread). It holds the open tables, the current table and
// the text of the last error. Every operation acts on the current table; without one it does
// nothing, returns false / 0 / "" and says so in LastError(). Nothing throws.
//
// Records and fields are numbered from 1. After opening, the first record is current (or the
// end when the table is empty). Records marked deleted stay in the count and in navigation until
// Purge(); searches, sorts and copies pass them over. Changes are kept in memory and written
// through a write-ahead log in batches and at Close(); a crash leaves every record with its old
// or its new content (file layout and recovery: core/table/TABLE_FORMAT.md). A table is meant to be
// opened, used and closed within one routine: two databases holding the same table open at once
// do not see each other's changes.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/table/table_format.h"
#include "core/text/datetime.h"

namespace kelvra {

struct TableKeyMaterial;  // core/table/table_crypto.h

// A value handed to a field write. The store converts it to the field's type: texts to numbers
// (leading number, else 0), dates (any date form TextToDate reads, else the empty date) and
// logicals ("真", "是", "1", "T", "Y", "true"); numbers to texts without trailing zeros; dates to
// texts as "2024年3月5日"; logicals to "真" / "假". Texts longer than a text field are cut at a
// character boundary.
class TableValue {
 public:
  enum class Kind { Missing, Text, Number, Date, Logical, Bytes };
  TableValue() = default;
  TableValue(const char* text) : kind_(Kind::Text), text_(text ? text : "") {}
  TableValue(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
  TableValue(std::string_view text) : kind_(Kind::Text), text_(text) {}
  TableValue(double number) : kind_(Kind::Number), number_(number) {}
  template <typename T,
            std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  TableValue(T number) : kind_(Kind::Number), number_(static_cast<double>(number)) {}
  TableValue(bool flag) : kind_(Kind::Logical), number_(flag ? 1 : 0) {}
  static TableValue Date(DateValue d) {
    TableValue v;
    v.kind_ = Kind::Date;
    v.number_ = d;
    return v;
  }
  static TableValue Bytes(std::string bytes) {
    TableValue v;
    v.kind_ = Kind::Bytes;
    v.text_ = std::move(bytes);
    return v;
  }
  Kind ValueKind() const { return kind_; }
  const std::string& Text() const { return text_; }
  double Number() const { return number_; }

 private:
  Kind kind_ = Kind::Missing;
  std::string text_;
  double number_ = 0;
};

// A field by name, by position (1 = first) or by position from the end (1 = last).
class FieldRef {
 public:
  FieldRef(const char* name) : name_(name ? name : "") {}
  FieldRef(std::string_view name) : name_(name) {}
  FieldRef(const std::string& name) : name_(name) {}
  FieldRef(int position) : position_(position), byName_(false) {}
  static FieldRef FromEnd(int k) {
    FieldRef r(k);
    r.fromEnd_ = true;
    return r;
  }
  bool ByName() const { return byName_; }
  bool CountsFromEnd() const { return fromEnd_; }
  const std::string& Name() const { return name_; }
  int Position() const { return position_; }

 private:
  std::string name_;
  int position_ = 0;
  bool byName_ = true;
  bool fromEnd_ = false;
};

// A condition of a search: a field's text equal to a text, its number within 1e-7 of a number,
// or its text beginning with some bytes.
struct TableCondition {
  enum class Kind { TextEquals, NumberEquals, TextPrefix };
  std::string field;
  Kind kind = Kind::TextEquals;
  std::string text;
  double number = 0;
  static TableCondition Text(std::string field, std::string text) {
    return {std::move(field), Kind::TextEquals, std::move(text), 0};
  }
  static TableCondition Number(std::string field, double number) {
    return {std::move(field), Kind::NumberEquals, {}, number};
  }
  static TableCondition Prefix(std::string field, std::string prefix) {
    return {std::move(field), Kind::TextPrefix, std::move(prefix), 0};
  }
};

class TableDatabase;
// Read access to the record under test, handed to filters.
class TableRecordView {
 public:
  virtual ~TableRecordView() = default;
  virtual std::string Text(const FieldRef& field) const = 0;
  virtual double Number(const FieldRef& field) const = 0;
};
using TableFilter = std::function<bool(const TableRecordView&)>;

struct OpenTableState;  // one open table (internal)

class TableDatabase {
 public:
  TableDatabase();
  ~TableDatabase();  // closes every table
  TableDatabase(const TableDatabase&) = delete;
  TableDatabase& operator=(const TableDatabase&) = delete;

  // --- files -----------------------------------------------------------------------------
  // Creates (replacing) an empty table and its memo file (same path, extension ".edt"). The
  // table is not opened.
  bool CreateTable(const std::string& path, const std::vector<FieldDef>& fields);
  // Writes a file from a byte image (a table image, a memo image or any other file), replacing it.
  bool WriteTableImage(const std::string& path, std::string_view bytes);

  // --- opening and the current table -----------------------------------------------------
  // Opens a table and makes it current. `password` is needed when the table has one and is
  // ignored when it has none. `indexPaths` are index files to keep up to date while the table
  // is open (the first of them becomes the current index). A failed open leaves no current table.
  // Opening a path that is already open makes it current again, at its first record.
  bool Open(const std::string& path, std::string_view password = {},
            const std::vector<std::string>& indexPaths = {});
  // Opens an enciphered (or plain) table whose key `findKey` gives from the table's salt and
  // rounds, for callers that keep the password wrapped and unwrap it only when the key is not
  // known yet; false from it fails the open. The key is checked as a password's would be.
  using TableKeyFinder =
      std::function<bool(const uint8_t* salt, uint32_t iterations, TableKeyMaterial* key)>;
  bool OpenWithKey(const std::string& path, const TableKeyFinder& findKey);
  // Closes the current table, then opens `path` in its place.
  bool OpenInPlace(const std::string& path, std::string_view password = {});
  bool Select(const std::string& path);  // an open table by the path it was opened under
  bool IsOpen(const std::string& path);  // open under this path (the current table stays)
  bool HasCurrent() const;
  std::string CurrentPath() const;
  bool Close();  // the current table; afterwards no table is current
  // No table is current afterwards (the open tables stay open); `reason` becomes the last error.
  void ClearCurrent(std::string_view reason);
  void CloseAll();
  // Writes the current table's pending changes to disk now.
  bool Flush();
  // Gives the current table a password ("" removes it); records and memos are enciphered anew.
  bool SetPassword(std::string_view password);

  // --- records ---------------------------------------------------------------------------
  uint32_t RecordCount();
  bool First();
  bool Next();
  bool GoTo(uint32_t recordNumber);
  bool Eof();               // true past the last record, and without a current table
  uint32_t RecordNumber();  // 1-based; RecordCount()+1 at the end; 0 without a table

  // --- fields ----------------------------------------------------------------------------
  int FieldCount();
  std::string FieldName(int position);
  FieldType FieldTypeOf(int position);
  int FieldWidth(int position);
  int FieldPosition(std::string_view name);  // 0 when absent

  std::string GetText(const FieldRef& field);
  // GetText that tells a failed read (damaged page or memo, no current record) from an empty
  // value: false with the reason in LastError() and `out` empty.
  bool ReadText(const FieldRef& field, std::string* out);
  double GetNumber(const FieldRef& field);
  DateValue GetDate(const FieldRef& field);
  bool GetBool(const FieldRef& field);
  bool SetValue(const FieldRef& field, const TableValue& value);
  // Named fields of the current record / of every record (deleted ones included).
  bool SetFields(const std::vector<std::pair<std::string, TableValue>>& values);
  bool SetFieldsAll(const std::vector<std::pair<std::string, TableValue>>& values);

  // Appends a record with values in field order (fields not given stay blank) and makes it
  // current.
  bool Append(const std::vector<TableValue>& values);

  // A text longer than its text field is stored cut to the field's width (at a character
  // boundary). After SetValue, SetFields, SetFieldsAll or Append these tell whether that
  // happened: the names of the fields whose text did not fit, each once; empty when every text
  // was stored whole. Callers that must not lose a byte treat a non-empty list as a failure.
  const std::vector<std::string>& CutFields() const { return cutFields_; }
  bool TextsFit() const { return cutFields_.empty(); }
  bool AppendBlank();

  // Searches from the current record (inclusive) onward for a record that is not marked deleted
  // and meets the condition; it becomes current. Not found: false, the end becomes current.
  bool FindNext(const TableCondition& condition);

  bool DeleteCurrent();                                      // marks
  uint32_t DeleteMatching(const TableCondition& condition);  // marks every match; the count
  bool Undelete();
  bool IsDeleted();
  // IsDeleted that tells a failed read from a live record: false with the reason in LastError().
  bool ReadDeleted(bool* deleted);
  bool Purge();  // removes marked records and compacts the memo file
  bool Empty();  // removes every record

  // Writes a new table at `target` (replacing it; same fields, same password) holding the records
  // that pass `filter` (all when empty), sorted by `sortField` (table order when empty; stable).
  // `written`, when given, receives the number of records the new table holds (set only when
  // the table was written).
  bool SortInto(const std::string& target, const std::string& sortField,
                const TableFilter& filter = {}, bool descending = false,
                uint32_t* written = nullptr);
  bool CopyInto(const std::string& target, const TableFilter& filter = {},
                uint32_t* written = nullptr);
  // Copies the records meeting a condition into another table (appended; fields matched by name).
  uint32_t CopyMatchingTo(const std::string& targetPath, const TableCondition& condition,
                          std::string_view targetPassword = {});
  // Appends every record of another table file, fields matched by name. An open table is used as
  // it stands; otherwise it is opened with `password` for the copy.
  bool AppendFrom(const std::string& path, std::string_view password = {});

  // --- index files -----------------------------------------------------------------------
  bool CreateIndex(const std::string& indexPath, const std::string& field);
  // Makes an open index current, named by its path, its path without extension or its bare name
  // ("dwbh"). With a current index on a field, FindNext on that field looks it up.
  bool UseIndex(const std::string& index);
  bool RebuildIndex();    // the current index, from the table
  bool RebuildIndexes();  // every open index

  // --- errors ----------------------------------------------------------------------------
  const std::string& LastError() const { return lastError_; }

  // Tuning for tests and benchmarks: pages kept in memory before a batch is written.
  void SetDirtyPageLimit(size_t pages);

 private:
  OpenTableState* Current(const char* what);
  OpenTableState* FindOpen(const std::string& path);
  bool OpenWith(const std::string& path, std::string_view password, const TableKeyFinder* findKey,
                const std::vector<std::string>& indexPaths);
  bool Fail(std::string message);

  std::vector<std::unique_ptr<OpenTableState>> tables_;
  OpenTableState* current_ = nullptr;
  std::string lastError_;
  std::vector<std::string> cutFields_;  // of the last field write
  size_t dirtyLimit_ = 4096;
};

// The memo path beside a table path (extension replaced by ".edt").
std::string MemoPathOf(const std::string& tablePath);

}  // namespace kelvra
