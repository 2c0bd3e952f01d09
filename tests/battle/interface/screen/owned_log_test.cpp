// The action's log line on the real screen: written when its command runs,
// unless the skip flag is set by then.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../panels/panels_fixture.h"
#include "battle/battle_screen.h"
#include "battle/interface/screen/screen.h"
#include "core/driver/driver.h"

namespace owned_log_test {

using namespace plovik::Interface;
using namespace panels_fixture;

// The fixture sets up a cockpit on the panels harness, and its run helper pushes a command on the
// second queue and advances one frame so that it takes effect. The test sends four log commands
// through it and then compares the screen's message lines as a whole.
class OwnedLog : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    cockpit_setup_t setup;
    setup.race = kHeroActor;
    setup.level = 1;
    screen().setup_cockpit(setup);
  }
  screen_t& screen() { return harness().screen(); }
  void run(const interface_t::command_t& command) {
    plovik::driver::push(screen().driver_b(), command);
    frames(1);
  }
};

TEST_F(OwnedLog, TheSkipFlagIsReadWhenTheCommandRuns) {
  const auto owner = std::make_shared<int>(0);
  run(screen().log_unless("no flag", owner, nullptr));
  run(screen().log_unless("flag clear", {}, std::make_shared<bool>(false)));
  run(screen().log_unless("flag set", owner, std::make_shared<bool>(true)));
  const auto skip = std::make_shared<bool>(false);
  // The command shares the flag with the test, which sets it between making and running the
  // command. A value read at creation would still be false and let the line through.
  const interface_t::command_t late = screen().log_unless("set before it ran", owner, skip);
  *skip = true;
  run(late);
  EXPECT_EQ(screen().message_lines(), (std::vector<std::string>{"no flag", "flag clear"}));
}

}  // namespace owned_log_test
