// Every battle mode makes the battle screen once the screen is registered.
#include <gtest/gtest.h>

#include "battle/battle_screen.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "support/battle_mode_fixture.h"

// The single test registers the battle interface, has the fixture make a battle mode, and checks
// that the mode's screen is a screen_t bound to that mode as its core and installed as the facade.
// The factory is shared by the whole process, so teardown empties it before the base fixture's
// own.
void register_battle_interface();

namespace battle_mode_screen_test {

class BattleModeScreen : public battle_test::BattleModeTest {
 protected:
  void TearDown() override {
    plovik::Interface::screen_factory() = {};
    BattleModeTest::TearDown();
  }
};

TEST_F(BattleModeScreen, TheModeMakesTheScreenOnItsOwnCoreAndInstallsIt) {
  register_battle_interface();
  {
    auto mode = make_mode();
    auto* screen = dynamic_cast<plovik::Interface::screen_t*>(mode->screen.get());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(&plovik::Interface::interface(), screen);
    EXPECT_EQ(screen->body().core, mode.get());
    EXPECT_NE(screen->driver_a(), nullptr);
    EXPECT_NE(screen->driver_b(), nullptr);
  }
  // The block above has destroyed the mode and its screen, so the facade must no longer be a
  // screen_t.
  EXPECT_EQ(dynamic_cast<plovik::Interface::screen_t*>(&plovik::Interface::interface()), nullptr);
}

}  // namespace battle_mode_screen_test
