// The field design window "人事栏目设计": the fixed fields, the designed table-style fields in a
// grid (name, type, length) and the clause-style sections; saving rebuilds the roster table.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "personnel/rules/field_design.h"
#include "runtime/grid.h"
#include "runtime/window.h"
#include "shell/unsaved_edits.h"

namespace kelvra {

// What the question about the design's unsaved changes calls them.
inline constexpr const char* kUnsavedFieldDesignWhat = "字段设计";

class FieldDesignWindow {
 public:
  FieldDesignWindow();
  ~FieldDesignWindow();
  rt::Window& Form() { return form_; }
  Grid& DesignGrid() { return grid_; }

  void OnFieldDesignCreated();
  void LoadFieldDesign();
  void AddDesignRow();
  void DeleteDesignRow();
  void AddClause();
  void ModifyClause();
  void DeleteClause();
  void RememberDesignedName(int row, int col);
  void CheckDesignedName(int row, int col);
  void SaveFieldDesign();

  // The design as the controls hold it.
  std::vector<personnel::DesignRow> DesignRows() const;
  std::vector<std::string> ClauseNames();
  // True when the design holds changes 保存 has not written.
  bool HasUnsavedEdits() const { return edits_.Any(); }

 private:
  void Say(const std::string& text, int icon = 0);
  // 1 when the text is a fixed name, a name in the grid (other than `skipRow`) or a clause.
  bool NameTaken(const std::string& text, int skipRow);

  rt::Window form_;
  Grid grid_;
  std::string nameBeforeEdit_;
  UnsavedEdits edits_{kUnsavedFieldDesignWhat};
};

// Opens the window modally over the roster window.
void OpenFieldDesignWindow(HWND owner);
// The open window (tests drive it from inside its modal loop), nullptr when none.
FieldDesignWindow* OpenFieldDesignWindowInstance();
// Runs once the window is shown, inside its modal loop.
void SetFieldDesignShownHook(std::function<void(FieldDesignWindow&)> hook);

}  // namespace kelvra
