// The word lists the demonstration data are made of: provinces, their cities, industries,
// brands, surnames and the three pools of name characters. Each list is one text as the
// generators receive it; the generators split it and trim an entry where they need to.
#pragma once
#include <string>
#include <vector>

namespace kelvra {

struct DemoWords {
  std::string provinces;   // 10 entries joined by "、"
  std::string cities;      // 10 groups joined by "|", each 10 entries joined by "、"
  std::string industries;  // 10 entries joined by "、"
  std::string brands;      // 19 entries joined by "、"
  std::string surnames;    // 20 one-character entries joined by "、"
  std::string namePool1, namePool2, namePool3;  // single characters joined by "、"
};

// The lists this system ships with.
DemoWords StandardDemoWords();

// The entries of a "、" list, each trimmed.
std::vector<std::string> DemoList(const std::string& list);
// Entry n (from 1) of a "、" list, trimmed; "" when there is none.
std::string DemoEntry(const std::string& list, int n);
// City c (from 1) of province p's group, trimmed.
std::string DemoCity(const DemoWords& words, int p, int c);

// The six departments every branch and factory has.
constexpr const char* kDemoDepartmentList = "办公室、企管部、财务部、行政部、企划部、劳资部";

}  // namespace kelvra
