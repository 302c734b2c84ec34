// The cleanup window and the demonstration data window under Wine, driven with real messages.
#include <windows.h>
#include <gdiplus.h>
#include <objidl.h>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "core/crypto/keys.h"
#include "core/files/file_seam.h"
#include "core/files/journal.h"
#include "core/files/files.h"
#include "core/setup/demo_data_set.h"
#include "core/table/table_db.h"
#include "core/text/text_convert.h"
#include "maintenance/cleanup_window.h"
#include "maintenance/demo_data_window.h"
#include "maintenance/maintenance_module.h"
#include "payroll/rules/month_wages.h"
#include "shell/login_state.h"
#include "shell/module_database.h"
#include "shell/shell.h"
#include "shell/tests/window_with_unsaved_edits.h"

namespace kelvra {
namespace {

std::string U(const std::string& gbk) { return GbkToUtf8(gbk); }

// Handles waiting messages until the time is up, sleeping 10 ms between rounds so that timers and
// paints get their turn. A time of 0 dispatches nothing.
void Pump(int ms) {
  const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
  MSG msg;
  while (GetTickCount() < end) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
}

// Copies the pixels from the screen and not from the window itself, so the window has to be
// visible and painted, and whatever covers it ends up in the picture.
bool SaveShot(HWND hwnd, const std::string& fileName) {
  RECT r;
  if (!GetWindowRect(hwnd, &r)) return false;
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // GDI+ must not be given a bitmap that is still selected into a device context, so the old
  // object goes back in first.
  SelectObject(mem, old);
  bool ok = false;
  {
    // The inner block ends the GDI+ image before DeleteObject frees the bitmap it was made from.
    // GDI+ must already be started when this runs.
    Gdiplus::Bitmap image(bmp, nullptr);
    CLSID png;
    CLSIDFromString(L"{557CF406-1A04-11D3-9A73-0000F81EF32E}", &png);
    std::string path = std::string(KELVRA_BINARY_DIR) + "/" + fileName;
    // Wine shows the Unix root as drive Z:, so /a/b.png is saved as Z:\a\b.png.
    std::wstring wide = L"Z:";
    for (char c : path) wide += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    ok = image.Save(wide.c_str(), &png, nullptr) == Gdiplus::Ok;
  }
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return ok;
}

// A click with the mouse on a runtime button.
void ClickButton(HWND button) {
  // Runtime buttons are driven by raw mouse messages here. SendMessageW returns once the button
  // has handled them, which is why the tests read boxes right after a click.
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
  SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(8, 8));
}

// The text is kept as the program passed it, in GBK, and is converted with U only where it is
// compared.
struct Box {
  std::string text;
  int buttons, icon;
};

// Each test gets a program folder filled with a demonstration data set, a login record with
// matching keys, and a message box seam that records and answers. Unlike the hooks of the demo
// data window, the seam is installed for every test.
class MaintenanceWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool once = [] {
      ConstructMaintenanceObjects();
      InitModuleSkinKits();
      return true;
    }();
    (void)once;
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    static int n = 0;
    dir = std::wstring(tmp) + L"kelvra-maint-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(++n);
    CreateDirectoryW(dir.c_str(), nullptr);
    // The folder is kept twice: dir in wide characters for removing it at the end, folder in GBK
    // for the program's own functions.
    folder = Utf16ToGbk(std::u16string(dir.begin(), dir.end()));
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    SetProgramFolder(folder);
    std::string skin = SourcePath(std::string(KELVRA_SOURCE_DIR) + "/assets/skin");
    std::string skinTarget = folder + "\\skin";
    CopyFolderTree(skin, skinTarget);

