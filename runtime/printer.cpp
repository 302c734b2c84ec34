/*
 * Asks Windows for the default printer's name and, through it, the names of its papers. Each query
 * is made twice, first for the size and then for the data, and a failure gives an empty result.
 */
#include "runtime/printer.h"

#include <windows.h>
#include <winspool.h>

#include "runtime/win_text.h"

namespace kelvra::rt {
namespace {

std::wstring DefaultPrinterWide() {
  DWORD size = 0;
  GetDefaultPrinterW(nullptr, &size);
  if (size == 0 || size > 4096) return {};
  std::wstring name(size, L'\0');
  if (!GetDefaultPrinterW(name.data(), &size)) return {};
  // The size counts the terminating null, which is cut off here.
  name.resize(wcsnlen(name.c_str(), name.size()));
  return name;
}

}  // namespace

std::string DefaultPrinterName() { return Narrow(DefaultPrinterWide()); }

std::vector<std::string> DefaultPrinterPaperNames() {
  std::wstring printer = DefaultPrinterWide();
  if (printer.empty()) return {};
  int count = DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERNAMES, nullptr, nullptr);
  if (count <= 0 || count > 4096) return {};
  constexpr size_t kNameLength = 64;  // each name is a fixed field of 64 characters
  std::wstring buffer(static_cast<size_t>(count) * kNameLength + 1, L'\0');
  int got = DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERNAMES, buffer.data(), nullptr);
  if (got <= 0) return {};
  // The answer may have grown between the two calls, but the buffer holds count names.
  if (got > count) got = count;
  std::vector<std::string> names;
  for (int i = 0; i < got; ++i) {
    const wchar_t* field = buffer.data() + static_cast<size_t>(i) * kNameLength;
    // A name that fills its 64 characters has no terminator, hence the bounded length.
    std::wstring name(field, wcsnlen(field, kNameLength));
    if (!name.empty()) names.push_back(Narrow(name));
  }
  return names;
}

}  // namespace kelvra::rt
