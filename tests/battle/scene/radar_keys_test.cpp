// The radar keys: the step from radar forward, radar back and the middle
// pointer button, the cycle through the three modes kept in script variable
// 5, and what a visible change does.
#include <gtest/gtest.h>

#include <vector>

#include "keys_fixture.h"

namespace radar_keys_test {

using namespace keys_fixture;

constexpr uint8_t kHome = 0xC7;  // radar back
constexpr uint8_t kEnd = 0xCF;   // radar forward
constexpr int kMiddleButton = 2;
constexpr int32_t kMissing = -1;

class RadarKeysTest : public KeysTest {
 protected:
  void SetUp() override {
    KeysTest::SetUp();
    make_controller();
    step();
    ASSERT_TRUE(main().can_act);
  }
  // Script variable 5, or a list that ends before it.
  static void store_mode(int32_t mode) {
    if (mode == kMissing)
      data::ivalue_section().for_write().assign(5, 0);
    else
      data::set_ivalue(data::kBattleSetting, mode);
  }
};

TEST_F(RadarKeysTest, KeysCycleTheModes) {
  struct case_t {
    const char* name;
    int32_t stored;
    bool has_map;
    poll_t poll;
    int32_t stored_after;
    std::vector<int32_t> widget_sets;
    bool feedback;  // "se001", the keys taken, the script data saved
  } cases[] = {
      {"forward from 3", 3, true, poll_t::of_keys({kEnd}), 1, {1}, true},
      {"back from 1", 1, true, poll_t::of_keys({kHome}), 3, {3}, true},
      {"back from 2", 2, true, poll_t::of_keys({kHome}), 1, {1}, true},
      {"middle button from 1", 1, true, poll_t{}.button(kMiddleButton), 2, {2}, true},
      {"0 counts as 2", 0, true, poll_t::of_keys({kEnd}), 3, {3}, true},
      {"missing counts as 2", kMissing, true, poll_t::of_keys({kEnd}), 3, {3}, true},
      {"back with forward", 3, true, poll_t::of_keys({kHome, kEnd}), 3, {}, false},
      {"back with the middle button", 3, true, poll_t::of_keys({kHome}).button(kMiddleButton), 3, {}, false},
      {"forward and middle: one cycle", 1, true, poll_t::of_keys({kEnd}).button(kMiddleButton), 2, {2}, true},
      {"an unknown mode stays", 7, true, poll_t::of_keys({kEnd}), 7, {7}, false},
      // A widget without a map shows mode 1: a change to 1's neighbour from 1
      // shows nothing; one from 3 shows.
      {"no map, from 1", 1, false, poll_t::of_keys({kEnd}), 2, {2}, false},
      {"no map, from 3", 3, false, poll_t::of_keys({kEnd}), 1, {1}, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    step();
    store_mode(c.stored);
    radar_ = radar_double_t{};
    radar_.has_map = c.has_map;
    screen_->records.clear();
    autosaves_ = 0;

    const control_t after = step(c.poll);
    EXPECT_EQ(data::get_ivalue(data::kBattleSetting), c.stored_after);
    EXPECT_EQ(radar_.sets, c.widget_sets);
    EXPECT_EQ(se001(), c.feedback ? 1u : 0u);
    EXPECT_EQ(after.fresh_keys, !c.feedback);
    EXPECT_EQ(autosaves_, c.feedback ? 1u : 0u);
  }
}

// The keys count only while the player may act on fresh keys.
TEST_F(RadarKeysTest, NoStepWithoutFreshKeysOrWhileTheScreenIsBusy) {
  store_mode(3);
  step(poll_t::of_keys({kEnd}), false);
  step();
  hold_screen();
  step(poll_t::of_keys({kEnd}));
  EXPECT_FALSE(main().can_act);
  EXPECT_TRUE(radar_.sets.empty());
  EXPECT_EQ(data::get_ivalue(data::kBattleSetting), 3);
}

// A visible change clears the command-ran flag (the save it asks for is
// done); a change the widget does not show leaves it.
TEST_F(RadarKeysTest, AVisibleChangeClearsTheCommandRanFlag) {
  for (const bool has_map : {true, false}) {
    SCOPED_TRACE(has_map ? "shown" : "not shown");
    store_mode(1);
    radar_ = radar_double_t{};
    radar_.has_map = has_map;
    battle::command_ran() = true;
    control_t control = control_of(devices_script_.idle());
    main().cycle_radar_mode(control, 1);
    EXPECT_EQ(data::get_ivalue(data::kBattleSetting), 2);
    EXPECT_EQ(battle::command_ran(), !has_map);
  }
}

}  // namespace radar_keys_test
