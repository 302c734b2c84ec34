/*
 * Holds the standard word lists as joined texts and cuts entries out of them on request. Positions
 * count from 1, and one outside a list gives an empty text instead of an error, so a caller that
 * joins entries gets a shorter name.
 */
#include "maintenance/rules/demo_words.h"

#include "core/text/text.h"

namespace kelvra {

DemoWords StandardDemoWords() {
  DemoWords w;
  w.provinces = "湖南、江西、贵州、河北、江苏、浙江、广东、四川、山东、福建";
  // Group n belongs to entry n of provinces; nothing but the order links them, so both lists must
  // be changed together.
  w.cities =
      "长沙、株洲、湘潭、衡阳、岳阳、常德、益阳、郴州、永州、怀化|"
      "南昌、九江、赣州、吉安、宜春、抚州、上饶、萍乡、新余、鹰潭|"
      "贵阳、遵义、安顺、铜仁、毕节、凯里、都匀、兴义、六盘水、仁怀|"
      "石家庄、保定、唐山、邯郸、邢台、沧州、衡水、廊坊、承德、张家口|"
      "南京、苏州、无锡、常州、镇江、扬州、南通、徐州、淮安、盐城|"
      "杭州、宁波、温州、嘉兴、湖州、绍兴、金华、台州、丽水、舟山|"
      "广州、深圳、珠海、汕头、佛山、韶关、湛江、肇庆、江门、惠州|"
      "成都、绵阳、德阳、宜宾、广安、南充、乐山、自贡、内江、达州|"
      "济南、青岛、烟台、潍坊、淄博、临沂、济宁、泰安、威海、日照|"
      "福州、厦门、泉州、漳州、莆田、三明、南平、龙岩、宁德、福清";
  w.industries = "服装、糖业、酒业、香烟、蔬菜、水果、建材、粮油、调料、电子";
  w.brands =
      "华美、金龙、长城、红星、东方、新世纪、蓝天、宏达、远航、大地、"
      "银河、春风、恒信、百盛、天元、鸿源、永乐、瑞丰、光华";
  w.surnames = "王、李、张、刘、陈、杨、黄、赵、吴、周、徐、孙、马、朱、胡、郭、何、高、林、罗";
  w.namePool1 =
      "王、李、张、刘、陈、杨、黄、赵、吴、周、徐、孙、马、朱、胡、郭、何、高、林、罗、"
      "郑、梁、谢、宋、唐、许、韩、冯、邓、曹、彭、曾、肖、田、董、袁、潘、于、蒋、蔡、"
      "余、杜、叶、程、苏、魏、吕、丁、任、沈、姚、卢、姜、崔、钟、谭、陆、汪、范、金、"
      "石、廖、贾、夏、韦、付、方、白、邹、孟、熊、秦、邱、江、尹、薛、闫、段、雷、侯、"
      "龙、史、陶、黎、贺、顾、毛、郝、龚、邵、万、钱、严、覃、武、戴、莫、孔、向";
  // A character may stand in a pool more than once, as 春 does here, and is then drawn more often,
  // since each entry has the same chance.
  w.namePool2 =
      "建、国、明、华、文、海、红、志、伟、小、永、晓、金、玉、春、德、秀、光、新、成、"
      "长、立、天、少、庆、宏、家、振、学、世、思、子、嘉、丽、美、惠、雪、雅、静、淑、"
      "俊、浩、宇、泽、欣、梦、佳、雨、紫、若、安、和、平、正、兴、荣、富、贵、福、祥、"
      "君、春、秋、冬、晨、云、飞、鹏、鸿、雁、峰、山、江、河、林、森、松、柏、梅、兰、"
      "竹、菊、桂、莲、凤、龙、虎、英、杰、豪、锦、绣、宁、康、泰、瑞、昌、盛、先、元";
  w.namePool3 =
      "军、平、强、勇、杰、涛、斌、超、波、辉、刚、健、明、亮、磊、鹏、飞、宇、浩、凯、"
      "峰、敏、静、丽、艳、娟、霞、燕、芳、萍、玲、红、梅、兰、琴、颖、婷、倩、慧、莉、"
      "华、林、东、南、北、伟、彬、俊、武、文、斐、然、轩、昊、晨、阳、瑶、悦、欣、琳、"
      "洁、雯、薇、蕾、璐、楠、柳、蓉、岚、菲、露、雪、冰、清、源、泉、洋、海、波、澜、"
      "山、川、岩、石、松、柏、杨、桦、荣、华、富、贵、祥、瑞、安、康、宁、泰、和、顺、"
      "成、功、业、德、仁、义、礼、智、信、忠、孝、廉、勤";
  return w;
}

std::vector<std::string> DemoList(const std::string& list) {
  std::vector<std::string> out;
  for (const std::string& part : SplitText(list, "、")) out.push_back(TrimText(part));
  return out;
}

// Entry 2 of the provinces is 江西; 0 or 11 gives "".
std::string DemoEntry(const std::string& list, int n) {
  std::vector<std::string> parts = SplitText(list, "、");
  if (n < 1 || static_cast<size_t>(n) > parts.size()) return "";
  return TrimText(parts[static_cast<size_t>(n) - 1]);
}

// Splits at "|" first and then inside the group: p = 2, c = 1 gives 南昌.
std::string DemoCity(const DemoWords& words, int p, int c) {
  std::vector<std::string> groups = SplitText(words.cities, "|");
  if (p < 1 || static_cast<size_t>(p) > groups.size()) return "";
  return DemoEntry(groups[static_cast<size_t>(p) - 1], c);
}

}  // namespace kelvra
