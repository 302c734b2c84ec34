#include "core/files/zip.h"

#include <zlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

#include "core/files/files.h"
#include "core/tests/test_folder.h"
#include "core/text/text_convert.h"

namespace kelvra {
namespace {

using testing::Snapshot;
using testing::TestFolder;

std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// A folder with what the data folders hold: nested folders, an empty one, GBK names, an empty
// file, compressible table-like files, random bytes, and one file large enough to be streamed.
void FillSample(const std::string& root, bool withLarge) {
  ASSERT_TRUE(MakeFolderPath(JoinPath(root, "rsk\\照片")));
  ASSERT_TRUE(MakeFolderPath(JoinPath(root, "gzk")));
  ASSERT_TRUE(MakeFolderPath(JoinPath(root, "空文件夹")));
  ASSERT_TRUE(
      WriteWholeFile(JoinPath(root, "rsk\\hmc.edb"), std::string(5000, 'x') + "张三李四", nullptr));
  ASSERT_TRUE(
      WriteWholeFile(JoinPath(root, "rsk\\照片\\头像.jpg"), RandomBytes(70000, 1), nullptr));
  ASSERT_TRUE(WriteWholeFile(JoinPath(root, "gzk\\gzjl.edb"), "", nullptr));
  ASSERT_TRUE(WriteWholeFile(JoinPath(root, "工资说明.txt"), "工资\r\n", nullptr));
  if (withLarge) {
    std::string big;
    for (int i = 0; i < 700000; ++i) big += "row " + std::to_string(i) + " 部门 工资 0.00|";
    big += RandomBytes(1 << 20, 2);
    ASSERT_GT(big.size(), 17u << 20);
    ASSERT_TRUE(WriteWholeFile(JoinPath(root, "gzk\\大表.edb"), big, nullptr));
  }
}

TEST(Zip, PacksAndUnpacksToTheSameBytes) {
  TestFolder t("zip-roundtrip");
  FillSample(t / "src", true);
  for (bool zip64 : {false, true}) {
    for (int level : {0, 6}) {
      PackOptions po;
      po.level = level;
      po.forceZip64 = zip64;
      std::string error;
      const std::string archive = t / "备份.kv";
      ASSERT_TRUE(PackFolder(t / "src", archive, po, &error)) << error;
      const std::string out = t / ("out" + std::to_string(level) + (zip64 ? "z" : ""));
      ASSERT_TRUE(UnpackArchive(archive, out, {}, &error)) << error;
      EXPECT_EQ(Snapshot(out), Snapshot(t / "src")) << level << zip64;
    }
  }
  // Entry names are relative, with a folder entry for every folder.
  std::string bytes, error;
  ASSERT_TRUE(ReadWholeFile(t / "备份.kv", &bytes, nullptr));
  MemoryZipSource src(bytes);
  std::vector<ZipEntry> entries;
  ASSERT_TRUE(ReadZipDirectory(src, {}, &entries, &error)) << error;
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"gzk/", "gzk/gzjl.edb", "gzk/大表.edb", "rsk/",
                                             "rsk/hmc.edb", "rsk/照片/", "rsk/照片/头像.jpg",
                                             "工资说明.txt", "空文件夹/"}));
}

TEST(Zip, UnpacksOverAFolderAndPacksAnArchiveInsideItsFolder) {
  TestFolder t("zip-over");
  FillSample(t / "src", false);
  std::string error;
  // The archive lies inside the folder that is packed: it is left out of itself.
  ASSERT_TRUE(PackFolder(t / "src", t / "src\\out.kv", {}, &error)) << error;
  ASSERT_TRUE(PackFolder(t / "src", t / "src\\out.kv", {}, &error)) << error;
  ASSERT_TRUE(MakeFolderPath(t / "dst\\rsk"));
  ASSERT_TRUE(WriteWholeFile(t / "dst\\rsk\\hmc.edb", "older", nullptr));
  ASSERT_TRUE(WriteWholeFile(t / "dst\\rsk\\own.edb", "mine", nullptr));
  ASSERT_TRUE(UnpackArchive(t / "src\\out.kv", t / "dst", {}, &error)) << error;
  auto got = Snapshot(t / "dst");
  EXPECT_EQ(got["rsk\\own.edb"], "mine");
  EXPECT_EQ(got["rsk\\hmc.edb"], std::string(5000, 'x') + "张三李四");
  EXPECT_EQ(got.count("out.kv"), 0u);
  // No staging folder is left beside the target.
  std::vector<FolderEntry> list;
  ASSERT_TRUE(ListFolder(t.path(), &list));
  EXPECT_EQ(list.size(), 2u);
}

