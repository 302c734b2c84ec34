/*
 * Reads and writes zip archives held in a file or in memory. Reading goes in two steps:
 * ReadZipDirectory finds the end record, checks the entries against the limits and against each
 * other, and works out where their data lies; ExtractEntry then relies on those checked offsets
 * and sizes and passes the unpacked bytes to a sink. Writing starts from PackFolder or PackItems,
 * which gather a list of items in archive order for WriteArchive. There worker threads compress
 * the smaller files ahead, while one writer puts the entries out in list order and streams the
 * larger files itself. The finished archive takes its final name after the flush and close have
 * succeeded.
 */
#include "core/files/zip.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "core/files/byte_order.h"
#include "core/files/crc32.h"
#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/files/spare_pool.h"
#include "core/files/zip_internal.h"
#include "core/text/text.h"
#include "core/text/text_convert.h"

namespace kelvra {
namespace zip_detail {

// Returns false in every case, so a caller can leave with `return Fail(...)` or write `ok = step
// || Fail(...)`. A null `error` drops the text.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Case-insensitive (A-Z) key of a relative path, as Windows compares names.
std::string FoldKey(const std::string& s) {
  // The trail byte of a GBK character can lie in the range of a-z, so two-byte characters are
  // stepped over whole. Changing such a byte would turn the name into another one and make
  // different names compare equal.
  std::string k = s;
  for (size_t i = 0; i < k.size();) {
    unsigned char c = static_cast<unsigned char>(k[i]);
    if (IsGbkLeadByte(c) && i + 1 < k.size()) {
      i += 2;
      continue;
    }
    if (c >= 'a' && c <= 'z') k[i] = static_cast<char>(c - 32);
    ++i;
  }
  return k;
}

}  // namespace zip_detail

using zip_detail::Fail;
using zip_detail::FilePtr;
using zip_detail::FoldKey;

namespace {

// The signatures are compared as little-endian numbers: 0x04034b50 stands in the file as the bytes
// 50 4B 03 04, which is "PK" followed by 3 and 4.
constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kEocdSig = 0x06054b50;
constexpr uint32_t kZip64EocdSig = 0x06064b50;
constexpr uint32_t kZip64LocatorSig = 0x07064b50;
constexpr uint16_t kExtraZip64 = 0x0001;
constexpr uint16_t kExtraUnicodePath = 0x7075;
// The size of one read in ExtractEntry and the least size of its two buffers.
constexpr size_t kChunk = 256 * 1024;
// Files up to this size are compressed whole by the worker threads; larger ones are streamed.
constexpr int64_t kWholeFileLimit = 16 << 20;
// The limit on the summed cost of jobs being compressed or waiting for the writer. A file of 16
// MiB costs 32 MiB and one byte, so five of them fit at once and a sixth waits.
constexpr uint64_t kInFlightBudget = 192ull << 20;
// Bounds the buffer that ReadZipDirectory allocates for the directory, whose size comes from the
// archive itself.
constexpr uint64_t kMaxCentralDirectory = 1ull << 30;

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Tests the pattern of lead and continuation bytes, which GBK text seldom meets by chance. The GBK
// bytes C4 E3 announce a two-byte sequence (C4 >> 5 is 6), but E3 & C0 gives C0 and not 80, so the
// text is not taken for UTF-8.
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

// A 64-bit seek: the `long` of plain fseek has 32 bits on Windows and could not reach past 2 GB.
int SeekTo(std::FILE* f, uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(f, static_cast<long long>(offset), SEEK_SET);
#else
  return fseeko(f, static_cast<off_t>(offset), SEEK_SET);
#endif
}

// Reads at offsets through a handle of its own: each read is one call of the system (a directory
// of many entries reads a local header per entry, and a buffered stream would seek and refill
// for each).
class FileZipSource : public ZipSource {
 public:
  // Owns the handle. The size is fixed here, and ReadAt measures each request against it.
  FileZipSource(std::unique_ptr<FileHandle> file, uint64_t size)
      : file_(std::move(file)), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buffer, size_t n) const override {
    // Written with a subtraction because `offset + n` could wrap round for an offset taken from a
    // damaged archive. With a size of 100, an offset of 90 and n of 20, 20 is more than the 10
    // bytes left and the read is refused.
    if (offset > size_ || n > size_ - offset) return false;
    if (n == 0) return true;
    return file_->ReadAt(offset, buffer, n);
  }

