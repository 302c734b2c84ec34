/*
 * Builds the department tree as a flat list of records whose depth alone carries the nesting, and
 * appends it to rsbm.edb. The roster step loads that same table into a tree box and walks its
 * items, so WriteDemoDepartments has to run before WriteDemoRoster. Both reach their tables
 * through run.tables, which finds a working copy only for a path staged beforehand. DemoTreeModel
 * can take the place of the tree box and rebuilds the parents from the depths. When a writer
 * returns false, the reason is in run.tables.Error().
 */
#include "maintenance/rules/demo_personnel.h"

#include "core/files/files.h"
#include "core/table/schema_catalogue.h"
#include "core/table/table_db.h"
#include "core/table/tree_stream.h"
#include "core/text/text.h"

namespace kelvra {

bool DemoScopeIsPersonnelOnly(int scope) { return scope == 5 || scope == 6 || scope == 7; }

// The result is a live path; DemoTables::Open turns it into the working copy. A folder handed in
// takes precedence over the one below the program folder.
std::string DemoPersonnelPath(const DemoRun& run, const char* file) {
  if (!run.in.personnelFolder.empty()) return JoinPath(run.in.personnelFolder, file);
  return JoinPath(run.in.programFolder, std::string("rsk\\") + file);
}
std::string DemoCommissionPath(const DemoRun& run, const char* file) {
  if (!run.in.commissionFolder.empty()) return JoinPath(run.in.commissionFolder, file);
  return JoinPath(run.in.programFolder, std::string("tck\\") + file);
}

namespace {

// Sets caption and depth only. Value and flag depend on the finished list, so
// DemoDepartmentRecords fills them in at its end.
void AddDepartments(std::vector<TreeNodeRecord>* records, int depth) {
  for (const std::string& d : DemoList(kDemoDepartmentList)) {
    TreeNodeRecord r;
    r.caption = d;
    r.depth = depth;
    records->push_back(r);
  }
}

}  // namespace

// The count follows from the loops: 1 + 6 records for the head office, then 4 x 2 branches of 1 +
// 6 + 2 x (1 + 6) = 21 records each, so 7 + 168 = 175. Parents must be pushed before their
// children, because nothing but order and depth links them.
std::vector<TreeNodeRecord> DemoDepartmentRecords(const DemoWords& words) {
  std::vector<TreeNodeRecord> records;
  TreeNodeRecord head;
  head.caption = "集团总部";
  head.depth = 1;
  records.push_back(head);
  AddDepartments(&records, 2);
  for (int p = 1; p <= 4; ++p) {
    for (int c = 1; c <= 2; ++c) {
      TreeNodeRecord branch;
      branch.caption = DemoEntry(words.provinces, p) + DemoCity(words, p, c) + "分公司";
      branch.depth = 1;
      records.push_back(branch);
      // The branch's own departments sit one level below it, like the factories beside them
      // (the tree box takes no item more than one level below the one before it).
      AddDepartments(&records, 2);
      // The factory's city follows k, not c, so both branches of a province get the same two
      // factory captions, for 湖南 长沙第1制造厂 and 株洲第2制造厂.
      for (int k = 1; k <= 2; ++k) {
        TreeNodeRecord factory;
        factory.caption = DemoCity(words, p, k) + "第" + std::to_string(k) + "制造厂";
        factory.depth = 2;
        records.push_back(factory);
        AddDepartments(&records, 3);
      }
    }
  }
  // A separate pass, because the flag needs the total number of records as well as the position.
  // Positions count from 1, so records[0] gets value 1.
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].value = static_cast<int32_t>(i + 1);
    records[i].flag = TreePositionFlag(i + 1, records.size());
  }
  return records;
}

// The values in Append go by field position, so their order must match the field order of
// rsbm.edb. A failure part way leaves the working table incomplete; the caller must then not
// commit.
bool WriteDemoDepartments(DemoRun& run) {
  DemoTables& t = run.tables;
  const std::string table = DemoPersonnelPath(run, "rsbm.edb");
  if (!t.Open(table)) return false;
  if (!t.Db().Empty()) return t.Fail(table + ": " + t.Db().LastError());
  for (const TreeNodeRecord& r : DemoDepartmentRecords(run.words))
    if (!t.Append({r.caption, r.image, r.selectedImage, r.value, r.flag, r.depth})) return false;
  // Fail returns false, so a failed close both records its reason and makes the whole expression
  // false.
  return t.Db().Close() || t.Fail(table + ": " + t.Db().LastError());
}

