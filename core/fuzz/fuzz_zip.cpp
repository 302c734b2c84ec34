// Feeds arbitrary bytes to the archive reader: directory, name checks and decompression.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/files/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvra::MemoryZipSource source(std::string_view(reinterpret_cast<const char*>(data), size));
  kelvra::ZipLimits limits;
  // Small limits keep one input cheap: 4096 entries, 1 MiB for an entry and 8 MiB in all.
  limits.maxEntries = 4096;
  limits.maxEntrySize = 1 << 20;
  limits.maxTotalSize = 8 << 20;
  std::vector<kelvra::ZipEntry> entries;
  std::string error;
  if (!kelvra::ReadZipDirectory(source, limits, &entries, &error)) return 0;
  for (const auto& e : entries) {
    std::string rel;
    // The verdict is ignored on purpose of coverage: an entry with a refused name is still
    // extracted below.
    kelvra::SafeEntryPath(e.name, &rel, &error);
    size_t total = 0;
    kelvra::ExtractEntry(
        source, e,
        [&](const char*, size_t n) {
          // Counts before judging, so the first block that passes the declared size makes the sink
          // return false.
          total += n;
          return total <= e.size;
        },
        &error);
  }
  return 0;
}
