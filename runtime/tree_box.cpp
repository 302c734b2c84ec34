/*
 * Pairs a flat list of items with a common-controls tree view inside a host window and keeps the
 * two in step. An entry of items_ holds its depth and the view's handle: depths alone give parents
 * and subtrees, and IndexOf turns handles from the view back into indexes. During Create, WndProc
 * ties the window to the object and OnMessage makes the view. Notifications reach the event
 * callbacks through OnNotify, and Enter does so through TreeProc. quiet_ holds back selection
 * events while items are replaced.
 */
#include "runtime/tree_box.h"

#include <algorithm>
#include <cstring>

#include "core/text/text_convert.h"
#include "runtime/win_text.h"

namespace kelvra {

namespace {

// A subclass is identified by its procedure and this id together, so setting and removing it must
// use the same value.
constexpr UINT_PTR kTreeSubclassId = 0x4B54;
constexpr int kTreeViewId = 0xE11;

std::string Narrow(const wchar_t* text) { return kelvra::Narrow(text ? text : L""); }

}  // namespace

TreeBox::TreeBox() = default;

TreeBox::~TreeBox() {
  if (hwnd_) {
    // Cleared first so that messages sent by DestroyWindow go to DefWindowProcW and not to an
    // object being destroyed. TreeProc holds its own pointer to the object, so it is taken off
    // separately.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    if (tree_) RemoveWindowSubclass(tree_, &TreeBox::TreeProc, kTreeSubclassId);
    DestroyWindow(hwnd_);
  }
}

const wchar_t* TreeBox::ClassName() { return L"KelvraTreeBox"; }

bool TreeBox::RegisterWindowClass() {
  WNDCLASSEXW wc{};
  // Once the class is registered, later calls stop here, so Create can call this for each tree
  // box.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), ClassName(), &wc)) return true;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&icc);
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &TreeBox::WndProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour can take the place of a brush only as its index plus one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = ClassName();
  return RegisterClassExW(&wc) != 0;
}

bool TreeBox::Create(HWND parent, int id, int x, int y, int width, int height) {
  if (hwnd_ || !RegisterWindowClass()) return false;
  HWND hwnd = CreateWindowExW(
      0, ClassName(), L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width, height, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), this);
  // WM_NCCREATE has set hwnd_ and WM_CREATE has set tree_ before CreateWindowExW returns. If the
  // view could not be made, WM_CREATE answered -1 and hwnd is null here.
  return hwnd != nullptr && tree_ != nullptr;
}

int TreeBox::Id() const { return hwnd_ ? GetDlgCtrlID(hwnd_) : 0; }

// --- items -------------------------------------------------------------------------------------

std::string TreeBox::ItemCaption(int index) const {
  return Valid(index) ? items_[static_cast<size_t>(index)].caption : std::string();
}

int TreeBox::ItemDepth(int index) const {
  return Valid(index) ? items_[static_cast<size_t>(index)].depth : 0;
}

// Walks back to the nearest earlier item one level up. With depths 1, 2, 3, 2, item 3 passes items
// 2 and 1 and stops at item 0. A top-level item looks for depth 0, finds none and gets -1.
int TreeBox::ItemParent(int index) const {
  if (!Valid(index)) return -1;
  int depth = items_[static_cast<size_t>(index)].depth;
  for (int i = index - 1; i >= 0; --i)
    if (items_[static_cast<size_t>(i)].depth == depth - 1) return i;
  return -1;
}

int32_t TreeBox::ItemValue(int index) const {
  return Valid(index) ? items_[static_cast<size_t>(index)].value : 0;
}

int TreeBox::ItemImage(int index) const {
  return Valid(index) ? items_[static_cast<size_t>(index)].image : 0;
}

int TreeBox::ItemSelectedImage(int index) const {
  return Valid(index) ? items_[static_cast<size_t>(index)].selectedImage : 0;
}

void TreeBox::SetItemValue(int index, int32_t value) {
  if (Valid(index)) items_[static_cast<size_t>(index)].value = value;
}

