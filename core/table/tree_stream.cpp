/*
 * Turns table records into a byte stream and loads it into a tree box; it also decodes such
 * streams and builds item paths. FillTreeFromTable chains the steps: ReadTreeTable selects the
 * table and collects its records, EncodeTreeStream packs them, and LoadTreeStream hands the bytes
 * over before it sets values and collapses items. The stream holds no parent links, only item
 * order and depth.
 */
#include "core/table/tree_stream.h"

#include "core/table/schema_catalogue.h"

#include <cmath>

#include "core/files/byte_order.h"
#include "core/files/file_seam.h"
#include "core/files/files.h"
#include "core/table/table_db.h"
#include "core/table/table_format.h"

namespace kelvra {

int32_t TreePositionFlag(size_t k, size_t n) {
  // Tested before the last position because both match when n is 1.
  if (k == 1) return 3;
  if (k == n) return 0;
  return 2;
}

// Captions must hold no zero byte: the decoder ends a caption at the first one and reads the
// integers right after it.
std::string EncodeTreeStream(const std::vector<TreeNodeRecord>& items) {
  std::string out;
  for (const TreeNodeRecord& it : items) {
    out += it.caption;
    out.push_back('\0');
    for (int32_t v : {it.image, it.selectedImage, it.value, it.flag, it.depth}) {
      char b[4];
      StoreU32(b, static_cast<uint32_t>(v));
      out.append(b, 4);
    }
  }
  return out;
}

bool DecodeTreeStream(std::string_view bytes, std::vector<TreeNodeRecord>* items,
                      std::string* error) {
  items->clear();
  // Items are gathered apart from the caller's list, so a failure halfway leaves that list empty.
  std::vector<TreeNodeRecord> out;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t zero = bytes.find('\0', pos);
    if (zero == std::string_view::npos) {
      if (error) *error = "树数据不完整：标题没有结束符";
      return false;
    }
    if (bytes.size() - zero - 1 < 20) {
      if (error) *error = "树数据不完整：项目数值缺失";
      return false;
    }
    TreeNodeRecord r;
    r.caption.assign(bytes.data() + pos, zero - pos);
    const char* p = bytes.data() + zero + 1;
    r.image = static_cast<int32_t>(LoadU32(p));
    r.selectedImage = static_cast<int32_t>(LoadU32(p + 4));
    r.value = static_cast<int32_t>(LoadU32(p + 8));
    r.flag = static_cast<int32_t>(LoadU32(p + 12));
    r.depth = static_cast<int32_t>(LoadU32(p + 16));
    out.push_back(std::move(r));
    // Skips the terminator and 20 bytes of integers: a caption "ab" at 0 has its zero at 2,
    // integers at 3 to 22, and the next item at 23.
    pos = zero + 21;
  }
  *items = std::move(out);
  return true;
}

std::string TreeNodePath(const TreeBoxAccess& tree, int index) {
  if (index < 0 || index >= tree.ItemCount()) return {};
  int depth = tree.ItemDepth(index);
  if (depth < 1) return {};
  std::string path = tree.ItemCaption(index);
  int current = tree.ItemParent(index);
  // Depth bounds the climb, so even a looping parent chain ends; an item at depth 3 takes two
  // steps up.
  for (int i = 1; i < depth; ++i) {
    if (current < 0 || current >= tree.ItemCount()) break;
    path = tree.ItemCaption(current) + "\\" + path;
    current = tree.ItemParent(current);
  }
  return path;
}

namespace {
// Rounds halves away from zero (2.5 gives 3, -2.5 gives -3). NaN and infinities become 0, and the
// range is clamped first because llround's result must fit the narrowing cast.
int32_t ToInt32(double v) {
  if (!std::isfinite(v)) return 0;
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(std::llround(v));
}
}  // namespace

bool ReadTreeTable(TableDatabase& db, const std::string& table_path,
                   std::vector<TreeNodeRecord>* items) {
  items->clear();
  if (!db.Select(table_path)) return false;
  uint32_t n = db.RecordCount();
  if (n == 0) return true;
  db.First();
  for (uint32_t k = 1; k <= n && !db.Eof(); ++k) {
    TreeNodeRecord r;
    // The caption's read loads the whole record: a damaged page fails here, with the store's
    // reason in LastError(), instead of giving empty items.
    if (!db.ReadText(tree_fields::kCaption, &r.caption)) {
      items->clear();
      return false;
    }
    r.image = ToInt32(db.GetNumber(tree_fields::kImage));
    r.selectedImage = ToInt32(db.GetNumber(tree_fields::kSelectedImage));
    r.value = ToInt32(db.GetNumber(tree_fields::kValue));
    r.flag = TreePositionFlag(k, n);
    r.depth = ToInt32(db.GetNumber(tree_fields::kDepth));
    items->push_back(std::move(r));
    db.Next();
  }
  return true;
}

bool LoadTreeStream(TreeBoxAccess& tree, std::string_view stream) {
  if (!tree.LoadStream(stream)) return false;
  const int count = tree.ItemCount();
  for (int i = 0; i < count; ++i) {
    // Replaces the value carried by the stream, so the numbers read from the table do not remain
    // in the tree box.
    tree.SetItemValue(i, i + 1);
    tree.CollapseItem(i);
  }
  return true;
}

bool FillTreeFromTable(TableDatabase& db, TreeBoxAccess& tree, const std::string& table_path,
                       const std::string& scratchFile) {
  const StoreFileChanges storeChanges;
  std::vector<TreeNodeRecord> items;
  if (!ReadTreeTable(db, table_path, &items)) return false;
  if (items.empty()) return true;
  std::string stream = EncodeTreeStream(items);
  if (!scratchFile.empty()) WriteWholeFile(scratchFile, stream, nullptr);
  return LoadTreeStream(tree, stream);
}

}  // namespace kelvra
