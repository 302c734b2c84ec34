#include "core/backup/auto_backup.h"
#include "core/files/zip.h"
#include "maintenance/backup_window.h"
#include "maintenance/rules/backup_rules.h"
#include "maintenance/tests/maintenance_fixture.h"
#include "maintenance/transfer_window.h"
#include "shell/tests/window_with_unsaved_edits.h"

namespace kelvra::mainttest {
namespace {

class BackupWindowTest : public MaintenanceTest {
 protected:
  void FillData(const std::string& root, const std::string& tag) {
    for (const char* f : {"rsk", "gzk", "hsk", "khk", "spk", "jgk", "dzk"})
      Put(root + "\\" + f + "\\" + f + ".edb", tag + f);
    Put(root + "\\rgk\\pswd.edb", tag + "operators");
  }
  SecureIniFile Ini() {
    const LoginState& s = ModuleLoginState(SkinModule::SystemWindows);
    return SecureIniFile(BackupIniPath(folder), s.RunTimeKey, s.StoredIniPassword);
  }
  // 恢复 with the confirmation answered 确认; the last message.
  std::string RestoreTicked(BackupWindow& w) {
    answers = {0, 0};
    Press(w.Form()["恢复按钮"].Hwnd());
    return boxes.empty() ? "" : boxes.back();
  }
  // A folder path below the program folder as an archive names it ("rsk/sub").
  static std::string ArchiveName(std::string item) {
    for (char& c : item)
      if (c == '\\') c = '/';
    return item;
  }
  // Every file below `root`\`item` as an archive name ("rsk/hmc.edb").
  static void FilesBelow(const std::string& root, const std::string& item,
                         std::vector<std::string>* out) {
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(root + "\\" + item, &entries)) << U(item);
    for (const FolderEntry& e : entries) {
      if (e.isFolder)
        FilesBelow(root, item + "\\" + e.name, out);
      else
        out->push_back(ArchiveName(item) + "/" + e.name);
    }
  }
  void TickRestoreRow(BackupWindow& w, int row) {
    RECT rc;
    ASSERT_TRUE(w.RestoreGrid().CellRect(row, 2, &rc));
    HWND grid = GetDlgItem(w.Form().Hwnd(), w.RestoreGrid().Id());
    ASSERT_NE(grid, nullptr);
    rt::test::Click(grid, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    rt::test::PumpPending();
  }
};

TEST_F(BackupWindowTest, BackUpSwitchAndRestoreWithClicks) {
  FillData(folder, "v1-");
  auto ini = Ini();
  ASSERT_TRUE(ini.Write("其他", "1", "x"));  // makes rgk.ini
  ShowBackupWindow(nullptr);
  BackupWindow* w = OpenBackupWindowInstance();
  ASSERT_NE(w, nullptr);
  rt::Window& f = w->Form();
  HWND hwnd = f.Hwnd();
  // A fresh installation: both switches "关闭", no times.
  EXPECT_EQ(f["组合框1"].Selected(), 1);
  EXPECT_EQ(f["组合框2"].Selected(), 1);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(w->RestoreGrid().CellText(r, 1), "");
  EXPECT_EQ(U(w->RestoreGrid().CellText(2, 0)), U("今天首次登陆自动备份"));
  ChooseItem(hwnd, f["组合框2"].Hwnd(), 0);
  EXPECT_EQ(ini.Read(kExitBackupSection, kBackupOptionKey, "1"), "0");

  // No folder: the check; then a folder inside the data is refused.
  Press(f["备份按钮"].Hwnd());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], U("没有备份路径，请选择路径"));
  TypeInto(f["编辑框1"].Hwnd(), folder + "\\rsk\\bak");
  Press(f["备份按钮"].Hwnd());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(icons[1], 16);
  EXPECT_FALSE(IsRegularFile(folder + "\\rsk\\bak\\main.kv"));
  EXPECT_EQ(ini.Read(kBackupFolderSection, kBackupFolderKey, ""), "");

