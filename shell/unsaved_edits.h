// Edits that a window holds and has not saved are never dropped without a question: the window
// asks before it closes or shows other data in their place, and the program asks for each open
// module window that holds such edits before it ends, locks or logs the operator out.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>

namespace kelvra {

// "<what>中有尚未保存的修改，继续操作将放弃这些修改。是否继续？"
std::string UnsavedEditsQuestion(const std::string& what);

// Asks that question over the owner (否 / 是); true when the user lets the edits go.
bool AskDropUnsavedEdits(HWND owner, const std::string& what);

// One window's unsaved edits: marked by every change the user makes, cleared by a save and by
// showing stored data in their place.
class UnsavedEdits {
 public:
  explicit UnsavedEdits(std::string what) : what_(std::move(what)) {}
  void Mark() { unsaved_ = true; }
  void Clear() { unsaved_ = false; }
  bool Any() const { return unsaved_; }
  // True when nothing is unsaved or the user lets it go; the edits stay marked either way.
  bool ConfirmDrop(HWND owner) const { return !unsaved_ || AskDropUnsavedEdits(owner, what_); }

 private:
  std::string what_;
  bool unsaved_ = false;
};

// The question a module window asks for its unsaved edits when the program ends, locks or logs
// out (true: the window may be closed). An empty function takes it back; unregistering the
// window does too.
void SetModuleWindowEditsCheck(HWND hwnd, std::function<bool()> confirmDrop);
// Asks every open module window that has a check, each brought to the front first; false as soon
// as one keeps its edits.
bool ConfirmDropModuleEdits();

}  // namespace kelvra
