// The checks of the login window and of the password change, in their order, and the rights
// test of the main window's module buttons. Window-free: the windows hand in what their boxes
// show and show the message of the first failing check.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

// A message with its icon (0 = none, 16 error, 48 warning), or an empty text for success.
struct CheckMessage {
  std::string text;
  int icon = 0;
  bool Ok() const { return text.empty(); }
};

// The login check. `passwords` is the chosen group's 密码 list as stored (hashes, or from an
// earlier installation passwords as typed: see PasswordMatchesStored);
// `nameIndex` the position chosen in the name box (from 0, -1 for none).
//   1. no group text: "请填写分组名称"; 2. no name text: "请填写用户名称";
//   3. empty password box: "请填写密码"; 4. the typed text does not verify against the stored
//   hash at that position (an empty or missing stored value never does): "密码错误" (48).
CheckMessage CheckLogin(const std::string& groupText, const std::string& nameText,
                        const std::string& typed, int nameIndex,
                        const std::vector<std::string>& passwords);

// True when `typed` is the password of the stored hash; empty stored values never match. A
// table from an earlier installation keeps its passwords as typed: such a value (not empty and
// no hash) matches the same text, compared in constant time, and the login then replaces it
// with its hash (ReplacePasswordAt), so it is taken in the clear only once.
bool PasswordMatchesStored(std::string_view typed, std::string_view stored);
// True when a stored value is a password as typed (the form before hashing).
bool StoredInTheClear(std::string_view stored);

// The first part of the password change, before the new password is asked for.
//   1. no group chosen: "请选择一个分组"; no name chosen: "请选择一个姓名"; empty password box:
//   "请填写现有密码"; 2. the name is not in the group's 姓名 list: "用户不存在" (16); 3. the typed
//   password does not verify against the first such name's stored hash: "现有密码错误" (16).
// On success *position is that first name's position (from 0).
CheckMessage CheckPasswordChange(int groupIndex, const std::string& nameText,
                                 const std::string& typed, const std::string& names,
                                 const std::string& passwords, size_t* position);

// The checks of the new password: a "|" would shift the "|" list.
CheckMessage CheckNewPassword(const std::string& newPassword);

// The group's new 密码 list: the stored list with the element at `position` replaced by a hash
// of the new password (an empty new password gives an empty element: that operator is then
// locked out). Missing elements up to the position are added empty. False, *newList untouched,
// when hashing fails.
bool ReplacePasswordAt(const std::string& passwords, size_t position,
                       const std::string& newPassword, std::string* newList);

// The rights test: the first element of `names` equal to `name` byte for byte decides, through
// the flag at the same position (false when `flags` is shorter); no match is false.
bool HasPermission(const std::vector<std::string>& names, const std::vector<bool>& flags,
                   const std::string& name);

// The right each module button (1 to 8) tests; "" for button 8 (travel), which tests none, and
// for any other index.
std::string ModuleRightName(int index);
constexpr const char* kNoPermissionText = "你没有操作权限";

// The login window's O, B and C keys: the command they run (1 login, 2 password change,
// 3 exit) or 0. They act only while the password box does not have the focus, so typing a
// password never runs a command.
int LoginKeyCommand(int virtualKey, bool passwordBoxFocused);

// The main window's status text.
std::string StatusText(const std::string& group, const std::string& oper);

}  // namespace kelvra
