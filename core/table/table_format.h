// The on-disk layout of a table file ("WEDB") and of its memo file ("WEDT"): header, field
// descriptors and record layout, as described in core/table/TABLE_FORMAT.md. Everything here is
// pure (no file access), so the readers can be checked against hostile bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

enum class FieldType : int32_t {
  Logical = 1,   // 1 byte, 0 or 1
  Integer = 3,   // i32
  Single = 4,    // f32
  Double = 6,    // f64
  DateTime = 8,  // f64 days since 1899-12-30
  Text = 10,     // `width` GBK bytes, zero-filled
  ByteSet = 11,  // u32 memo block (content in the memo file)
  Memo = 12,     // u32 memo block (content in the memo file)
};

struct FieldDef {
  std::string name;  // GBK, at most 20 bytes
  FieldType type = FieldType::Text;
  int32_t width = 0;   // text fields only
  int32_t offset = 0;  // in the record; filled in by LayoutFields
};

bool IsKnownFieldType(int32_t code);
// Bytes a field takes in the record.
uint32_t FieldStorageSize(FieldType type, int32_t width);
bool FieldUsesMemo(FieldType type);

constexpr uint32_t kTableMagicVersion = 65536;
constexpr uint32_t kTableFixedHeader = 116;  // up to and including the field count
constexpr uint32_t kFieldDescriptorSize = 72;
constexpr uint32_t kFieldNameSize = 20;
constexpr uint32_t kRecordPrefix = 4;  // bytes 0-3 of a record belong to the store
constexpr uint32_t kMaxFields = 2048;
constexpr uint32_t kMaxRecordLength = 1u << 20;
constexpr uint32_t kMemoHeaderSize = 512;
constexpr uint32_t kMemoBlockSize = 64;
constexpr uint32_t kTablePageSize = 4096;  // physical page of an enciphered file
constexpr uint8_t kRecordDeletedMark = '*';

// Header flag bits (bytes 28-31).
constexpr uint32_t kTableFlagEnciphered = 1;

struct TableHeader {
  double created = 0;
  uint32_t recordCount = 0;
  uint32_t storeValue = 0;  // bytes 20-23, carried unchanged
  uint32_t recordLength = kRecordPrefix;
  uint32_t flags = 0;
  uint32_t changeCounter = 0;
  uint32_t kdfIterations = 0;
  uint8_t salt[16] = {};
  uint8_t verifier[32] = {};
  uint32_t memoGarbage = 0;  // memo blocks no record refers to any more
  std::vector<FieldDef> fields;

  uint32_t HeaderSize() const {
    return kTableFixedHeader + kFieldDescriptorSize * static_cast<uint32_t>(fields.size());
  }
  bool Enciphered() const { return (flags & kTableFlagEnciphered) != 0; }
};

// Checks a field list (names present, at most 20 bytes, unique, types known, text widths 1..65535)
// and assigns offsets from byte 4 on; sets the record length.
bool LayoutFields(std::vector<FieldDef>* fields, uint32_t* recordLength, std::string* error);

// Reads the fixed part (at least 116 bytes) to learn the header size; false when the bytes are
// not a table header.
bool PeekTableHeaderSize(std::string_view bytes, uint32_t* headerSize, std::string* error);
// Parses a whole header (`bytes` holds at least HeaderSize() bytes).
bool ParseTableHeader(std::string_view bytes, TableHeader* header, std::string* error);
std::string EncodeTableHeader(const TableHeader& header);

// The bytes of an empty table file and of an empty memo file.
std::string MakeTableImage(const std::vector<FieldDef>& fields, double created,
                           uint32_t storeValue);
std::string MakeMemoImage(double created);

struct MemoHeader {
  double created = 0;
  uint32_t nextBlock = 1;  // first unused block; block 1 starts right after the header
  uint32_t flags = 0;
};
bool ParseMemoHeader(std::string_view bytes, MemoHeader* header, std::string* error);
std::string EncodeMemoHeader(const MemoHeader& header);

}  // namespace kelvra
