/*
 * Keeps one set of skinned objects for the roster editor and one for the card designer, and fills
 * the roster window's hooks with calls into those windows. The two accessors construct on demand,
 * so a caller needs no earlier ConstructCardObjects. DestroyCardObjects undoes all of it, and a
 * later accessor call builds everything afresh.
 */
#include "personnel/card_module.h"

#include <memory>

#include "personnel/card_designer_window.h"
#include "personnel/personnel_state.h"
#include "personnel/roster_editor_window.h"
#include "skin/base/skin_kit.h"

namespace kelvra {

namespace {
std::unique_ptr<RosterEditorObjects>& Editor() {
  static std::unique_ptr<RosterEditorObjects> objects;
  return objects;
}
std::unique_ptr<CardDesignerObjects>& Designer() {
  static std::unique_ptr<CardDesignerObjects> objects;
  return objects;
}
}  // namespace

void ConstructCardObjects() {
  // Idempotent; the roster's hooks are set again each time.
  if (!Editor())
    Editor() = std::make_unique<RosterEditorObjects>(ModuleSkinKit(SkinModule::Personnel));
  if (!Designer())
    Designer() = std::make_unique<CardDesignerObjects>(ModuleSkinKit(SkinModule::Personnel));
  PersonnelHooks& hooks = PersonnelWindowHooks();
  hooks.openRecordCard = [](HWND roster, int addMode) { OpenRosterEditor(roster, addMode); };
  hooks.recordCardOpen = [] { return OpenRosterEditorInstance() != nullptr; };
  hooks.showRecordRow = [](HWND, int) { FollowRosterSelection(); };
  hooks.openCardDesigner = [](HWND roster) { OpenCardDesignerWindow(roster); };
  hooks.recordCardMayClose = [] {
    RosterEditorWindow* card = OpenRosterEditorInstance();
    // With no card open there is nothing to drop, so the answer is yes.
    return !card || card->ConfirmDropCardEdits();
  };
}

void DestroyCardObjects() {
  // The editor window goes before the objects it is drawn with.
  CloseRosterEditor();
  Editor().reset();
  Designer().reset();
  // Empty hooks keep the roster from calling into the destroyed objects.
  PersonnelWindowHooks() = PersonnelHooks{};
}

RosterEditorObjects& PersonnelEditorObjects() {
  ConstructCardObjects();
  return *Editor();
}

CardDesignerObjects& PersonnelDesignerObjects() {
  ConstructCardObjects();
  return *Designer();
}

}  // namespace kelvra
