// The first run of a program folder that holds only the demonstration set: the personnel
// demonstration data (scope 6) is in place before anybody logs in.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/main_window.h"
#include "app/tests/program_fixture.h"
#include "core/crypto/keys.h"
#include "core/files/files.h"
#include "core/setup/demo_data_set.h"
#include "core/table/table_db.h"
#include "maintenance/maintenance_module.h"

namespace kelvra::apptest {
namespace {

class FirstRunDemo : public ProgramTest {
 protected:
  uint32_t Records(const std::string& rel) {
    TableDatabase db;
    if (!db.Open(folder + "\\" + rel, password)) return 0xFFFFFFFF;
    const uint32_t n = db.RecordCount();
    db.Close();
    return n;
  }
  std::string password;
};

TEST_F(FirstRunDemo, EndsWithTheDemonstrationRoster) {
  KeyMaterial m = DefaultKeyMaterial();
  password = KeyPasswordText(m.source, m.selector, 2);
  std::string error;
  ASSERT_TRUE(BuildDemoDataSet(folder + "\\ys", password, MakeDate(2024, 3, 1), &error)) << error;
  ASSERT_FALSE(IsRegularFile(folder + "\\rsk\\hmc.edb"));
  int shown = 0;
  logins.push_back([&](LoginWindow& login) {
    ++shown;
    EXPECT_EQ(Records("rsk\\hmc.edb"), 450u);
    EXPECT_EQ(Records("rsk\\rsbm.edb"), 175u);
    EXPECT_EQ(Records("gyk\\gysz.edb"), 0u);  // scope 6: personnel only
    login.RunLoginCommand(LoginCommand::kExit);
  });
  {
    MainWindow main(*Globals().main);
    main.Load();
  }
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(demoReports.empty());
  EXPECT_EQ(Records("rsk\\hmc.edb"), 450u);
}

}  // namespace
}  // namespace kelvra::apptest