 private:
  std::unique_ptr<FileHandle> file_;
  uint64_t size_;
};


// Splits an entry name at "/" and at "\" (the latter only at character starts).
std::vector<std::string> SplitEntryName(std::string_view name, bool* emptyInside) {
  // An empty part is reported when its separator is not the last byte of the name: "a//b" gives
  // "a" and "b" with the flag set, while the folder name "a/b/" gives the same two parts without
  // it.
  std::vector<std::string> parts;
  std::string cur;
  *emptyInside = false;
  for (size_t i = 0; i < name.size();) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // The byte of "\" (0x5C) also occurs as the second byte of GBK characters, so a pair is copied
    // whole and never looked at as a separator.
    size_t len = (IsGbkLeadByte(c) && i + 1 < name.size()) ? 2 : 1;
    if (len == 1 && (c == '/' || c == '\\')) {
      if (cur.empty() && i + 1 < name.size()) *emptyInside = true;
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.append(name.substr(i, len));
    }
    i += len;
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// Windows finds a device whatever extension follows its name, so the part is cut at its first dot
// and the blanks before that are dropped: "nul .txt" becomes "NUL" and is refused by
// SafeEntryPath.
bool IsDeviceName(std::string_view part) {
  std::string base(part.substr(0, part.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>((c >= 'a' && c <= 'z') ? c - 32 : c);
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (const char* d : kDevices)
    if (base == d) return true;
  if (base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
      base[3] >= '0' && base[3] <= '9')
    return true;
  return false;
}

std::string DecodeName(const std::string& raw, uint16_t flags, uint16_t madeBy,
                       const std::string* unicodeName) {
  // The sources are tried from the surest to the weakest: the flag that declares the name UTF-8,
  // then the Unicode path field, then the guess for Unix archives. A name that none of them covers
  // is kept byte for byte and treated as GBK from here on.
  if (flags & 0x0800) return Utf8ToGbk(raw);
  if (unicodeName) return Utf8ToGbk(*unicodeName);
  // Info-ZIP on Unix stores the names as the system has them, which today is UTF-8.
  if ((madeBy >> 8) == 3 && !IsAscii(raw) && IsValidUtf8(raw)) return Utf8ToGbk(raw);
  return raw;
}

}  // namespace

bool MemoryZipSource::ReadAt(uint64_t offset, void* buffer, size_t n) const {
  if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
  // An empty source may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (n) std::memcpy(buffer, bytes_.data() + offset, n);
  return true;
}

// Returns null with the reason in `error`. A missing file is told apart from one that exists and
// cannot be opened.
std::unique_ptr<ZipSource> OpenZipFile(const std::string& path, std::string* error) {
  int64_t size = FileSize(path);
  if (size < 0) {
    Fail(error, "archive not found: " + GbkToUtf8(path));
    return nullptr;
  }
  auto file = std::make_unique<FileHandle>();
  if (!file->Open(path, FileHandle::Mode::kReadOnly)) {
    Fail(error, "cannot open the archive: " + GbkToUtf8(path));
    return nullptr;
  }
  // The size the handle sees: the file may have changed since it was looked up by name.
  const int64_t opened = file->Size();
  if (opened < 0) {
    Fail(error, "cannot open the archive: " + GbkToUtf8(path));
    return nullptr;
  }
  return std::make_unique<FileZipSource>(std::move(file), static_cast<uint64_t>(opened));
}

// ---- reading

bool ReadZipDirectory(const ZipSource& source, const ZipLimits& limits,
                      std::vector<ZipEntry>* entries, std::string* error) {
  // Emptied first, so nothing from an earlier call survives. After a failure the vector may hold
  // the entries read up to that point, so it is of use only when the result is true.
  entries->clear();
  const uint64_t size = source.Size();
  if (size < 22) return Fail(error, "not a zip archive (too short)");
  // The end record has 22 fixed bytes and a comment whose length is a 16-bit number, so it must
  // begin within the last 22 + 65535 bytes.
  const size_t tailLen = static_cast<size_t>(std::min<uint64_t>(size, 22 + 65535));
  std::vector<unsigned char> tail(tailLen);
  if (!source.ReadAt(size - tailLen, tail.data(), tailLen))
    return Fail(error, "cannot read the archive");
  size_t found = SIZE_MAX;
  // Searches backwards, starting where a record without a comment would lie. The signature alone
  // could also turn up inside a comment, so the record with its stated comment length must fit
  // before the end of the file as well.
  for (size_t i = tailLen - 22 + 1; i-- > 0;) {
    if (LoadU32(&tail[i]) == kEocdSig && i + 22 + LoadU16(&tail[i + 20]) <= tailLen) {
      found = i;
      break;
    }
  }
  if (found == SIZE_MAX) return Fail(error, "not a zip archive (no end of central directory)");
  const unsigned char* e = &tail[found];
  const uint64_t eocdPos = size - tailLen + found;
  uint64_t count = LoadU16(e + 10);
  uint64_t cdSize = LoadU32(e + 12);
  uint64_t cdOffset = LoadU32(e + 16);
  uint64_t dirEnd = eocdPos;
  bool zip64 = false;
  // A Zip64 archive has a locator of 20 bytes directly before the end record, pointing to a larger
  // record with 64-bit numbers. When it is there, the count, size and offset come from that record
  // in place of the short fields.
  if (eocdPos >= 20) {
    unsigned char loc[20];
    if (source.ReadAt(eocdPos - 20, loc, 20) && LoadU32(loc) == kZip64LocatorSig) {
      uint64_t z64Pos = LoadU64(loc + 8);
      unsigned char z[56];
      // The 56 bytes read must lie wholly before the locator. The first comparison comes first
      // because the subtraction in the second would wrap without it.
      if (z64Pos > eocdPos - 20 || eocdPos - 20 - z64Pos < 56 || !source.ReadAt(z64Pos, z, 56) ||
          LoadU32(z) != kZip64EocdSig)
        return Fail(error, "damaged archive (bad Zip64 end record)");
      if (LoadU32(z + 16) != 0 || LoadU32(z + 20) != 0)
        return Fail(error, "multi-part archives are not supported");
      count = LoadU64(z + 32);
      cdSize = LoadU64(z + 40);
      cdOffset = LoadU64(z + 48);
      // The directory has to end before the Zip64 record, so the bound moves down from the
      // ordinary end record.
      dirEnd = z64Pos;
      zip64 = true;
    }
  }
  // The short disk numbers are tested for plain archives; with Zip64 they may hold the marker
  // 0xFFFF, and the wide ones were tested above.
  if (!zip64 && (LoadU16(e + 4) != 0 || LoadU16(e + 6) != 0))
    return Fail(error, "multi-part archives are not supported");
  if (cdOffset > dirEnd || cdSize > dirEnd - cdOffset)
    return Fail(error, "damaged archive (central directory outside the file)");
  if (count > limits.maxEntries) return Fail(error, "archive has too many entries");
  // Each directory entry takes at least 46 bytes, so 460 bytes can hold no more than 10. This
  // keeps a false count from driving the `reserve` below.
  if (count > cdSize / 46)
    return Fail(error, "damaged archive (entry count does not fit the directory)");
  if (cdSize > kMaxCentralDirectory) return Fail(error, "archive directory too large");
  std::vector<unsigned char> cd(static_cast<size_t>(cdSize));
  if (!source.ReadAt(cdOffset, cd.data(), cd.size()))
    return Fail(error, "cannot read the central directory");

  uint64_t total = 0;
  size_t pos = 0;
  entries->reserve(static_cast<size_t>(count));
  for (uint64_t n = 0; n < count; ++n) {
    // `pos` never passes the end of the buffer, as every step forward was checked against the
    // bytes left; the subtraction therefore cannot wrap.
    if (cd.size() - pos < 46 || LoadU32(&cd[pos]) != kCentralSig)
      return Fail(error, "damaged archive (bad central directory entry)");
    const unsigned char* p = &cd[pos];
    uint16_t madeBy = LoadU16(p + 4), flags = LoadU16(p + 8), method = LoadU16(p + 10);
    uint32_t crc = LoadU32(p + 16);
    uint64_t csize = LoadU32(p + 20), usize = LoadU32(p + 24);
    size_t nlen = LoadU16(p + 28), xlen = LoadU16(p + 30), clen = LoadU16(p + 32);
    uint32_t disk = LoadU16(p + 34);
    uint32_t ext = LoadU32(p + 38);
    uint64_t lofs = LoadU32(p + 42);
    if (cd.size() - pos - 46 < nlen + xlen + clen)
      return Fail(error, "damaged archive (entry runs past the directory)");
    std::string raw(reinterpret_cast<const char*>(p + 46), nlen);
    const unsigned char* x = p + 46 + nlen;
    std::string unicodeName;
    bool haveUnicode = false;
    // The extra area is a chain of fields, each with a two-byte id, a two-byte length and its
    // data. The length is checked before the data is touched.
    for (size_t k = 0; k + 4 <= xlen;) {
      uint16_t id = LoadU16(x + k), len = LoadU16(x + k + 2);
      if (k + 4 + len > xlen) return Fail(error, "damaged archive (bad extra field)");
      const unsigned char* d = x + k + 4;
      if (id == kExtraZip64) {
        // The Zip64 field holds values just for those numbers whose 32-bit place is filled with
        // ones, in a fixed order. With the size and the offset marked but not the compressed size,
        // the first eight bytes are the size and the next eight the offset, so the order of the
        // `take` calls must not change.
        size_t q = 0;
        auto take = [&](uint64_t* v) {
          if (q + 8 > len) return false;
          *v = LoadU64(d + q);
          q += 8;
          return true;
        };
        if ((usize == 0xFFFFFFFF && !take(&usize)) || (csize == 0xFFFFFFFF && !take(&csize)) ||
            (lofs == 0xFFFFFFFF && !take(&lofs)))
          return Fail(error, "damaged archive (short Zip64 field)");
        if (disk == 0xFFFF) {
          if (q + 4 > len) return Fail(error, "damaged archive (short Zip64 field)");
          disk = LoadU32(d + q);
        }
      } else if (id == kExtraUnicodePath && len >= 5 && d[0] == 1 &&
                 LoadU32(d + 1) == Crc32(raw.data(), raw.size())) {
        // The field carries a CRC of the ordinary name. It is used when that still matches; after
        // a rename by a tool that left the field alone, the old Unicode name is ignored.
        unicodeName.assign(reinterpret_cast<const char*>(d + 5), len - 5);
        haveUnicode = true;
      }
      k += 4 + len;
    }
    if (disk != 0) return Fail(error, "multi-part archives are not supported");
    ZipEntry z;
    z.name = DecodeName(raw, flags, madeBy, haveUnicode ? &unicodeName : nullptr);
    z.method = method;
    z.crc = crc;
    z.compressedSize = csize;
    z.size = usize;
    z.localOffset = lofs;
    z.isEncrypted = (flags & 1) != 0;
    unsigned host = madeBy >> 8;
    // Archives made on Unix keep the file mode in the upper 16 bits of the external attributes,
    // and the type bits there tell a symbolic link.
    z.isLink = host == 3 && ((ext >> 16) & 0170000) == 0120000;
    // For these hosts bit 0x10 of the attributes is the DOS folder flag. An entry with content is
    // not taken for a folder on that flag alone, whereas a name ending in a separator is enough by
    // itself.
    bool dosFolder = (host == 0 || host == 10 || host == 11 || host == 14) && (ext & 0x10);
    z.isFolder = EndsWithSeparator(z.name) || (dosFolder && usize == 0);
    if (usize > limits.maxEntrySize)
      return Fail(error, "archive entry too large: " + GbkToUtf8(z.name));
    total += usize;
    if (total > limits.maxTotalSize) return Fail(error, "archive content too large");
    if (usize > 0 && csize == 0) return Fail(error, "damaged archive (entry without data)");
    // Entries up to 1 MiB are exempt, since small uniform files may legitimately shrink very far.
    // The check before has ruled out a zero `csize`, so the division is defined. An entry of 2 MiB
    // stored in 1 KiB has a ratio of 2048.
    if (usize > (1u << 20) && usize / csize > limits.maxRatio)
      return Fail(error, "archive entry compressed beyond any real ratio (zip bomb)");
    if (method == 0 && !z.isEncrypted && csize != usize)
      return Fail(error, "damaged archive (stored entry with two sizes)");

    unsigned char lh[30];
    // The local header has to lie wholly before the central directory; the comparison comes before
    // the subtraction so that it cannot wrap.
    if (lofs > cdOffset || cdOffset - lofs < 30 || !source.ReadAt(lofs, lh, 30) ||
        LoadU32(lh) != kLocalSig)
      return Fail(error, "damaged archive (bad local header)");
    // The name and extra lengths are taken from the local header because its extra field may
    // differ in length from the one in the directory. The directory's lengths could point into the
    // middle of the data.
    z.dataOffset = lofs + 30 + LoadU16(lh + 26) + LoadU16(lh + 28);
    if (z.dataOffset > cdOffset || csize > cdOffset - z.dataOffset)
      return Fail(error, "damaged archive (entry data outside the file)");
    entries->push_back(std::move(z));
    pos += 46 + nlen + xlen + clen;
  }
  // No two entries may share bytes (the overlapping-entry zip bomb).
  std::vector<const ZipEntry*> order;
  // Pointers into `entries` stay valid here because nothing is added to the vector any more.
  // Sorting them leaves the entries in directory order for the caller.
  for (const auto& z : *entries) order.push_back(&z);
  std::sort(order.begin(), order.end(),
            [](const ZipEntry* a, const ZipEntry* b) { return a->localOffset < b->localOffset; });
  // After the sort, comparing neighbours is enough. Data that starts at 40 with 100 bytes requires
  // the next header at 140 or later; a gap is allowed. Two directory entries naming the same
  // header fail too, as the data begins at least 30 bytes after it.
  for (size_t i = 1; i < order.size(); ++i)
    if (order[i - 1]->dataOffset + order[i - 1]->compressedSize > order[i]->localOffset)
      return Fail(error, "damaged archive (entries overlap)");
  return true;
}

// Turns a decoded entry name into a path relative to the target folder: "a/b.txt" gives "a\b.txt"
// and the folder name "a/" gives "a". A name that breaks a rule is refused and not repaired, so
// two entries cannot be bent into one path here. `relative` may hold the leading parts after a
// failure.
bool SafeEntryPath(std::string_view name, std::string* relative, std::string* error) {
  relative->clear();
  if (name.empty()) return Fail(error, "empty entry name");
  if (name[0] == '/' || name[0] == '\\') return Fail(error, "absolute entry path refused");
  // A plain byte search is right here because ":" (0x3A) lies below the range of GBK trail bytes.
  if (name.find(':') != std::string_view::npos)
    return Fail(error, "entry path with a drive or stream refused");
  bool emptyInside = false;
  std::vector<std::string> parts = SplitEntryName(name, &emptyInside);
  if (emptyInside || parts.empty()) return Fail(error, "entry path with an empty part refused");
  for (const auto& part : parts) {
    if (part == "." || part == "..") return Fail(error, "entry path with \".\" or \"..\" refused");
    // Two-byte characters are skipped because their second byte can equal a forbidden sign, such
    // as "|" (0x7C).
    for (size_t i = 0; i < part.size();) {
      unsigned char c = static_cast<unsigned char>(part[i]);
      if (IsGbkLeadByte(c) && i + 1 < part.size()) {
        i += 2;
        continue;
      }
      // The control test must come first: strchr also finds the zero that ends its string, and a
      // zero byte is already caught as less than 0x20.
      if (c < 0x20 || c == 0x7F || std::strchr("<>\"|?*", c))
        return Fail(error, "entry name with a character Windows forbids refused");
      ++i;
    }
    char last = part.back();
    // A part ending in "." or a blank would be another name on Windows.
    size_t lastStart = 0;
    // Finds where the last character starts, so that the check below looks at a character of one
    // byte and not at the second half of a pair.
    for (size_t i = 0; i < part.size();) {
      lastStart = i;
      i += (IsGbkLeadByte(static_cast<unsigned char>(part[i])) && i + 1 < part.size()) ? 2 : 1;
    }
    if (lastStart == part.size() - 1 && (last == '.' || last == ' '))
      return Fail(error, "entry name ending in \".\" or a blank refused");
    if (IsDeviceName(part)) return Fail(error, "entry named like a device refused");
    if (!relative->empty()) relative->push_back('\\');
    relative->append(part);
  }
  return true;
}

namespace {

// A raw inflate stream (full window) kept for the next entry; it stays where it was made, as
// zlib's state points back at it.
struct Inflater {
  // `ready` becomes true once inflateInit2 has succeeded, so the destructor does not end a stream
  // that was never set up.
  z_stream zs{};
  bool ready = false;
  Inflater() = default;
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  ~Inflater() {
    if (ready) inflateEnd(&zs);
  }
};

// What one ExtractEntry call borrows from the pool. The Inflater sits behind a pointer so that
// moving this struct in and out of the pool leaves its address unchanged.
struct EntryBuffers {
  std::vector<char> in, out;
  std::unique_ptr<Inflater> inflater;
};

}  // namespace

// Expects an entry from ReadZipDirectory of the same source. The sink gets the data piece by piece
// before the total size and CRC are known, so after a false result the caller must discard what it
// has received. A sink that returns false ends the call.
bool ExtractEntry(const ZipSource& source, const ZipEntry& entry,
                  const std::function<bool(const char*, size_t)>& sink, std::string* error) {
  if (entry.isEncrypted) return Fail(error, "encrypted entries are not supported");
  if (entry.method != 0 && entry.method != 8) return Fail(error, "unsupported compression method");
  // Buffers and the inflate state reused from entry to entry: an archive of many small files
  // would otherwise allocate and zero half a megabyte and a window for each.
  static SparePool<EntryBuffers> spare(32);
  // The hold gives the buffers back on every return, failed ones included. The next user may
  // therefore get an inflate stream that stopped halfway, which is why it is reset before use.
  SpareHold<EntryBuffers> buffers(spare);
  std::vector<char>& inBuffer = buffers->in;
  std::vector<char>& outBuffer = buffers->out;
  if (inBuffer.size() < kChunk) inBuffer.resize(kChunk);
  if (outBuffer.size() < kChunk) outBuffer.resize(kChunk);
  std::vector<char>& in = inBuffer;
  uint32_t crc = 0;
  uint64_t total = 0;
  uint64_t remaining = entry.compressedSize;
  uint64_t at = entry.dataOffset;
  if (entry.method == 0) {
    while (remaining > 0) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(remaining, kChunk));
      if (!source.ReadAt(at, in.data(), n)) return Fail(error, "damaged archive (truncated entry)");
      crc = Crc32(in.data(), n, crc);
      if (!sink(in.data(), n)) return Fail(error, "cannot write the unpacked data");
      at += n;
      remaining -= n;
      total += n;
    }
  } else {
    std::unique_ptr<Inflater>& inflater = buffers->inflater;
    if (inflater && inflateReset(&inflater->zs) != Z_OK) inflater.reset();
    if (!inflater) {
      auto made = std::make_unique<Inflater>();
      // Negative window bits select raw deflate data without the zlib header and checksum, which
      // is how zip stores it.
      if (inflateInit2(&made->zs, -MAX_WBITS) != Z_OK) return Fail(error, "zlib start failed");
      made->ready = true;
      inflater = std::move(made);
    }
    z_stream& zs = inflater->zs;
    // The reset leaves the input of the entry before: this entry's starts empty.
    zs.next_in = nullptr;
    zs.avail_in = 0;
    std::vector<char>& out = outBuffer;
    for (;;) {
      // New input is read once the old is used up, because `in` is overwritten from its start and
      // zlib still points into it.
      if (zs.avail_in == 0 && remaining > 0) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(remaining, kChunk));
        if (!source.ReadAt(at, in.data(), n))
          return Fail(error, "damaged archive (truncated entry)");
        at += n;
        remaining -= n;
        zs.next_in = reinterpret_cast<Bytef*>(in.data());
        zs.avail_in = static_cast<uInt>(n);
      }
      zs.next_out = reinterpret_cast<Bytef*>(out.data());
      zs.avail_out = static_cast<uInt>(out.size());
      uInt before = zs.avail_in;
      int r = inflate(&zs, Z_NO_FLUSH);
      size_t produced = out.size() - zs.avail_out;
      if (produced > 0) {
        // `total` never exceeds `entry.size`, so the subtraction cannot wrap. The test comes
        // before the sink, which is thus never handed more than the declared size: with 100
        // declared and 90 delivered, a piece of 11 is refused.
        if (produced > entry.size - total)
          return Fail(error, "entry larger than its declared size (zip bomb or damage)");
        total += produced;
        crc = Crc32(out.data(), produced, crc);
        if (!sink(out.data(), produced)) return Fail(error, "cannot write the unpacked data");
      }
      if (r == Z_STREAM_END) break;
      // Z_BUF_ERROR just says that no progress was possible in this call; whether that is final is
      // decided by the next test.
      if (r != Z_OK && r != Z_BUF_ERROR)
        return Fail(error, "damaged archive (bad compressed data)");
      // Ends a round that neither produced output nor used input when no further input can help.
      // Without this a stream cut short would keep the loop running for ever.
      if (produced == 0 && zs.avail_in == before && (remaining == 0 || zs.avail_in > 0))
        return Fail(error, "damaged archive (truncated compressed data)");
    }
  }
  if (total != entry.size) return Fail(error, "damaged archive (size differs from the directory)");
  if (crc != entry.crc) return Fail(error, "damaged archive (CRC mismatch)");
  return true;
}

