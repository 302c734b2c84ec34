// What the files of the table store share (table_db.cpp and its neighbours): the paged view of a
// table or memo file, the sequential writer of rebuilds, and the state of one open table. Not
// for use outside core/table.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/files/files.h"
#include "core/table/table_crypto.h"
#include "core/table/table_db.h"
#include "core/table/table_format.h"

namespace kelvra {

namespace table_store {

constexpr size_t kCleanPageLimit = 512;  // pages kept for reading (2 MB per file)
constexpr uint32_t kWalVersion = 1;
constexpr uint32_t kIndexVersion = 1;
constexpr uint64_t kMaxMemoBytes = 256ull << 20;

struct PagedFile;

// One piece of a commit, still where it is held: `len` bytes to go at `offset` of the table
// file (0) or of the memo file (1). A dirty page of an enciphered file is sealed only as it is
// copied into the log (`sealedBy` and `page` set); every other piece is its plain bytes.
// Neighbouring pieces of one file become one write unless one of them is a header.
struct CommitPiece {
  uint8_t file;
  uint64_t offset;
  const uint8_t* bytes;
  size_t len;
  bool header = false;
  const PagedFile* sealedBy = nullptr;
  uint64_t page = 0;
};

// One file seen as a plain header followed by a stream of fixed-size pages. Enciphered files
// keep each page sealed on disk (nonce, ciphertext, tag); plain files keep the bytes as they are.
// Pages are cached; a miss reads a run of following pages in one call.
struct PagedFile {
  FileHandle file;
  uint64_t headerSize = 0;
  bool enciphered = false;
  TablePageCipher* cipher = nullptr;
  const uint8_t* salt = nullptr;
  uint8_t fileId = 0;
  uint64_t logical = 0;
  uint64_t diskLogical = 0;
  size_t dirty = 0;

  size_t Payload() const {
    return enciphered ? kTablePageSize - kTableNonceSize - kTableTagSize : kTablePageSize;
  }
  uint64_t PhysicalSizeFor(uint64_t logicalSize) const {
    if (!enciphered) return headerSize + logicalSize;
    uint64_t pages = (logicalSize + Payload() - 1) / Payload();
    return headerSize + pages * kTablePageSize;
  }
  void Reset() {
    pages_.clear();
    dirty = 0;
    last_ = nullptr;
    lastK_ = UINT64_MAX;
  }

  bool Read(uint64_t off, void* buf, size_t n, std::string* err);
  bool Write(uint64_t off, const void* data, size_t n, std::string* err);
  // The pieces that put the dirty pages on disk: changed byte ranges of plain pages, whole
  // pages of enciphered ones (sealed by Seal as they are copied). The pieces point into the
  // cache and stay valid until the cache is next touched.
  void Collect(std::vector<CommitPiece>* out) const;
  // Seals dirty page `k` into `out` (kTablePageSize bytes).
  bool Seal(uint64_t k, const uint8_t* plain, uint8_t* out) const;
  void AfterCommit();

 private:
  struct Page {
    std::vector<uint8_t> data;
    bool dirty = false;
    uint32_t lo = 0, hi = 0;  // changed bytes of a dirty page
  };
  std::unordered_map<uint64_t, Page> pages_;
  Page* last_ = nullptr;
  uint64_t lastK_ = UINT64_MAX;
  uint64_t nextExpected_ = UINT64_MAX;
  static constexpr uint64_t kReadAhead = 16;

  void Aad(uint64_t k, uint8_t* aad) const;
  void Trim();
  Page* GetPage(uint64_t k, std::string* err);
};

// Sequential writer of a new paged file (used by rebuilds).
class StreamWriter {
 public:
  StreamWriter(FileHandle* f, uint64_t headerSize, bool enciphered, TablePageCipher* cipher,
               const uint8_t* salt, uint8_t fileId);
  bool Write(const void* data, size_t n);
  // Writes what is still held: the last page and the pages gathered since the last write.
  bool Finish() { return (fill_ == 0 || FlushPage()) && FlushRun(); }
  uint64_t Written() const { return written_; }

