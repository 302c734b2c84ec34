// Builds the demonstration data set beside the program: <program folder>\ys and the account
// configuration <program folder>\cspz.ini. The tables get the table password that the program
// folder's key setting (setup.ini, else the built-in default) yields.
//
//   gen_demo_data <program folder>
#include <cstdio>
#include <string>

#include "core/crypto/keys.h"
#include "core/files/files.h"
#include "core/setup/demo_data_set.h"
#include "core/text/datetime.h"
#include "core/text/text_convert.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_demo_data <program folder>\n");
    return 2;
  }
  const std::string program = kelvra::Utf8ToGbk(argv[1]);
  std::string error;
  kelvra::KeyMaterial keys;
  if (!kelvra::LoadKeyMaterial(program, &keys, &error)) {
    std::fprintf(stderr, "gen_demo_data: key setting: %s\n", kelvra::GbkToUtf8(error).c_str());
    return 1;
  }
  const std::string password = kelvra::KeyPasswordText(keys.source, keys.selector, 2);
  const std::string ys = kelvra::JoinPath(program, "ys");
  const std::string staging = ys + ".new";
  kelvra::DeleteFolderTree(staging);
  // Recorded in January 2013; first-run setup moves the periods to the current one.
  if (!kelvra::BuildDemoDataSet(staging, password, kelvra::MakeDate(2013, 1, 23), &error) ||
      !kelvra::WriteAccountConfiguration(kelvra::JoinPath(program, "cspz.ini"), &error)) {
    std::fprintf(stderr, "gen_demo_data: %s\n", kelvra::GbkToUtf8(error).c_str());
    kelvra::DeleteFolderTree(staging);
    return 1;
  }
  if (!kelvra::DeleteFolderTree(ys) || !kelvra::RenamePath(staging, ys)) {
    std::fprintf(stderr, "gen_demo_data: cannot replace %s\n", kelvra::GbkToUtf8(ys).c_str());
    return 1;
  }
  return 0;
}
