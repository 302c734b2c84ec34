// Tree tables and the tree stream: the byte form in which a whole tree is handed to a tree box.
// Per item: the caption's GBK bytes, one 0x00, then five little-endian 32-bit integers
// (image index, selected image, value, position flag, depth). No header, no count.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

struct TreeNodeRecord {
  std::string caption;        // 标题
  int32_t image = 0;          // 图片索引
  int32_t selectedImage = 0;  // 选中图片
  int32_t value = 0;          // 项目数值
  int32_t flag = 0;           // 标志: 3 first, 0 last, 2 others (a list of one item has 3)
  int32_t depth = 1;          // 层次: 1 for a top-level item
};

// The position flag of item k (1-based) of n.
int32_t TreePositionFlag(size_t k, size_t n);

std::string EncodeTreeStream(const std::vector<TreeNodeRecord>& items);
// Decodes a whole stream; false with a reason on a truncated or malformed stream (items stays
// empty).
bool DecodeTreeStream(std::string_view bytes, std::vector<TreeNodeRecord>* items,
                      std::string* error);

// What a tree box offers to the tree helpers (the runtime's tree box implements it).
class TreeBoxAccess {
 public:
  virtual ~TreeBoxAccess() = default;
  virtual int ItemCount() const = 0;
  virtual std::string ItemCaption(int index) const = 0;  // index from 0
  virtual int ItemDepth(int index) const = 0;            // 1 for top level; < 1 for no such item
  virtual int ItemParent(int index) const = 0;           // -1 for a top-level item
  virtual void SetItemValue(int index, int32_t value) = 0;
  virtual void CollapseItem(int index) = 0;
  // Replaces the whole content with the items of a stream; false when the stream is malformed.
  virtual bool LoadStream(std::string_view stream) = 0;
};

// Captions from the root down joined by "\"; "" when the item does not exist.
std::string TreeNodePath(const TreeBoxAccess& tree, int index);

}  // namespace kelvra

namespace kelvra {

class TableDatabase;

// Reads every record of the tree table open under `table_path` (made current) in table order.
// 标志 is computed from the position, never read from the table. False (no items, the reason in
// db.LastError()) when the table is not open or a record cannot be read.
bool ReadTreeTable(TableDatabase& db, const std::string& table_path,
                   std::vector<TreeNodeRecord>* items);

// Loads a stream into a tree box, then sets item i's value to i (from 1) and collapses every
// item. False when the tree box refuses the stream.
bool LoadTreeStream(TreeBoxAccess& tree, std::string_view stream);

// Fills a tree box from the tree table open under `table_path`: builds the stream, writes it to
// `scratchFile` when one is given (a missing folder is no failure: the stream is handed over in
// memory), loads it into the tree box, then sets item i's value to i (from 1) and collapses
// every item. An empty table leaves the tree box as it was. The table's current record is left
// past the last record. False when the table is not open or the tree box refuses the stream.
bool FillTreeFromTable(TableDatabase& db, TreeBoxAccess& tree, const std::string& table_path,
                       const std::string& scratchFile = {});

}  // namespace kelvra
