// What a launcher hands a module: the values of the main window's login record that the module
// needs, copied into the module's own record before its window is loaded.
#pragma once
#include <cstdint>

#include "shell/login_state.h"

namespace kelvra {

enum HandoffValue : uint32_t {
  kHandHrFolder = 1u << 0,
  kHandPayrollFolder = 1u << 1,
  kHandAccountingFolder = 1u << 2,
  kHandCommissionFolder = 1u << 3,
  kHandRunTimeKey = 1u << 4,
  kHandStoredTablePassword = 1u << 5,  // the enciphered table password
  kHandStoredIniPassword = 1u << 6,    // the enciphered ini password
  kHandTablePasswordText = 1u << 7,    // the table password deciphered for the module
  kHandFirmName = 1u << 8,
  kHandMainWindowRef = 1u << 9,
  kHandCurrentOperator = 1u << 10,
  kHandCurrentGroup = 1u << 11,
  kHandRights = 1u << 12,  // GroupRightNames and GroupRightFlags
  kHandUserTablePath = 1u << 13,
};

// The value set of each launcher.
constexpr uint32_t kRosterHandoff =
    kHandHrFolder | kHandRunTimeKey | kHandStoredTablePassword | kHandFirmName | kHandMainWindowRef;
constexpr uint32_t kPayrollHandoff = kHandHrFolder | kHandPayrollFolder | kHandAccountingFolder |
                                     kHandCommissionFolder | kHandCurrentOperator |
                                     kHandTablePasswordText | kHandFirmName;
constexpr uint32_t kTravelHandoff =
    kHandStoredTablePassword | kHandRunTimeKey | kHandAccountingFolder;
// The cleanup empties tables and hands the table password to the demonstration data.
constexpr uint32_t kCleanupHandoff = kHandRunTimeKey | kHandStoredTablePassword;
constexpr uint32_t kBackupHandoff = kHandStoredIniPassword | kHandRunTimeKey;
constexpr uint32_t kUsersHandoff = kHandRunTimeKey | kHandUserTablePath | kHandStoredTablePassword |
                                   kHandCurrentOperator | kHandCurrentGroup | kHandRights;

// Copies the chosen values from one module's record into another's. The deciphered table
// password is made from the source's stored material and key text (empty when it cannot be
// deciphered).
void HandOffLoginValues(const LoginState& from, LoginState& to, uint32_t values);

}  // namespace kelvra
