// Reading what the commission fill needs from the commission folder and the sales module's
// yearly sales-line tables: the scheme of tc.ini, the tiers of zetc.edb, the reduction factor of
// fcbl.edb and the sales of one month.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/table/table_db.h"
#include "payroll/rules/commission.h"

namespace kelvra {

// tcfa/xzfa of <programFolder>\tck\tc.ini; empty when the file or key is missing.
std::string ReadCommissionSchemeText(const std::string& programFolder);
// Every record of zetc.edb, fields 1 to 3 by position in their text form; none when the table
// is absent, and when it cannot be opened or read (then with the store's reason in *error,
// which is emptied otherwise).
std::vector<CommissionTier> ReadCommissionTiers(TableDatabase& db, const std::string& programFolder,
                                                std::string_view password,
                                                std::string* error = nullptr);
// 降低 of the first record of fcbl.edb; empty when there is none or the table is absent, and when
// it cannot be opened or read (then *error holds the reason).
std::string ReadReductionFactor(TableDatabase& db, const std::string& programFolder,
                                std::string_view password, std::string* error = nullptr);

enum class SalesRead { kRead, kMissing, kUnreadable };
// The sales of the month from that year's sales-line table under <programFolder>\xsk;
// kUnreadable with the store's reason in *error.
SalesRead ReadMonthSales(TableDatabase& db, const std::string& programFolder,
                         std::string_view password, const CommissionMonth& month,
                         std::vector<SaleLine>* sales, std::string* error = nullptr);

}  // namespace kelvra
