/*
 * Builds the messages for text that outgrows its field: one function measures values against the
 * field widths before a write, the other asks the database afterwards which fields it cut.
 */
#include "core/table/text_fit.h"

#include "core/table/schema_catalogue.h"
#include "core/text/text.h"

namespace kelvra {

std::string OverlongTextMessage(TableDatabase& db,
                                const std::vector<std::pair<std::string, TableValue>>& values) {
  for (const auto& [field, value] : values) {
    if (value.ValueKind() != TableValue::Kind::Text && value.ValueKind() != TableValue::Kind::Bytes)
      continue;
    const int position = db.FieldPosition(field);
    // Names without a positive position drop out before their type or width is asked for.
    if (position <= 0 || db.FieldTypeOf(position) != FieldType::Text) continue;
    std::string message = TextFieldLimitMessage(field, value.Text(), db.FieldWidth(position));
    if (!message.empty()) return message;
  }
  return {};
}

std::string CutTextsMessage(const TableDatabase& db) {
  if (db.TextsFit()) return {};
  return "字段放不下：" + JoinText(db.CutFields(), "、");
}

}  // namespace kelvra
