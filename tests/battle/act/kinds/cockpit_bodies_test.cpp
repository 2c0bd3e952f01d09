// The cockpit kinds on the recording screen: TP, DP, valet turns, spotlight,
// alert and loss sign, each chained after its chain point and beside it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "battle/logic/orders/orders.h"
#include "kind_stage.h"

namespace cockpit_bodies_test {

using namespace plovik::battle::act;
using kind_stage::kProbe;
using kind_stage::waves_t;

constexpr unit_id kUnit = 7;

// The recording screen keeps the TP form with a unit as the form without
// one ("change_tp(value, maximum)"); this one also keeps the units it names.
class tp_screen_t : public test_support::battle_screen_double_t {
 public:
  using battle_screen_double_t::change_tp;
  // The qualified call runs the interface's own version without virtual dispatch, so it cannot
  // come back here, and the screen still records the form without a unit. The using declaration
  // above keeps the other overloads visible, which this override would hide.
  command_t change_tp(unit_id_t unit, int32_t value, int32_t maximum) override {
    tp_units.push_back(unit);
    return interface_t::change_tp(unit, value, maximum);
  }
  std::vector<unit_id_t> tp_units;
};
using stage_t = kind_stage::basic_stage_t<tp_screen_t>;

// Each row builds and plays its order on the stage it is handed. In the expected waves, commands
// in one inner list start together; kProbe in the first list means the unit's chain did not wait.
struct case_t {
  const char* what;
  std::function<void(stage_t&)> play;
  waves_t waves;
};

TEST(CockpitBodies, EachAsksItsPanelOrSignBesideTheChain) {
  const case_t cases[] = {
      {"TP of the target",
       [](stage_t& s) {
         change_tp_t order(synced(kUnit), kUnit, 40, 100);
         s.play(order);
       },
       {{"change_tp(40, 100)", kProbe}}},
      {"DP",
       [](stage_t& s) {
         change_dp_t order(plain(), 15);
         s.play(order);
       },
       {{"change_dp(15)", kProbe}}},
      {"a valet's turns",
       [](stage_t& s) {
         change_valet_turn_t order(plain(), 21, 3, 9);
         s.play(order);
       },
       {{"change_valet_turn(21, 3, 9)", kProbe}}},
      {"a linked unit's turns",
       [](stage_t& s) {
         // The valet id is 0 and only the linked id is set, so the linked panel alone is asked.
         // With 21 and 8 both set, as in the next row, both commands land in one wave.
         change_valet_turn_t order(plain(), 0, 3, 9);
         order.linked = 8;
         s.play(order);
       },
       {{"change_linked_turn(8, 3, 9)", kProbe}}},
      {"both panels, side by side",
       [](stage_t& s) {
         change_valet_turn_t order(synced(), 21, 0, 5);
         order.linked = 8;
         s.play(order);
       },
       {{"change_valet_turn(21, 0, 5)", "change_linked_turn(8, 0, 5)", kProbe}}},
      {"both ids 0: no command",
       [](stage_t& s) {
         change_valet_turn_t order(plain(), 0, 3, 9);
         s.play(order);
       },
       {{kProbe}}},
      {"the spotlight with its live target",
       [](stage_t& s) {
         // The local pointer owns the target until the lambda returns, so it is alive while the
         // order plays.
         auto target = std::make_shared<int>(0);
         scope_t order(synced(kUnit), 2, target, true);
         s.play(order);
       },
       {{"scope(2, live, true)", kProbe}}},
      {"the alert switched in the chain's turn",
       [](stage_t& s) {
         // The order queues a callback, and the screen is asked only when that callback runs. That
         // is why show_alert appears one wave later than the callback.
         show_alert_t order(synced(kUnit), true);
         s.play(order);
       },
       {{"callback()", kProbe}, {"show_alert(true)"}}},
      {"the alert off",
       [](stage_t& s) {
         show_alert_t order(synced(kUnit), false);
         s.play(order);
       },
       {{"callback()", kProbe}, {"show_alert(false)"}}},
      {"the loss sign, never at once",
       [](stage_t& s) {
         show_loss_t order(synced(kUnit), true);
         s.play(order);
       },
       {{"show_loss(true, false)", kProbe}}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    stage_t stage;
    c.play(stage);
    // Holds for the row without a command too: an order with nothing to do must still hand the
    // chain point on.
    EXPECT_EQ(stage.yielded, stage.after);
    EXPECT_EQ(stage.waves(), c.waves);
  }
}

TEST(CockpitBodies, TpNamesTheTargetWhoseFigureShowsItsHunger) {
  stage_t stage;
  // The chain's units are 3 and 4 and the target is 7, so the recorded unit can only have come
  // from the target argument.
  change_tp_t order(synced(unit_ids_t{3, 4}, 0), kUnit, 40, 100);
  stage.play(order);
  EXPECT_EQ(stage.screen.tp_units, std::vector<tp_screen_t::unit_id_t>{kUnit});
}

}  // namespace cockpit_bodies_test