    KeyMaterial m = DefaultKeyMaterial();
    std::vector<std::string> stored;
    LoginState& s = ModuleLoginState(SkinModule::SystemWindows);
    s = LoginState{};
    ASSERT_TRUE(BuildKeyTable(m.source, &stored, m.selector, &s.RunTimeKey));
    s.StoredTablePassword = stored.at(1);
    s.EditionCode = 31;
    // The login record gets the stored form of the table password and the tests get its plain
    // text. Both come from the same key material and have to agree, or the windows could not open
    // the tables built below.
    password = KeyPasswordText(m.source, m.selector, 2);
    std::string error;
    // The set is built in ys and then copied over the program folder, so the live tables can
    // change while ys keeps its own files.
    ASSERT_TRUE(BuildDemoDataSet(folder + "\\ys", password, MakeDate(2024, 3, 1), &error));
    std::string ys = folder + "\\ys", target = folder;
    ASSERT_TRUE(CopyFolderTree(ys, target));
    ASSERT_TRUE(WriteAccountConfiguration(folder + "\\cspz.ini", &error));

    Seams() = ShellSeams{};
    Seams().messageBox = [this](HWND, const std::string& text, int buttons, const std::string&,
                                int icon) {
      boxes.push_back({text, buttons, icon});
      if (answers.empty()) return 0;
      const int a = answers.front();
      answers.pop_front();
      return a;
    };
    // A fixed seed makes the generated data repeatable from run to run.
    SetDemoDataSeed(11);
  }
  void TearDown() override {
    // The hook refers to locals of the finished test and goes first. The window and the databases
    // are closed before the folder is removed, since open files would stay behind.
    SetDemoDataFinishedHook(nullptr);
    SetDemoDataSeed(std::nullopt);
    CloseCleanupWindow();
    CloseModuleDatabases();
    Seams() = ShellSeams{};
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(dir), ec);
  }
  // Turns a Unix path into the one Wine uses, for example /src/assets/skin into
  // Z:\src\assets\skin. The cast through unsigned char keeps bytes above 127 from turning into
  // negative values.
  static std::string SourcePath(const std::string& unixPath) {
    std::wstring w = L"Z:";
    for (char c : unixPath)
      w += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return Utf16ToGbk(std::u16string(w.begin(), w.end()));
  }
  uint32_t Records(const std::string& rel) {
    TableDatabase db;
    // A table that cannot be opened gives 0xFFFFFFFF, so a check for 0 records cannot pass on a
    // missing table or a wrong password.
    if (!db.Open(folder + "\\" + rel, password)) return 0xFFFFFFFF;
    const uint32_t n = db.RecordCount();
    db.Close();
    return n;
  }
  // Serves as a fingerprint of the personnel data, to tell which data set is live. An empty table
  // and one that does not open both give an empty text.
  std::string FirstName() {
    TableDatabase db;
    if (!db.Open(folder + "\\rsk\\hmc.edb", password) || db.RecordCount() == 0) return "";
    db.First();
    std::string name = db.GetText("姓名");
    db.Close();
    return name;
  }

  std::wstring dir;
  std::string folder, password;
  std::vector<Box> boxes;
  std::deque<int> answers;
};