void TreeBox::SetItemImages(int index, int image, int selectedImage) {
  if (!Valid(index)) return;
  Item& item = items_[static_cast<size_t>(index)];
  item.image = image;
  item.selectedImage = selectedImage;
  if (tree_) {
    TVITEMW tv{};
    tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    tv.hItem = item.handle;
    tv.iImage = image;
    tv.iSelectedImage = selectedImage;
    SendMessageW(tree_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  }
}

// Changes the stored caption and the view's text directly; onLabelEdited is not asked, since it
// covers only edits typed by the user.
bool TreeBox::SetItemCaption(int index, std::string_view caption) {
  if (!Valid(index)) return false;
  Item& item = items_[static_cast<size_t>(index)];
  item.caption = std::string(caption);
  if (tree_) {
    std::wstring w = Wide(caption);
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item.handle;
    tv.pszText = w.data();
    SendMessageW(tree_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  }
  return true;
}

// Descendants directly follow their ancestor and are deeper, so the first item at the same or a
// lower depth ends the subtree. With depths 1, 2, 3, 2, 1, item 1 gives 3 and item 0 gives 4. The
// index must be valid: it is not checked here.
int TreeBox::SubtreeEnd(int index) const {
  int depth = items_[static_cast<size_t>(index)].depth;
  int end = index + 1;
  while (end < ItemCount() && items_[static_cast<size_t>(end)].depth > depth) ++end;
  return end;
}

// Counts only items exactly one level deeper within the subtree. With depths 1, 2, 3, 2, item 0
// has two children, because the item at depth 3 belongs to item 1.
int TreeBox::ChildCount(int index) const {
  if (!Valid(index)) return 0;
  int depth = items_[static_cast<size_t>(index)].depth, n = 0;
  for (int i = index + 1; i < SubtreeEnd(index); ++i)
    if (items_[static_cast<size_t>(i)].depth == depth + 1) ++n;
  return n;
}

int TreeBox::IndexOf(HTREEITEM handle) const {
  // Items can hold a null handle once the window is gone, so a null must not be searched for: it
  // would match the first of them.
  if (!handle) return -1;
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].handle == handle) return static_cast<int>(i);
  return -1;
}

HTREEITEM TreeBox::Insert(const Item& item, HTREEITEM parent) {
  if (!tree_) return nullptr;
  std::wstring w = Wide(item.caption);
  TVINSERTSTRUCTW ins{};
  // Appending last under the parent matches the flat order, where a new item goes behind its
  // siblings and their descendants.
  ins.hParent = parent ? parent : TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  ins.item.pszText = w.data();
  ins.item.iImage = item.image;
  ins.item.iSelectedImage = item.selectedImage;
  return reinterpret_cast<HTREEITEM>(
      SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
}

int TreeBox::AddItem(std::string_view caption, int parent, int image, int selectedImage,
                     int32_t value) {
  if (parent != -1 && !Valid(parent)) return -1;
  Item item;
  item.caption = std::string(caption);
  item.image = image;
  item.selectedImage = selectedImage;
  item.value = value;
  item.depth = parent == -1 ? 1 : items_[static_cast<size_t>(parent)].depth + 1;
  // The view goes first: if it refuses the item, or there is no view, items_ is still unchanged
  // when -1 is returned.
  item.handle = Insert(item, parent == -1 ? nullptr : items_[static_cast<size_t>(parent)].handle);
  if (!item.handle) return -1;
  // With depths 1, 2, 1, a new child of item 0 goes in at index 2, and the old item 2 becomes item
  // 3. The parent's own index does not move.
  int at = parent == -1 ? ItemCount() : SubtreeEnd(parent);
  items_.insert(items_.begin() + at, std::move(item));
  return at;
}

bool TreeBox::RemoveItem(int index) {
  if (!Valid(index)) return false;
  int end = SubtreeEnd(index);
  // The handle is read before the erase destroys the entry. The list shrinks before the view does,
  // so a selection change raised by the deletion is already translated to the new indexes.
  HTREEITEM handle = items_[static_cast<size_t>(index)].handle;
  items_.erase(items_.begin() + index, items_.begin() + end);
  if (tree_) SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(handle));
  return true;
}

