/*
 * Turns table and memo headers into bytes and back. A new table goes from a field list through
 * LayoutFields, which assigns offsets, to EncodeTableHeader; a header read back goes through
 * PeekTableHeaderSize, whose checks ParseTableHeader depends on, and keeps the offsets stored in
 * it. Both directions use the same fixed byte positions, so a change to one needs the same change
 * in the other. When parsing or layout fails, the caller gets false and a message, and the output
 * may be partly filled.
 */
#include "core/table/table_format.h"

#include <cstring>
#include <set>

#include "core/files/byte_order.h"

namespace kelvra {

bool IsKnownFieldType(int32_t code) {
  // The raw code may be cast before it is checked because the enum has a fixed underlying type;
  // codes in the gaps, such as 2 or 5, end in false.
  switch (static_cast<FieldType>(code)) {
    case FieldType::Logical:
    case FieldType::Integer:
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::DateTime:
    case FieldType::Text:
    case FieldType::ByteSet:
    case FieldType::Memo: return true;
  }
  return false;
}

uint32_t FieldStorageSize(FieldType type, int32_t width) {
  switch (type) {
    case FieldType::Logical: return 1;
    case FieldType::Integer: return 4;
    case FieldType::Single: return 4;
    case FieldType::Double: return 8;
    case FieldType::DateTime: return 8;
    // Only text uses the width; a zero or negative width takes no bytes instead of wrapping to a
    // huge size.
    case FieldType::Text: return width > 0 ? static_cast<uint32_t>(width) : 0;
    case FieldType::ByteSet: return 4;
    case FieldType::Memo: return 4;
  }
  return 0;
}

bool FieldUsesMemo(FieldType type) { return type == FieldType::Memo || type == FieldType::ByteSet; }

bool LayoutFields(std::vector<FieldDef>* fields, uint32_t* recordLength, std::string* error) {
  if (fields->empty()) {
    *error = "字段表为空";
    return false;
  }
  if (fields->size() > kMaxFields) {
    *error = "字段太多";
    return false;
  }
  std::set<std::string> names;
  // Fields are packed without alignment: Integer, Text of 10 and Double get offsets 4, 8 and 18
  // and a record length of 26.
  uint32_t offset = kRecordPrefix;
  for (FieldDef& f : *fields) {
    // ParseTableHeader ends a name at its first zero byte, so a name holding one would come back
    // shorter.
    if (f.name.empty() || f.name.size() > kFieldNameSize ||
        f.name.find('\0') != std::string::npos) {
      *error = "字段名无效：" + f.name;
      return false;
    }
    if (!names.insert(f.name).second) {
      *error = "字段名重复：" + f.name;
      return false;
    }
    if (!IsKnownFieldType(static_cast<int32_t>(f.type))) {
      *error = "字段类型无效：" + f.name;
      return false;
    }
    if (f.type == FieldType::Text) {
      if (f.width < 1 || f.width > 65535) {
        *error = "字段宽度无效：" + f.name;
        return false;
      }
    } else {
      f.width = 0;
    }
    f.offset = static_cast<int32_t>(offset);
    offset += FieldStorageSize(f.type, f.width);
    // Testing after each field also keeps the sum from wrapping: no step adds more than 65535 to
    // an offset of at most kMaxRecordLength.
    if (offset > kMaxRecordLength) {
      *error = "记录太长";
      return false;
    }
  }
  *recordLength = offset;
  return true;
}

bool PeekTableHeaderSize(std::string_view bytes, uint32_t* headerSize, std::string* error) {
  if (bytes.size() < kTableFixedHeader) {
    *error = "表文件太短";
    return false;
  }
  if (std::memcmp(bytes.data(), "WEDB", 4) != 0 ||
      LoadU32(bytes.data() + 4) != kTableMagicVersion) {
    *error = "不是表文件";
    return false;
  }
  // The count is bounded before it is multiplied; one field gives 188 bytes and 2048 give 147572.
  uint32_t count = LoadU32(bytes.data() + 112);
  if (count == 0 || count > kMaxFields) {
    *error = "表文件字段数无效";
    return false;
  }
  *headerSize = kTableFixedHeader + kFieldDescriptorSize * count;
  return true;
}

bool ParseTableHeader(std::string_view bytes, TableHeader* h, std::string* error) {
  uint32_t size = 0;
  if (!PeekTableHeaderSize(bytes, &size, error)) return false;
  if (bytes.size() < size) {
    *error = "表文件头不完整";
    return false;
  }
  const char* p = bytes.data();
  h->created = LoadF64(p + 8);
  h->recordCount = LoadU32(p + 16);
  h->storeValue = LoadU32(p + 20);
  h->recordLength = LoadU32(p + 24);
  h->flags = LoadU32(p + 28);
  h->changeCounter = LoadU32(p + 32);
  h->kdfIterations = LoadU32(p + 36);
  std::memcpy(h->salt, p + 40, 16);
  std::memcpy(h->verifier, p + 56, 32);
  h->memoGarbage = LoadU32(p + 92);
  if (h->recordLength < kRecordPrefix || h->recordLength > kMaxRecordLength) {
    *error = "表文件记录长度无效";
    return false;
  }
  // An unknown flag bit is refused, not ignored.
  if ((h->flags & ~kTableFlagEnciphered) != 0) {
    *error = "表文件标志无效";
    return false;
  }
  // The iteration count is checked only with the enciphered flag; a plain table may carry any
  // value here.
  if (h->Enciphered() && (h->kdfIterations == 0 || h->kdfIterations > 10000000)) {
    *error = "表文件密码参数无效";
    return false;
  }
  // PeekTableHeaderSize has already held this to 1 to kMaxFields, and the size test above covers
  // every descriptor read below.
  uint32_t count = LoadU32(p + 112);
  h->fields.clear();
  h->fields.reserve(count);
  std::set<std::string> names;
  for (uint32_t i = 0; i < count; ++i) {
    const char* d = p + kTableFixedHeader + i * kFieldDescriptorSize;
    FieldDef f;
    // A name of the full 20 bytes has no zero after it.
    size_t len = 0;
    while (len < kFieldNameSize && d[len] != '\0') ++len;
    f.name.assign(d, len);
    int32_t type = static_cast<int32_t>(LoadU32(d + 20));
    f.offset = static_cast<int32_t>(LoadU32(d + 24));
    f.width = static_cast<int32_t>(LoadU32(d + 28));
    if (f.name.empty() || !IsKnownFieldType(type)) {
      *error = "表文件字段描述无效";
      return false;
    }
    f.type = static_cast<FieldType>(type);
    if (f.type == FieldType::Text && (f.width < 1 || f.width > 65535)) {
      *error = "表文件字段宽度无效";
      return false;
    }
    if (f.type != FieldType::Text) f.width = 0;
    // The end is one past the field's last byte: with a record length of 26, a Double at 18 fits
    // and one at 19 does not.
    uint64_t end = uint64_t(uint32_t(f.offset)) + FieldStorageSize(f.type, f.width);
    if (f.offset < static_cast<int32_t>(kRecordPrefix) || end > h->recordLength) {
      *error = "表文件字段位置无效";
      return false;
    }
    if (!names.insert(f.name).second) {
      *error = "表文件字段名重复";
      return false;
    }
    h->fields.push_back(std::move(f));
  }
  return true;
}

std::string EncodeTableHeader(const TableHeader& h) {
  // Starting from zeros pads short names and leaves positions not written below, such as bytes 88
  // to 91, at zero.
  std::string out(h.HeaderSize(), '\0');
  char* p = out.data();
  std::memcpy(p, "WEDB", 4);
  StoreU32(p + 4, kTableMagicVersion);
  StoreF64(p + 8, h.created);
  StoreU32(p + 16, h.recordCount);
  StoreU32(p + 20, h.storeValue);
  StoreU32(p + 24, h.recordLength);
  StoreU32(p + 28, h.flags);
  StoreU32(p + 32, h.changeCounter);
  StoreU32(p + 36, h.kdfIterations);
  std::memcpy(p + 40, h.salt, 16);
  std::memcpy(p + 56, h.verifier, 32);
  StoreU32(p + 92, h.memoGarbage);
  StoreU32(p + 112, static_cast<uint32_t>(h.fields.size()));
  for (size_t i = 0; i < h.fields.size(); ++i) {
    char* d = p + kTableFixedHeader + i * kFieldDescriptorSize;
    const FieldDef& f = h.fields[i];
    // A longer name is cut so that it can't run into the type at byte 20.
    std::memcpy(d, f.name.data(), f.name.size() < kFieldNameSize ? f.name.size() : kFieldNameSize);
    StoreU32(d + 20, static_cast<uint32_t>(f.type));
    StoreU32(d + 24, static_cast<uint32_t>(f.offset));
    StoreU32(d + 28, static_cast<uint32_t>(f.type == FieldType::Text ? f.width : 0));
  }
  return out;
}

std::string MakeTableImage(const std::vector<FieldDef>& fields, double created,
                           uint32_t storeValue) {
  TableHeader h;
  h.fields = fields;
  std::string error;
  // A bad field list gives an empty string, and the message is dropped.
  if (!LayoutFields(&h.fields, &h.recordLength, &error)) return {};
  h.created = created;
  h.storeValue = storeValue;
  return EncodeTableHeader(h);
}

std::string MakeMemoImage(double created) {
  MemoHeader m;
  m.created = created;
  return EncodeMemoHeader(m);
}

bool ParseMemoHeader(std::string_view bytes, MemoHeader* m, std::string* error) {
  // The whole 512-byte header must be present, though only its first 24 bytes are read.
  if (bytes.size() < kMemoHeaderSize || std::memcmp(bytes.data(), "WEDT", 4) != 0 ||
      LoadU32(bytes.data() + 4) != kTableMagicVersion) {
    *error = "不是备注文件";
    return false;
  }
  m->created = LoadF64(bytes.data() + 8);
  m->nextBlock = LoadU32(bytes.data() + 16);
  m->flags = LoadU32(bytes.data() + 20);
  // Block numbers start at 1, so 0 can't be the next unused block.
  if (m->nextBlock == 0 || (m->flags & ~kTableFlagEnciphered) != 0) {
    *error = "备注文件头无效";
    return false;
  }
  return true;
}

std::string EncodeMemoHeader(const MemoHeader& m) {
  std::string out(kMemoHeaderSize, '\0');
  std::memcpy(out.data(), "WEDT", 4);
  StoreU32(out.data() + 4, kTableMagicVersion);
  StoreF64(out.data() + 8, m.created);
  StoreU32(out.data() + 16, m.nextBlock);
  StoreU32(out.data() + 20, m.flags);
  return out;
}

}  // namespace kelvra
