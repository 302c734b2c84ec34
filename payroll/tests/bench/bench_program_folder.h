// The program folder of a timed payroll run: an empty folder under the temporary one, made the
// program's folder, with the skin's pictures copied in as an installation has them.
#pragma once
#include <windows.h>

#include <string>

#include "core/files/files.h"
#include "core/text/text_convert.h"
#include "runtime/tests/window_bench.h"
#include "shell/shell.h"

namespace kelvra::bench {

inline std::string FreshProgramFolder(const wchar_t* name) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring dir = std::wstring(tmp) + name;
  CreateDirectoryW(dir.c_str(), nullptr);
  std::string folder = Utf16ToGbk(std::u16string(dir.begin(), dir.end()));
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  DeleteFolderTree(folder);
  MakeFolderPath(folder);
  SetProgramFolder(folder);
  std::string pictures = WindowsPath(KELVRA_SOURCE_DIR) + "\\assets\\skin",
              target = folder + "\\skin";
  CopyFolderTree(pictures, target);
  return folder;
}

}  // namespace kelvra::bench
