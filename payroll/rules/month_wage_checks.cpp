/*
 * Lines up the texts of a month's save with the widths of their fields and returns the message of
 * the first that does not fit, the month record's texts before the voucher's. VoucherLine builds
 * the voucher texts from the same request, so they are measured as composed.
 */
#include "payroll/rules/month_wage_checks.h"

#include <vector>

#include "core/table/schema_catalogue.h"
#include "payroll/rules/wage_voucher.h"

namespace kelvra {

std::string CheckMonthWageTexts(const MonthWageSaveRequest& q, const std::string& ledgerAccount,
                                const std::string& detailAccount) {
  struct Text {
    std::string label;
    std::string value;
    int width;
  };
  std::vector<Text> texts = {
      {"帐套名称", q.setName, SchemaTextWidth("gzjl", "帐套")},
      {"年度", q.yearText, SchemaTextWidth("gzjl", "年")},
      {"月份", q.monthText, SchemaTextWidth("gzjl", "月")},
  };
  // The voucher lines as the save will write them, each text named by its voucher field.
  WageVoucher v;
  v.year = WageYear(q.yearText);
  v.month = WageMonth(q.monthText);
  // The save works out the real day with VoucherDay; only Text values are measured here.
  v.day = 1;
  v.setName = q.setName;
  v.ledgerAccount = ledgerAccount;
  v.detailAccount = detailAccount;
  v.netCents = q.netCents;
  v.operatorName = q.operatorName;
  if (const TableSchema* pz = FindTableSchema("pz")) {
    for (int line = 1; line <= 2; ++line) {
      const std::vector<TableValue> values = VoucherLine(v, line, 1);
      // Value and field are paired by position, so VoucherLine must keep the field order of pz;
      // the shorter list ends the pairing.
      for (size_t i = 0; i < values.size() && i < pz->fields.size(); ++i) {
        const FieldDef& f = pz->fields[i];
        if (f.type == FieldType::Text && values[i].ValueKind() == TableValue::Kind::Text)
          texts.push_back({"凭证的" + f.name, values[i].Text(), f.width});
      }
    }
  }
  for (const Text& t : texts) {
    std::string message = TextFieldLimitMessage(t.label, t.value, t.width);
    if (!message.empty()) return message;
  }
  return {};
}

}  // namespace kelvra