void TreeBox::Clear() {
  // Saved and put back rather than set to false, because LoadStream calls this with quiet_ already
  // on and needs it to stay on.
  bool wasQuiet = quiet_;
  quiet_ = true;
  items_.clear();
  if (tree_) SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  quiet_ = wasQuiet;
}

bool TreeBox::LoadStream(std::string_view stream) {
  std::vector<TreeNodeRecord> records;
  std::string error;
  if (!DecodeTreeStream(stream, &records, &error)) return false;
  // Checked in full before anything is cleared, so a refused stream leaves the items alone.
  // Starting from 0 forces the first depth to be 1; depths 1, 2, 4 fail at the 4, which exceeds 2
  // + 1, while 1, 2, 3, 1 pass.
  int previous = 0;
  for (const TreeNodeRecord& r : records) {
    if (r.depth < 1 || r.depth > previous + 1) return false;
    previous = r.depth;
  }
  quiet_ = true;
  Clear();
  if (tree_) SendMessageW(tree_, WM_SETREDRAW, FALSE, 0);
  std::vector<HTREEITEM> parents;  // the last item seen at each depth
  items_.reserve(records.size());
  for (const TreeNodeRecord& r : records) {
    Item item;
    item.caption = r.caption;
    item.image = r.image;
    item.selectedImage = r.selectedImage;
    item.value = r.value;
    item.depth = r.depth;
    // Cuts off levels deeper than this item, so a finished branch cannot supply a parent. For
    // depth 3 the size becomes 3, the parent is read from slot 1 and the item's own handle goes
    // into slot 2. The depth check above ensures that the parent slot has been filled.
    parents.resize(static_cast<size_t>(r.depth));
    item.handle = Insert(item, r.depth > 1 ? parents[static_cast<size_t>(r.depth) - 2] : nullptr);
    parents[static_cast<size_t>(r.depth) - 1] = item.handle;
    items_.push_back(std::move(item));
  }
  if (tree_) {
    // Drawing was off while the items went in, so the view is invalidated to show them all at
    // once.
    SendMessageW(tree_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(tree_, nullptr, TRUE);
  }
  quiet_ = false;
  return true;
}

// --- current item and view -----------------------------------------------------------------------

int TreeBox::CurrentItem() const {
  if (!tree_) return -1;
  auto handle = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_CARET, 0));
  return IndexOf(handle);
}

bool TreeBox::SetCurrentItem(int index) {
  if (!tree_ || (index != -1 && !Valid(index))) return false;
  HTREEITEM handle = index == -1 ? nullptr : items_[static_cast<size_t>(index)].handle;
  // Clearing the selection with -1 counts as success whatever the view answers. The change comes
  // back as TVN_SELCHANGEDW, which raises onSelectionChanged.
  return SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(handle)) != 0 ||
         index == -1;
}

void TreeBox::EnsureVisible(int index) {
  if (tree_ && Valid(index))
    SendMessageW(tree_, TVM_ENSUREVISIBLE, 0,
                 reinterpret_cast<LPARAM>(items_[static_cast<size_t>(index)].handle));
}

RECT TreeBox::ItemRect(int index) const {
  RECT rc{};
  if (!tree_ || !Valid(index)) return rc;
  HTREEITEM handle = items_[static_cast<size_t>(index)].handle;
  // The message takes the item handle in the same memory where it returns the rectangle. A 64-bit
  // handle covers both left and top, hence the copy by size instead of an assignment to one field.
  std::memcpy(&rc, &handle, sizeof handle);  // the view wants the handle in the first field
  if (!SendMessageW(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rc))) rc = RECT{};
  return rc;
}

void TreeBox::ExpandItem(int index) {
  if (tree_ && Valid(index))
    SendMessageW(tree_, TVM_EXPAND, TVE_EXPAND,
                 reinterpret_cast<LPARAM>(items_[static_cast<size_t>(index)].handle));
}