TEST(Zip, AStoppedPackLeavesTheOldArchive) {
  TestFolder t("zip-stop");
  FillSample(t / "src", false);
  ASSERT_TRUE(WriteWholeFile(t / "main1.kv", "last good", nullptr));
  PackOptions po;
  int n = 0;
  po.onEntry = [&](const std::string&) { return ++n < 4; };
  std::string error;
  EXPECT_FALSE(PackFolder(t / "src", t / "main1.kv", po, &error));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(t / "main1.kv", &bytes, nullptr));
  EXPECT_EQ(bytes, "last good");
  EXPECT_EQ(FindFiles(t / "*.*").size(), 1u);  // no temporary archive left
  EXPECT_FALSE(PackFolder(t / "none", t / "x.kv", {}, &error));
  EXPECT_FALSE(PathExists(t / "x.kv"));
}

// ---- hand-built archives

struct RawEntry {
  RawEntry(std::string n, std::string d, uint16_t m = 0)
      : name(std::move(n)), data(std::move(d)), method(m) {}
  std::string name;
  std::string data;  // stored bytes, or the deflated bytes when method is 8
  uint16_t method = 0;
  uint32_t crc = 0xFFFFFFFF;  // computed from `plain` when left
  std::string plain;          // uncompressed content for the crc and the size
  int64_t declaredSize = -1;  // the size the directory claims; -1 = the real size
  uint16_t madeBy = 20;
  uint32_t extAttr = 0;
  int64_t forceOffset = -1;  // point the directory entry at another entry's local header
};

std::string Le(uint64_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

std::string Deflate(const std::string& in) {
  z_stream zs{};
  deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&zs, in.size()), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

std::string BuildZip(std::vector<RawEntry> entries) {
  std::string file, cd;
  std::vector<uint64_t> offsets;
  for (auto& e : entries) {
    if (e.method == 0 && e.plain.empty()) e.plain = e.data;
    uint32_t crc =
        e.crc != 0xFFFFFFFF
            ? e.crc
            : static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.plain.data()),
                                          static_cast<uInt>(e.plain.size())));
    uint64_t usize = e.declaredSize >= 0 ? static_cast<uint64_t>(e.declaredSize) : e.plain.size();
    uint64_t off = file.size();
    offsets.push_back(off);
    std::string fixed = Le(20, 2) + Le(0, 2) + Le(e.method, 2) + Le(0x00210000, 4) + Le(crc, 4) +
                        Le(e.data.size(), 4) + Le(usize, 4) + Le(e.name.size(), 2);
    file += Le(0x04034b50, 4) + fixed + Le(0, 2) + e.name + e.data;
    uint64_t cdOff = e.forceOffset >= 0 ? offsets[static_cast<size_t>(e.forceOffset)] : off;
    cd += Le(0x02014b50, 4) + Le(e.madeBy, 2) + fixed + Le(0, 2) + Le(0, 2) + Le(0, 2) + Le(0, 2) +
          Le(e.extAttr, 4) + Le(cdOff, 4) + e.name;
  }
  uint64_t cdStart = file.size();
  file += cd;
  file += Le(0x06054b50, 4) + Le(0, 4) + Le(entries.size(), 2) + Le(entries.size(), 2) +
          Le(cd.size(), 4) + Le(cdStart, 4) + Le(0, 2);
  return file;
}

// Unpacks an archive over a folder that holds one file, and checks that nothing changed.
void ExpectRefusedAndNothingChanged(const std::string& archiveBytes, const std::string& what) {
  TestFolder t("zip-refused");
  ASSERT_TRUE(MakeFolderPath(t / "dst\\sub"));
  ASSERT_TRUE(WriteWholeFile(t / "dst\\evil", "original", nullptr));
  ASSERT_TRUE(WriteWholeFile(t / "dst\\sub\\evil", "original", nullptr));
  ASSERT_TRUE(WriteWholeFile(t / "a.kv", archiveBytes, nullptr));
  auto before = Snapshot(t.path());
  std::string error;
  EXPECT_FALSE(UnpackArchive(t / "a.kv", t / "dst\\sub", {}, &error)) << what;
  EXPECT_FALSE(error.empty()) << what;
  EXPECT_EQ(Snapshot(t.path()), before) << what << ": " << error;
}

TEST(Zip, RefusesPathsOutsideTheTarget) {
  const char* names[] = {"../evil",
                         "sub/../../evil",
                         "/evil",
                         "\\evil",
                         "C:/evil",
                         "C:evil",
                         "\\\\server\\share\\evil",
                         "//server/share/evil",
                         "evil:stream",
                         "a/./evil",
                         "CON",
                         "nul.txt",
                         "aux/evil",
                         "Com1.edb",
                         "lpt9",
                         "evil.",
                         "evil ",
                         "a|b",
                         "a<b",
                         "a\x01"
                         "b",
                         "a//b",
                         ".."};
  for (const char* n : names)
    ExpectRefusedAndNothingChanged(BuildZip({{"ok.txt", "fine"}, {n, "evil"}}), n);
  // A Unix symbolic link entry.
  RawEntry link{"link", "/etc/passwd"};
  link.madeBy = (3 << 8) | 30;
  link.extAttr = 0120777u << 16;
  ExpectRefusedAndNothingChanged(BuildZip({link}), "link");
  // Two entries for one file, and a file where another entry needs a folder.
  ExpectRefusedAndNothingChanged(BuildZip({{"a.txt", "1"}, {"A.TXT", "2"}}), "twice");
  ExpectRefusedAndNothingChanged(BuildZip({{"a", "1"}, {"a/b", "2"}}), "file and folder");
}