TEST_F(MaintenanceWindows, DemoDataWindowShowsItsPictureAndFillsThePersonnelTables) {
  bool shot = false, finished = false;
  SetDemoDataFinishedHook([&](bool done) { finished = done; });
  EXPECT_TRUE(
      OpenDemoDataWindow(password, folder + "\\gyk", folder + "\\hsk", folder + "\\khk", 6));
  EXPECT_TRUE(finished);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Records("rsk\\rsbm.edb"), 175u);
  EXPECT_EQ(Records("rsk\\hmc.edb"), 450u);
  EXPECT_EQ(Records("gyk\\gysz.edb"), 0u);  // scope 6: personnel only

  // A picture of the window while it is up.
  DemoDataInputs in;
  in.tablePassword = password;
  in.programFolder = folder;
  in.supplierFolder = folder + "\\gyk";
  in.accountingFolder = folder + "\\hsk";
  in.customerFolder = folder + "\\khk";
  in.scope = 6;
  // The window is built by hand this time because the hook needs its form while it is still up.
  // The hook runs before RunModal returns.
  DemoDataWindow window(in);
  SetDemoDataFinishedHook([&](bool) {
    // RDW_UPDATENOW paints before the call returns. The picture is taken from the screen, so a
    // paint left waiting in the queue would be missing from it.
    RedrawWindow(window.Form().Hwnd(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    shot = SaveShot(window.Form().Hwnd(), "maintenance_demo_data_window.png");
    RECT r;
    GetClientRect(window.Form().Hwnd(), &r);
    EXPECT_EQ(r.right - r.left, 200);
  });
  EXPECT_TRUE(window.RunModal());
  EXPECT_TRUE(shot);
  EXPECT_FALSE(window.Form().IsLoaded());
}

TEST_F(MaintenanceWindows, CleanupWindowLoadsDemoDataRestoresAndEmpties) {
  // The steps below build on one another: each starts from the files the one before it left, so
  // they cannot be reordered. The names taken here and after the load tell later which data is
  // back.
  const std::string before = FirstName();
  OpenCleanupWindow(nullptr);
  CleanupWindow* w = OpenCleanupWindowInstance();
  ASSERT_NE(w, nullptr);
  HWND hwnd = w->Form().Hwnd();
  ASSERT_TRUE(IsWindowVisible(hwnd));
  // The window gets time to paint, since the picture is copied from the screen.
  Pump(400);
  EXPECT_TRUE(SaveShot(hwnd, "maintenance_cleanup_window.png"));
  EXPECT_EQ(U(w->Form()["标签13"].Text()), U(CleanupDescription()));

  // 演示数据库, answered 否: nothing happens.
  answers = {6};
  // In these yes/no boxes 6 stands for 否 and 5 for 是, as the answers further down show.
  ClickButton(w->Form()["大清理按钮1"].Hwnd());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(U(boxes[0].text),
            U("将为你提供演示数据，原有设置及软件运行纪录将全被清空。一定要执行吗？"));
  EXPECT_EQ(boxes[0].buttons, 4);
  // qlk receives the data from before a load, so its absence shows that the refusal came before
  // anything was saved or replaced.
  EXPECT_FALSE(IsDirectory(folder + "\\qlk"));

  // 是, with a module window holding unsaved edits: it is asked, and its 否 stops the load.
  {
    testing_unsaved::WindowWithUnsavedEdits open;
    // The 5 accepts the warning and the 6 answers the unsaved edits. With the box from the first
    // click that makes three. The block then ends the window with the edits, so it cannot stop the
    // next load.
    answers = {5, 6};
    ClickButton(w->Form()["大清理按钮1"].Hwnd());
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(U(boxes[2].text), U(open.Question()));
    EXPECT_FALSE(IsDirectory(folder + "\\qlk"));
  }

  // 是: every family is generated (scope 31).
  boxes.clear();
  // One answer is enough: the closing message 加载完成 finds the queue empty and gets 0.
  answers = {5};
  ClickButton(w->Form()["大清理按钮1"].Hwnd());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(U(boxes[1].text), U("加载完成"));
  EXPECT_EQ(Records("rsk\\hmc.edb"), 450u);
  EXPECT_EQ(Records("gyk\\gysz.edb"), 2000u);
  EXPECT_EQ(Records("khk\\khsz.edb"), 1500u);
  EXPECT_EQ(Records("tck\\glyg.edb"), 9u);
  EXPECT_EQ(Records("rsk\\tcyg.edb"), 450u);
  EXPECT_TRUE(w->Form()["标签1"].Visible());
  EXPECT_EQ(U(w->Form()["标签1"].Text()), U("加载完成"));
  EXPECT_EQ(Records("qlk\\rsk\\hmc.edb"), 0u);  // the data before the load
  const std::string demoName = FirstName();

  // 清理库恢复 brings the data before the load back, a second one the demonstration data.
  boxes.clear();
  // The restore asks with button set 1, where the answer 0 goes ahead.
  answers = {0};
  ClickButton(w->Form()["按钮1"].Hwnd());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].buttons, 1);
  EXPECT_EQ(U(boxes[1].text), U("恢复成功！"));
  EXPECT_EQ(boxes[1].icon, 64);
  // A restore exchanges the two sets instead of copying one way. The live 450 records move to qlk
  // while its 0 records become live, so the second restore below brings the 450 back.
  EXPECT_EQ(Records("rsk\\hmc.edb"), 0u);
  EXPECT_EQ(FirstName(), before);
  boxes.clear();
  answers = {0};
  ClickButton(w->Form()["按钮1"].Hwnd());
  EXPECT_EQ(Records("rsk\\hmc.edb"), 450u);
  EXPECT_EQ(FirstName(), demoName);

  // 空白数据库 empties every table.
  boxes.clear();
  answers = {5};
  ClickButton(w->Form()["大清理按钮"].Hwnd());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(U(boxes[1].text), U("清理完成"));
  EXPECT_EQ(Records("rsk\\hmc.edb"), 0u);
  EXPECT_EQ(Records("gyk\\gysz.edb"), 0u);
  // Emptying keeps the previous data in qlk as a load does, so the 450 demonstration records are
  // now there.
  EXPECT_EQ(Records("qlk\\rsk\\hmc.edb"), 450u);

  // A lock closes the window.
  EXPECT_GE(CloseModuleWindows(), 1);
  EXPECT_FALSE(IsWindow(hwnd));
}

