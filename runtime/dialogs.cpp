/*
 * Wraps the Win32 message box, folder, file and menu calls, and builds the input box as a small
 * modal window from the runtime's own controls. Texts are widened on the way in and chosen paths
 * narrowed on the way out. The calls block until the user answers, and a cancelled dialog comes
 * back as an empty or negative result.
 */
#include "runtime/dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include "runtime/window.h"

namespace kelvra::rt {
namespace {
std::function<int(const std::vector<std::string>&)> g_menu_seam;
}

int RuntimeMessageBox(HWND owner, const std::string& text, const std::string& title, unsigned style) {
  std::string t = title.empty() ? std::string("\xCC\xE1\xCA\xBE") : title;  // 提示
  // The mask keeps the button set and the icon and drops other bits: 36 stays 4 (yes/no) plus 32
  // (question).
  UINT flags = (style & 0x7Fu) | MB_SETFOREGROUND;
  // With no owner to disable, task modality blocks the thread's other top-level windows instead.
  if (!owner) flags |= MB_TASKMODAL;
  return MessageBoxW(owner, Wide(text).c_str(), Wide(t).c_str(), flags);
}

InputBoxResult InputBox(HWND owner, const std::string& prompt, const std::string& title,
                        const std::string& initial, bool masked) {
  WindowSpec spec;
  spec.caption = title;
  spec.width = 380;
  spec.height = 160;
  spec.options = kWindowCentre;
  spec.controls = {
      {ControlKind::Label, "prompt", 12, 10, 260, 44, prompt},
      {ControlKind::Edit, "text", 12, 62, 346, 22, initial, masked ? kPassword : 0u},
      {ControlKind::Button, "ok", 284, 10, 74, 24, "\xC8\xB7\xB6\xA8"},      // 确定
      {ControlKind::Button, "cancel", 284, 38, 74, 24, "\xC8\xA1\xCF\xFB"},  // 取消
  };
  Window box(spec);
  InputBoxResult result;
  // The handlers capture locals by reference, which holds because LoadModal returns before they go
  // out of scope. The text is read before Close, while the edit box still exists.
  auto accept = [&](Control&) {
    result.ok = true;
    result.text = box["text"].Text();
    box.Close(1);
  };
  box["ok"].onClick = accept;
  box["text"].onEnter = accept;
  box["cancel"].onClick = [&](Control&) { box.Close(0); };
  auto escape = [&](Control&, int key) {
    if (key != VK_ESCAPE) return false;
    box.Close(0);
    return true;
  };
  // A key goes to the control with the focus, so Esc is hooked on the edit box and both buttons.
  box["text"].onKeyDown = escape;
  box["ok"].onKeyDown = escape;
  box["cancel"].onKeyDown = escape;
  box.onCreate = [](Window& w) {
    Control& edit = w["text"];
    edit.Focus();
    SendMessageW(edit.Hwnd(), EM_SETSEL, 0, -1);
  };
  box.LoadModal(owner ? owner : GetActiveWindow());
  if (!result.ok) result.text.clear();
  return result;
}

std::string BrowseForFolder(HWND owner, const std::string& title) {
  std::wstring t = Wide(title);
  BROWSEINFOW bi = {};
  bi.hwndOwner = owner;
  bi.lpszTitle = t.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
  std::string result;
  if (pidl) {
    wchar_t path[MAX_PATH * 2] = {};
    if (SHGetPathFromIDListW(pidl, path)) result = Narrow(path);
    CoTaskMemFree(pidl);
  }
  // CoUninitialize must balance a successful CoInitializeEx only, S_FALSE included; after a
  // failure it would undo someone else's initialization.
  if (SUCCEEDED(init)) CoUninitialize();
  return result;
}

std::string OpenFileDialog(HWND owner, const std::string& title,
                           const std::vector<std::pair<std::string, std::string>>& filter,
                           const std::string& initial_folder) {
  // The filter is a run of null-terminated pairs closed by one more null: {"Images", "*.JPG"}
  // becomes Images, null, *.JPG, null, null.
  std::wstring f;
  for (auto& [description, patterns] : filter) {
    f += Wide(description.empty() ? patterns : description);
    f.push_back(L'\0');
    f += Wide(patterns);
    f.push_back(L'\0');
  }
  if (f.empty()) {
    // Joined from pieces because a single literal would be cut at its first embedded null.
    f = std::wstring(L"*.*") + L'\0' + L"*.*" + L'\0';
  }
  f.push_back(L'\0');
  std::wstring t = Wide(title), dir = Wide(initial_folder);
  std::wstring file(32768, L'\0');
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = f.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = t.empty() ? nullptr : t.c_str();
  ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&ofn)) return {};
  // Drops the unused rest of the buffer, which would otherwise be converted too.
  file.resize(wcslen(file.c_str()));
  return Narrow(file);
}

void SetPopupMenuSeam(std::function<int(const std::vector<std::string>& items)> seam) {
  g_menu_seam = std::move(seam);
}

int PopupMenu(HWND owner, const std::vector<std::string>& items, int x, int y) {
  if (g_menu_seam) return g_menu_seam(items);
  HMENU menu = CreatePopupMenu();
  if (!menu) return -1;
  // Ids are the index plus one, since the menu call returns 0 for no choice; the third item has id
  // 3 and comes back as 2.
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    if (item == "-") {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (!item.empty() && item[0] == '!') {
      AppendMenuW(menu, MF_STRING | MF_GRAYED, i + 1, Wide(item.substr(1)).c_str());
    } else {
      AppendMenuW(menu, MF_STRING, i + 1, Wide(item).c_str());
    }
  }
  if (x == -1 && y == -1) {
    POINT p;
    GetCursorPos(&p);
    x = p.x;
    y = p.y;
  }
  // A popup menu closes properly only when its owner is the foreground window.
  if (owner) SetForegroundWindow(owner);
  int chosen = static_cast<int>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_RIGHTBUTTON,
                                                 x, y, owner, nullptr));
  // The empty message makes the owner run its queue once, so that the next menu does not close at
  // once.
  if (owner) PostMessageW(owner, WM_NULL, 0, 0);
  DestroyMenu(menu);
  return chosen > 0 ? chosen - 1 : -1;
}

}  // namespace kelvra::rt