  const std::string target = NewFolder("backup");
  TypeInto(f["编辑框1"].Hwnd(), target);
  Press(f["备份按钮"].Hwnd());
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2], U("备份完成"));
  EXPECT_TRUE(IsRegularFile(target + "\\main.kv"));
  EXPECT_EQ(ini.Read(kBackupFolderSection, kBackupFolderKey, ""), target);
  EXPECT_FALSE(w->RestoreGrid().CellText(1, 1).empty());
  EXPECT_EQ(U(f["标签3"].Text()), U("备份完成"));
  EXPECT_EQ(f["进度条1"].Value(), 100);
  Shot(hwnd, "maintenance_backup_window.png");

  // Nothing ticked; then tick row 2, then row 1: only row 1 stays ticked.
  Press(f["恢复按钮"].Hwnd());
  EXPECT_EQ(boxes.back(), U("恢复不能进行,请在表中选择一个恢复选项"));
  TickRestoreRow(*w, 2);
  EXPECT_TRUE(w->RestoreGrid().CellChecked(2, 2));
  TickRestoreRow(*w, 1);
  EXPECT_TRUE(w->RestoreGrid().CellChecked(1, 2));
  EXPECT_FALSE(w->RestoreGrid().CellChecked(2, 2));

  // Newer data, then the restore: 取消 changes nothing, 确认 brings back the backup.
  Put(folder + "\\rsk\\rsk.edb", "v2");
  Put(folder + "\\rsk\\newer.edb", "v2");
  answers = {1};
  Press(f["恢复按钮"].Hwnd());
  EXPECT_NE(boxes.back().find(U("数据将要还原到")), std::string::npos);
  EXPECT_EQ(Read(folder + "\\rsk\\rsk.edb"), "v2");
  {
    // A module window with unsaved edits is asked first: 否 keeps the data as they are.
    testing_unsaved::WindowWithUnsavedEdits open;
    answers = {0, 6};
    Press(f["恢复按钮"].Hwnd());
    EXPECT_EQ(boxes.back(), U(open.Question()));
    EXPECT_EQ(Read(folder + "\\rsk\\rsk.edb"), "v2");
  }
  answers = {0, 0};
  Press(f["恢复按钮"].Hwnd());
  EXPECT_EQ(boxes.back(), U("恢复成功"));
  EXPECT_EQ(Read(folder + "\\rsk\\rsk.edb"), "v1-rsk");
  EXPECT_FALSE(PathExists(folder + "\\rsk\\newer.edb"));
  EXPECT_TRUE(IsRegularFile(target + "\\main.kv"));

  // A damaged archive is refused and changes nothing.
  Put(target + "\\main.kv", "PK damaged");
  Put(folder + "\\rsk\\rsk.edb", "v3");
  answers = {0, 0};
  Press(f["恢复按钮"].Hwnd());
  EXPECT_EQ(boxes.back(), U("恢复失败\n压缩文件无法读取：不是有效的压缩文件"));
  EXPECT_EQ(icons.back(), 16);
  EXPECT_EQ(Read(folder + "\\rsk\\rsk.edb"), "v3");

  // The exit button closes the window.
  Press(f["恢复按钮1"].Hwnd());
  EXPECT_EQ(OpenBackupWindowInstance(), nullptr);
}

// An archive of an earlier version that holds only some of the data folders: 恢复 brings those
// back, leaves the others as they are and names them beside its success.
TEST_F(BackupWindowTest, AnArchiveWithoutSomeFoldersRestoresTheRestAndNamesThem) {
  FillData(folder, "v1-");
  const std::string older = NewFolder("older");
  Put(older + "\\rsk\\rsk.edb", "old-rsk");
  Put(older + "\\gzk\\gzk.edb", "old-gzk");
  Put(older + "\\rgk\\pswd.edb", "old-operators");
  const std::string target = NewFolder("older-backup");
  ASSERT_TRUE(PackFolder(older, target + "\\main.kv"));
  auto ini = Ini();
  ASSERT_TRUE(ini.Write(kBackupFolderSection, kBackupFolderKey, target));
  ASSERT_TRUE(ini.Write(kBackupFolderSection, kBackupTimeKey, "2026-01-02 03:04:05"));
  ShowBackupWindow(nullptr);
  BackupWindow* w = OpenBackupWindowInstance();
  ASSERT_NE(w, nullptr);
  TickRestoreRow(*w, 1);
  ASSERT_TRUE(w->RestoreGrid().CellChecked(1, 2));
  EXPECT_EQ(RestoreTicked(*w),
            U("恢复成功\n备份中没有 dzk、hsk、tck、spk、khk、gyk、xsk、cgk、cwk，这些文件夹保持原样，没有恢复。"));
  EXPECT_EQ(Read(folder + "\\rsk\\rsk.edb"), "old-rsk");
  EXPECT_EQ(Read(folder + "\\gzk\\gzk.edb"), "old-gzk");
  EXPECT_EQ(Read(folder + "\\rgk\\pswd.edb"), "old-operators");
  for (const char* n : {"hsk", "khk", "spk", "jgk", "dzk"})
    EXPECT_EQ(Read(folder + "\\" + n + "\\" + n + ".edb"), std::string("v1-") + n);
  EXPECT_FALSE(PathExists(folder + "\\journal.jnl"));
  EXPECT_TRUE(FindFiles(folder + "\\~*", FindWhat::kBoth).empty());
  Press(w->Form()["恢复按钮1"].Hwnd());
}

