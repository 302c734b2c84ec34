// The roster as a report: its headers and columns from the module state, and the events that
// fill it from the roster or from the last query result. The roster window and the query print
// use it with a viewer; tests use it on its own.
#pragma once
#include <functional>

#include "personnel/rules/roster_files.h"
#include "personnel/rules/roster_view.h"
#include "report/model/report_model.h"

namespace kelvra::personnel {

class RosterReportEvents : public ReportEventSink {
 public:
  enum class Use { kRosterWindow, kQueryPrint };
  RosterReportEvents(TableDatabase& db, const RosterFiles& files, RosterState& state, Use use)
      : db_(db), files_(files), state_(state), use_(use) {}

  // Prepares the report: title, headers from the state's texts and page settings, one column
  // per row of the state's field table (the roster window tints the first two).
  void Build(Report& report);

  void OnInitialize(Report& report) override;
  void OnFetchRecords(Report& report) override;

  // Runs after the records are in, with the new count text.
  std::function<void(const std::string& countText)> onCounted;
  // Runs when the table behind the report could not be read (the report then has no rows and
  // the count text says so), with the message for the user.
  std::function<void(const std::string& message)> onReadFailed;
  // The message of the last fetch that failed; "" after one that read the table.
  const std::string& ReadError() const { return readError_; }

  // The next fetch reads only the shown columns and marks the others as not read, so that the
  // first screen waits for no more than it shows; ReadRemainingColumns fills them.
  void ReadShownColumnsFirst() { shownFirst_ = true; }
  enum class Remaining {
    kRead,     // every column is read (or was already)
    kChanged,  // the table no longer holds the people first read: read it again whole
    kFailed,   // the table could not be read: RemainingError() says why
  };
  // Reads the columns the first fetch left unread, from the same table, for the same people: the
  // shown cells read again must equal the ones there, else nothing is mixed in (kChanged).
  Remaining ReadRemainingColumns(Report& report);
  const std::string& RemainingError() const { return remainingError_; }

 private:
  std::string FailurePrefix() const;

  TableDatabase& db_;
  const RosterFiles& files_;
  RosterState& state_;
  Use use_;
  std::string readError_;
  std::string remainingError_;
  bool shownFirst_ = false;
};

}  // namespace kelvra::personnel
