// The HP, level and footer kinds on the recording screen: which panel each
// unit's change reaches, the numbers the panels and pop-ups get, the delay,
// and that every one of them runs beside its unit's chain.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "battle/logic/orders/orders.h"
#include "kind_stage.h"

namespace gauge_bodies_test {

using namespace plovik::battle::act;
using kind_stage::kProbe;
using kind_stage::stage_t;
using kind_stage::waves_t;

constexpr unit_id kUnit = 7;
constexpr area4_t kArea{2, 3, 4, 5};
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The last three values tell the units apart: 1 1 0 reaches the player's panel, 2 0 1 the valet
// panel, and 0 0 0 neither, leaving the footer alone.
unit_snapshot_t player() { return {kUnit, kArea, 1, 1, 0}; }
unit_snapshot_t valet() { return {kUnit, kArea, 2, 0, 1}; }
unit_snapshot_t foe() { return {kUnit, kArea, 0, 0, 0}; }

struct case_t {
  const char* what;
  std::function<void(stage_t&)> play;
  waves_t waves;
};

// Each case gets a fresh stage, so its waves start empty. The yielded node must be the chain point
// even with a delay, because the wait hangs beside the chain and not in it.
void check(const case_t& c) {
  SCOPED_TRACE(c.what);
  stage_t stage;
  c.play(stage);
  // Every kind here runs beside the unit's chain.
  EXPECT_EQ(stage.yielded, stage.after);
  EXPECT_EQ(stage.waves(), c.waves);
}

TEST(GaugeBodies, ChangeHpReachesThePanelOfItsUnitAndPopsWhatTheFigureShows) {
  const case_t cases[] = {
      {"the player's loss: panel, footer and the popped loss",
       [](stage_t& s) {
         // The braces hold HP before, HP after, maximum, change, pinch flag and the number the
         // footer gets after the unit. Here 30 falls to 10 of 100, so the panel gets 10, the
         // footer 3, 10 and 100, and the pop-up -20.
         change_hp_t order(synced(kUnit), player(), {30, 10, 100, -20, 0, 3}, true);
         s.play(order);
       },
       {{"change_pc_hp({false 100}, 10)", "footer_gauge(7, 3, 10, 100)", "pop_hp((2 3 4 5), 7, -20, true)",
         kProbe}}},
      {"a valet's gain after a delay, not popped",
       [](stage_t& s) {
         // The probe shares the first wave with the wait: only the panel and footer are held back
         // by 0.4 s, not the unit's later orders.
         change_hp_t order(plain(kUnit), valet(), {50, 80, 120, 30, 0, 1}, false, 0.4);
         s.play(order);
       },
       {{"wait_time(0.4)", kProbe}, {"change_valet_hp(7, false, 80, 120)", "footer_gauge(7, 1, 80, 120)"}}},
      {"neither player nor valet: only the footer, and the pop asked for",
       [](stage_t& s) {
         // The gauge moves only from 90 to its maximum of 100, yet the pop-up shows the full gain
         // of 25.
         change_hp_t order(synced(kUnit), foe(), {90, 100, 100, 25, 0, 0}, true);
         s.play(order);
       },
       {{"footer_gauge(7, 0, 100, 100)", "pop_hp((2 3 4 5), 7, 25, false)", kProbe}}},
      {"a loss too small to show pops nothing",
       [](stage_t& s) {
         // HP stays at 40, so the panel and footer are still asked but the pop-up is left out
         // although it was requested.
         change_hp_t order(synced(kUnit), player(), {40, 40, 100, -0.3, 0, 0}, true);
         s.play(order);
       },
       {{"change_pc_hp({false 100}, 40)", "footer_gauge(7, 0, 40, 100)", kProbe}}},
      {"amounts beyond the panel's numbers: saturated, NaN as 0; the footer keeps them",
       [](stage_t& s) {
         // Converting a double outside the range of a 32-bit integer is undefined in C++, so the
         // panel's numbers have to be clamped first: 1e300 becomes 2147483647 and NaN becomes 0.
         // The footer takes doubles and needs no clamping.
         change_hp_t order(synced(kUnit), player(), {10, 1e300, kNaN, 5, 0, 0}, false);
         s.play(order);
       },
       {{"change_pc_hp({false 0}, 2147483647)", "footer_gauge(7, 0, 1e+300, nan)", kProbe}}},
      {"a valet's negative amount saturates at the lowest number",
       [](stage_t& s) {
         change_hp_t order(synced(kUnit), valet(), {10, -1e300, 1e12, -5, 0, 0}, false);
         s.play(order);
       },
       {{"change_valet_hp(7, false, -2147483648, 2147483647)", "footer_gauge(7, 0, -1e+300, 1e+12)",
         kProbe}}},
  };
  for (const case_t& c : cases) check(c);
}

TEST(GaugeBodies, PopHpPopsTheShownChangeAfterItsDelay) {
  const case_t cases[] = {
      {"delay 0: right after the chain point; an emptied gauge shows the whole loss",
       [](stage_t& s) {
         // The gauge had only 30 to lose, but since it ends at 0 the pop-up shows the change of
         // -50.
         pop_hp_t order(plain(kUnit), foe(), {30, 0, 100, -50, 0, 0}, true, 0.0);
         s.play(order);
       },
       {{"pop_hp((2 3 4 5), 7, -50, true)", kProbe}}},
      {"delay 0.4: after a 0.4 s wait; the gauge's own move",
       [](stage_t& s) {
         // The gauge ends at 10, neither empty nor full, so the pop-up shows 10 - 30 = -20 and not
         // the change of -50.
         pop_hp_t order(plain(kUnit), foe(), {30, 10, 100, -50, 0, 0}, false, 0.4);
         s.play(order);
       },
       {{"wait_time(0.4)", kProbe}, {"pop_hp((2 3 4 5), 7, -20, false)"}}},
      {"the pinch flag is kept: a pinched loss shows at least what the gauge had",
       [](stage_t& s) {
         // The change is only -5 and the gauge moved by -20, but with the pinch flag set the loss
         // shown is at least the 30 it had.
         pop_hp_t order(plain(kUnit), foe(), {30, 10, 100, -5, 1, 0}, true, -1.0);
         s.play(order);
       },
       {{"pop_hp((2 3 4 5), 7, -30, true)", kProbe}}},
      {"a change of 0 still pops",
       [](stage_t& s) {
         // Unlike change_hp_t, which leaves out a pop-up with nothing to show, this order pops
         // even a 0.
         pop_hp_t order(plain(kUnit), foe(), {5, 5, 10, 0, 0, 0}, false, 0.0);
         s.play(order);
       },
       {{"pop_hp((2 3 4 5), 7, 0, false)", kProbe}}},
  };
  for (const case_t& c : cases) check(c);
}

TEST(GaugeBodies, ChangeLvStepsThroughItsPanelThenPopsWhileTheFooterFollowsAtOnce) {
  const case_t cases[] = {
      {"the player: level, HP, then the sign with its sound",
       [](stage_t& s) {
         // The arguments after the unit are level, HP, maximum, levels gained, the footer's number
         // and the sound flag. HP waits for the level and the sign for the HP, while the footer
         // starts in the first wave.
         change_lv_t order(synced(kUnit), player(), 12, 80, 90, 1, 2, true);
         s.play(order);
       },
       {{"change_lv(12)", "footer_gauge(7, 2, 80, 90)", kProbe},
        {"change_pc_hp({false 90}, 80)"},
        {"pop_levelup((2 3 4 5), 7, true)"}}},
      {"a valet without a gained level: its panel rebound, no sign",
       [](stage_t& s) {
         // The panel takes whole numbers, so 80.9 is cut to 80, not rounded to 81; the footer
         // keeps 80.9. With 0 levels gained the third wave is missing.
         change_lv_t order(synced(kUnit), valet(), 12, 80.9, 90, 0, 2, true);
         s.play(order);
       },
       {{"rebind_gauge(7, 12)", "footer_gauge(7, 2, 80.9, 90)", kProbe},
        {"change_valet_hp(7, false, 80, 90)"}}},
      {"a valet's sign comes after its HP",
       [](stage_t& s) {
         // Two levels gained still give a single sign, and the false flag goes on to it.
         change_lv_t order(plain(kUnit), valet(), 4, 20, 30, 2, 0, false);
         s.play(order);
       },
       {{"rebind_gauge(7, 4)", "footer_gauge(7, 0, 20, 30)", kProbe},
        {"change_valet_hp(7, false, 20, 30)"},
        {"pop_levelup((2 3 4 5), 7, false)"}}},
      {"the player's HP beyond the panel's numbers: NaN as 0, saturated",
       [](stage_t& s) {
         // The same limits as for change_hp_t: HP of NaN becomes 0 and a maximum of 1e20 becomes
         // 2147483647, while the footer gets both unchanged.
         change_lv_t order(synced(kUnit), player(), 30, kNaN, 1e20, 0, 0, false);
         s.play(order);
       },
       {{"change_lv(30)", "footer_gauge(7, 0, nan, 1e+20)", kProbe},
        {"change_pc_hp({false 2147483647}, 0)"}}},
      {"neither: only the footer, whatever was gained",
       [](stage_t& s) {
         // Three levels are gained, but a unit with neither panel gets no sign.
         change_lv_t order(synced(kUnit), foe(), 9, 50, 60, 3, 1, true);
         s.play(order);
       },
       {{"footer_gauge(7, 1, 50, 60)", kProbe}}},
  };
  for (const case_t& c : cases) check(c);
}

TEST(GaugeBodies, FooterShowsItsTextUnderTheTarget) {
  check({"footer text",
         [](stage_t& s) {
           // The text reaches the screen unchanged in the probe's wave, so the unit's chain does
           // not wait for it.
           footer_t order(synced(kUnit), kUnit, text_t("Lv 3"));
           s.play(order);
         },
         {{R"(footer_text(7, "Lv 3"))", kProbe}}});
}

}  // namespace gauge_bodies_test
