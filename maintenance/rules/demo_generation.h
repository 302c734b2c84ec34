// One demonstration data generation, in the order the window runs it: the departments and the
// roster, then (unless the scope asks for personnel data only) supplier categories, suppliers,
// customers and the commission data. Everything is written into working copies that replace
// the live tables only when the whole generation succeeded; a generation that stops leaves
// every table as it was and says why.
#pragma once
#include <string>

#include "core/table/table_db.h"
#include "core/table/tree_stream.h"
#include "maintenance/rules/demo_run.h"

namespace kelvra {

struct DemoGenerationOptions {
  DemoRandom random;        // the random source (the window's: the runtime's)
  DateValue today = 0;      // 0: today
  int failAppendAfter = 0;  // test seam: the n-th append fails (0: off)
};

// Runs the generation with the tree box that builds the department tree (nullptr: a tree in
// memory). False with the reason in `error` when it stopped; the live data are then unchanged.
bool GenerateDemoData(TableDatabase& db, const DemoDataInputs& in, const DemoWords& words,
                      const DemoGenerationOptions& options, TreeBoxAccess* tree,
                      std::string* error);

}  // namespace kelvra
