/*
 * Builds a roster table of generated people, then the department tree that goes with it. Each
 * value follows from the row index k by remainders into short lists and ranges, so no random
 * source is involved. One database object serves both tables: the roster is created, given its
 * password, filled and closed before the tree is built, and the first failing step returns its
 * reason.
 */
#include "personnel/rules/sample_roster.h"

#include <cstdio>

#include "core/crypto/cipher.h"
#include "core/files/files.h"
#include "core/table/schema_catalogue.h"
#include "personnel/rules/departments.h"
#include "personnel/rules/field_design.h"

namespace kelvra::personnel {

namespace {

const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴",
                                 "徐", "孙", "胡", "朱", "高", "林", "何", "郭", "马", "罗"};
const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊",   "军", "洋",
                              "勇", "艳", "杰", "娟", "涛", "明", "超", "秀英", "霞", "平"};
// Read with the same k % 6 as kPosts, so k = 1 pairs 财务部 with 会计; both lists must keep six
// entries.
const char* const kDepartments[] = {"总部\\办公室",   "总部\\财务部",   "总部\\人事部",
                                    "生产部\\一车间", "生产部\\二车间", "销售部"};
const char* const kPosts[] = {"主任", "会计", "出纳", "专员", "操作工", "业务员"};
const char* const kSchooling[] = {"大专", "本科", "高中", "硕士"};

}  // namespace

std::string WriteSampleRoster(TableDatabase& db, const RosterFiles& files, int people) {
  db.CloseAll();
  std::vector<FieldDef> fields = RosterFieldsOf(ParseFieldDesignList(kDefaultFieldDesignList),
                                                ParseClauseList(kDefaultClauseList));
  std::string password;
  if (!files.Password(&password)) return "无法取得数据表密码";
  bool ok = db.CreateTable(files.RosterPath(), fields) && db.Open(files.RosterPath()) &&
            db.SetPassword(password);
  // Wiped before ok is tested, so the failing path clears it too.
  WipeText(&password);
  if (!ok) return db.LastError();
  for (int k = 1; k <= people; ++k) {
    const int d = k % 6;
    // For k = 3 this gives 刘 and 芳 (21 % 20 = 1), and the next line adds 洋 (9 % 20 = 9).
    std::string name = std::string(kSurnames[k % 20]) + kGiven[(k * 7) % 20];
    if (k % 3 == 0) name += kGiven[(k * 3) % 20];
    char number[16], phone[16];
    std::snprintf(number, sizeof number, "%05d", k);
    std::snprintf(phone, sizeof phone, "139%08d", (k * 7919) % 100000000);
    // Days stay within 1 to 28, so they exist in every month: k = 12 is born on 1972-01-05.
    if (!db.AppendBlank() ||
        !db.SetFields(
            {{"档案编号", std::string(number)},
             {"姓名", name},
             {"在职职位", kPosts[d]},
             {"文化程度", kSchooling[k % 4]},
             {"性别", k % 2 ? "男" : "女"},
             {"出生年月", TableValue::Date(MakeDate(1960 + k % 40, 1 + k % 12, 1 + (k * 5) % 28))},
             {"民族", "汉族"},
             {"婚况", k % 3 ? "已婚" : "未婚"},
             {"入本单位时间", TableValue::Date(MakeDate(2000 + k % 24, 1 + k % 12, 1))},
             {"手机号码", std::string(phone)},
             {"部门", kDepartments[d]},
             {"个人简历", name + "，" + std::to_string(1978 + k % 40) + "年参加工作。"},
             {"应收款", double(k % 10) * 100}}))
      return db.LastError();
  }
  if (!db.Close()) return db.LastError();

  std::vector<TreeNodeRecord> tree;
  auto add = [&](const char* caption, int depth) {
    TreeNodeRecord t;
    t.caption = caption;
    t.depth = depth;
    tree.push_back(t);
  };
  // Each depth 2 caption follows its depth 1 parent, and the resulting paths must match
  // kDepartments.
  add("总部", 1);
  add("办公室", 2);
  add("财务部", 2);
  add("人事部", 2);
  add("生产部", 1);
  add("一车间", 2);
  add("二车间", 2);
  add("销售部", 1);
  return BuildTreeTable(db, files, files.DepartmentsPath(), tree);
}

}  // namespace kelvra::personnel
