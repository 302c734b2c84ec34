/*
 * Runs one generation as a chain: stage the working copies, write the tables in dependency order,
 * then commit. Departments and roster come first, and the commission step is last because it reads
 * the roster and the regions written before it. The steps share one table object, which holds the
 * working copies and the error text. The first step that fails skips the rest and leads to the
 * discard.
 */
#include "maintenance/rules/demo_generation.h"

#include "core/files/files.h"
#include "maintenance/rules/demo_commission.h"
#include "maintenance/rules/demo_partners.h"
#include "maintenance/rules/demo_personnel.h"

namespace kelvra {
namespace {

// A table or file that a writer changes has to be listed here first. The product table is absent
// because it is only read.
bool StageAll(DemoRun& run) {
  DemoTables& t = run.tables;
  bool ok = t.StageTable(DemoPersonnelPath(run, "rsbm.edb")) &&
            t.StageTable(DemoPersonnelPath(run, "hmc.edb"));
  // One return serves two cases: false when staging failed, true when the scope needs nothing
  // beyond the two personnel tables.
  if (!ok || DemoScopeIsPersonnelOnly(run.in.scope)) return ok;
  const DemoDataInputs& in = run.in;
  return t.StageTable(JoinPath(in.supplierFolder, "gyfl.edb")) &&
         t.StageTable(JoinPath(in.supplierFolder, "gysz.edb")) &&
         t.StageTable(JoinPath(in.accountingFolder, "slkm.edb")) &&
         t.StageTable(JoinPath(in.customerFolder, "fqsz.edb")) &&
         t.StageTable(JoinPath(in.customerFolder, "khjb.edb")) &&
         t.StageTable(JoinPath(in.customerFolder, "khsz.edb"),
                      DemoCustomerIndexes(in.customerFolder)) &&
         t.StageTable(DemoCommissionPath(run, "fcbl.edb")) &&
         t.StageTable(DemoCommissionPath(run, "glyg.edb")) &&
         t.StageTable(DemoCommissionPath(run, "tcb.edb")) &&
         t.StageTable(DemoPersonnelPath(run, "tcyg.edb")) &&
         t.StageFile(DemoCommissionPath(run, "tc.ini"));
}

}  // namespace

bool GenerateDemoData(TableDatabase& db, const DemoDataInputs& in, const DemoWords& words,
                      const DemoGenerationOptions& options, TreeBoxAccess* tree,
                      std::string* error) {
  DemoTables tables(db, in.tablePassword, in.programFolder, in.insideChange);
  tables.FailAppendAfter(options.failAppendAfter);
  // The date is fixed once, so a run that passes midnight still uses a single day.
  DemoRun run{in, words, options.random, options.today != 0 ? options.today : Today(), tables};
  DemoTreeModel memoryTree;
  // The reference binds to the caller's tree or to memoryTree itself, without a copy; memoryTree
  // therefore has to live as long as the run.
  TreeBoxAccess& departments = tree ? *tree : memoryTree;
  bool ok = StageAll(run) && WriteDemoDepartments(run) && WriteDemoRoster(run, departments);
  if (ok && !DemoScopeIsPersonnelOnly(in.scope))
    ok = WriteDemoSupplierCategories(run) && WriteDemoSuppliers(run) && WriteDemoCustomers(run) &&
         WriteDemoCommission(run);
  // A failed commit takes the same path as a failed step: discard, then report.
  ok = ok && tables.Commit();
  if (!ok) {
    tables.Discard();
    if (error) *error = tables.Error();
  }
  return ok;
}

}  // namespace kelvra
