// Run-time key texts and the table and ini passwords.
//
// Neither password is kept whole anywhere. The key source text has groups separated by ">"
// (at least ten): group `selector` (1..9) is the position table M, rows separated by ",", each
// row four integers separated by "/"; group 10 is the piece text. The key text is the last
// selector + 8 bytes of the piece text. The password of row r is piece(M[r][2], M[r][4]) +
// piece(M[r][1], M[r][4]) + piece(M[r][3], M[r][4]) (positions count bytes from 1, a piece
// running past the end is cut short); it is kept only enciphered with the key text.
//
// The key source text and the selector are a setting of the installation: the plain ini file
// "setup.ini" in the program folder, section "运行密钥", keys "源文" (the key source text) and
// "选择" (the selector). Without that file or key the built-in defaults below apply. Tables
// shipped with an installation are written with the table password these values yield.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

struct KeyMaterial {
  std::string source;  // KeySourceText
  int selector = 0;
};

// The defaults used when the installation sets nothing.
KeyMaterial DefaultKeyMaterial();

// Where the setting lives.
constexpr const char* kKeySettingFile = "setup.ini";
constexpr const char* kKeySettingSection = "运行密钥";
constexpr const char* kKeySourceKey = "源文";
constexpr const char* kKeySelectorKey = "选择";

// Reads the installation's key material from `programFolder`\setup.ini. Missing file or keys
// give the defaults (true). A set but unusable value gives the defaults, false and the reason.
bool LoadKeyMaterial(std::string_view programFolder, KeyMaterial* out, std::string* error);

// True when the text and selector have the form above (ten groups, two rows of four positive
// integers in the selected group, a piece text at least selector + 8 bytes long).
bool ValidKeyMaterial(std::string_view source, int selector, std::string* error);

// The password text of row `row` (1-based) of the position table, in the clear: for tools that
// write tables shipped with an installation, and tests.
std::string KeyPasswordText(std::string_view source, int selector, int row);

// Builds the key text and the enciphered password list (element 0 the ini password, element 1
// the table password), replacing what the out variables held. False, with both emptied, when
// the material is unusable or the cipher fails.
bool BuildKeyTable(std::string_view source, std::vector<std::string>* passwords, int selector,
                   std::string* keyText);

// Deciphers a stored password byte set with the key text. False (out empty) when it does not
// decipher.
bool DecipherPassword(std::string_view stored, std::string_view keyText, std::string* password);

// The key copy a module keeps: its key text and its stored table password.
struct ModuleKeys {
  std::string keyText;
  std::string storedTablePassword;
};

// The password step of opening a data table: the module's table password, deciphered at the
// moment of use. The caller opens the table with it and then wipes it (WipeText).
bool TablePasswordText(const ModuleKeys& keys, std::string* password);

}  // namespace kelvra
