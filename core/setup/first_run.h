// First-run data setup: on the first start of an installation, before anybody logs in, the
// working folders, the operator table with the administrator group, the operator-group tree,
// the first-run marker, the copy of the demonstration data set ys, the shift of its periods, the
// marker in rgk\rgk.ini and the personnel demonstration data.
#pragma once
#include <functional>
#include <string>

#include "core/crypto/keys.h"

namespace kelvra {

// The initial administrator password is a setting of the installation: the plain ini file
// setup.ini of the program folder, section "首次运行", key "管理员密码"; default "915". The
// operator table stores only its salted hash.
constexpr const char* kFirstRunSection = "首次运行";
constexpr const char* kAdminPasswordKey = "管理员密码";
constexpr const char* kDefaultAdminPassword = "915";
std::string InitialAdminPassword(const std::string& programFolder);

// The default group and operator.
constexpr const char* kAdminGroup = "管理员";
constexpr const char* kAdminOperator = "yyy";

// The demonstration-data window, opened at the end of the setup with the table password, the
// folders gyk, hsk, khk and spk of the program folder and the scope code 6 (personnel data only).
// Empty: nothing is opened.
using DemoDataWindowOpener =
    std::function<void(const std::string& tablePassword, const std::string& supplierFolder,
                       const std::string& accountingFolder, const std::string& customerFolder,
                       const std::string& goodsFolder, int scope)>;

// True when none of rgk\rgk.edb, spk\spkc.edb and hsk\pz.edb exists (`baseName` is "rgk").
bool FirstRunNeeded(const std::string& programFolder, const std::string& baseName = "rgk");

// The 名称 and 权限 lists of a group holding every right: each group caption followed by its
// right names, "0" for a caption and "1" for a right, both joined by "|".
void FullRightLists(std::string* names, std::string* flags);

// Runs the setup. True when every step succeeded; the start-up goes on either way.
bool SetUpFirstRun(const std::string& programFolder, const std::string& baseName,
                   const ModuleKeys& keys, const DemoDataWindowOpener& openDemoDataWindow = {});

// Writes bl.ini of the program folder, section "漏洞", key "数值" (start-up passes "13").
bool WriteFixLevel(const std::string& programFolder, const std::string& value);

}  // namespace kelvra
