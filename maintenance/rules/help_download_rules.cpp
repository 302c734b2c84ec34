/*
 * Turns the help download settings into addresses and a checked public key, verifies a package
 * against its Ed25519 signature, and installs it below the program folder. The download itself is
 * not done here: the caller fetches both files and hands their bytes to InstallHelpPackage. That
 * function unpacks only when VerifyPackageSignature returns true. Failures come back as a message
 * in the optional error text.
 */
#include "maintenance/rules/help_download_rules.h"

#include <gcrypt.h>

#include "core/crypto/cipher.h"
#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/files/zip.h"
#include "core/text/text.h"

namespace kelvra {

namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// "4f" becomes 4 x 16 + 15 = 79. An empty text succeeds with no bytes, so callers must check the
// length themselves; after false, out may hold the bytes read so far.
bool HexToBytes(std::string_view hex, std::string* out) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() % 2 != 0) return false;
  out->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

// Changes A to Z only, so the result does not depend on the locale and bytes of other characters
// stay as they are.
std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

bool HelpPackageUrl(std::string_view server, std::string_view path, std::string* url,
                    std::string* error) {
  std::string s = TrimText(server);
  while (!s.empty() && s.back() == '/') s.pop_back();
  if (s.empty()) {
    SetError(error, "没有设置说明书下载服务器");
    return false;
  }
  // The lowered copy serves the checks alone; the address is built from s and keeps the case it
  // was typed in.
  const std::string lower = LowerAscii(s);
  std::string rest;
  bool https = false;
  if (lower.rfind("https://", 0) == 0) {
    https = true;
    rest = lower.substr(8);
  } else if (lower.rfind("http://", 0) == 0) {
    rest = lower.substr(7);
  } else {
    SetError(error, "说明书下载服务器必须使用https");
    return false;
  }
  // The host: up to the port or the end; no user part, no path in the server setting.
  if (rest.empty() || rest.find_first_of("/@?#\\ ") != std::string::npos) {
    SetError(error, "说明书下载服务器设置不正确");
    return false;
  }
  std::string host = rest;
  // A bracketed IPv6 host contains colons itself, so it is cut after the closing bracket and not
  // at the first colon: [::1]:8080 gives [::1].
  if (host[0] == '[') {
    size_t close = host.find(']');
    if (close == std::string::npos) {
      SetError(error, "说明书下载服务器设置不正确");
      return false;
    }
    host = host.substr(0, close + 1);
  } else if (size_t colon = host.find(':'); colon != std::string::npos) {
    host = host.substr(0, colon);
  }
  // Plain http is accepted for the loopback names only; every other host needs https.
  if (!https && host != "127.0.0.1" && host != "localhost" && host != "[::1]") {
    SetError(error, "说明书下载服务器必须使用https");
    return false;
  }
  std::string p = TrimText(path);
  if (p.empty()) p = kHelpDefaultPath;
  if (p[0] != '/') p = "/" + p;
  *url = s + p;
  return true;
}

// Fills settings step by step, so they are complete only when the result is true. The key is
// tested here as well, so a wrong setting shows up when the settings are read and not first at
// verification.
bool ReadHelpDownloadSettings(const std::string& programFolder, HelpDownloadSettings* settings,
                              std::string* error) {
  const std::string ini = JoinPath(programFolder, kHelpSettingsFile);
  const std::string server = ReadIniText(ini, kHelpSettingsSection, kHelpServerKey, "");
  const std::string path = ReadIniText(ini, kHelpSettingsSection, kHelpPathKey, kHelpDefaultPath);
  if (!HelpPackageUrl(server, path, &settings->packageUrl, error)) return false;
  settings->signatureUrl = settings->packageUrl + ".sig";
  settings->publicKeyHex = TrimText(ReadIniText(ini, kHelpSettingsSection, kHelpPublicKeyKey, ""));
  std::string key;
  if (settings->publicKeyHex.empty()) {
    SetError(error, "没有设置说明书签名公钥");
    return false;
  }
  // 32 bytes, the size of an Ed25519 public key, are 64 hex digits.
  if (!HexToBytes(settings->publicKeyHex, &key) || key.size() != 32) {
    SetError(error, "说明书签名公钥不正确");
    return false;
  }
  return true;
}

bool VerifyPackageSignature(std::string_view package, std::string_view signature,
                            std::string_view publicKeyHex, std::string* error) {
  std::string key;
  if (!HexToBytes(TrimText(publicKeyHex), &key) || key.size() != 32) {
    SetError(error, "说明书签名公钥不正确");
    return false;
  }
  if (package.empty()) {
    SetError(error, "下载的说明书是空的");
    return false;
  }
  // An Ed25519 signature is two halves of 32 bytes, r and then s, which are passed separately
  // below.
  if (signature.size() != 64) {
    SetError(error, "说明书签名缺失或不正确");
    return false;
  }
  // libgcrypt has to be initialised before any of its other calls.
  if (!CryptoReady()) {
    SetError(error, "加密库无法初始化");
    return false;
  }
  // All three start as null because the chain below stops at the first build that fails, and
  // releasing a null expression does nothing.
  gcry_sexp_t keySexp = nullptr, sigSexp = nullptr, dataSexp = nullptr;
  bool ok = false;
  // gcry_sexp_build returns 0 on success, hence the negations. Each %b takes a length and a
  // pointer, so zero bytes in the data do no harm. The value is the whole package, not a digest,
  // as EdDSA does its own hashing.
  if (!gcry_sexp_build(&keySexp, nullptr, "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))",
                       static_cast<int>(key.size()), key.data()) &&
      !gcry_sexp_build(&sigSexp, nullptr, "(sig-val (eddsa (r %b) (s %b)))", 32, signature.data(),
                       32, signature.data() + 32) &&
      !gcry_sexp_build(&dataSexp, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                       static_cast<int>(package.size()), package.data())) {
    ok = gcry_pk_verify(sigSexp, dataSexp, keySexp) == 0;
  }
  gcry_sexp_release(keySexp);
  gcry_sexp_release(sigSexp);
  gcry_sexp_release(dataSexp);
  if (!ok) SetError(error, "说明书签名校验失败");
  return ok;
}

// The size limit is tested before anything is written, and a package over it counts as
// kVerifyFailed. onStep may be empty; it gets 0 before writing and checking and 1 before
// unpacking, so after a failed check step 1 is not reported.
HelpInstallStep InstallHelpPackage(const std::string& programFolder, std::string_view package,
                                   std::string_view signature, std::string_view publicKeyHex,
                                   std::string* error,
                                   const std::function<void(int step)>& onStep) {
  if (package.size() > kMaxHelpPackageBytes) {
    SetError(error, "下载的说明书过大");
    return HelpInstallStep::kVerifyFailed;
  }
  if (onStep) onStep(0);
  const std::string folder = JoinPath(programFolder, "update");
  const std::string target = JoinPath(programFolder, kHelpPackageRelative);
  std::string writeError;
  if (!MakeFolderPath(folder) || !WriteWholeFile(target, package, &writeError)) {
    SetError(error, "说明书无法写入：" + writeError);
    return HelpInstallStep::kWriteFailed;
  }
  if (!VerifyPackageSignature(package, signature, publicKeyHex, error))
    return HelpInstallStep::kVerifyFailed;
  if (onStep) onStep(1);
  std::string unpackError;
  if (!UnpackArchive(target, programFolder, {}, &unpackError)) {
    SetError(error, "说明书解压失败：" + unpackError);
    return HelpInstallStep::kUnpackFailed;
  }
  return HelpInstallStep::kDone;
}

}  // namespace kelvra