void TreeBox::CollapseItem(int index) {
  if (tree_ && Valid(index))
    SendMessageW(tree_, TVM_EXPAND, TVE_COLLAPSE,
                 reinterpret_cast<LPARAM>(items_[static_cast<size_t>(index)].handle));
}

bool TreeBox::IsExpanded(int index) const {
  if (!tree_ || !Valid(index)) return false;
  UINT state = static_cast<UINT>(SendMessageW(
      tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(items_[static_cast<size_t>(index)].handle),
      TVIS_EXPANDED));
  // The state bit alone is not enough: an item without children is reported as not expanded even
  // if the view still has the bit set.
  return (state & TVIS_EXPANDED) != 0 && HasChildren(index);
}

bool TreeBox::BeginLabelEdit(int index) {
  if (!tree_ || !Valid(index)) return false;
  // The view must have the focus before it will open a label for editing.
  SetFocus(tree_);
  return SendMessageW(tree_, TVM_EDITLABELW, 0,
                      reinterpret_cast<LPARAM>(items_[static_cast<size_t>(index)].handle)) != 0;
}

void TreeBox::EndLabelEdit(bool keep) {
  // The message's parameter means cancel, so keep is inverted. Text that is kept still passes
  // through TVN_ENDLABELEDITW and can be refused there.
  if (tree_) SendMessageW(tree_, TVM_ENDEDITLABELNOW, keep ? FALSE : TRUE, 0);
}

HWND TreeBox::LabelEditHandle() const {
  return tree_ ? reinterpret_cast<HWND>(SendMessageW(tree_, TVM_GETEDITCONTROL, 0, 0)) : nullptr;
}

bool TreeBox::IsLabelEditing() const {
  HWND edit = LabelEditHandle();
  return edit && IsWindowVisible(edit);
}

void TreeBox::SetImageList(HIMAGELIST images) {
  if (tree_) SendMessageW(tree_, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
}

// --- floating editor
// ---------------------------------------------------------------------------------

void TreeBox::Move(int x, int y, int width, int height) {
  // A negative size is raised to 0, so a width of -5 gives an empty box.
  if (hwnd_) MoveWindow(hwnd_, x, y, std::max(width, 0), std::max(height, 0), TRUE);
}

void TreeBox::Show(bool visible) {
  if (hwnd_) ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE);
}

bool TreeBox::IsVisible() const { return hwnd_ && IsWindowVisible(hwnd_); }

void TreeBox::Focus() {
  if (tree_) SetFocus(tree_);
}

void TreeBox::BringToFront() {
  if (hwnd_) SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// --- window procedures
// ------------------------------------------------------------------------------

LRESULT CALLBACK TreeBox::TreeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                   DWORD_PTR ref) {
  auto* box = reinterpret_cast<TreeBox*>(ref);
  switch (msg) {
    // Asks for all keys, so that a dialog's message loop leaves Enter to the tree instead of
    // pressing the default button.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DefSubclassProc(hwnd, msg, wp, lp);
    case WM_KEYDOWN:
      if (wp == VK_RETURN) {
        if (box->onEnter) box->onEnter(box->CurrentItem());
        return 0;
      }
      break;
    case WM_CHAR:
      if (wp == VK_RETURN) return 0;  // no beep
      break;
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, &TreeBox::TreeProc, kTreeSubclassId); break;
    default: break;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK TreeBox::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    auto* box = static_cast<TreeBox*>(cs->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box));
    // Set here because OnMessage already uses hwnd_ for the messages that follow during creation.
    box->hwnd_ = hwnd;
  }
  auto* box = reinterpret_cast<TreeBox*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!box) return DefWindowProcW(hwnd, msg, wp, lp);
  // Also reached when a parent window takes this one down. The items keep their captions and
  // values, but their handles died with the view and are set to null.
  if (msg == WM_NCDESTROY) {
    box->hwnd_ = nullptr;
    box->tree_ = nullptr;
    for (Item& item : box->items_) item.handle = nullptr;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  return box->OnMessage(msg, wp, lp);
}

