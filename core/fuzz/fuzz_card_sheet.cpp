// Feeds arbitrary bytes to the card layout reader; a load either fails cleanly or yields a
// sheet that saves back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/card/card_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvra::CardSheet sheet;
  std::string error;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (sheet.Load(bytes, &error)) {
    if (sheet.Save() != bytes) abort();
    sheet.InsertRows(1);
    sheet.DeleteColumns(1);
    sheet.Merge(1, 1, sheet.RowCount(), sheet.ColumnCount());
  }
  return 0;
}
