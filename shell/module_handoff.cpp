/*
 * Copies selected login values from one module's record to another's, with one mask bit per value
 * or pair of values. Fields whose bit is clear keep what they held.
 */
#include "shell/module_handoff.h"

#include "core/crypto/cipher.h"
#include "core/crypto/keys.h"

namespace kelvra {

void HandOffLoginValues(const LoginState& from, LoginState& to, uint32_t values) {
  if (values & kHandHrFolder) to.HrFolder = from.HrFolder;
  if (values & kHandPayrollFolder) to.PayrollFolder = from.PayrollFolder;
  if (values & kHandAccountingFolder) to.AccountingFolder = from.AccountingFolder;
  if (values & kHandCommissionFolder) to.CommissionFolder = from.CommissionFolder;
  if (values & kHandRunTimeKey) to.RunTimeKey = from.RunTimeKey;
  if (values & kHandStoredTablePassword) to.StoredTablePassword = from.StoredTablePassword;
  if (values & kHandStoredIniPassword) to.StoredIniPassword = from.StoredIniPassword;
  // Deciphers with the source's own key, so the target gets the text even when the mask lacks
  // kHandRunTimeKey, as kPayrollHandoff does. A failure hands over an empty text.
  if (values & kHandTablePasswordText) {
    std::string password;
    if (!DecipherPassword(from.StoredTablePassword, from.RunTimeKey, &password)) password.clear();
    // The old text is wiped first, because the assignment may move to a new buffer and leave its
    // characters in memory.
    WipeText(&to.TablePasswordText);
    to.TablePasswordText = password;
    WipeText(&password);
  }
  if (values & kHandFirmName) to.FirmName = from.FirmName;
  if (values & kHandMainWindowRef) to.MainWindowRef = from.MainWindowRef;
  if (values & kHandCurrentOperator) to.CurrentOperator = from.CurrentOperator;
  if (values & kHandCurrentGroup) to.CurrentGroup = from.CurrentGroup;
  if (values & kHandRights) {
    to.GroupRightNames = from.GroupRightNames;
    to.GroupRightFlags = from.GroupRightFlags;
  }
  if (values & kHandUserTablePath) to.UserTablePath = from.UserTablePath;
}

}  // namespace kelvra