LRESULT TreeBox::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: {
      RECT rc;
      GetClientRect(hwnd_, &rc);
      tree_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS |
                                  TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_EDITLABELS,
                              0, 0, rc.right, rc.bottom, hwnd_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTreeViewId)),
                              GetModuleHandleW(nullptr), nullptr);
      // Returning -1 makes CreateWindowExW destroy the host window and return null, so Create
      // fails.
      if (!tree_) return -1;
      SetWindowSubclass(tree_, &TreeBox::TreeProc, kTreeSubclassId,
                        reinterpret_cast<DWORD_PTR>(this));
      SendMessageW(tree_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                   FALSE);
      return 0;
    }
    case WM_SIZE:
      if (tree_) MoveWindow(tree_, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
      return 0;
    case WM_SETFOCUS:
      if (tree_) SetFocus(tree_);
      return 0;
    case WM_SETFONT:
      if (tree_) SendMessageW(tree_, WM_SETFONT, wp, lp);
      return 0;
    case WM_NOTIFY: return OnNotify(reinterpret_cast<NMHDR*>(lp));
    default: break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

LRESULT TreeBox::OnNotify(NMHDR* header) {
  if (!header || header->hwndFrom != tree_) return 0;
  switch (header->code) {
    case TVN_SELCHANGEDW: {
      // Rebuilding can move the selection in the view while items_ does not yet match it, so
      // nothing is reported.
      if (quiet_) return 0;
      auto* nm = reinterpret_cast<NMTREEVIEWW*>(header);
      int cause = nm->action == TVC_BYMOUSE      ? kTreeByMouse
                  : nm->action == TVC_BYKEYBOARD ? kTreeByKeyboard
                                                 : kTreeByProgram;
      if (onSelectionChanged) onSelectionChanged(IndexOf(nm->itemNew.hItem), cause);
      return 0;
    }
    case NM_DBLCLK: {
      TVHITTESTINFO hit{};
      DWORD pos = GetMessagePos();
      // The position is in screen coordinates and can be negative on a monitor left of or above
      // the main one. The cast to short keeps the sign: 0xFFF6 becomes -10, not 65526.
      hit.pt = {static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
      ScreenToClient(tree_, &hit.pt);
      auto handle = reinterpret_cast<HTREEITEM>(
          SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
      // A hit can name an item when the click was on its button, its indent or the space beside
      // it; only the item proper counts as activation.
      int index = (handle && (hit.flags & TVHT_ONITEM)) ? IndexOf(handle) : -1;
      if (index >= 0 && onActivated) onActivated(index);
      return 0;
    }
    case TVN_BEGINLABELEDITW: return FALSE;  // editing allowed
    case TVN_ENDLABELEDITW: {
      auto* nm = reinterpret_cast<NMTVDISPINFOW*>(header);
      if (!nm->item.pszText) return FALSE;  // cancelled
      int index = IndexOf(nm->item.hItem);
      if (index < 0) return FALSE;
      std::string caption = Narrow(nm->item.pszText);
      // The callback decides before anything is stored. FALSE makes the view restore the old text,
      // and TRUE makes it take the new one, so items_ and the view agree either way.
      if (onLabelEdited && !onLabelEdited(index, caption)) return FALSE;
      items_[static_cast<size_t>(index)].caption = caption;
      return TRUE;
    }
    default: return 0;
  }
}

std::vector<TreeNodeRecord> TreeRecordsOf(const TreeBox& tree) {
  std::vector<TreeNodeRecord> records;
  const int n = tree.ItemCount();
  records.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    TreeNodeRecord r;
    r.caption = tree.ItemCaption(i);
    r.image = tree.ItemImage(i);
    r.selectedImage = tree.ItemSelectedImage(i);
    r.value = tree.ItemValue(i);
    // Positions are passed counting from 1: with three items the calls get 1, 2 and 3, each with a
    // total of 3.
    r.flag = TreePositionFlag(static_cast<size_t>(i) + 1, static_cast<size_t>(n));
    r.depth = tree.ItemDepth(i);
    records.push_back(std::move(r));
  }
  return records;
}

}  // namespace kelvra
