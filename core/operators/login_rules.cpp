/*
 * Decides logins, password changes and module rights from the texts and lists handed in.
 * CheckLogin and CheckPasswordChange both end in PasswordMatchesStored, which picks plain
 * comparison or hash verification by the form of the stored value. For a password change,
 * CheckPasswordChange runs first, because the position it finds is the one ReplacePasswordAt
 * overwrites.
 */
#include "core/operators/login_rules.h"

#include <algorithm>

#include "core/crypto/password_hash.h"
#include "core/operators/operator_groups.h"

namespace kelvra {

namespace {

// Equal texts, in a time that depends only on the lengths.
bool SameTextConstantTime(std::string_view a, std::string_view b) {
  const size_t n = std::max(a.size(), b.size());
  // A length difference is noted up front: the shorter text is padded with zero bytes below, so
  // "ab" and "ab" plus a zero byte would otherwise compare equal.
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    // Differences are collected without leaving the loop, so the time does not show where the
    // first one lies.
    diff |= static_cast<unsigned>(x ^ y);
  }
  return diff == 0;
}

}  // namespace

bool StoredInTheClear(std::string_view stored) {
  return !stored.empty() && !IsPasswordHash(stored);
}

bool PasswordMatchesStored(std::string_view typed, std::string_view stored) {
  if (stored.empty()) return false;
  if (StoredInTheClear(stored)) return SameTextConstantTime(typed, stored);
  return VerifyPassword(typed, stored);
}

CheckMessage CheckLogin(const std::string& groupText, const std::string& nameText,
                        const std::string& typed, int nameIndex,
                        const std::vector<std::string>& passwords) {
  if (groupText.empty()) return {"请填写分组名称"};
  if (nameText.empty()) return {"请填写用户名称"};
  if (typed.empty()) return {"请填写密码"};
  // A name without a stored element, such as index 2 in a list of 2, gets the same message as a
  // wrong password.
  const bool known = nameIndex >= 0 && static_cast<size_t>(nameIndex) < passwords.size();
  if (!known || !PasswordMatchesStored(typed, passwords[nameIndex])) return {"密码错误", 48};
  return {};
}

CheckMessage CheckPasswordChange(int groupIndex, const std::string& nameText,
                                 const std::string& typed, const std::string& names,
                                 const std::string& passwords, size_t* position) {
  if (groupIndex < 0) return {"请选择一个分组"};
  if (nameText.empty()) return {"请选择一个姓名"};
  if (typed.empty()) return {"请填写现有密码"};
  const std::vector<std::string> n = SplitBarList(names);
  const std::vector<std::string> p = SplitBarList(passwords);
  size_t found = n.size();
  for (size_t i = 0; i < n.size(); ++i) {
    if (n[i] == nameText) {
      found = i;
      break;
    }
  }
  if (found == n.size()) return {"用户不存在", 16};
  // The password list can be shorter than the name list; the missing element counts as a wrong
  // password, and *position stays unwritten.
  if (found >= p.size() || !PasswordMatchesStored(typed, p[found])) return {"现有密码错误", 16};
  *position = found;
  return {};
}

CheckMessage CheckNewPassword(const std::string& newPassword) {
  if (ContainsBar(newPassword)) return {kBarRefusedText, 48};
  return {};
}

bool ReplacePasswordAt(const std::string& passwords, size_t position,
                       const std::string& newPassword, std::string* newList) {
  std::vector<std::string> p = SplitBarList(passwords);
  std::string hash;
  if (!newPassword.empty()) {
    hash = HashPassword(newPassword);
    // An empty hash means failure here; storing it would lock the operator out.
    if (hash.empty()) return false;
  }
  // With the list "a" and position 2, the result is "a||" followed by the hash.
  if (p.size() <= position) p.resize(position + 1);
  p[position] = hash;
  *newList = JoinBarList(p);
  return true;
}

bool HasPermission(const std::vector<std::string>& names, const std::vector<bool>& flags,
                   const std::string& name) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i < flags.size() && flags[i];
  }
  return false;
}

std::string ModuleRightName(int index) {
  // HasPermission compares bytes, so these texts must stay identical to those in kRightNameText,
  // though their order differs.
  static const char* const kRights[] = {"人事档案", "工资管理", "数据备份", "数据修复",
                                        "数据清理", "数据转移", "管理员权"};
  if (index < 1 || index > 7) return "";
  return kRights[index - 1];
}

int LoginKeyCommand(int virtualKey, bool passwordBoxFocused) {
  if (passwordBoxFocused) return 0;
  switch (virtualKey) {
    case 79: return 1;  // O
    case 66: return 2;  // B
    case 67: return 3;  // C
    default: return 0;
  }
}

std::string StatusText(const std::string& group, const std::string& oper) {
  return "分 组：" + group + "    姓 名：" + oper;
}

}  // namespace kelvra
