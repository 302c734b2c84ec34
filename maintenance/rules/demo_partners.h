// The suppliers and customers of the demonstration data: supplier categories gyk\gyfl.edb,
// suppliers gyk\gysz.edb, sales regions khk\fqsz.edb, member levels khk\khjb.edb, customers
// khk\khsz.edb (with its index files) and one detail account per supplier and customer in
// hsk\slkm.edb.
#pragma once
#include <string>

#include "maintenance/rules/demo_run.h"

namespace kelvra {

// "<province><city><brand><industry>" with every blank removed, followed by the suffix
// ("供货公司" for suppliers, "销售公司" for customers); positions from 1.
std::string DemoCompanyName(const DemoWords& words, int p, int c, int b, int i, const char* suffix);

// The index files kept with the customer table.
std::vector<std::string> DemoCustomerIndexes(const std::string& customerFolder);

bool WriteDemoSupplierCategories(DemoRun& run);
bool WriteDemoSuppliers(DemoRun& run);
bool WriteDemoCustomers(DemoRun& run);

}  // namespace kelvra
