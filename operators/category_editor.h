// The tree editor of named items (add a sibling, add a child, rename, delete, clear) saved into
// a tree table; here the operator-group tree ztfl.edb, opened from the operators window.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "core/crypto/keys.h"
#include "runtime/tree_box.h"
#include "runtime/window.h"
#include "shell/unsaved_edits.h"

namespace kelvra {

struct CategoryEditorTarget {
  std::string tablePath;
  ModuleKeys keys;
  std::function<void()> refillCaller;  // refills the tree of the window that opened it, on close
  int openMode = 1;
  int refreshOnClose = 1;
  std::string title;
};

class CategoryEditor {
 public:
  explicit CategoryEditor(CategoryEditorTarget target);
  ~CategoryEditor();
  rt::Window& Form() { return form_; }
  TreeBox& Tree() { return tree_; }

  void OnCategoryEditorCreated();
  void AddSiblingCategory();
  void AddChildCategory();
  void DeleteCategoryItem();
  void ClearCategoryTree();
  void EditCategoryItem();
  void OnCategorySave();
  void OnCategoryEditorClosed();
  bool HasUnsavedEdits() const { return edits_.Any(); }
  // Why the tree could not be read when the editor opened ("" when it was read).
  const std::string& ReadError() const { return readError_; }

 private:
  void Added(int index);
  std::string ReadFailedText() const;
  CategoryEditorTarget target_;
  rt::Window form_;
  TreeBox tree_;
  std::string readError_;
  UnsavedEdits edits_;
};

// Stores the target and loads the editor non-modally without a parent window; it is one of
// the module windows that a lock closes.
void OpenCategoryEditor(const std::string& tablePath, const ModuleKeys& keys,
                        std::function<void()> refillCaller, int openMode, int refreshOnClose,
                        const std::string& title);
// The open editor (nullptr when none).
CategoryEditor* OpenCategoryEditorInstance();

}  // namespace kelvra
