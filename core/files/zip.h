// Zip archives on zlib: pack a folder into an archive and unpack an archive over a folder.
// Any file name works (the ".kv" archives are plain zip files). Entry names are GBK, as the
// program's own archives have always been; an Info-ZIP Unicode path field carries the same name
// in UTF-8 for other tools, and archives with UTF-8 names (flag bit 11, the Unicode path field,
// or Unix-made archives with UTF-8 names) are read too.
//
// Unpacking never writes outside the target folder and never half-applies an archive: every
// entry is checked and decompressed into a staging folder beside the target first, and only an
// archive that unpacked completely is moved into place.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

// Limits against hostile archives (zip bombs, overlapping entries, absurd directories). The
// size bounds fit this program's data sets with room to spare: the demonstration data set is
// 136 KB in 57 files (the largest 6 KB), and a data set grown to 200 MB cannot hold one file
// larger than itself. An unpack also never fills the target's volume: what it writes (the sum
// of the entries' uncompressed sizes) plus `freeSpaceMargin` must fit in the space free there.
// The installation can change the two size bounds (UnpackLimitsSetting).
inline constexpr uint64_t kDefaultMaxEntrySize = 512ull << 20;
inline constexpr uint64_t kDefaultMaxTotalSize = 2ull << 30;
inline constexpr uint64_t kDefaultFreeSpaceMargin = 4ull << 20;
struct ZipLimits {
  uint64_t maxEntries = 1000000;
  uint64_t maxEntrySize = kDefaultMaxEntrySize;  // declared uncompressed size of one entry
  uint64_t maxTotalSize = kDefaultMaxTotalSize;  // sum of the declared sizes
  // Deflate cannot shrink data by more than about 1032:1; a larger declared ratio is a lie.
  uint64_t maxRatio = 1100;
  uint64_t freeSpaceMargin = kDefaultFreeSpaceMargin;  // left free on the target's volume
};

// The size bounds of an unpack as the installation sets them: setup.ini of the program folder,
// section "解压限制", keys "单个文件MB" and "总量MB" (whole numbers of MiB, at least 1). A key
// that is missing gives the default; one that is set but no such number gives the default, false
// and the reason in `error`.
bool UnpackLimitsSetting(const std::string& programFolder, ZipLimits* limits,
                         std::string* error = nullptr);

struct PackOptions {
  int level = 6;  // zlib compression level 0-9
  // Called before each entry is written, with its name; returning false stops the packing (the
  // archive is then not written). Used to keep windows alive and by tests to inject failures.
  std::function<bool(const std::string& entryName)> onEntry;
  bool forceZip64 = false;  // write Zip64 fields even when the sizes do not need them
  int threads = 0;          // compression threads; 0 = one per processor
};

// The threads a pack and an unpack use for a requested count (0: the service chooses).
int PackThreads(int requested);
int UnpackThreads(int requested);

struct UnpackOptions {
  ZipLimits limits;
  std::function<bool(const std::string& entryName)> onEntry;  // false stops (nothing changes)
  int threads = 0;
};

// Packs the files and sub-folders of `folder` into `archive`, entry names relative to the folder
// ("rsk/hmc.edb"), a folder entry for every folder. The archive is written under a temporary name
// beside it and replaces an existing archive only when it is complete. An archive path inside the
// folder is left out of the archive.
bool PackFolder(const std::string& folder, const std::string& archive,
                const PackOptions& options = {}, std::string* error = nullptr);

// One top-level item of PackItems: a folder or a file of the packed folder.
struct PackRoot {
  std::string name;
  bool isFolder = true;
  bool optional = false;  // a file that may be missing: the archive then lacks it
};

// Packs the named items of `folder` straight from where they are, in their order, as PackFolder
// packs a whole folder (entry names "rsk/hmc.edb"). A folder item that is missing gets an empty
// folder entry, and a sub-folder whose name begins with "." an empty folder entry without its
// content (as a copy of the folder tree makes them). A file item that is missing (unless
// optional) or no file, or a folder that cannot be read, fails the packing with its item's name
// in `failedItem`. `files` receives the names of the file entries written.
bool PackItems(const std::string& folder, const std::vector<PackRoot>& roots,
               const std::string& archive, const PackOptions& options,
               std::vector<std::string>* files, std::string* failedItem, std::string* error);