namespace {

// OneOf takes the array size from the type, so entries can be added or removed without touching
// the calls. Each text must still fit its field, since Set refuses one that is too wide.
const char* const kPositions[] = {"经理", "出纳", "采购", "会计", "文秘", "工人"};
const char* const kEducation[] = {"本科", "博士", "研究生", "中专", "高中", "小学"};
const char* const kMajors[] = {"财务", "企业管理", "营销", "心理学", "医学", "艺术"};
const char* const kPosts[] = {"管理", "工人", "财务", "营销"};
const char* const kTitles[] = {"高级", "中级", "教授", "副教授"};
const char* const kNations[] = {"汉族", "维吾尔", "壮族", "布依族", "藏族", "苗族"};
const char* const kMarriage[] = {"已婚", "未婚", "离异", "丧偶"};
const char* const kSexes[] = {"男", "女"};
const char* const kOrigins[] = {"湘", "赣", "黔", "京", "苏", "杭"};
const char* const kHeights[] = {"1.6", "1.7", "1.8", "1.9", "1.72", "1.78"};
const char* const kWeights[] = {"50kg", "55kg", "60kg", "65kg", "70kg", "63kg"};

// The fixed parts of identity numbers, home telephones and e-mail addresses.
constexpr const char* kRegionCode = "43";
constexpr const char* kAreaCode = "0731";
constexpr const char* kMailDomain = "@kelvra.cn";

// The pool is split at its separators instead of being indexed by byte, because a Chinese
// character takes more than one byte. Random counts from 1, hence the - 1 for the vector index.
std::string PoolCharacter(const DemoRun& run, const std::string& pool) {
  std::vector<std::string> chars = DemoList(pool);
  if (chars.empty()) return "";
  return chars[static_cast<size_t>(run.Random(1, static_cast<int>(chars.size()))) - 1];
}

// Both limits are numbers of years before today: 18 and 40 give a birth date 18 to 40 years back.
TableValue YearsBack(const DemoRun& run, int low, int high) {
  return TableValue::Date(AddYears(run.today, -run.Random(low, high)));
}

// AppendBlank comes first because Set writes to the current record. The number ranges keep the
// digit counts constant: an identity number has 2 + 8 + 8 = 18 digits, a mobile number 2 + 1 + 8 =
// 11. All values are drawn before the first Set, so a field missing from the roster does not
// change how many random numbers a person uses.
bool WritePerson(DemoRun& run, int number, const std::string& department) {
  DemoTables& t = run.tables;
  if (!t.Db().AppendBlank()) return t.Fail("hmc.edb: " + t.Db().LastError());
  std::string mail;
  // 1 gives 'a' and 26 gives 'z'.
  for (int i = 0; i < 6; ++i) mail.push_back(static_cast<char>('a' + run.Random(1, 26) - 1));
  const std::string name = PoolCharacter(run, run.words.namePool1) +
                           PoolCharacter(run, run.words.namePool2) +
                           PoolCharacter(run, run.words.namePool3);
  // Fields the design may leave out are optional; the fixed fields are not.
  const std::pair<const char*, TableValue> designed[] = {
      {"在职职位", run.OneOf(kPositions)},
      {"文化程度", run.OneOf(kEducation)},
      {"所学专业", run.OneOf(kMajors)},
      {"岗位", run.OneOf(kPosts)},
      {"出生年月", YearsBack(run, 18, 40)},
      {"职称", run.OneOf(kTitles)},
      {"民族", run.OneOf(kNations)},
      {"婚况", run.OneOf(kMarriage)},
      {"性别", run.OneOf(kSexes)},
      {"籍贯", run.OneOf(kOrigins)},
      {"身高", run.OneOf(kHeights)},
      {"体重", run.OneOf(kWeights)},
      {"入党团时间", YearsBack(run, 2, 6)},
      {"入本单位时间", YearsBack(run, 1, 20)},
      {"参加工作时间", YearsBack(run, 1, 40)},
      {"原工作单位", DemoEntry(run.words.provinces, run.Random(1, 3))},
      {"银行帐号", "6222" + run.RandomText(100000, 900000) + run.RandomText(10000, 90000)},
      {"养老保险帐号", run.RandomText(40000, 49000) + run.RandomText(40000, 49000)},
      {"医疗保险帐号", run.RandomText(30000, 38000) + run.RandomText(30000, 38000)},
      {"身份证号码", std::string(kRegionCode) + run.RandomText(10000000, 49000000) +
                         run.RandomText(40000000, 49000000)},
      {"手机号码", "13" + run.RandomText(1, 9) + run.RandomText(10000000, 90000000)},
      {"电子邮件", mail + kMailDomain},
      {"住宅电话", std::string(kAreaCode) + "-" + run.RandomText(1000000, 9000000)},
  };
  if (!t.Set("档案编号", std::to_string(number)) || !t.Set("姓名", name) ||
      !t.Set("部门", department))
    return false;
  // The third argument excuses only a missing field. A value too wide for a field that exists
  // still stops the generation.
  for (const auto& [field, value] : designed)
    if (!t.Set(field, value, true)) return false;
  return true;
}

}  // namespace

