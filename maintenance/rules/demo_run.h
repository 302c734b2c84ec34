// What one demonstration data generation works with: the inputs handed to the window, the word
// lists, the random source, today's date and the tables it writes (as working copies).
#pragma once
#include <functional>
#include <string>

#include "core/text/datetime.h"
#include "maintenance/rules/demo_tables.h"
#include "maintenance/rules/demo_words.h"

namespace kelvra {

struct DemoDataInputs {
  std::string tablePassword;
  std::string programFolder;
  std::string supplierFolder;    // gyk
  std::string accountingFolder;  // hsk
  std::string customerFolder;    // khk
  std::string personnelFolder;   // rsk ("": <program>\rsk)
  std::string commissionFolder;  // tck ("": <program>\tck)
  // The folders are staged copies of a change under way (the cleanup's "演示数据库"): the
  // tables are written where they are and that change commits them. Otherwise the generation
  // is one change of its own through the program folder's journal.
  bool insideChange = false;
  int scope = 0;                 // 5, 6 or 7: personnel data only; any other value: everything
};

// True for the scope codes that ask for the personnel data only.
bool DemoScopeIsPersonnelOnly(int scope);

// A whole number from low to high, both included.
using DemoRandom = std::function<int(int low, int high)>;

struct DemoRun {
  const DemoDataInputs& in;
  DemoWords words;
  DemoRandom random;
  DateValue today = 0;  // the date part of the current time
  DemoTables& tables;

  int Random(int low, int high) const { return random(low, high); }
  // One of the texts at random.
  template <size_t N>
  const char* OneOf(const char* const (&values)[N]) const {
    return values[random(1, static_cast<int>(N)) - 1];
  }
  // A random whole number as decimal text.
  std::string RandomText(int low, int high) const { return std::to_string(random(low, high)); }
};

// The live paths of the tables and files the generation writes.
std::string DemoPersonnelPath(const DemoRun& run, const char* file);   // rsk\file
std::string DemoCommissionPath(const DemoRun& run, const char* file);  // tck\file

}  // namespace kelvra