 private:
  bool FlushPage();
  bool FlushRun();
  FileHandle* f_;
  uint64_t headerSize_;
  bool enciphered_;
  TablePageCipher* cipher_;
  const uint8_t* salt_;
  uint8_t fileId_;
  size_t payload_;
  std::vector<uint8_t> page_;
  size_t fill_ = 0;
  uint64_t index_ = 0;
  uint64_t written_ = 0;
  // Finished pages, gathered to be written in one call from runStart_ in the file.
  std::vector<uint8_t> run_;
  uint64_t runStart_ = 0;
};

// Order-preserving bytes of a number, for index keys.
std::string NumberKey(double v);
bool IsNumericType(FieldType t);
// A text read as a logical ("真", "是", "1", "T", "Y", "true", ...).
bool TextToBool(std::string_view t);
// A path with "/" for every "\" (never inside a GBK character), to compare paths.
std::string NormalizePath(const std::string& p);

// Finishes or abandons a rebuild that a crash interrupted: the marker file says the new files
// are complete and are to replace the old ones.
void RecoverSwap(const std::string& path);
// Replays a complete write-ahead log left by a crash; drops an incomplete or stale one.
bool RecoverWal(const std::string& path, std::string* err);

}  // namespace table_store

// One index file of an open table.
struct IndexState {
  std::string path;
  std::string field;
  int fieldPos = 0;  // 0-based
  std::multimap<std::string, uint32_t> map;
  bool dirty = false;
};

// One open table.
struct OpenTableState {
  std::string path, memoPath, walPath;
  TableHeader header;
  MemoHeader memoHeader;
  bool headerDirty = false;
  bool memoHeaderDirty = false;
  bool memoPresent = false;
  table_store::PagedFile data, memo;
  std::unique_ptr<TablePageCipher> cipher;
  uint32_t current = 0;
  std::vector<uint8_t> rec;
  uint32_t recNo = UINT32_MAX;
  std::unordered_map<std::string, int> byName;
  std::vector<IndexState> indexes;
  int currentIndex = -1;
  size_t dirtyLimit = 4096;
  bool broken = false;  // a commit failed half-way: only its log can finish it
  std::string err;
  // Text fields whose value was cut to the field's width by StoreValue, each once, in the order
  // met; the store's writers empty it before a write and hand it to their caller after.
  std::vector<std::string> cutFields;

  ~OpenTableState() {
    data.file.Close();
    memo.file.Close();
  }

  // --- opening (table_open_state.cpp) ---
  bool OpenFiles(std::string_view password, const TableDatabase::TableKeyFinder* findKey = nullptr);
  void SetUpPaged(table_store::PagedFile* f, uint64_t headerSize, uint8_t id);
  bool OpenMemo();

  // --- committing through the write-ahead log (table_log.cpp) ---
  size_t Dirty() const { return data.dirty + memo.dirty; }
  bool HasChanges() const { return headerDirty || memoHeaderDirty || Dirty() > 0; }
  bool Commit();
  bool MaybeCommit() { return Dirty() <= dirtyLimit || Commit(); }

  // --- records and memos (table_open_state.cpp) ---
  uint32_t Count() const { return header.recordCount; }
  bool AtEnd() const { return current >= header.recordCount; }
  bool LoadRecord(uint32_t i);
  bool ReadRecord(uint32_t i, std::vector<uint8_t>* out);
  bool ReadRecordInto(uint32_t i, uint8_t* out);  // recordLength bytes
  bool WriteRecordBytes(uint32_t i, uint32_t offset, const uint8_t* bytes, size_t n);
  bool ReadMemo(uint32_t ref, std::string* out);
  // Blocks held by the memo at `ref` (0 when none or not readable).
  uint32_t MemoBlocks(uint32_t ref);
  void AddGarbage(uint32_t blocks);
  bool WriteMemo(uint32_t oldRef, std::string_view content, uint32_t* newRef);

  // --- field values on a record buffer (table_fields.cpp) ---
  bool FieldText(const uint8_t* r, const FieldDef& f, std::string* out);
  double FieldNumber(const uint8_t* r, const FieldDef& f);
  // Index key of a field value.
  std::string FieldKey(const uint8_t* r, const FieldDef& f);
  // Puts a value into a record buffer (memos go to the memo file at once). A text longer than
  // a text field is cut at a character boundary within the width and the field noted in
  // cutFields.
  bool StoreValue(uint8_t* r, const FieldDef& f, const TableValue& v);

  // --- indexes (table_index.cpp) ---
  void IndexRemove(IndexState& ix, const std::string& key, uint32_t recno);
  bool BuildIndex(IndexState& ix);
  std::string EncodeIndexBody(const IndexState& ix);
  bool WriteIndex(IndexState& ix);
  // Loads an index file: false with an error when it is damaged; a stale one is rebuilt.
  bool LoadIndex(IndexState& ix);
  bool SaveIndexes();
};

namespace table_store {

// The field a reference names: its 0-based position, or -1 with the reason in `err`.
int ResolveField(OpenTableState* t, const FieldRef& f, std::string* err);
// Whether the field of a record buffer meets a search condition.
bool Matches(OpenTableState* t, const uint8_t* r, const FieldDef& f, const TableCondition& c);

}  // namespace table_store

}  // namespace kelvra
