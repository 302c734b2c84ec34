// The help-manual package: where it comes from, how it is checked, and how it is installed.
//
// The server is a setting with no default (the program ships no address) in setup.ini of the
// program folder; only https is accepted, plain http only for the loopback host. The package
// carries a detached Ed25519 signature over its bytes, fetched from the package address + ".sig"
// and checked against the public key of the same settings; a package that fails the check is
// never unpacked. The package is written under a temporary name and renamed to update\sms.zip,
// then unpacked through the path-safe unpack.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kelvra {

inline constexpr char kHelpSettingsFile[] = "setup.ini";
inline constexpr char kHelpSettingsSection[] = "说明书下载";
inline constexpr char kHelpServerKey[] = "服务器";
inline constexpr char kHelpPathKey[] = "路径";
inline constexpr char kHelpPublicKeyKey[] = "公钥";
inline constexpr char kHelpDefaultPath[] = "/other/updatg/gg.zip";
inline constexpr char kHelpFileRelative[] = "软件说明\\Kelvra软件说明书.chm";
inline constexpr char kHelpPackageRelative[] = "update\\sms.zip";
inline constexpr size_t kMaxHelpPackageBytes = size_t{64} << 20;

struct HelpDownloadSettings {
  std::string packageUrl;    // server + path, checked
  std::string signatureUrl;  // packageUrl + ".sig"
  std::string publicKeyHex;  // 64 hex digits
};

// The package address from a server ("https://host[:port]") and a path. False with the text to
// show when the server is missing, not https, or plain http to a host other than the loopback.
bool HelpPackageUrl(std::string_view server, std::string_view path, std::string* url,
                    std::string* error);

// Reads and checks the settings of setup.ini in the program folder.
bool ReadHelpDownloadSettings(const std::string& programFolder, HelpDownloadSettings* settings,
                              std::string* error);

// True when `signature` (64 bytes) is a valid Ed25519 signature of `package` under the public key
// (64 hex digits). An empty package or signature never verifies.
bool VerifyPackageSignature(std::string_view package, std::string_view signature,
                            std::string_view publicKeyHex, std::string* error);

enum class HelpInstallStep { kWritten, kVerifyFailed, kWriteFailed, kUnpackFailed, kDone };

// Writes the package to update\sms.zip (temporary name, then rename), verifies it and unpacks it
// over the program folder. `onStep` runs before writing (0), before unpacking (1).
HelpInstallStep InstallHelpPackage(const std::string& programFolder, std::string_view package,
                                   std::string_view signature, std::string_view publicKeyHex,
                                   std::string* error,
                                   const std::function<void(int step)>& onStep = {});

}  // namespace kelvra