// ---- packing

namespace {

// `size` is the size from the folder listing and decides how the file is packed. The sizes written
// to the archive are counted from the bytes really read. `modified` is in Unix seconds.
struct PackItem {
  std::string name;  // "/" between parts; folders end in "/"
  std::string path;
  bool isFolder = false;
  int64_t size = 0;
  int64_t modified = 0;
};

// Brings the archive path and the walked paths to one spelling, so that Walk can recognise the
// archive by comparing text: "D:/out/a.zip" becomes "D:\out\a.zip".
std::string NormalizeForCompare(std::string_view path) {
  std::string s(path);
  std::replace(s.begin(), s.end(), '/', '\\');  // 0x2F is never a GBK trail byte
  while (s.size() > 1 && s.back() == '\\' && EndsWithSeparator(s)) s.pop_back();
  return s;
}

// Every folder and file below `folder`, names starting with `prefix`; folder links are left
// out. With `emptyDotFolders` a sub-folder whose name begins with "." is packed empty, as a copy
// of the folder tree makes it.
bool Walk(const std::string& folder, const std::string& prefix, const std::string& skip,
          std::vector<PackItem>* items, std::string* error, bool emptyDotFolders = false) {
  std::vector<FolderEntry> list;
  if (!ListFolder(folder, &list)) return Fail(error, "cannot read the folder " + GbkToUtf8(folder));
  for (const auto& e : list) {
    std::string path = JoinPath(folder, e.name);
    if (e.isFolder) {
      // Following a link could leave the folder or run in a circle.
      if (e.isLink) continue;
      // A folder is listed before its contents, so its entry also comes first in the archive, and
      // an empty folder is kept.
      items->push_back({prefix + e.name + "/", path, true, 0, e.modified});
      if (emptyDotFolders && e.name[0] == '.') continue;
      if (!Walk(path, prefix + e.name + "/", skip, items, error, emptyDotFolders)) return false;
    } else {
      // The archive may be written inside the folder being packed. Left out are the archive itself
      // and names that continue it with ".~" and at least one more character, so "a.zip.~1" beside
      // "a.zip" is skipped.
      std::string norm = NormalizeForCompare(path);
      if (norm == skip ||
          (norm.size() > skip.size() + 2 && norm.compare(0, skip.size(), skip) == 0 &&
           norm.compare(skip.size(), 2, ".~") == 0))
        continue;
      items->push_back({prefix + e.name, path, false, e.size, e.modified});
    }
  }
  return true;
}

// Packs the local time into the DOS form: the date in the upper 16 bits, the time in the lower. 5
// March 2024, 14:30:10 is stored as year 44, month 3, day 5, hour 14, minute 30 and 5 units of two
// seconds, so an odd second is rounded down.
uint32_t DosDateTime(int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
#ifdef _WIN32
  if (localtime_s(&tm, &t) != 0) return (0u << 25) | (1u << 21) | (1u << 16);
#else
  if (!localtime_r(&t, &tm)) return (0u << 25) | (1u << 21) | (1u << 16);
#endif
  // DOS years count from 1980; an earlier time, or one that cannot be converted, becomes 1 January
  // 1980.
  if (tm.tm_year < 80) return (1u << 21) | (1u << 16);
  // The year has seven bits, so the last one is 1980 + 127 = 2107. In the count from 1900 used by
  // `tm` that is 207.
  if (tm.tm_year > 207) tm.tm_year = 207;
  return (static_cast<uint32_t>(tm.tm_year - 80) << 25) |
         (static_cast<uint32_t>(tm.tm_mon + 1) << 21) | (static_cast<uint32_t>(tm.tm_mday) << 16) |
         (static_cast<uint32_t>(tm.tm_hour) << 11) | (static_cast<uint32_t>(tm.tm_min) << 5) |
         (static_cast<uint32_t>(tm.tm_sec / 2));
}

// The result for one item, at the same index as in the item list. With workers running, `done` and
// the results are written and read under the mutex of WriteArchive; `whole` and `cost` are set
// before the workers start and stay as they are.
struct Job {
  bool whole = false;  // compressed by a worker
  bool done = false;
  bool failed = false;
  std::string data;
  uint32_t crc = 0;
  uint64_t size = 0;
  uint16_t method = 8;
  uint64_t cost = 0;
};

// Reads and compresses one file wholly in memory and touches nothing but `job`, so several threads
// can run it at once. Size and CRC come from the bytes read, which stay consistent with the data
// even if the file changed after it was listed.
void CompressWhole(const PackItem& item, int level, Job* job) {
  std::string input;
  if (!ReadWholeFile(item.path, &input, nullptr)) {
    job->failed = true;
    return;
  }
  job->size = input.size();
  job->crc = Crc32(input.data(), input.size());
  if (level > 0 && !input.empty()) {
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      job->failed = true;
      return;
    }
    // With room for deflateBound bytes a single call with Z_FINISH can complete the stream; any
    // result other than Z_STREAM_END is a failure.
    std::string out(deflateBound(&zs, static_cast<uLong>(input.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(input.data());
    zs.avail_in = static_cast<uInt>(input.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    int r = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (r != Z_STREAM_END) {
      job->failed = true;
      return;
    }
    // Data that does not get smaller is stored as it is: 1000 bytes that deflate to 1005 are kept
    // as the original 1000 with method 0. Empty files and level 0 end up there as well.
    if (out.size() < input.size()) {
      job->data = std::move(out);
      job->method = 8;
      return;
    }
  }
  job->data = std::move(input);
  job->method = 0;
}

// What the central directory needs about an entry already written. `offset` is the position of its
// local header.
struct CentralRecord {
  std::string name;
  bool isFolder;
  uint16_t method;
  uint32_t dosTime;
  uint32_t crc;
  uint64_t csize, usize, offset;
};

// Appends to a file it does not own and counts the position itself, so offsets need no query to
// the stream. Entries are written first, one after another, and Central is called once after the
// last.
class ArchiveWriter {
 public:
  ArchiveWriter(std::FILE* f, bool forceZip64) : f_(f), force64_(forceZip64) {}
  bool Write(const void* data, size_t n) {
    if (n && std::fwrite(data, 1, n, f_) != n) return false;
    offset_ += n;
    return true;
  }
  uint64_t offset() const { return offset_; }

  // Gives the UTF-8 form of a name beside its GBK bytes for programs that do not assume GBK; ASCII
  // names need none. The 5 counts the version byte and the CRC: a name of two Chinese characters
  // with 6 UTF-8 bytes has the length 11.
  std::string UnicodeExtra(const std::string& name) {
    std::string x;
    if (IsAscii(name)) return x;
    std::string utf8 = GbkToUtf8(name);
    AppendU16(&x, kExtraUnicodePath);
    AppendU16(&x, static_cast<uint32_t>(5 + utf8.size()));
    x.push_back(1);
    AppendU32(&x, Crc32(name.data(), name.size()));
    x += utf8;
    return x;
  }

  // The length depends on the name and `zip64` alone, not on the sizes or the CRC. Stream relies
  // on this when it overwrites its first header with the final one.
  std::string LocalHeader(const CentralRecord& r, bool zip64) {
    std::string h;
    std::string extra;
    if (zip64) {
      AppendU16(&extra, kExtraZip64);
      // In a local header both sizes go into the Zip64 field together, 8 bytes each, even if just
      // one is large.
      AppendU16(&extra, 16);
      AppendU64(&extra, r.usize);
      AppendU64(&extra, r.csize);
    }
    extra += UnicodeExtra(r.name);
    AppendU32(&h, kLocalSig);
    AppendU16(&h, zip64 ? 45 : 20);
    AppendU16(&h, 0);
    AppendU16(&h, r.method);
    AppendU32(&h, r.dosTime);
    AppendU32(&h, r.crc);
    AppendU32(&h, zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(r.csize));
    AppendU32(&h, zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(r.usize));
    AppendU16(&h, static_cast<uint32_t>(r.name.size()));
    AppendU16(&h, static_cast<uint32_t>(extra.size()));
    h += r.name;
    h += extra;
    return h;
  }

  bool Central(const std::vector<CentralRecord>& recs) {
    uint64_t cdStart = offset_;
    std::string buf;
    for (const auto& r : recs) {
      std::string z64;
      // The comparison includes 0xFFFFFFFF because that value is the marker for "see the Zip64
      // field" and cannot stand for a real size. Each number is judged by itself, so a small file
      // far into a large archive gets a field with its offset alone.
      bool bigU = force64_ || r.usize >= 0xFFFFFFFF, bigC = force64_ || r.csize >= 0xFFFFFFFF,
           bigO = force64_ || r.offset >= 0xFFFFFFFF;
      if (bigU) AppendU64(&z64, r.usize);
      if (bigC) AppendU64(&z64, r.csize);
      if (bigO) AppendU64(&z64, r.offset);
      std::string extra;
      if (!z64.empty()) {
        AppendU16(&extra, kExtraZip64);
        AppendU16(&extra, static_cast<uint32_t>(z64.size()));
        extra += z64;
      }
      extra += UnicodeExtra(r.name);
      AppendU32(&buf, kCentralSig);
      AppendU16(&buf, z64.empty() ? 20 : 45);  // made by MS-DOS (FAT attributes)
      AppendU16(&buf, z64.empty() ? 20 : 45);
      // The flags stay zero, so the name is not declared UTF-8; its bytes are GBK and UnicodeExtra
      // supplies the other form.
      AppendU16(&buf, 0);
      AppendU16(&buf, r.method);
      AppendU32(&buf, r.dosTime);
      AppendU32(&buf, r.crc);
      AppendU32(&buf, bigC ? 0xFFFFFFFF : static_cast<uint32_t>(r.csize));
      AppendU32(&buf, bigU ? 0xFFFFFFFF : static_cast<uint32_t>(r.usize));
      AppendU16(&buf, static_cast<uint32_t>(r.name.size()));
      AppendU16(&buf, static_cast<uint32_t>(extra.size()));
      AppendU16(&buf, 0);
      AppendU16(&buf, 0);
      AppendU16(&buf, 0);
      AppendU32(&buf, r.isFolder ? 0x10 : 0x20);
      AppendU32(&buf, bigO ? 0xFFFFFFFF : static_cast<uint32_t>(r.offset));
      buf += r.name;
      buf += extra;
      // Written out in pieces of about 1 MiB, so the directory of a very large archive is not
      // built up in memory.
      if (buf.size() > (1 << 20)) {
        if (!Write(buf.data(), buf.size())) return false;
        buf.clear();
      }
    }
    if (!Write(buf.data(), buf.size())) return false;
    buf.clear();
    // Taken after the last piece has been written and before the end records, so it covers exactly
    // the directory.
    uint64_t cdSize = offset_ - cdStart;
    uint64_t count = recs.size();
    // One large value is enough to require the Zip64 records. The count is already affected at
    // 65535, as 0xFFFF is the marker in its 16-bit place.
    bool z64 = force64_ || count >= 0xFFFF || cdSize >= 0xFFFFFFFF || cdStart >= 0xFFFFFFFF;
    if (z64) {
      uint64_t recPos = offset_;
      AppendU32(&buf, kZip64EocdSig);
      // The record's size without its signature and this field: 56 - 12 = 44.
      AppendU64(&buf, 44);
      AppendU16(&buf, 45);
      AppendU16(&buf, 45);
      AppendU32(&buf, 0);
      AppendU32(&buf, 0);
      AppendU64(&buf, count);
      AppendU64(&buf, count);
      AppendU64(&buf, cdSize);
      AppendU64(&buf, cdStart);
      // The locator must follow the Zip64 record and stand directly before the ordinary end
      // record, since readers look for it there.
      AppendU32(&buf, kZip64LocatorSig);
      AppendU32(&buf, 0);
      AppendU64(&buf, recPos);
      AppendU32(&buf, 1);
    }
    AppendU32(&buf, kEocdSig);
    AppendU16(&buf, 0);
    AppendU16(&buf, 0);
    AppendU16(&buf, z64 ? 0xFFFF : static_cast<uint32_t>(count));
    AppendU16(&buf, z64 ? 0xFFFF : static_cast<uint32_t>(count));
    AppendU32(&buf, z64 ? 0xFFFFFFFF : static_cast<uint32_t>(cdSize));
    AppendU32(&buf, z64 ? 0xFFFFFFFF : static_cast<uint32_t>(cdStart));
    AppendU16(&buf, 0);
    return Write(buf.data(), buf.size());
  }

  // Streams a large file through deflate, then fills in the sizes of its local header.
  bool Stream(const PackItem& item, int level, CentralRecord* r, std::string* error) {
    FilePtr in(OpenFile(item.path, "rb"));
    if (!in) return Fail(error, "cannot read " + GbkToUtf8(item.path));
    // The choice is made before the final sizes are known, because a Zip64 header is longer and
    // could not be fitted in afterwards. The threshold of about 3.75 GiB leaves room for a file
    // that grows while it is read or that deflate makes slightly larger.
    bool zip64 = force64_ || item.size > 0xF0000000LL;
    r->method = level > 0 ? 8 : 0;
    r->crc = 0;
    r->csize = r->usize = 0;
    r->offset = offset_;
    std::string header = LocalHeader(*r, zip64);
    if (!Write(header.data(), header.size())) return Fail(error, "cannot write the archive");
    z_stream zs{};
    if (r->method == 8 &&
        deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      return Fail(error, "zlib start failed");
    // Releases the deflate state on each of the returns below; with method 0 none was set up.
    struct End {
      z_stream* z;
      bool on;
      ~End() {
        if (on) deflateEnd(z);
      }
    } end{&zs, r->method == 8};
    std::vector<char> inBuf(1 << 20), outBuf(1 << 20);
    uint64_t written0 = offset_;
    for (;;) {
      size_t n = std::fread(inBuf.data(), 1, inBuf.size(), in.get());
      if (std::ferror(in.get())) return Fail(error, "cannot read " + GbkToUtf8(item.path));
      // A short read marks the end of the file. A file of exactly 2 MiB needs a third round with
      // no bytes, in which deflate gets Z_FINISH and closes its stream.
      bool last = n < inBuf.size();
      r->crc = Crc32(inBuf.data(), n, r->crc);
      r->usize += n;
      if (r->method == 0) {
        if (!Write(inBuf.data(), n)) return Fail(error, "cannot write the archive");
      } else {
        zs.next_in = reinterpret_cast<Bytef*>(inBuf.data());
        zs.avail_in = static_cast<uInt>(n);
        int flush = last ? Z_FINISH : Z_NO_FLUSH;
        int ret;
        // A full output buffer means deflate may hold more, so it is called again before the input
        // buffer is reused. In the last round the loop goes on until the stream has really ended.
        do {
          zs.next_out = reinterpret_cast<Bytef*>(outBuf.data());
          zs.avail_out = static_cast<uInt>(outBuf.size());
          ret = deflate(&zs, flush);
          if (ret == Z_STREAM_ERROR) return Fail(error, "zlib failed");
          if (!Write(outBuf.data(), outBuf.size() - zs.avail_out))
            return Fail(error, "cannot write the archive");
        } while (zs.avail_out == 0 || (flush == Z_FINISH && ret != Z_STREAM_END));
      }
      if (last) break;
    }
    r->csize = offset_ - written0;
    // Without the Zip64 field the header has no place for such sizes, so packing fails here before
    // the header is patched.
    if (!zip64 && (r->usize >= 0xFFFFFFFF || r->csize >= 0xFFFFFFFF))
      return Fail(error, "file grew past 4 GB while it was packed: " + GbkToUtf8(item.path));
    // Patch the local header.
    std::string fixed = LocalHeader(*r, zip64);
    // Goes back and overwrites the header, then returns to the end for the next entry. It uses
    // fwrite directly because Write would add these bytes to `offset_`, although the archive has
    // not become longer.
    if (std::fflush(f_) != 0 || SeekTo(f_, r->offset) != 0 ||
        std::fwrite(fixed.data(), 1, fixed.size(), f_) != fixed.size() || std::fflush(f_) != 0 ||
        SeekTo(f_, offset_) != 0)
      return Fail(error, "cannot write the archive");
    return true;
  }

 private:
  std::FILE* f_;
  bool force64_;
  uint64_t offset_ = 0;
};

// Writes the archive of `items` (in their order) under a temporary name beside it, flushes it and
// puts it in place.
bool WriteArchive(const std::vector<PackItem>& items, const std::string& archive,
                  const PackOptions& options, std::string* error) {
  const int level = std::clamp(options.level, 0, 9);

  std::string temp = TemporaryNameBeside(archive);
  std::FILE* raw = OpenFile(temp, "wb");
  if (!raw) return Fail(error, "cannot create the archive " + GbkToUtf8(archive));
  FilePtr out(raw);
  // The stream writes through this buffer until it is closed, so the buffer has to live until the
  // fclose below; setvbuf must come before the first write.
  std::vector<char> vbuf(1 << 20);
  std::setvbuf(raw, vbuf.data(), _IOFBF, vbuf.size());

  // Compression jobs: workers take files in order within a memory budget; the writer takes the
  // finished jobs in order.
  std::vector<Job> jobs(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    jobs[i].whole = !items[i].isFolder && items[i].size <= kWholeFileLimit;
    // Twice the size, because the file and its compressed form are in memory at the same time.
    // Streamed files and folders cost nothing here.
    jobs[i].cost = jobs[i].whole ? static_cast<uint64_t>(items[i].size) * 2 + 1 : 0;
  }
  // `mu` guards `next`, `inFlight`, `stop` and the results in `jobs`. Workers and writer share the
  // one condition variable.
  std::mutex mu;
  std::condition_variable cv;
  size_t next = 0;
  uint64_t inFlight = 0;
  bool stop = false;
  auto worker = [&] {
    std::unique_lock<std::mutex> lock(mu);
    for (;;) {
      while (next < jobs.size() && !jobs[next].whole) ++next;
      // A worker waits until the next job fits the budget. With nothing in flight it may go on
      // whatever the cost, so one job can always run. Another worker may have moved `next` during
      // the wait, so items that are not `whole` are skipped again inside the condition.
      cv.wait(lock, [&] {
        while (next < jobs.size() && !jobs[next].whole) ++next;
        return stop || next >= jobs.size() || inFlight == 0 ||
               inFlight + jobs[next].cost <= kInFlightBudget;
      });
      if (stop || next >= jobs.size()) return;
      // The job is claimed and its cost booked under the same lock, so no two workers take one
      // file or the same part of the budget.
      size_t i = next++;
      inFlight += jobs[i].cost;
      lock.unlock();
      // The result is built in a local job without the lock, so that the compressions run side by
      // side; the lock is held just to hand it over.
      Job local;
      CompressWhole(items[i], level, &local);
      lock.lock();
      jobs[i].data = std::move(local.data);
      jobs[i].crc = local.crc;
      jobs[i].size = local.size;
      jobs[i].method = local.method;
      jobs[i].failed = local.failed;
      jobs[i].done = true;
      // Wakes all waiters, since notifying one could reach another worker instead of the writer.
      cv.notify_all();
    }
  };
  // At one thread the writer compresses each file itself.
  const int threads = PackThreads(options.threads);
  std::vector<std::thread> pool;
  if (threads > 1)
    for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
  // Waiting workers leave at once, and a busy one finishes its current file first. The threads
  // must be joined before this function returns, as they use its local variables.
  auto stopWorkers = [&] {
    {
      std::lock_guard<std::mutex> g(mu);
      stop = true;
    }
    cv.notify_all();
    for (auto& t : pool) t.join();
    pool.clear();
  };

  ArchiveWriter w(raw, options.forceZip64);
  std::vector<CentralRecord> central;
  central.reserve(items.size());
  bool ok = true;
  for (size_t i = 0; i < items.size() && ok; ++i) {
    const PackItem& item = items[i];
    // Asked before each entry, folders included; false stops the packing, and the temporary file
    // is removed at the end.
    if (options.onEntry && !options.onEntry(item.name)) {
      ok = Fail(error, "packing stopped");
      break;
    }
    // The offset is taken before the header is written and so points at its first byte.
    CentralRecord r{item.name, item.isFolder, 0, DosDateTime(item.modified), 0, 0, 0, w.offset()};
    if (item.isFolder) {
      std::string h = w.LocalHeader(r, options.forceZip64);
      ok = w.Write(h.data(), h.size()) || Fail(error, "cannot write the archive");
    } else if (!jobs[i].whole) {
      ok = w.Stream(item, level, &r, error);
    } else {
      std::string data;
      if (pool.empty()) {
        CompressWhole(item, level, &jobs[i]);
        jobs[i].done = true;
      }
      {
        std::unique_lock<std::mutex> lock(mu);
        // The wait comes to an end because workers take files in list order: the file needed now
        // was claimed before any later one, so later files cannot use up the budget ahead of it.
        cv.wait(lock, [&] { return jobs[i].done; });
        data = std::move(jobs[i].data);
        r.crc = jobs[i].crc;
        r.usize = jobs[i].size;
        r.method = jobs[i].method;
        if (jobs[i].failed) ok = Fail(error, "cannot read " + GbkToUtf8(item.path));
      }
      r.csize = data.size();
      if (ok) {
        // The sizes are final here, so the header is written once and needs no patching.
        bool zip64 = options.forceZip64 || r.usize >= 0xFFFFFFFF || r.csize >= 0xFFFFFFFF;
        std::string h = w.LocalHeader(r, zip64);
        ok = (w.Write(h.data(), h.size()) && w.Write(data.data(), data.size())) ||
             Fail(error, "cannot write the archive");
      }
      {
        std::lock_guard<std::mutex> g(mu);
        // The cost is given back after the data has been written and not when compression ends.
        // Otherwise fast workers could pile up finished files in memory ahead of a slow disk.
        inFlight -= jobs[i].cost;
      }
      cv.notify_all();
    }
    if (ok) central.push_back(std::move(r));
  }
  // Reached after success and failure alike.
  stopWorkers();
  if (ok) ok = w.Central(central) || Fail(error, "cannot write the archive");
  // The order matters: the data is pushed to the disk and the file closed before the rename, so an
  // existing archive is not replaced by one whose content might still be lost.
  if (ok) ok = FlushFileToDisk(raw) || Fail(error, "cannot write the archive");
  // Closed even after a failure, as Windows as a rule refuses to rename or delete an open file.
  // `release` hands the file over so that it is not closed a second time.
  bool closed = std::fclose(out.release()) == 0;
  if (ok && !closed) ok = Fail(error, "cannot write the archive");
  if (ok)
    ok = ReplaceFileWith(temp, archive) || Fail(error, "cannot replace " + GbkToUtf8(archive));
  if (!ok) DeleteFileAt(temp);
  return ok;
}

// The entry of `name` in a folder listing: the same bytes, else the same without regard to
// the case of A-Z (as Windows finds it).
const FolderEntry* FindEntry(const std::vector<FolderEntry>& list, const std::string& name) {
  // The first match without regard to case is remembered while the search goes on, since an exact
  // match further down the list takes precedence.
  const FolderEntry* folded = nullptr;
  for (const auto& e : list) {
    if (e.name == name) return &e;
    if (!folded && FoldKey(e.name) == FoldKey(name)) folded = &e;
  }
  return folded;
}

}  // namespace

// Packs everything below `folder` with names relative to it; the folder itself gets no entry.
bool PackFolder(const std::string& folder, const std::string& archive, const PackOptions& options,
                std::string* error) {
  if (!IsDirectory(folder)) return Fail(error, "folder not found: " + GbkToUtf8(folder));
  std::vector<PackItem> items;
  if (!Walk(folder, "", NormalizeForCompare(archive), &items, error)) return false;
  return WriteArchive(items, archive, options, error);
}

// Packs the named files and folders directly below `folder`, in the order of `roots`. When a root
// cannot be read, its name goes to `failedItem`; other failures leave that untouched.
bool PackItems(const std::string& folder, const std::vector<PackRoot>& roots,
               const std::string& archive, const PackOptions& options,
               std::vector<std::string>* files, std::string* failedItem, std::string* error) {
  if (!IsDirectory(folder)) return Fail(error, "folder not found: " + GbkToUtf8(folder));
  const std::string skip = NormalizeForCompare(archive);
  std::vector<FolderEntry> listing;
  if (!ListFolder(folder, &listing))
    return Fail(error, "cannot read the folder " + GbkToUtf8(folder));
  std::vector<PackItem> items;
  for (const PackRoot& root : roots) {
    const std::string path = JoinPath(folder, root.name);
    const FolderEntry* found = FindEntry(listing, root.name);
    bool ok = true;
    if (!root.isFolder) {
      // An optional file may be missing without an error. A folder standing under its name is
      // still a failure, as the next line shows.
      if (root.optional && !found) continue;
      ok = found && !found->isFolder;
      if (ok) items.push_back({root.name, path, false, found->size, found->modified});
    } else {
      // A missing folder is packed empty, as a copy makes it.
      const bool isFolder = found && found->isFolder;
      // A missing folder gets the time 0, which DosDateTime turns into 1 January 1980. The same
      // happens when a file stands in the folder's place.
      items.push_back({root.name + "/", path, true, 0, isFolder ? found->modified : 0});
      ok = !isFolder || Walk(path, root.name + "/", skip, &items, error, true);
    }
    if (!ok) {
      if (failedItem) *failedItem = root.name;
      return Fail(error, "cannot read " + GbkToUtf8(path));
    }
  }
  // Filled before the archive is written, so it names the files chosen for packing even if the
  // writing then fails.
  if (files) {
    files->clear();
    for (const PackItem& item : items)
      if (!item.isFolder) files->push_back(item.name);
  }
  return WriteArchive(items, archive, options, error);
}

int PackThreads(int requested) {
  // A request of 0 or less means one thread per processor; hardware_concurrency may return 0 when
  // it does not know, which counts as 1. A request of 40 is cut to 16.
  const int n = requested > 0 ? requested
                              : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return std::clamp(n, 1, 16);
}

}  // namespace kelvra