TEST_F(BackupWindowTest, FirstBackupOnAFreshInstallationAndReasonsOfARefusedRestore) {
  InstallFresh();
  ShowBackupWindow(nullptr);
  BackupWindow* w = OpenBackupWindowInstance();
  ASSERT_NE(w, nullptr);
  rt::Window& f = w->Form();
  HWND grid = GetDlgItem(f.Hwnd(), w->RestoreGrid().Id());
  // The restore grid shows its three rows whole, without scroll bars.
  RECT client;
  GetClientRect(grid, &client);
  for (int r = 0; r <= 3; ++r) {
    RECT cell;
    ASSERT_TRUE(w->RestoreGrid().CellRect(r, 2, &cell)) << r;
    EXPECT_LE(cell.bottom, client.bottom) << r;
    EXPECT_LE(cell.right, client.right) << r;
  }
  const LONG_PTR style = GetWindowLongPtrW(grid, GWL_STYLE);
  EXPECT_FALSE(style & WS_VSCROLL);
  EXPECT_FALSE(style & WS_HSCROLL);

  // The first backup: no rgk.ini exists yet.
  const std::string target = NewFolder("first-backup");
  TypeInto(f["编辑框1"].Hwnd(), target);
  Press(f["备份按钮"].Hwnd());
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), U("备份完成"));
  // Whole: every file of the eleven data folders and of rgk, each read back with its CRC.
  std::vector<std::string> data;
  for (const std::string& item : BackupDataFolders())
    if (IsDirectory(folder + "\\" + item)) FilesBelow(folder, item, &data);
  FilesBelow(folder, "rgk", &data);
  EXPECT_GT(data.size(), 20u);
  std::string error;
  EXPECT_TRUE(VerifyArchive(target + "\\main.kv", &data, &error)) << U(error);
  std::vector<std::string> items;
  ASSERT_TRUE(
      CheckArchiveEntries(target + "\\main.kv", ArchiveKind::kManualBackup, &items, &error));
  EXPECT_EQ(items.size(), 12u);  // the eleven data folders and rgk; there was no rgk.ini to pack
  EXPECT_TRUE(PathExists(folder + "\\rgk.ini"));  // written after the archive: folder and time
  Shot(f.Hwnd(), "maintenance_backup_fresh.png");

  // A volume with 100 MB free takes the restore of this small backup; one with 1 MB refuses it
  // and says how much room it needs.
  TickRestoreRow(*w, 1);
  const std::string roster = Read(folder + "\\rsk\\hmc.edb");
  Put(folder + "\\rsk\\hmc.edb", "changed");
  int64_t pretendFree = 1 << 20;
  SetFreeSpaceProbeForTesting([&](const std::string&) { return pretendFree; });
  std::string box = RestoreTicked(*w);
  EXPECT_EQ(box.rfind(U("恢复失败\n解压失败：磁盘空间不足：需要 "), 0), 0u) << box;
  EXPECT_NE(box.find(U(" MB，只有 1.0 MB 可用")), std::string::npos) << box;
  EXPECT_EQ(box.find("~jn"), std::string::npos) << box;
  EXPECT_EQ(icons.back(), 16);
  EXPECT_EQ(Read(folder + "\\rsk\\hmc.edb"), "changed");
  pretendFree = 100ll << 20;
  EXPECT_EQ(RestoreTicked(*w), U("恢复成功"));
  EXPECT_EQ(Read(folder + "\\rsk\\hmc.edb"), roster);
  SetFreeSpaceProbeForTesting(nullptr);

  // A damaged archive and a foreign one: refused with the reason in the message itself.
  const std::string good = Read(target + "\\main.kv");
  std::string damaged = good;
  damaged.resize(damaged.size() - 30);
  Put(target + "\\main.kv", damaged);
  box = RestoreTicked(*w);
  EXPECT_EQ(box.rfind(U("恢复失败\n压缩文件无法读取："), 0), 0u) << box;
  // One entry's data damaged: the unpack's check of it fails and the message names the entry.
  std::string flipped = good;
  const std::string entryName = "rsk/hmc.edb";
  {
    Put(target + "\\main.kv", good);
    std::unique_ptr<ZipSource> source = OpenZipFile(target + "\\main.kv", &error);
    ASSERT_TRUE(source) << error;
    std::vector<ZipEntry> entries;
    ASSERT_TRUE(ReadZipDirectory(*source, ZipLimits{}, &entries, &error)) << error;
    const ZipEntry* entry = nullptr;
    for (const ZipEntry& e : entries)
      if (e.name == entryName) entry = &e;
    ASSERT_NE(entry, nullptr);
    ASSERT_GT(entry->compressedSize, 8u);
    flipped[entry->dataOffset + entry->compressedSize / 2] ^= 0x5A;
  }
  Put(target + "\\main.kv", flipped);
  box = RestoreTicked(*w);
  // Which check sees the damage first depends on the compressed bytes: the inflate's own, the
  // CRC, or the size the stream grows to.
  EXPECT_TRUE(box.rfind(U("恢复失败\n解压失败：压缩文件已损坏（"), 0) == 0 ||
              box.rfind(U("恢复失败\n解压失败：条目比压缩文件所记的大（已损坏或是恶意文件）"), 0) == 0)
      << box;
  EXPECT_NE(box.find(entryName), std::string::npos) << box;
  EXPECT_EQ(Read(folder + "\\rsk\\hmc.edb"), roster);
  const std::string foreign = NewFolder("foreign");
  Put(foreign + "\\rsk\\hmc.edb", "x");
  Put(foreign + "\\evil.exe", "MZ");
  ASSERT_TRUE(PackFolder(foreign, target + "\\main.kv", {}, &error)) << error;
  box = RestoreTicked(*w);
  EXPECT_EQ(box, U("恢复失败\n压缩文件含有程序文件：evil.exe"));
  EXPECT_EQ(Read(folder + "\\rsk\\hmc.edb"), roster);
  Shot(f.Hwnd(), "maintenance_backup_refused.png");

  // The same refusal in the program's own message box: the reason on its second line.
  const auto recording = Seams().messageBox;
  HWND boxShown = nullptr;
  Seams().messageBox = [&](HWND owner, const std::string& text, int buttons,
                           const std::string& title, int icon) {
    if (U(text).rfind(U("恢复失败"), 0) != 0) return 0;  // the question: 确认
    rt::test::Later(400, [&, owner] {
      struct Find {
        HWND owner, found;
      } find{owner, nullptr};
      EnumThreadWindows(
          GetCurrentThreadId(),
          [](HWND h, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Find*>(lp);
            if (!IsWindowVisible(h) || GetWindow(h, GW_OWNER) != s->owner) return TRUE;
            s->found = h;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&find));
      boxShown = find.found;
      if (boxShown) {
        Shot(boxShown, "maintenance_restore_refused_box.png");
        DestroyWindow(boxShown);
      }
    });
    Seams().messageBox = nullptr;
    const int r = ShowMessageBox(owner, text, buttons, title, icon);
    Seams().messageBox = recording;
    return r;
  };
  Press(f["恢复按钮"].Hwnd());
  Seams().messageBox = recording;
  EXPECT_NE(boxShown, nullptr);
}