// Unpacks an archive over a folder (made when missing); files of the same names are replaced,
// others are left alone. A refused or damaged archive changes nothing in the folder. Nothing is
// written through a symbolic link, junction or other reparse point that sits in the folder or
// the staging folder: an archive whose paths run through one is refused.
bool UnpackArchive(const std::string& archive, const std::string& folder,
                   const UnpackOptions& options = {}, std::string* error = nullptr);

// Unpacks an archive into a folder that the caller has just made and nothing else writes to (a
// restore's scratch folder), with the same checks of the entries, the limits and the free space
// as UnpackArchive, but straight to the files' places: every folder and file is made new below
// it (NewFolderTree), so no link can be in the way, and nothing is staged or moved. When it
// returns true every file is whole and on the disk; on false the folder may hold part of the
// archive and the caller removes it.
bool UnpackIntoNewFolder(const std::string& archive, const std::string& folder,
                         const UnpackOptions& options = {}, std::string* error = nullptr);

// The free-space figure the unpack checks, for tests that play a nearly full volume (empty: the
// volume's own figure, FreeSpaceAt).
void SetFreeSpaceProbeForTesting(std::function<int64_t(const std::string& folder)> probe);

// ---- reading, for the unpacker, the tests and the fuzz target

class ZipSource {
 public:
  virtual ~ZipSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly n bytes at an offset; false when they are not all there.
  virtual bool ReadAt(uint64_t offset, void* buffer, size_t n) const = 0;
};

class MemoryZipSource : public ZipSource {
 public:
  explicit MemoryZipSource(std::string_view bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(uint64_t offset, void* buffer, size_t n) const override;

 private:
  std::string_view bytes_;
};

// An archive file; nullptr with a reason when it cannot be opened.
std::unique_ptr<ZipSource> OpenZipFile(const std::string& path, std::string* error);

struct ZipEntry {
  std::string name;  // GBK, "/" between the parts, as stored
  bool isFolder = false;
  bool isLink = false;       // a Unix symbolic link entry (refused when unpacking)
  bool isEncrypted = false;  // refused when unpacking
  uint16_t method = 0;       // 0 stored, 8 deflated; others are refused
  uint32_t crc = 0;
  uint64_t compressedSize = 0;
  uint64_t size = 0;
  uint64_t localOffset = 0;
  uint64_t dataOffset = 0;  // where the entry's data starts (after its local header)
};

// Reads and checks the central directory and every local header: sizes and offsets inside the
// file, entries not overlapping, the limits kept. False with a reason on any fault.
bool ReadZipDirectory(const ZipSource& source, const ZipLimits& limits,
                      std::vector<ZipEntry>* entries, std::string* error);

// Checks an entry name and gives the relative path to unpack it to, with "\" between the parts.
// Refused: empty names, absolute, drive and UNC paths, "." and ".." parts, ":" anywhere, device
// names (CON, NUL, COM1...), control characters and characters Windows forbids, and parts that
// end in "." or a blank.
bool SafeEntryPath(std::string_view name, std::string* relative, std::string* error);

// Decompresses one entry, handing the data to `sink` in pieces; checks the size against the
// declared size (a stream that goes on is refused at once) and the CRC. `sink` returns false to
// stop.
bool ExtractEntry(const ZipSource& source, const ZipEntry& entry,
                  const std::function<bool(const char* data, size_t n)>& sink, std::string* error);

// UnpackIntoNewFolder of an archive whose directory the caller has read already (`entries`, as
// ReadZipDirectory gave them for `archive` under `options.limits`): the directory and the local
// headers are not read a second time; every other check is made as there.
bool UnpackIntoNewFolder(const std::string& archive, std::vector<ZipEntry> entries,
                         const std::string& folder, const UnpackOptions& options,
                         std::string* error);

}  // namespace kelvra
