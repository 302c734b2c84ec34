// The commission demonstration data: schemes tck\fcbl.edb, customer links tck\glyg.edb, goods
// with their rates tck\tcb.edb, the scheme choice in tck\tc.ini and the commission staff
// rsk\tcyg.edb.
#pragma once
#include <string>
#include <vector>

#include "maintenance/rules/demo_run.h"

namespace kelvra {

// The rates a product can get.
extern const char* const kDemoCommissionRates[8];

// A product's 表头 in the form the goods module and the repair window keep it: the row captions
// joined by "!", then "&", then the column captions joined by "!". Lists A and B are the two
// parts split at "!" (a missing or empty part gives no items).
void SplitProductHeader(const std::string& header, std::vector<std::string>* a,
                        std::vector<std::string>* b);

// Five rates joined by "/".
std::string BuildRegionRateList(const DemoRun& run);
// Per region: per item of A the rates for the items of B joined by "!", joined by "&"; the
// regions joined by "/". Empty when A or B has no items.
std::string BuildRegionRateTable(const DemoRun& run, const std::string& header, int regionCount);

// The salespeople of the links: the first five persons of the roster just generated (so the
// links name people whose wages the commission fill can reach).
bool WriteDemoCommission(DemoRun& run);

}  // namespace kelvra
