// Cleanup and initialisation of the data folders: the demonstration data ("演示数据库"), empty
// tables ("空白数据库") and the way back ("清理库恢复"). Before either of the first two the data
// folders are copied into qlk, the single copy that the restore lays back; the restore puts what
// it replaces into qlk, so a second restore swaps back.
//
// Every operation is one change of the program folder's journal: each new data folder (and the
// new qlk, or its folders) is built beside the old one, checked, and swapped in with the others
// by the commit; tables are emptied and demonstration data written in the staged copies. A step
// that fails, or a process killed half way, leaves the folders as they were; the message says
// what failed. A source folder that is missing leaves the live folder as it is, and the message
// says so.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/crypto/keys.h"
#include "maintenance/rules/demo_run.h"

namespace kelvra {

// The data folders the cleanup keeps in qlk, empties, and swaps on a restore (one list for all
// three, so a restore brings back exactly what the copy kept). The operator folder rgk and the
// files directly in the program folder are in none of them.
constexpr const char* kCleanupFolderList = "cgk,cwk,gyk,gzk,hsk,khk,rsk,spk,tck,xsk,dzk";

// CopySubdirList: copies source\name to target\name for each name of the comma list, in order,
// stopping at the first failure; false for an empty list.
bool CopySubdirList(const std::string& list, const std::string& source, const std::string& target);

// CollectFiles: the full paths of the folder's files matching one of the "|"-separated patterns
// ("*.*" when empty), and with `recursive` those of every sub-folder, depth first.
int CollectFiles(const std::string& folder, const std::string& patterns, bool recursive,
                 std::vector<std::string>* paths);

struct CleanupContext {
  std::string programFolder;
  ModuleKeys keys;  // the table password comes from here
  // Closes every table open in the program (before folders are written over).
  std::function<void()> closeOpenTables;
  // Generates the demonstration data of every family (the demonstration window, scope 31) into
  // the staged folders given (insideChange set); the caller adds the password and the scope.
  // True when it went through.
  std::function<bool(const DemoDataInputs& folders)> generateDemoData;
  // Test seam: asked before each step ("qlk"; "ys", "empty", "restore", "swap" with the folder
  // name after a ":"); true makes that step fail as a full disk would.
  std::function<bool(const std::string& step)> failStep;
};

// How the message is to be shown (the window picks the icon).
enum class CleanupNotice { kNone, kInformation, kWarning, kError };

struct CleanupOutcome {
  bool done = false;
  std::string message;  // the message box text
  CleanupNotice notice = CleanupNotice::kNone;
};

// "演示数据库" after its question was answered with 是.
CleanupOutcome LoadDemoData(const CleanupContext& context);
// "空白数据库" after its question was answered with 是 (qlk made and tables closed before).
CleanupOutcome InitialiseBlankData(const CleanupContext& context);
// "清理库恢复" after its question was answered with 确认.
CleanupOutcome RestorePreCleanupState(const CleanupContext& context);

// The message texts.
constexpr const char* kCleanupBackupFailed = "备份失败，请重新操作";
constexpr const char* kCleanupLoaded = "加载完成";
constexpr const char* kCleanupBlankDone = "清理完成";
constexpr const char* kCleanupRestoreFailed = "恢复失败！";
constexpr const char* kCleanupRestored = "恢复成功！";
constexpr const char* kCleanupNothingToRestore = "没有清理时的备份，无需恢复";
constexpr const char* kCleanupLoadFailed = "加载演示数据失败，数据已恢复到加载前的状态";
constexpr const char* kCleanupBlankFailed = "清理失败，数据已恢复到清理前的状态";

}  // namespace kelvra
