// The demonstration data set "ys" that is delivered beside the program: every table the program
// reads from its folders, with its fields from the schema catalogue and the table password, and
// a few plausible records where the program reads records that the demonstration-data window
// does not write (goods categories and warehouses, a chart of accounts, accounting periods, a
// voucher, products, sales lines and commission tiers; the customer table with its index files).
// Built at build time by tools/gen_demo_data.
#pragma once
#include <string>

#include "core/text/datetime.h"

namespace kelvra {

// Writes the data set into `ysFolder` (made when missing; tables there are replaced), every
// table given `tablePassword`. `recorded` is the period the data was recorded in (first-run setup
// moves the accounting periods to the current one); the sales lines are this year's. False with a
// reason on the first failure.
bool BuildDemoDataSet(const std::string& ysFolder, const std::string& tablePassword,
                      DateValue recorded, std::string* error);

// The account configuration cspz.ini that matches the data set's chart of accounts (section
// "配置", keys "一级" and "明细"), as delivered in the program folder.
bool WriteAccountConfiguration(const std::string& iniPath, std::string* error);

}  // namespace kelvra