TEST_F(BackupWindowTest, F1OpensTheWindowsHelpTopic) {
  std::vector<std::string> calls;
  rt::SetWinHelpSeam([&](HWND, const std::string& file, UINT command, ULONG_PTR data) {
    calls.push_back(U(file) + " " + std::to_string(command) + " " + std::to_string(data));
    return true;
  });
  ShowBackupWindow(nullptr);
  BackupWindow* w = OpenBackupWindowInstance();
  ASSERT_NE(w, nullptr);
  HWND edit = w->Form()["编辑框1"].Hwnd();
  SetFocus(edit);
  PostMessageW(edit, WM_KEYDOWN, VK_F1, 0x003B0001);
  PostMessageW(edit, WM_KEYUP, VK_F1, 0xC03B0001);
  PostQuitMessage(0);
  rt::RunMessageLoop();
  EXPECT_EQ(calls, std::vector<std::string>{U(folder + "\\软件说明\\综合说明.hlp") + " " +
                                            std::to_string(HELP_CONTEXT) + " 4"});
  Press(w->Form()["恢复按钮1"].Hwnd());
  rt::SetWinHelpSeam(nullptr);
}

TEST_F(BackupWindowTest, ExportAndImportIntoASecondProgramFolder) {
  FillData(folder, "a-");
  ShowTransferWindow(nullptr);
  TransferWindow* w = OpenTransferWindowInstance();
  ASSERT_NE(w, nullptr);
  rt::Window& f = w->Form();
  HWND hwnd = f.Hwnd();
  // Opens on "数据导出".
  EXPECT_FALSE(IsWindowEnabled(f["按钮9"].Hwnd()));
  EXPECT_TRUE(IsWindowEnabled(f["按钮8"].Hwnd()));
  EXPECT_TRUE(IsWindowVisible(f["编辑框1"].Hwnd()));
  EXPECT_FALSE(IsWindowVisible(f["编辑框2"].Hwnd()));
  Press(f["按钮8"].Hwnd());
  EXPECT_EQ(boxes.back(), U("尚未选择目录文件路径"));
  const std::string out = NewFolder("export");
  TypeInto(f["编辑框1"].Hwnd(), out);
  Press(f["按钮8"].Hwnd());
  EXPECT_EQ(boxes.back(), U("数据导出到" + out + "成功"));
  EXPECT_TRUE(IsRegularFile(out + "\\out.kv"));
  EXPECT_FALSE(PathExists(out + "\\zc"));
  Shot(hwnd, "maintenance_transfer_export.png");

  // A click on the tab "数据导入".
  SkinTabControl& tabs = *w->Objects().tabs;
  ASSERT_GE(tabs.tabRects.size(), 1u);
  const RectF& r = tabs.tabRects[0];
  // Tab rectangles lie in the strip; the control finds the tab under the real cursor.
  const int x = static_cast<int>(tabs.stripRect.x + r.x + r.width / 2);
  const int y = static_cast<int>(tabs.stripRect.y + r.y + r.height / 2);
  POINT screen{x, y};
  ClientToScreen(hwnd, &screen);
  SetCursorPos(screen.x, screen.y);
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  rt::test::Click(hwnd, x, y);
  rt::test::PumpPending();
  EXPECT_TRUE(IsWindowEnabled(f["按钮9"].Hwnd()));
  EXPECT_FALSE(IsWindowEnabled(f["按钮8"].Hwnd()));
  EXPECT_TRUE(IsWindowVisible(f["编辑框2"].Hwnd()));
  EXPECT_FALSE(IsWindowVisible(f["编辑框1"].Hwnd()));
  Shot(hwnd, "maintenance_transfer_import.png");

  // The import into a second installation.
  const std::string other = NewFolder("other");
  FillData(other, "b-");
  Put(other + "\\rgk.ini", "b-ini");
  SetProgramFolder(other);
  TypeInto(f["编辑框2"].Hwnd(), folder);  // no out.kv there
  Press(f["按钮9"].Hwnd());
  EXPECT_EQ(boxes.back(), U("所选择的目录不正确，请更换"));
  TypeInto(f["编辑框2"].Hwnd(), out);
  answers = {1};
  Press(f["按钮9"].Hwnd());
  EXPECT_EQ(Read(other + "\\rsk\\rsk.edb"), "b-rsk");
  {
    testing_unsaved::WindowWithUnsavedEdits open;
    answers = {0, 6};
    Press(f["按钮9"].Hwnd());
    EXPECT_EQ(boxes.back(), U(open.Question()));
    EXPECT_EQ(Read(other + "\\rsk\\rsk.edb"), "b-rsk");
  }
  answers = {0, 0};
  Press(f["按钮9"].Hwnd());
  EXPECT_EQ(boxes.back(), U("导入成功"));
  for (const char* n : {"rsk", "gzk", "hsk", "khk", "spk", "jgk"})
    EXPECT_EQ(Read(other + "\\" + n + "\\" + n + ".edb"), std::string("a-") + n);
  EXPECT_EQ(Read(other + "\\rgk\\pswd.edb"), "a-operators");
  EXPECT_EQ(Read(other + "\\dzk\\dzk.edb"), "b-dzk");
  EXPECT_EQ(Read(other + "\\rgk.ini"), "b-ini");
  EXPECT_TRUE(IsRegularFile(out + "\\out.kv"));

  // An archive holding a program file is refused with its reason.
  const std::string foreign = NewFolder("foreign");
  Put(foreign + "\\rsk\\rsk.edb", "x");
  Put(foreign + "\\evil.exe", "MZ");
  const std::string evil = NewFolder("evil");
  std::string error;
  ASSERT_TRUE(PackFolder(foreign, evil + "\\out.kv", {}, &error)) << error;
  TypeInto(f["编辑框2"].Hwnd(), evil);
  answers = {0, 0};
  Press(f["按钮9"].Hwnd());
  EXPECT_EQ(boxes.back(), U("导入失败\n压缩文件含有程序文件：evil.exe"));
  EXPECT_EQ(Read(other + "\\rsk\\rsk.edb"), "a-rsk");
  SetProgramFolder(folder);
  Press(f["按钮1"].Hwnd());
  EXPECT_EQ(OpenTransferWindowInstance(), nullptr);
}

}  // namespace
}  // namespace kelvra::mainttest