TEST(Zip, SafeEntryPathAcceptsOrdinaryNames) {
  struct Case {
    const char* name;
    const char* rel;
  } cases[] = {{"a.txt", "a.txt"},
               {"rsk/hmc.edb", "rsk\\hmc.edb"},
               {"rsk\\hmc.edb", "rsk\\hmc.edb"},
               {"dir/", "dir"},
               {"工资/表.edb", "工资\\表.edb"},
               {".hidden", ".hidden"},
               {"a..b", "a..b"},
               {"console.txt", "console.txt"},
               {"com10", "com10"},
               // "\x95\x5C" is one character whose trail byte is "\"; "\x95\x7C" has "|" as trail.
               {"x\x95\x5C"
                "y",
                "x\x95\x5C"
                "y"},
               {"\x95\x7C", "\x95\x7C"}};
  for (const auto& c : cases) {
    std::string rel, error;
    EXPECT_TRUE(SafeEntryPath(c.name, &rel, &error)) << GbkToUtf8(c.name) << " " << error;
    EXPECT_EQ(rel, c.rel) << GbkToUtf8(c.name);
  }
}

TEST(Zip, RefusesDamagedArchivesAndBombs) {
  std::string good = BuildZip({{"a.txt", "hello"}, {"b.txt", "world"}});
  std::string flipped = good;
  flipped[30 + 5 + 1] ^= 0x20;  // a byte of a.txt's data: CRC mismatch
  ExpectRefusedAndNothingChanged(flipped, "crc");
  ExpectRefusedAndNothingChanged(good.substr(0, good.size() - 3), "truncated end");
  ExpectRefusedAndNothingChanged(good.substr(0, 40) + good.substr(60), "cut in the middle");
  ExpectRefusedAndNothingChanged(std::string(100, 'x'), "no zip");
  ExpectRefusedAndNothingChanged("", "empty file");

  // The deflated stream goes on past its declared size.
  std::string zeros(4 << 20, '\0');
  RawEntry bomb{"bomb.bin", Deflate(zeros), 8};
  bomb.plain = zeros;
  bomb.declaredSize = 1000;
  ExpectRefusedAndNothingChanged(BuildZip({bomb}), "declared size exceeded");
  // A declared size no deflate stream can reach from its data.
  RawEntry lie{"lie.bin", Deflate("abc"), 8};
  lie.plain = "abc";
  lie.declaredSize = 1 << 30;
  ExpectRefusedAndNothingChanged(BuildZip({lie}), "absurd ratio");
  // Two directory entries sharing one local entry (the overlapping zip bomb).
  RawEntry second{"b.txt", "hello"};
  second.forceOffset = 0;
  ExpectRefusedAndNothingChanged(BuildZip({{"a.txt", "hello"}, second}), "overlap");
  // A stored entry whose two sizes differ, and an unknown method.
  RawEntry stored{"s.txt", "abc"};
  stored.declaredSize = 10;
  ExpectRefusedAndNothingChanged(BuildZip({stored}), "stored sizes");
  RawEntry method{"m.txt", "abc", 12};
  method.plain = "abc";
  ExpectRefusedAndNothingChanged(BuildZip({method}), "bzip2");

  // The limits are settable: a small limit refuses an honest archive.
  TestFolder t("zip-limits");
  ASSERT_TRUE(WriteWholeFile(t / "z.kv", BuildZip({{"a.txt", std::string(100, 'a')}}), nullptr));
  UnpackOptions small;
  small.limits.maxEntrySize = 50;
  std::string error;
  EXPECT_FALSE(UnpackArchive(t / "z.kv", t / "out", small, &error));
  EXPECT_TRUE(UnpackArchive(t / "z.kv", t / "out", {}, &error)) << error;
}