// A month's save cut off in its swap, the next start, then 清理 → 演示数据库: the start undoes the
// save and says so, the load goes through, and nothing of the cut-off save comes back over the
// loaded data at any later start.
TEST_F(MaintenanceWindows, AMonthSaveCutOffIsUndoneAtStartAndStaysGoneAfterTheDemoLoad) {
  MonthWageSaveRequest q;
  q.programFolder = folder;
  q.payrollFolder = folder + "\\gzk";
  q.accountingFolder = folder + "\\hsk";
  q.password = password;
  // Set name, year and month identify the record. They must be a combination the demo load does
  // not generate, or lost() would find a generated record after the load and the test would fail.
  q.setName = "管理人员";
  q.yearText = "2030";
  q.monthText = "7";
  q.data = "张伟\t5000";
  q.header = "姓名\t基本工资";
  q.splitCount = 1;
  // The amounts are in cents: 500000 is the 5000 given as 基本工资 in the data line.
  q.grossCents = q.netCents = 500000;
  q.operatorName = "yyy";
  // Tells whether the saved month is absent. The check on readable matters, because a table that
  // could not be read would otherwise pass as one without the record.
  auto lost = [&] {
    TableDatabase db;
    bool readable = false;
    const bool found =
        FindMonthWageRecord(db, folder + "\\gzk\\gzjl.edb", password, q.setName, q.yearText,
                            q.monthText, &readable)
            .has_value();
    EXPECT_TRUE(readable);
    return !found;
  };
  // The save is cut off where the wage records are swapped in and the voucher table is next:
  // from there on the disk takes no change, as a kill at that point leaves the files.
  bool cut = false;
  // Returning false refuses a file change. Once the rename onto the voucher table is seen, cut
  // stays true and each later change is refused too, so the save cannot tidy up after itself and
  // the files stay as they were.
  SetFileChangeSeam([&cut](FileChange change, const std::string& path) {
    const std::string voucher = "\\hsk\\pz.edb";
    // Compares the end of the path with \hsk\pz.edb. The length test comes first because the start
    // position is a subtraction that would wrap around for a shorter path.
    if (change == FileChange::kRename && path.size() > voucher.size() &&
        path.compare(path.size() - voucher.size(), voucher.size(), voucher) == 0)
      cut = true;
    return !cut;
  });
  TableDatabase db;
  std::string detail;
  EXPECT_EQ(SaveMonthWages(db, q, &detail), MonthWageSaveOutcome::Failed);
  // The tables are closed while changes are still refused. The seam is lifted after that, because
  // the recovery below has to change files again.
  db.CloseAll();
  SetFileChangeSeam({});
  // The save may fail for other reasons too. This makes sure that it failed at the intended
  // rename, and the next line that the note the recovery works from was left behind.
  ASSERT_TRUE(cut);
  ASSERT_TRUE(IsRegularFile(folder + "\\" + kJournalNoteName));
  EXPECT_FALSE(lost());  // the new wage records stand without their voucher

  // The next start: its recovery of the journal.
  JournalRecovery start = RecoverJournal(folder);
  EXPECT_EQ(start.outcome, JournalRecovery::Outcome::kUndone);
  EXPECT_EQ(U(start.message), U("上次中断的“保存工资”已经撤销，数据保持该操作之前的样子。"));
  EXPECT_TRUE(lost());

  // 清理 → 演示数据库 → 是.
  OpenCleanupWindow(nullptr);
  CleanupWindow* w = OpenCleanupWindowInstance();
  ASSERT_NE(w, nullptr);
  answers = {5};
  ClickButton(w->Form()["大清理按钮1"].Hwnd());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(U(boxes[1].text), U("加载完成"));
  EXPECT_TRUE(lost());
  // Both tables of the cut-off save are kept byte by byte, to show that a later recovery changes
  // nothing in the loaded data.
  const std::string wages = FileBytesOrEmpty(folder + "\\gzk\\gzjl.edb");
  const std::string vouchers = FileBytesOrEmpty(folder + "\\hsk\\pz.edb");

  // Any later start finds nothing to put back.
  CloseCleanupWindow();
  // A real start has no tables open, so windows and databases are closed before the recovery runs
  // again.
  CloseModuleDatabases();
  start = RecoverJournal(folder);
  EXPECT_EQ(start.outcome, JournalRecovery::Outcome::kNothing);
  EXPECT_EQ(FileBytesOrEmpty(folder + "\\gzk\\gzjl.edb"), wages);
  EXPECT_EQ(FileBytesOrEmpty(folder + "\\hsk\\pz.edb"), vouchers);
  // No name beginning with ~ may be left in the program folder or in the two folders the save
  // worked in.
  EXPECT_TRUE(FindFiles(folder + "\\~*", FindWhat::kBoth).empty());
  EXPECT_TRUE(FindFiles(folder + "\\gzk\\~*", FindWhat::kBoth).empty());
  EXPECT_TRUE(FindFiles(folder + "\\hsk\\~*", FindWhat::kBoth).empty());
}

