// The account tables hsk\zzkm.edb (first-level accounts) and hsk\slkm.edb (detail accounts),
// rebuilt from the account configuration cspz.ini of the program folder.
#pragma once
#include <string>

#include "core/crypto/keys.h"

namespace kelvra {

// cspz.ini, section "配置": key "一级" holds first-level accounts joined by "/", each of six
// parts joined by "," (总账科目, 方向, 快捷方式, a part not stored, 编号, 属性); key "明细" holds
// detail accounts joined by "/", each of three parts (总账科目, 明细科目, a flag for the sixth
// field of slkm.edb). Parts beyond those are ignored; an entry with fewer parts is skipped.
//
// zzkm.edb is written anew from its empty image, given the table password and filled; slkm.edb
// (from the demonstration data set) is emptied and filled. False when a step failed (a missing
// slkm.edb included); callers go on all the same.
bool InitSubjectLevels(const std::string& programFolder, const ModuleKeys& keys);
// The same with the configuration file and the accounting folder named (a staged copy of hsk).
bool InitSubjectLevelsIn(const std::string& configurationIni, const std::string& accountingFolder,
                         const ModuleKeys& keys);

}  // namespace kelvra