// The inflate state kept from entry to entry starts afresh for each: an entry after one that
// stopped half way (cut off, damaged, or stopped by its sink) unpacks to its own bytes.
TEST(Zip, EachEntryInflatesAfreshAfterOneThatStoppedHalfWay) {
  // More than one read and one output piece of the inflate, and a window's worth of repeats.
  const std::string big = RandomBytes(700000, 7) + std::string(300000, 'a');
  const std::string deflated = Deflate(big);
  RawEntry cut{"cut.bin", deflated.substr(0, deflated.size() / 2), 8};
  cut.plain = big;
  std::string damagedData = deflated;
  damagedData[damagedData.size() / 3] ^= 0x55;
  RawEntry damaged{"damaged.bin", damagedData, 8};
  damaged.plain = big;
  RawEntry good{"good.bin", deflated, 8};
  good.plain = big;
  RawEntry small{"small.txt", Deflate("hello"), 8};
  small.plain = "hello";
  const std::string archive = BuildZip({cut, damaged, good, small});
  MemoryZipSource source(archive);
  std::vector<ZipEntry> entries;
  std::string error;
  ASSERT_TRUE(ReadZipDirectory(source, {}, &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 4u);
  struct Step {
    size_t entry;
    bool stopInSink;
    bool ok;
  } steps[] = {{0, false, false}, {2, false, true}, {1, false, false}, {3, false, true},
               {2, true, false},  {2, false, true}, {0, false, false}, {3, false, true}};
  for (const Step& step : steps) {
    std::string out;
    const bool ok = ExtractEntry(
        source, entries[step.entry],
        [&](const char* d, size_t n) {
          out.append(d, n);
          return !step.stopInSink;
        },
        &error);
    EXPECT_EQ(ok, step.ok) << entries[step.entry].name << " " << error;
    if (step.ok) EXPECT_TRUE(out == (step.entry == 2 ? big : "hello")) << entries[step.entry].name;
  }
}

TEST(Zip, SizeBoundsFitTheDataSetsAndStopBombsOfZeros) {
  // About 1 MB of deflate data declaring 1 GiB of zeros: a ratio of about 1028:1, which deflate
  // can really reach, so only the size bounds can refuse it.
  RawEntry zeros{"rsk/zeros.edb", RandomBytes(1044000, 7), 8};
  zeros.declaredSize = 1ll << 30;
  ExpectRefusedAndNothingChanged(BuildZip({zeros}), "1 GiB of zeros");
  // Entries each within the bound whose sum is beyond the total.
  std::vector<RawEntry> many;
  for (int i = 0; i < 5; ++i) {
    RawEntry e{"gzk/part" + std::to_string(i) + ".edb", RandomBytes(440000, 8 + i), 8};
    e.declaredSize = 450ll << 20;
    many.push_back(e);
  }
  std::vector<ZipEntry> entries;
  std::string error;
  const std::string manyZip = BuildZip(many);
  EXPECT_FALSE(ReadZipDirectory(MemoryZipSource(manyZip), ZipLimits{}, &entries, &error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  ExpectRefusedAndNothingChanged(manyZip, "2.2 GiB in all");
}

TEST(Zip, UnpackLeavesTheMarginFreeOnTheTargetsVolume) {
  TestFolder t("zip-space");
  ASSERT_TRUE(WriteWholeFile(t / "z.kv", BuildZip({{"a.txt", std::string(100, 'a')}}), nullptr));
  ASSERT_TRUE(MakeFolderPath(t / "out"));
  const int64_t freeSpace = FreeSpaceAt(t / "out");
  ASSERT_GT(freeSpace, 0);
  UnpackOptions tight;
  // A margin beyond what is free (other programs free space meanwhile: well beyond it).
  tight.limits.freeSpaceMargin = static_cast<uint64_t>(freeSpace) + (16ull << 30);
  std::string error;
  EXPECT_FALSE(UnpackArchive(t / "z.kv", t / "out", tight, &error));
  EXPECT_NE(error.find("free space"), std::string::npos) << error;
  EXPECT_FALSE(PathExists(t / "out\\a.txt"));
  EXPECT_TRUE(UnpackArchive(t / "z.kv", t / "out", {}, &error)) << error;
}

TEST(Zip, TheSpaceAnUnpackNeedsFollowsWhatItWrites) {
  TestFolder t("zip-space-needed");
  // Three files of 1 MiB in all, well compressed: the archive itself is a few KB.
  ASSERT_TRUE(WriteWholeFile(t / "z.kv",
                             BuildZip({{"rsk/a.edb", std::string(512 << 10, 'a')},
                                       {"rsk/b.edb", std::string(256 << 10, 'b')},
                                       {"gzk/c.edb", std::string(256 << 10, 'c')}}),
                             nullptr));
  int64_t pretendFree = 0;
  std::string asked;
  SetFreeSpaceProbeForTesting([&](const std::string& folder) {
    asked = folder;
    return pretendFree;
  });
  struct Case {
    int64_t free;
    bool fits;
  };
  const int64_t need = (1 << 20) + static_cast<int64_t>(kDefaultFreeSpaceMargin);
  const Case cases[] = {{need, true},
                        {need - 1, false},
                        {static_cast<int64_t>(kDefaultFreeSpaceMargin), false},
                        {100ll << 20, true},
                        {-1, false}};
  for (const Case& c : cases) {
    pretendFree = c.free;
    ASSERT_TRUE(DeleteFolderTree(t / "out"));
    std::string error;
    EXPECT_EQ(UnpackArchive(t / "z.kv", t / "out", {}, &error), c.fits) << c.free << " " << error;
    EXPECT_EQ(IsRegularFile(t / "out\\rsk\\a.edb"), c.fits) << c.free;
    if (!c.fits && c.free >= 0) {
      // The refusal names the room the unpack needs and what is free.
      EXPECT_NE(error.find("needs 5.0 MB"), std::string::npos) << error;
      EXPECT_NE(error.find("are free"), std::string::npos) << error;
    }
  }
  EXPECT_EQ(asked, t / "out");
  SetFreeSpaceProbeForTesting(nullptr);
}

TEST(Zip, UnpackLimitsAreAnInstallationSetting) {
  TestFolder t("zip-setting");
  ZipLimits limits;
  std::string error;
  ASSERT_TRUE(UnpackLimitsSetting(t.path(), &limits, &error));  // no setup.ini: the defaults
  EXPECT_EQ(limits.maxEntrySize, kDefaultMaxEntrySize);
  EXPECT_EQ(limits.maxTotalSize, kDefaultMaxTotalSize);
  struct Case {
    const char* entry;
    const char* total;
    bool ok;
    uint64_t entrySize, totalSize;
  } cases[] = {
      {"100", "4096", true, 100ull << 20, 4096ull << 20},
      {"", "300", true, kDefaultMaxEntrySize, 300ull << 20},
      {"0", "300", false, kDefaultMaxEntrySize, 300ull << 20},
      {"12x", "", false, kDefaultMaxEntrySize, kDefaultMaxTotalSize},
      {"5", "-1", false, 5ull << 20, kDefaultMaxTotalSize},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteWholeFile(
        t / "setup.ini",
        std::string("[解压限制]\r\n单个文件MB=") + c.entry + "\r\n总量MB=" + c.total + "\r\n",
        nullptr));
    error.clear();
    EXPECT_EQ(UnpackLimitsSetting(t.path(), &limits, &error), c.ok) << c.entry << " " << c.total;
    EXPECT_EQ(error.empty(), c.ok) << GbkToUtf8(error);
    EXPECT_EQ(limits.maxEntrySize, c.entrySize) << c.entry;
    EXPECT_EQ(limits.maxTotalSize, c.totalSize) << c.total;
  }
}

// A link to a folder outside, as a native path (GBK "\" paths are what the file helpers take).
bool MakeLink(const std::string& target, const std::string& link, bool folder) {
  auto native = [](const std::string& gbk) {
#ifdef _WIN32
    std::u16string w = GbkToUtf16(gbk);
    return std::filesystem::path(std::wstring(w.begin(), w.end()));
#else
    std::string p = GbkToUtf8(gbk);
    std::replace(p.begin(), p.end(), '\\', '/');
    return std::filesystem::path(p);
#endif
  };
  std::error_code ec;
  if (folder)
    std::filesystem::create_directory_symlink(native(target), native(link), ec);
  else
    std::filesystem::create_symlink(native(target), native(link), ec);
  return !ec && IsLinkAt(link);
}

TEST(Zip, NeverWritesThroughALinkInTheTarget) {
  TestFolder t("zip-link");
  ASSERT_TRUE(MakeFolderPath(t / "outside"));
  ASSERT_TRUE(WriteWholeFile(t / "outside\\hmc.edb", "outside", nullptr));
  ASSERT_TRUE(MakeFolderPath(t / "target"));
  if (!MakeLink(t / "outside", t / "target\\rsk", true))
    GTEST_SKIP() << "this system makes no folder links here";
  ASSERT_TRUE(MakeLink(t / "outside\\hmc.edb", t / "target\\gz.edb", false));
  struct Case {
    const char* what;
    std::vector<RawEntry> entries;
  } cases[] = {
      {"a file below a linked folder", {{"rsk/hmc.edb", "benign"}}},
      {"a new file below a linked folder", {{"rsk/new.edb", "benign"}}},
      {"a folder below a linked folder", {{"rsk/sub/", ""}}},
      {"a file over a link to a file", {{"gz.edb", "benign"}}},
  };
  for (Case& c : cases) {
    ASSERT_TRUE(WriteWholeFile(t / "a.kv", BuildZip(c.entries), nullptr));
    std::string error;
    EXPECT_FALSE(UnpackArchive(t / "a.kv", t / "target", {}, &error)) << c.what;
    EXPECT_NE(error.find("link"), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(Snapshot(t / "outside"), (std::map<std::string, std::string>{{"hmc.edb", "outside"}}))
        << c.what;
    EXPECT_TRUE(IsLinkAt(t / "target\\rsk"));
  }
  // Paths beside the links still unpack.
  ASSERT_TRUE(WriteWholeFile(t / "a.kv", BuildZip({{"gzk/gzjl.edb", "wages"}}), nullptr));
  std::string error;
  EXPECT_TRUE(UnpackArchive(t / "a.kv", t / "target", {}, &error)) << error;
}

// ---- the straight unpack into a new folder and the packing of chosen items

TEST(Zip, UnpacksIntoANewFolderToTheSameBytesAtAnyThreads) {
  TestFolder t("zip-new-folder");
  FillSample(t / "src", true);
  std::string error;
  ASSERT_TRUE(PackFolder(t / "src", t / "a.kv", {}, &error)) << error;
  for (int threads : {1, 4}) {
    const std::string out = t / ("out" + std::to_string(threads));
    ASSERT_TRUE(MakeFolder(out));
    UnpackOptions uo;
    uo.threads = threads;
    ASSERT_TRUE(UnpackIntoNewFolder(t / "a.kv", out, uo, &error)) << error;
    EXPECT_EQ(Snapshot(out), Snapshot(t / "src")) << threads;
    // The same from the directory read beforehand.
    std::unique_ptr<ZipSource> source = OpenZipFile(t / "a.kv", &error);
    ASSERT_TRUE(source) << error;
    std::vector<ZipEntry> entries;
    ASSERT_TRUE(ReadZipDirectory(*source, uo.limits, &entries, &error)) << error;
    const std::string known = out + "known";
    ASSERT_TRUE(MakeFolder(known));
    ASSERT_TRUE(UnpackIntoNewFolder(t / "a.kv", entries, known, uo, &error)) << error;
    EXPECT_EQ(Snapshot(known), Snapshot(t / "src")) << threads;
  }
  // Folder names that differ only in case are one folder, spelt as the archive first has it.
  ASSERT_TRUE(WriteWholeFile(
      t / "b.kv", BuildZip({{"RSK/", ""}, {"rsk/a.edb", "1"}, {"Rsk/Sub/b.edb", "2"}}), nullptr));
  ASSERT_TRUE(MakeFolder(t / "case"));
  ASSERT_TRUE(UnpackIntoNewFolder(t / "b.kv", t / "case", {}, &error)) << error;
  EXPECT_EQ(Snapshot(t / "case"), (std::map<std::string, std::string>{{"RSK\\", ""},
                                                                      {"RSK\\Sub\\", ""},
                                                                      {"RSK\\Sub\\b.edb", "2"},
                                                                      {"RSK\\a.edb", "1"}}));
}

// What the unpack over a folder refuses, the straight unpack refuses too, and it never writes
// outside its folder nor through anything that already stands in it.
TEST(Zip, UnpackIntoANewFolderRefusesUnsafeArchivesAndWhatStandsInTheFolder) {
  TestFolder t("zip-new-refused");
  ASSERT_TRUE(MakeFolderPath(t / "outside"));
  ASSERT_TRUE(WriteWholeFile(t / "outside\\hmc.edb", "outside", nullptr));
  RawEntry link{"link", "/etc/passwd"};
  link.madeBy = (3 << 8) | 30;
  link.extAttr = 0120777u << 16;
  const std::vector<std::vector<RawEntry>> refused = {
      {{"ok.txt", "fine"}, {"../evil", "evil"}},
      {{"sub/../../evil", "evil"}},
      {{"/evil", "evil"}},
      {{"C:/evil", "evil"}},
      {{"CON", "evil"}},
      {link},
      {{"a.txt", "1"}, {"A.TXT", "2"}},
      {{"a", "1"}, {"a/b", "2"}},
      {{"d/x", "1"}, {"d/y", "2"}, {"D", "3"}},
      {{"d/x", "1"}, {"e/y", "2"}, {"d/z/w", "3"}, {"D/Z", "4"}},
  };
  for (size_t i = 0; i < refused.size(); ++i) {
    ASSERT_TRUE(WriteWholeFile(t / "a.kv", BuildZip(refused[i]), nullptr));
    // Read by the unpack itself, and given to it as read beforehand.
    for (bool known : {false, true}) {
      const std::string out = t / ("new" + std::to_string(i) + (known ? "k" : ""));
      ASSERT_TRUE(MakeFolder(out));
      std::string error;
      std::vector<ZipEntry> entries;
      if (known) {
        std::unique_ptr<ZipSource> source = OpenZipFile(t / "a.kv", &error);
        ASSERT_TRUE(source) << error;
        ASSERT_TRUE(ReadZipDirectory(*source, ZipLimits{}, &entries, &error)) << i << error;
      }
      EXPECT_FALSE(known ? UnpackIntoNewFolder(t / "a.kv", entries, out, {}, &error)
                         : UnpackIntoNewFolder(t / "a.kv", out, {}, &error))
          << i << known;
      EXPECT_FALSE(error.empty()) << i << known;
      EXPECT_TRUE(Snapshot(out).empty()) << i << known;
      EXPECT_FALSE(PathExists(t / "evil")) << i << known;
    }
  }
  // A file, a folder or a link already in the folder under a name the archive writes.
  ASSERT_TRUE(MakeFolderPath(t / "stand\\gzk"));
  ASSERT_TRUE(WriteWholeFile(t / "stand\\gz.edb", "old", nullptr));
  const bool links = MakeLink(t / "outside", t / "stand\\rsk", true) &&
                     MakeLink(t / "outside\\hmc.edb", t / "stand\\hmc.edb", false);
  std::vector<std::pair<const char*, std::vector<RawEntry>>> standing = {
      {"a file", {{"gz.edb", "new"}}},
      {"a folder", {{"gzk/", ""}, {"gzk/a.edb", "new"}}},
  };
  if (links) {
    standing.push_back({"a folder link", {{"rsk/hmc.edb", "new"}}});
    standing.push_back({"a new file below a folder link", {{"rsk/new.edb", "new"}}});
    standing.push_back({"a file link", {{"hmc.edb", "new"}}});
  }
  for (auto& c : standing) {
    ASSERT_TRUE(WriteWholeFile(t / "a.kv", BuildZip(c.second), nullptr));
    std::string error;
    EXPECT_FALSE(UnpackIntoNewFolder(t / "a.kv", t / "stand", {}, &error)) << c.first;
    EXPECT_EQ(Snapshot(t / "outside"), (std::map<std::string, std::string>{{"hmc.edb", "outside"}}))
        << c.first;
    std::string old;
    EXPECT_TRUE(ReadWholeFile(t / "stand\\gz.edb", &old, nullptr));
    EXPECT_EQ(old, "old") << c.first;
  }
}

// Packing chosen items straight from a folder gives the archive a copy of them would give: a
// missing folder item is an empty folder, a sub-folder named ".x" is empty, a missing optional
// file is left out, and a missing or unreadable file item names itself.
TEST(Zip, PacksChosenItemsAsACopyOfThemWouldPack) {
  TestFolder t("zip-items");
  FillSample(t / "prog", false);
  ASSERT_TRUE(MakeFolderPath(t / "prog\\rsk\\.hidden"));
  ASSERT_TRUE(WriteWholeFile(t / "prog\\rsk\\.hidden\\x.txt", "x", nullptr));
  ASSERT_TRUE(WriteWholeFile(t / "prog\\setup.exe", "program", nullptr));
  const std::vector<PackRoot> roots = {{"rsk"}, {"gzk"}, {"tck"}, {"工资说明.txt", false},
                                       {"rgk.ini", false, true}};
  std::vector<std::string> files;
  std::string failed, error;
  for (int threads : {1, 3}) {
    PackOptions po;
    po.threads = threads;
    ASSERT_TRUE(PackItems(t / "prog", roots, t / "items.kv", po, &files, &failed, &error)) << error;
    ASSERT_TRUE(MakeFolderPath(t / "copy"));
    for (const char* f : {"rsk", "gzk", "tck"}) {
      std::string from = t / ("prog\\" + std::string(f)), to = t / ("copy\\" + std::string(f));
      ASSERT_TRUE(CopyFolderTree(from, to));
    }
    ASSERT_TRUE(CopyFileOver(t / "prog\\工资说明.txt", t / "copy\\工资说明.txt"));
    ASSERT_TRUE(DeleteFolderTree(t / "out"));
    ASSERT_TRUE(UnpackArchive(t / "items.kv", t / "out", {}, &error)) << error;
    EXPECT_EQ(Snapshot(t / "out"), Snapshot(t / "copy")) << threads;
    EXPECT_EQ(files, (std::vector<std::string>{"rsk/hmc.edb", "rsk/照片/头像.jpg", "gzk/gzjl.edb",
                                               "工资说明.txt"}));
  }
  for (const char* name : {"none.ini", "gzk"}) {
    failed.clear();
    EXPECT_FALSE(PackItems(t / "prog", {{"rsk"}, {name, false}}, t / "bad.kv", {}, &files,
                           &failed, &error));
    EXPECT_EQ(failed, name);
    EXPECT_FALSE(PathExists(t / "bad.kv"));
  }
}

TEST(Zip, ReadsUtf8NamesOfOtherTools) {
  // Flag bit 11: the name is UTF-8.
  std::string utf8 = GbkToUtf8("工资.txt");
  std::string zip = BuildZip({{utf8, "x"}});
  zip[6] = 0x00;
  zip[7] = 0x08;  // local header flags
  size_t cd = zip.find("PK\x01\x02");
  zip[cd + 8] = 0x00;
  zip[cd + 9] = 0x08;
  MemoryZipSource src(zip);
  std::vector<ZipEntry> entries;
  std::string error;
  ASSERT_TRUE(ReadZipDirectory(src, {}, &entries, &error)) << error;
  EXPECT_EQ(entries[0].name, "工资.txt");
}

#ifndef _WIN32
// ---- the real peers: Info-ZIP and Python's zipfile (native build only)

bool HaveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

std::string Q(const std::string& gbkPath) {
  std::string p = GbkToUtf8(gbkPath);
  for (auto& c : p)
    if (c == '\\') c = '/';
  return "'" + p + "'";
}

TEST(ZipPeers, InfoZipAndPythonReadOurArchives) {
  if (!HaveTool("unzip") || !HaveTool("python3")) GTEST_SKIP() << "unzip or python3 missing";
  TestFolder t("zip-peer-read");
  FillSample(t / "src", true);
  for (bool zip64 : {false, true}) {
    PackOptions po;
    po.forceZip64 = zip64;
    std::string error;
    ASSERT_TRUE(PackFolder(t / "src", t / "our.kv", po, &error)) << error;
    EXPECT_EQ(Shell("unzip -tq " + Q(t / "our.kv") + " >/dev/null"), 0) << zip64;
    ASSERT_TRUE(MakeFolderPath(t / "unz"));
    EXPECT_EQ(Shell("cd " + Q(t / "unz") + " && unzip -oq " + Q(t / "our.kv")), 0);
    EXPECT_EQ(Snapshot(t / "unz"), Snapshot(t / "src"));  // the Unicode path field gives the names
    ASSERT_TRUE(DeleteFolderTree(t / "unz"));
    // Python: the archive tests clean, and with the names read as GBK its content is ours.
    std::string py =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], metadata_encoding='gbk')\n"
        "assert z.testzip() is None\n"
        "names = sorted(z.namelist())\n"
        "want = ['gzk/', 'gzk/gzjl.edb', 'gzk/\\u5927\\u8868.edb', 'rsk/', 'rsk/hmc.edb',\n"
        "        'rsk/\\u7167\\u7247/', 'rsk/\\u7167\\u7247/\\u5934\\u50cf.jpg',\n"
        "        '\\u5de5\\u8d44\\u8bf4\\u660e.txt', '\\u7a7a\\u6587\\u4ef6\\u5939/']\n"
        "assert names == sorted(want), names\n"
        "assert z.read('rsk/hmc.edb') == b'x' * 5000 + "
        "'\\u5f20\\u4e09\\u674e\\u56db'.encode('gbk')\n";
    ASSERT_TRUE(WriteWholeFile(t / "check.py", py, nullptr));
    EXPECT_EQ(Shell("python3 " + Q(t / "check.py") + " " + Q(t / "our.kv")), 0) << zip64;
  }
}

TEST(ZipPeers, WeUnpackArchivesOfInfoZipAndPython) {
  if (!HaveTool("zip") || !HaveTool("python3")) GTEST_SKIP() << "zip or python3 missing";
  TestFolder t("zip-peer-write");
  FillSample(t / "src", true);
  std::string error;
  // Info-ZIP zip -r, deflated and stored.
  for (const char* level : {"-6", "-0"}) {
    ASSERT_EQ(
        Shell("cd " + Q(t / "src") + " && zip -qr " + level + " " + Q(t / "infozip.zip") + " ."),
        0);
    ASSERT_TRUE(UnpackArchive(t / "infozip.zip", t / "out", {}, &error)) << error;
    EXPECT_EQ(Snapshot(t / "out"), Snapshot(t / "src")) << level;
    ASSERT_TRUE(DeleteFolderTree(t / "out"));
    ASSERT_TRUE(DeleteFileAt(t / "infozip.zip"));
  }
  // Python zipfile: UTF-8 names (flag bit 11), data descriptors when streamed, and Zip64.
  std::string py =
      "import os, sys, zipfile\n"
      "src, out = sys.argv[1], sys.argv[2]\n"
      "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "    for root, dirs, files in os.walk(src):\n"
      "        for d in dirs:\n"
      "            p = os.path.join(root, d); z.write(p, os.path.relpath(p, src) + '/')\n"
      "        for f in files:\n"
      "            p = os.path.join(root, f); rel = os.path.relpath(p, src)\n"
      "            with open(p, 'rb') as fh, z.open(rel, 'w', force_zip64=True) as w:\n"
      "                w.write(fh.read())\n";
  ASSERT_TRUE(WriteWholeFile(t / "make.py", py, nullptr));
  ASSERT_EQ(Shell("python3 " + Q(t / "make.py") + " " + Q(t / "src") + " " + Q(t / "py.zip")), 0);
  ASSERT_TRUE(UnpackArchive(t / "py.zip", t / "out", {}, &error)) << error;
  EXPECT_EQ(Snapshot(t / "out"), Snapshot(t / "src"));
}
#endif

}  // namespace
}  // namespace kelvra
