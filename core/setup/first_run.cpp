/*
 * Prepares an installation that holds no data yet. SetUpFirstRun makes the folders, writes a fresh
 * operator table with one administrator who holds every right, copies the demonstration tree over
 * the program folder, moves its periods and writes the marker. The steps share one table password,
 * which is worked out first and wiped last. A failed step turns the result false but does not stop
 * the later ones; only a missing password ends the setup at once.
 */
#include "core/setup/first_run.h"

#include "core/crypto/cipher.h"
#include "core/crypto/password_hash.h"
#include "core/crypto/secure_ini.h"
#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/operators/right_names.h"
#include "core/setup/demo_dates.h"
#include "core/table/schema_catalogue.h"
#include "core/table/table_db.h"
#include "core/text/text.h"

namespace kelvra {

// A missing setting and an empty one both give the default, so the result is never empty.
std::string InitialAdminPassword(const std::string& programFolder) {
  std::string value = ReadIniText(JoinPath(programFolder, kKeySettingFile), kFirstRunSection,
                                  kAdminPasswordKey, "");
  return value.empty() ? std::string(kDefaultAdminPassword) : value;
}

// One of the three files is enough to rule the setup out. That matters because SetUpFirstRun
// replaces the operator table.
bool FirstRunNeeded(const std::string& programFolder, const std::string& baseName) {
  return !PathExists(JoinPath(programFolder, baseName + "\\" + baseName + ".edb")) &&
         !PathExists(JoinPath(programFolder, "spk\\spkc.edb")) &&
         !PathExists(JoinPath(programFolder, "hsk\\pz.edb"));
}

// The two lists run in parallel, entry by entry. Captions A and B with the right text "x|y*z" give
// the names "A|x|y|B|z" and the flags "0|1|1|0|1"; a caption without a group of rights still gets
// its own "0" entry.
void FullRightLists(std::string* names, std::string* flags) {
  std::string rightText;
  std::vector<std::string> captions;
  GetPermissionMenuText(&rightText, &captions);
  std::vector<std::string> groups = SplitText(rightText, "*");
  std::vector<std::string> n, f;
  for (size_t i = 0; i < captions.size(); ++i) {
    n.push_back(captions[i]);
    f.push_back("0");
    if (i >= groups.size()) continue;
    for (const std::string& right : SplitText(groups[i], "|")) {
      n.push_back(right);
      f.push_back("1");
    }
  }
  *names = JoinText(n, "|");
  *flags = JoinText(f, "|");
}

namespace {

// The operator-group tree: a copy of the demonstration set's tree table, emptied, with the node
// of the administrator group. Without the demonstration set the table is made from the tree
// fields.
bool CreateGroupTree(const std::string& programFolder, const std::string& rgk,
                     const std::string& password) {
  const std::string tree = JoinPath(rgk, "ztfl.edb");
  const std::string demo = JoinPath(programFolder, "ys\\spk\\flsz.edb");
  TableDatabase db;
  bool ok;
  // Both branches must leave a table that opens with the password: the delivered copy brings its
  // own, the created one is given it here.
  if (IsRegularFile(demo)) {
    ok = CopyFileOver(demo, tree);
    const std::string demoMemo = MemoPathOf(demo);
    if (ok && IsRegularFile(demoMemo)) ok = CopyFileOver(demoMemo, MemoPathOf(tree));
  } else {
    const TableSchema* schema = FindTableSchema("ztfl");
    ok = schema && db.CreateTable(tree, schema->fields) && db.Open(tree) &&
         db.SetPassword(password) && db.Close();
  }
  if (!ok || !db.Open(tree, password)) return false;
  // The values follow the order of TreeFields: caption, two image numbers left empty, value 1,
  // flag 3, depth 1.
  ok = db.Empty() && db.Append({kAdminGroup, TableValue(), TableValue(), 1, 3, 1});
  return db.Close() && ok;
}

bool CreateDefaultOperators(const std::string& programFolder, const std::string& rgk,
                            const std::string& password) {
  bool ok = CreateGroupTree(programFolder, rgk, password);
  std::string names, flags;
  FullRightLists(&names, &flags);
  const std::string hash = HashPassword(InitialAdminPassword(programFolder));
  // Without a hash the administrator's record is not written at all.
  if (hash.empty()) return false;
  TableDatabase db;
  const std::string table = JoinPath(rgk, "pswd.edb");
  // Opened without a password because SetUpFirstRun has just written the bare table image; the
  // password is set after the record is in.
  if (!db.Open(table)) return false;
  bool wrote =
      db.Empty() &&
      db.Append({kAdminGroup, kAdminOperator, hash, names, flags, TableValue::Bytes("")}) &&
      db.SetPassword(password);
  return db.Close() && wrote && ok;
}

}  // namespace

bool SetUpFirstRun(const std::string& programFolder, const std::string& baseName,
                   const ModuleKeys& keys, const DemoDataWindowOpener& openDemoDataWindow) {
  std::string password;
  if (!TablePasswordText(keys, &password)) return false;
  const std::string rgk = JoinPath(programFolder, baseName);
  bool ok = true;
  // Each step stands to the left of "&& ok", so it runs even when an earlier one failed.
  for (const char* folder : {"lsk", "bfk"}) ok = MakeFolder(JoinPath(programFolder, folder)) && ok;
  ok = MakeFolder(rgk) && ok;

  const TableSchema* pswd = FindTableSchema("pswd");
  const std::string table = JoinPath(rgk, "pswd.edb");
  TableDatabase db;
  ok = pswd && db.WriteTableImage(table, SchemaTableImage(*pswd)) &&
       db.WriteTableImage(MemoPathOf(table), SchemaMemoImage(*pswd)) && ok;
  ok = CreateDefaultOperators(programFolder, rgk, password) && ok;
  ok = WriteWholeFile(JoinPath(rgk, baseName + ".edb"), "", nullptr) && ok;

  std::string demo = JoinPath(programFolder, "ys");
  std::string target = programFolder;
  if (IsDirectory(demo)) ok = CopyFolderTree(demo, target) && ok;
  // Changes the copies in hsk and gzk, so it must follow the copying. The count is not checked,
  // since missing tables are allowed.
  ShiftDemoDates(programFolder, keys);

  std::string marker = JoinPath(rgk, baseName + ".ini");
  ok = WriteSecureIni(&marker, std::string_view(""), "开始", "打开", "1") && ok;

  // The window receives the password as text, so this call must come before the wipe.
  if (openDemoDataWindow)
    openDemoDataWindow(password, JoinPath(programFolder, "gyk"), JoinPath(programFolder, "hsk"),
                       JoinPath(programFolder, "khk"), JoinPath(programFolder, "spk"), 6);
  WipeText(&password);
  return ok;
}

bool WriteFixLevel(const std::string& programFolder, const std::string& value) {
  return WriteIniText(JoinPath(programFolder, "bl.ini"), "漏洞", "数值", value);
}

}  // namespace kelvra
