// Typed texts against the text fields of an open table: the check before a write, and the store's
// own report after it of texts it had to cut. Callers that must not lose a byte use both.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "core/table/table_db.h"

namespace kelvra {

// The named values against the current table's text fields, before anything is written: "" when
// every text fits, else the message of the first that does not (TextFieldLimitMessage with the
// field's name: "姓名最多20个字节（一个汉字占2个字节），现在是22个字节"). Names the table lacks,
// fields of other types and values that are not texts are not checked.
std::string OverlongTextMessage(TableDatabase& db,
                                const std::vector<std::pair<std::string, TableValue>>& values);

// After a field write or an append: "" when the store kept every text whole, else
// "字段放不下：" and the fields it cut ("、" between them).
std::string CutTextsMessage(const TableDatabase& db);

}  // namespace kelvra
