/*
 * Rebuilds the two account tables from the configuration text: each list is split into entries at
 * "/" and each entry into parts at ",". The tables are handled one after the other, and a failure
 * in the first does not keep the second from being filled. Without configuration entries both end
 * up empty.
 */
#include "core/setup/subject_levels.h"

#include "core/crypto/cipher.h"
#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/table/schema_catalogue.h"
#include "core/table/table_db.h"
#include "core/text/text.h"

namespace kelvra {

bool InitSubjectLevels(const std::string& programFolder, const ModuleKeys& keys) {
  return InitSubjectLevelsIn(JoinPath(programFolder, "cspz.ini"), JoinPath(programFolder, "hsk"),
                             keys);
}

bool InitSubjectLevelsIn(const std::string& ini, const std::string& accounting,
                         const ModuleKeys& keys) {
  const TableSchema* zzkm = FindTableSchema("zzkm");
  if (!zzkm) return false;
  std::string password;
  if (!TablePasswordText(keys, &password)) return false;

  const std::vector<std::string> firstLevel = SplitText(ReadIniText(ini, "配置", "一级", ""), "/");
  const std::string zzkmPath = JoinPath(accounting, "zzkm.edb");
  TableDatabase db;
  bool ok = db.WriteTableImage(zzkmPath, SchemaTableImage(*zzkm)) &&
            db.WriteTableImage(MemoPathOf(zzkmPath), SchemaMemoImage(*zzkm));
  // The fresh image has no password yet, so the table is opened once without one to set it and
  // then opened again with it for filling.
  ok = ok && db.Open(zzkmPath) && db.SetPassword(password) && db.Close();
  if (ok && db.Open(zzkmPath, password)) {
    ok = db.Empty();
    for (const std::string& entry : firstLevel) {
      std::vector<std::string> p = SplitText(entry, ",");
      if (p.size() < 6) continue;
      // The entry "a,b,c,d,e,2" stores a, b, c, an empty 备用, e and the number 2; d is dropped.
      ok = db.Append({p[0], p[1], p[2], TableValue(), p[4], TextToNumber(p[5])}) && ok;
    }
    ok = db.Close() && ok;
  } else {
    ok = false;
  }

  const std::vector<std::string> detail = SplitText(ReadIniText(ini, "配置", "明细", ""), "/");
  if (db.Open(JoinPath(accounting, "slkm.edb"), password)) {
    ok = db.Empty() && ok;
    for (const std::string& entry : detail) {
      std::vector<std::string> q = SplitText(entry, ",");
      if (q.size() < 3) continue;
      // Values go by field position: "a,b,1" fills 总账科目, 明细科目 and 标志 and leaves 科目编号, 科目级次 and 金额
      // empty.
      ok = db.Append({TableValue(), TableValue(), q[0], q[1], TableValue(), q[2]}) && ok;
    }
    ok = db.Close() && ok;
  } else {
    ok = false;
  }
  WipeText(&password);
  return ok;
}

}  // namespace kelvra
