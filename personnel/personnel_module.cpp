/*
 * Holds the skin objects of the roster and birthday windows outside those windows and makes them
 * on first need, the card's together with them.
 */
#include "personnel/personnel_module.h"

#include <memory>

#include "personnel/birthday_window.h"
#include "personnel/card_module.h"
#include "personnel/roster_window.h"
#include "skin/base/skin_kit.h"

namespace kelvra {

namespace {
std::unique_ptr<RosterObjects>& Objects() {
  static std::unique_ptr<RosterObjects> objects;
  return objects;
}
std::unique_ptr<BirthdayObjects>& Birthday() {
  static std::unique_ptr<BirthdayObjects> objects;
  return objects;
}
}  // namespace

void ConstructPersonnelObjects() {
  // The roster's objects stand for all three sets, which are made together.
  if (Objects()) return;
  Objects() = std::make_unique<RosterObjects>(ModuleSkinKit(SkinModule::Personnel));
  Birthday() = std::make_unique<BirthdayObjects>(ModuleSkinKit(SkinModule::Personnel));
  ConstructCardObjects();
}

BirthdayObjects& PersonnelBirthdayObjects() {
  ConstructPersonnelObjects();
  return *Birthday();
}

void DestroyPersonnelObjects() {
  DestroyCardObjects();
  // The windows end first: the roster window was given a reference to these objects.
  CloseBirthdayWindow();
  CloseRosterWindow();
  Objects().reset();
  Birthday().reset();
}

void OpenRosterWindow() {
  ConstructPersonnelObjects();
  OpenRosterWindowWith(*Objects());
}

}  // namespace kelvra