// 演示数据库, then qlk\khk removed by hand, then 清理库恢复: the live khk keeps its files (no
// empty folder is swapped in for the missing copy) and the message says khk had no saved copy.
TEST_F(MaintenanceWindows, RestoreWithAFolderMissingFromQlkKeepsTheLiveFolder) {
  OpenCleanupWindow(nullptr);
  CleanupWindow* w = OpenCleanupWindowInstance();
  ASSERT_NE(w, nullptr);
  HWND hwnd = w->Form().Hwnd();
  Pump(200);
  answers = {5};
  ClickButton(w->Form()["大清理按钮1"].Hwnd());
  ASSERT_EQ(boxes.size(), 2u);
  ASSERT_EQ(U(boxes[1].text), U("加载完成"));
  const std::vector<std::string> khk = FindFiles(folder + "\\khk\\*");
  // With an empty list the comparison after the restore would prove nothing.
  ASSERT_FALSE(khk.empty());
  std::printf("khk holds %zu files\n", khk.size());
  // Only the copy in qlk is removed. The live khk keeps the demonstration files listed above.
  ASSERT_TRUE(DeleteFolderTree(folder + "\\qlk\\khk"));

  boxes.clear();
  answers = {0};
  ClickButton(w->Form()["按钮1"].Hwnd());
  ASSERT_EQ(boxes.size(), 2u);
  const std::string text = U(boxes[1].text);
  // A search backwards from position 0 can match only at the very start, so this is a test for a
  // prefix. The note about khk may follow after it.
  EXPECT_EQ(text.rfind(U("恢复成功！"), 0), 0u) << text;
  EXPECT_NE(text.find(U("qlk）中没有 khk")), std::string::npos) << text;
  EXPECT_EQ(FindFiles(folder + "\\khk\\*"), khk);
  // The result is a mix on purpose: khk still has the 1500 demonstration records, while rsk is
  // back to its 0 records from before the load.
  EXPECT_EQ(Records("khk\\khsz.edb"), 1500u);
  EXPECT_EQ(Records("rsk\\hmc.edb"), 0u);  // the other folders came back
  // With the journal gone, the next start has no unfinished restore to undo.
  EXPECT_FALSE(PathExists(folder + "\\journal.jnl"));
  EXPECT_TRUE(FindFiles(folder + "\\~*", FindWhat::kBoth).empty());
  EXPECT_TRUE(IsWindow(hwnd));
}

}  // namespace
}  // namespace kelvra
