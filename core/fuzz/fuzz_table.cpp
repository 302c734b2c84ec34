// Fuzzes the table store's readers: table header and records, memo file, index file,
// write-ahead log recovery, and the tree stream.
// Input: [u16 n][table bytes][u16 n][memo bytes][u16 n][index bytes][log bytes].
#include <unistd.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/files/files.h"
#include "core/table/table_db.h"
#include "core/table/table_format.h"
#include "core/table/tree_stream.h"

namespace {

// Cuts the next length-prefixed field off the input and moves `p` and `left` past it. The length
// is little-endian, and one larger than what remains is cut: bytes 03 00 61 62 give n = 3 with 2
// left, so the field is "ab".
std::string Take(const uint8_t*& p, size_t& left) {
  if (left < 2) {
    // A lone trailing byte cannot hold a length; dropping it leaves all later fields empty as
    // well.
    left = 0;
    return {};
  }
  size_t n = size_t(p[0]) | size_t(p[1]) << 8;
  p += 2;
  left -= 2;
  if (n > left) n = left;
  std::string out(reinterpret_cast<const char*>(p), n);
  p += n;
  left -= n;
  return out;
}

// Makes one folder per process at the first call. The process id in its name keeps fuzzers running
// side by side out of each other's files.
std::string Folder() {
  static std::string dir;
  if (dir.empty()) {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    dir = std::string(base) + "/kelvra_fuzz_table_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
  }
  return dir;
}

// Removing matters as much as writing: a file left by the previous input would otherwise be read
// with this one, and the run could not be repeated from its bytes alone.
void WriteOrRemove(const std::string& path, const std::string& bytes, bool present) {
  if (present)
    kelvra::WriteWholeFile(path, bytes, nullptr);
  else
    kelvra::DeleteFileAt(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelvra;
  const uint8_t* p = data;
  size_t left = size;
  // The declarators are evaluated from left to right, so the fields come off the input in this
  // order.
  std::string table = Take(p, left), memo = Take(p, left), index = Take(p, left);
  std::string wal(reinterpret_cast<const char*>(p), left);

  // Pure readers first.
  TableHeader h;
  std::string err;
  ParseTableHeader(table, &h, &err);
  MemoHeader mh;
  ParseMemoHeader(memo, &mh, &err);
  std::vector<TreeNodeRecord> items;
  DecodeTreeStream(table, &items, &err);

  std::string dir = Folder();
  std::string path = dir + "/t.edb", out = dir + "/o.edb", ix = dir + "/t.enx";
  DeleteFileAt(path + ".swp");
  WriteOrRemove(path, table, true);
  WriteOrRemove(MemoPathOf(path), memo, !memo.empty());
  WriteOrRemove(ix, index, !index.empty());
  WriteOrRemove(path + ".wal", wal, !wal.empty());

  TableDatabase db;
  bool opened =
      db.Open(path, {}, index.empty() ? std::vector<std::string>{} : std::vector<std::string>{ix});
  // The iteration count comes from the input, so the cap keeps one run from spending its time
  // deriving a key.
  if (!opened && h.Enciphered() && h.kdfIterations <= 64) opened = db.Open(path, "k");
  if (!opened) return 0;
  int fields = db.FieldCount();
  uint32_t n = 0;
  for (db.First(); !db.Eof() && n < 2000; db.Next(), ++n) {
    for (int f = 1; f <= fields; ++f) {
      db.GetText(f);
      db.GetNumber(f);
    }
    db.IsDeleted();
  }
  if (fields > 0) {
    db.First();
    db.FindNext(TableCondition::Text(db.FieldName(1), "x"));
    db.First();
    db.FindNext(TableCondition::Prefix(db.FieldName(fields), "a"));
  }
  // The steps that write run on small tables only, which bounds the time one input can take.
  if (db.RecordCount() < 2000) {
    db.SortInto(out, fields > 0 ? db.FieldName(1) : "");
    db.AppendBlank();
    db.Purge();
  }
  db.CloseAll();
  return 0;
}