bool WriteDemoRoster(DemoRun& run, TreeBoxAccess& tree) {
  DemoTables& t = run.tables;
  const std::string departments = DemoPersonnelPath(run, "rsbm.edb");
  if (!t.Open(departments)) return false;
  const bool filled = FillTreeFromTable(t.Db(), tree, t.Work(departments),
                                        JoinPath(run.in.programFolder, "spk\\spfl.dat"));
  // Closed before the result is looked at, so the department table does not stay open on the
  // failure path either.
  t.Db().Close();
  if (!filled) return t.Fail("部门表不能装入分类框");

  const std::string roster = DemoPersonnelPath(run, "hmc.edb");
  if (!t.Open(roster)) return false;
  if (!t.Db().Empty()) return t.Fail("hmc.edb: " + t.Db().LastError());
  int number = 10000;
  const int count = tree.ItemCount();
  for (int i = 0; i < count; ++i) {
    // Items stand in tree order, so an item has children exactly when the next one names it as
    // parent; the last item has none. Of the 175 standard records 1 + 8 + 16 have children, which
    // leaves 150 departments and 450 persons, numbered 10000 to 10449.
    const bool hasChild = i + 1 < count && tree.ItemParent(i + 1) == i;
    if (hasChild) continue;
    // The person's 部门 holds this path and not the bare caption, as captions such as 财务部 occur
    // under every branch and factory.
    const std::string path = TreeNodePath(tree, i);
    for (int k = 0; k < 3; ++k)
      if (!WritePerson(run, number++, path)) return false;
  }
  return t.Db().Close() || t.Fail("hmc.edb: " + t.Db().LastError());
}

std::string DemoTreeModel::ItemCaption(int index) const {
  return index >= 0 && index < ItemCount() ? items_[static_cast<size_t>(index)].record.caption : "";
}
int DemoTreeModel::ItemDepth(int index) const {
  return index >= 0 && index < ItemCount() ? items_[static_cast<size_t>(index)].record.depth : 0;
}
// -1 stands for a top-level item as well as for an index out of range.
int DemoTreeModel::ItemParent(int index) const {
  return index >= 0 && index < ItemCount() ? items_[static_cast<size_t>(index)].parent : -1;
}
void DemoTreeModel::SetItemValue(int index, int32_t value) {
  if (index >= 0 && index < ItemCount()) items_[static_cast<size_t>(index)].record.value = value;
}
// Decodes into a local list first, so a stream that cannot be read leaves the present items
// untouched.
bool DemoTreeModel::LoadStream(std::string_view stream) {
  std::vector<TreeNodeRecord> records;
  std::string error;
  if (!DecodeTreeStream(stream, &records, &error)) return false;
  items_.clear();
  for (const TreeNodeRecord& r : records) {
    Item item{r, -1};
    // Searches backwards and stops at the first lower depth. With depths 1, 2, 2, 3 the last item
    // gets index 2 as parent; a following item of depth 1 finds none and keeps -1.
    for (int j = static_cast<int>(items_.size()) - 1; j >= 0; --j) {
      if (items_[static_cast<size_t>(j)].record.depth < r.depth) {
        item.parent = j;
        break;
      }
    }
    items_.push_back(item);
  }
  return true;
}

}  // namespace kelvra
