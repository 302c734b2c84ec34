// The runtime's tree box: a child window of its own class holding a common-controls tree view.
// Items are addressed by their index in the flat walk of the tree (each item followed by all of
// its descendants, from 0); an index stays valid until items are added or removed before it.
// Every item has a GBK caption, an image and a selected image (indexes in the image list), a
// value and a depth (1 for a top-level item).
//
// It can also serve as a floating editor over another control: Move, Show, Focus, BringToFront.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/table/tree_stream.h"

namespace kelvra {

// Why the current item changed (the selection event's cause).
enum TreeSelectCause : int { kTreeByProgram = 0, kTreeByMouse = 1, kTreeByKeyboard = 2 };

class TreeBox : public TreeBoxAccess {
 public:
  TreeBox();
  ~TreeBox() override;
  TreeBox(const TreeBox&) = delete;
  TreeBox& operator=(const TreeBox&) = delete;

  static const wchar_t* ClassName();
  static bool RegisterWindowClass();
  // Creates the tree box as a child of `parent` with the control id `id` (below 0xF000).
  bool Create(HWND parent, int id, int x, int y, int width, int height);
  HWND Handle() const { return hwnd_; }
  HWND TreeHandle() const { return tree_; }
  int Id() const;

  // --- TreeBoxAccess --------------------------------------------------------------------------
  int ItemCount() const override { return static_cast<int>(items_.size()); }
  std::string ItemCaption(int index) const override;  // "" for no such item
  int ItemDepth(int index) const override;            // 0 for no such item
  int ItemParent(int index) const override;           // -1 for a top-level or no such item
  void SetItemValue(int index, int32_t value) override;
  void CollapseItem(int index) override;
  // Replaces every item by the items of a tree stream in stream order, the hierarchy rebuilt
  // from the depths. A stream that does not decode, or whose depths do not form a tree (the
  // first item not at depth 1, a depth below 1, a step down of more than one level), is
  // refused: false, and the items stay as they were.
  bool LoadStream(std::string_view stream) override;

  // --- items ----------------------------------------------------------------------------------
  int32_t ItemValue(int index) const;
  int ItemImage(int index) const;
  int ItemSelectedImage(int index) const;
  void SetItemImages(int index, int image, int selectedImage);
  bool SetItemCaption(int index, std::string_view caption);
  int ChildCount(int index) const;  // direct children
  bool HasChildren(int index) const { return ChildCount(index) > 0; }
  // Adds an item at the end of the top level (parent -1) or as the last child of `parent`;
  // the new item's index, or -1 when refused (no such parent, or the tree view refused it).
  int AddItem(std::string_view caption, int parent = -1, int image = 0, int selectedImage = 0,
              int32_t value = 0);
  // Removes an item with all of its descendants.
  bool RemoveItem(int index);
  void Clear();

  // --- current item and view ------------------------------------------------------------------
  int CurrentItem() const;  // -1 when none
  // Makes an item current (-1: none); raises the selection event with cause 0.
  bool SetCurrentItem(int index);
  void EnsureVisible(int index);
  // The client rectangle of an item's caption in the view; empty for no such or a hidden item.
  RECT ItemRect(int index) const;
  void ExpandItem(int index);
  bool IsExpanded(int index) const;
  // Opens the item's caption for typing (the tree box takes the focus); Enter keeps the text,
  // Esc drops it.
  bool BeginLabelEdit(int index);
  void EndLabelEdit(bool keep);
  bool IsLabelEditing() const;
  HWND LabelEditHandle() const;
  void SetImageList(HIMAGELIST images);  // not owned

  // --- as a floating editor -------------------------------------------------------------------
  void Move(int x, int y, int width, int height);
  void Show(bool visible);
  bool IsVisible() const;
  void Focus();
  void BringToFront();

  // --- events ---------------------------------------------------------------------------------
  // The current item changed: its index (-1 none) and the cause (TreeSelectCause).
  std::function<void(int index, int cause)> onSelectionChanged;
  // An item was double-clicked.
  std::function<void(int index)> onActivated;
  // Enter was pressed in the tree (not while a caption is being edited).
  std::function<void(int index)> onEnter;
  // A caption edit ended with new text; return false to refuse it (the caption stays).
  std::function<bool(int index, const std::string& caption)> onLabelEdited;

 private:
  struct Item {
    std::string caption;
    int image = 0, selectedImage = 0;
    int32_t value = 0;
    int depth = 1;
    HTREEITEM handle = nullptr;
  };
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK TreeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                   DWORD_PTR ref);
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnNotify(NMHDR* header);
  int IndexOf(HTREEITEM handle) const;
  int SubtreeEnd(int index) const;  // one past the last descendant
  HTREEITEM Insert(const Item& item, HTREEITEM parent);
  bool Valid(int index) const { return index >= 0 && index < ItemCount(); }

  HWND hwnd_ = nullptr;
  HWND tree_ = nullptr;
  std::vector<Item> items_;
  bool quiet_ = false;  // no selection events while the items are rebuilt
};

// The tree's items in flat order as tree records, each with its position flag: what a tree
// table stores and what LoadStream takes back.
std::vector<TreeNodeRecord> TreeRecordsOf(const TreeBox& tree);

}  // namespace kelvra
