// The keys the pass latches: the floor menu (shared with the stand role on
// Space), the shortcuts of keyboard and pad, and the quick keys.
#include <gtest/gtest.h>

#include <vector>

#include "scene_fixture.h"

namespace {

using namespace scene_fixture;

constexpr uint8_t kSpace = 0x39;
constexpr uint8_t kEscape = 0x01;
constexpr uint8_t kLeftArrow = 0xCB;
constexpr size_t kStandBinding = 2;

class LatchKeysTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    make_controller();
    step();  // attaches the key configuration (links the shared keys)
    ASSERT_TRUE(main().can_act);
  }
  // Sub-steps whose keys are not fresh: the pass latches presses but takes
  // no latch (steps 14 and 16 need fresh keys), so the latches stay to see.
  void latch_step(const poll_t& poll) { step(poll, false); }
  // Whether the menu latched by the end of the polls.
  bool menu_latched_after(const std::vector<poll_t>& polls) {
    main().menu_latch = battle::latch_t{};
    for (const poll_t& p : polls) latch_step(p);
    return main().menu_latch.set != 0;
  }
};

// Space pressed and released alone latches the menu on the release; Space
// used by the stand role while down does not.
TEST_F(LatchKeysTest, LoneSpaceLatchesTheMenuOnRelease) {
  main().menu_latch = battle::latch_t{};
  latch_step(poll_t::of_keys({kSpace}));
  EXPECT_EQ(main().menu_latch.set, 0) << "not on the press";
  latch_step(poll_t{});
  EXPECT_EQ(main().menu_latch.set, 1) << "on the release";
  EXPECT_EQ(main().menu_latch.time, clock_now());

  // The stand role acted on the key while it was down.
  main().menu_latch = battle::latch_t{};
  const device_frame_t& down = devices_script_.next(poll_t::of_keys({kSpace, kLeftArrow}));
  keys_.bindings[kStandBinding].consume(down, main().binding_devices(down));
  control_t c = control_of(down, false);
  main().on_input(c);
  latch_step(poll_t{});
  EXPECT_EQ(main().menu_latch.set, 0);
}

TEST_F(LatchKeysTest, MenuKeysAndWhenTheyDoNotCount) {
  struct case_t {
    const char* name;
    std::vector<poll_t> polls;
    bool inside;
    bool turn_mode;
    bool latched;
  } cases[] = {
      {"escape", {poll_t::of_keys({kEscape})}, false, false, true},
      {"secondary button inside", {poll_t{}.button(1)}, true, false, true},
      {"secondary button outside", {poll_t{}.button(1)}, false, false, false},
      {"escape in turn mode", {poll_t::of_keys({kEscape})}, false, true, false},
      {"escape held", {poll_t::of_keys({kEscape}), poll_t::of_keys({kEscape})}, false, false, true},
      {"nothing", {poll_t{}}, false, false, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    latch_step(poll_t{});
    main().cursor->inside = c.inside;
    main().turn_mode = c.turn_mode;
    EXPECT_EQ(menu_latched_after(c.polls), c.latched);
    main().turn_mode = 0;
  }
}

TEST_F(LatchKeysTest, ShortcutSlotsFromKeysAndPad) {
  constexpr uint32_t kFirst = 1u << 16, kSecond = 1u << 17;
  auto pad = [](uint32_t flags, std::vector<int> buttons) {
    poll_t p;
    p.pad_flags = flags;
    for (int b : buttons) p.pad_button(b);
    return p;
  };
  struct case_t {
    const char* name;
    poll_t poll;
    int32_t slot;
  } cases[] = {
      {"digit 1", poll_t::of_keys({0x02}), 1},
      {"digit 0", poll_t::of_keys({0x0B}), 10},
      {"lowest of two digits", poll_t::of_keys({0x05, 0x03}), 2},
      {"first modifier, button 0", pad(kFirst, {0}), 1},
      {"first modifier, button 3", pad(kFirst, {3}), 4},
      {"first modifier, button 5", pad(kFirst, {5}), 5},
      {"second modifier, button 2", pad(kSecond, {2}), 8},
      {"second modifier, button 4", pad(kSecond, {4}), 10},
      {"both modifiers", pad(kFirst | kSecond, {0}), 0},
      {"no modifier", pad(0, {0}), 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    latch_step(poll_t{});
    main().shortcut_latch = battle::value_latch_t{};
    latch_step(c.poll);
    EXPECT_EQ(main().shortcut_latch.value, c.slot);
  }
}

TEST_F(LatchKeysTest, QuickKeys) {
  struct case_t {
    const char* name;
    poll_t poll;
    int32_t code;
  } cases[] = {
      {"quick 1 (Insert)", poll_t::of_keys({0xD2}), 0x10000050},
      {"quick 2 (Delete)", poll_t::of_keys({0xD3}), 0x10000051},
      {"both: the higher", poll_t::of_keys({0xD2, 0xD3}), 0x10000051},
      {"none", poll_t{}, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    latch_step(poll_t{});
    main().quick_latch = battle::value_latch_t{};
    latch_step(c.poll);
    EXPECT_EQ(main().quick_latch.value, c.code);
  }
}

// Mode 0 takes a latch only while the player may act on fresh keys with key
// actions allowed.
TEST_F(LatchKeysTest, TakingALatchNeedsFreshKeysAndActions) {
  control_t c = control_of(devices_script_.idle());
  struct case_t {
    const char* name;
    bool fresh;
    bool enabled;
    bool taken;
  } cases[] = {{"fresh", true, true, true}, {"stale", false, true, false}, {"disabled", true, false, false}};
  for (const case_t& k : cases) {
    SCOPED_TRACE(k.name);
    main().menu_latch = battle::latch_t{clock_now(), 1};
    main().shortcut_latch = battle::value_latch_t{clock_now(), 4};
    main().quick_latch = battle::value_latch_t{clock_now(), 0x10000050};
    c.fresh_keys = k.fresh;
    main().input_enabled = k.enabled;
    EXPECT_EQ(main().menu_pressed(c, 0), k.taken);
    EXPECT_EQ(main().shortcut_pressed(c, 0), k.taken ? 4 : 0);
    EXPECT_EQ(main().quick_pressed(c, 0), k.taken ? 0x10000050 : 0);
  }
}

}  // namespace
