/*
 * Decides which folder a file name without a backslash belongs to: a set override, else the
 * platform's folder. The override and its flag change together under one mutex.
 */
#include "core/files/atomic_file.h"

#include <mutex>

#include "core/text/text.h"

namespace kelvra {

// Platform parts (core/platform/*/atomic_file_*.cpp).
std::string PlatformWindowsFolder();

namespace {
std::mutex g_folderMutex;
std::string g_folderOverride;
bool g_hasOverride = false;
}  // namespace

std::string WindowsFolder() {
  {
    // The lock covers only the override; it is released before the platform is asked.
    std::lock_guard<std::mutex> lock(g_folderMutex);
    if (g_hasOverride) return g_folderOverride;
  }
  return TrimText(PlatformWindowsFolder());
}

void SetWindowsFolder(std::string_view folder) {
  std::lock_guard<std::mutex> lock(g_folderMutex);
  g_folderOverride = TrimText(folder);
  g_hasOverride = !folder.empty();
}

std::string ResolveIniPath(std::string_view path) {
  if (FindText(path, "\\") != std::string::npos) return std::string(path);
  std::string folder = WindowsFolder();
  return folder + "\\" + std::string(path);
}

}  // namespace kelvra
