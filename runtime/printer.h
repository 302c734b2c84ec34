// The default printer as the print-settings dialog asks for it: its name and its paper names
// in the printer's own order. Both are empty when the machine has no default printer.
#pragma once
#include <string>
#include <vector>

namespace kelvra::rt {

std::string DefaultPrinterName();
std::vector<std::string> DefaultPrinterPaperNames();

}  // namespace kelvra::rt
