// The login record of each module: login values, data paths and the table-password material.
// The main window's instance is the authoritative one; every other module has its own copy,
// which the start-up sequence (system windows) and the launchers fill by copy before the
// module's window is loaded. Nothing is shared by reference between modules.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "core/crypto/keys.h"
#include "skin/base/skin_kit.h"

namespace kelvra {

struct LoginState {
  std::string BaseName;             // "rgk"
  std::string RunTimeKey;           // key text built at start
  std::string StoredIniPassword;    // enciphered ini password
  std::string StoredTablePassword;  // enciphered table password
  std::string TablePasswordText;    // deciphered table password (payroll module only)
  std::string UserTablePath;        // <program folder>\rgk\pswd.edb
  std::string HrFolder, PayrollFolder, AccountingFolder, CommissionFolder;
  std::string FirmName;
  int EditionCode = 0;
  std::string ProductCaption;
  std::string CurrentGroup;
  std::string CurrentOperator;
  std::vector<std::string> GroupRightNames;
  std::vector<bool> GroupRightFlags;
  HWND MainWindowRef = nullptr;
  bool MainWindowShown = false;
  HANDLE InstanceEvent = nullptr;
  std::string HelpTopic;
  bool CommissionOffered = false;
  std::string CleanupUnitCode;
  // Travel module: the calling window and whether the travel window ties itself to it.
  HWND CallingWindow = nullptr;
  bool CallerFlag = false;

  ModuleKeys Keys() const { return {RunTimeKey, StoredTablePassword}; }
};

// The module's own instance.
LoginState& ModuleLoginState(SkinModule module);
// Empties every module's instance (program start and end).
void ResetModuleLoginStates();

}  // namespace kelvra
