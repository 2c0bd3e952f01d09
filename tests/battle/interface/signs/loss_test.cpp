// The loss sign: its level falls and rises at 2 per second and reaches every
// HP-type panel of the cockpit (player, MP, TP, DP and valet panels); a hidden
// sign ends at level 1, and a DP panel made meanwhile starts from its level.
#include "battle/interface/signs/loss.h"

#include <gtest/gtest.h>

#include <memory>

#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/panels/dp_drawer.h"
#include "battle/interface/panels/mp_drawer.h"
#include "battle/interface/panels/pc_drawer.h"
#include "battle/interface/panels/tp_drawer.h"
#include "battle/interface/panels/vl_drawer.h"
#include "battle/valet_cockpit.h"
#include "signs_fixture.h"

namespace loss_test {

using namespace plovik::Interface;
using namespace signs_fixture;

class LossTest : public SignsTest {
 protected:
  void add_valet() {
    auto record = std::make_shared<valet_cockpit_t>();
    record->valet_id = panels_fixture::kValetActor;
    record->level = 4;
    record->level_a = 10;
    record->level_b = 200;
    record->now = true;
    record->hp = 30;
    record->max_hp = 60;
    screen().add_valet_cockpit(record);
    steps(2);  // the relocation places it and makes the DP panel
  }
  // Every HP-type panel shows this level.
  void expect_panels_at(double level) {
    cockpit_t& c = cockpit();
    EXPECT_DOUBLE_EQ(c.player_panel->loss_factor, level);
    EXPECT_DOUBLE_EQ(c.mp_panel->loss_factor, level);
    EXPECT_DOUBLE_EQ(c.tp_panel->loss_factor, level);
    ASSERT_FALSE(c.dp_panel.expired());
    EXPECT_DOUBLE_EQ(c.dp_panel.lock()->loss_factor, level);
    const std::shared_ptr<vl_drawer_t> valet = c.valet_panel(panels_fixture::kValetActor);
    ASSERT_NE(valet, nullptr);
    EXPECT_DOUBLE_EQ(valet->loss_factor, level);
  }
};

TEST_F(LossTest, TheLevelReachesEveryPanelAsItFallsAndRises) {
  add_valet();
  run(screen().show_loss(true, false));  // made and one frame run
  const std::shared_ptr<loss_t> sign = cockpit().loss.lock();
  ASSERT_NE(sign, nullptr);
  EXPECT_NE(sign->hold, nullptr) << "the footers stay hidden while it shows";
  steps(15);
  EXPECT_DOUBLE_EQ(sign->level, 0.5);
  expect_panels_at(0.5);
  EXPECT_DOUBLE_EQ(cockpit().loss_factor(), 0.5);
  steps(16);
  EXPECT_EQ(sign->level, 0.0) << "0.5 s in all";
  expect_panels_at(0.0);

  run(screen().show_loss(false, false));
  EXPECT_EQ(sign->hold, nullptr);
  steps(30);
  expect_panels_at(31 * 2 * kTick);
  steps(1);
  EXPECT_EQ(sign->level, 1.0);
  expect_panels_at(1.0);
  EXPECT_EQ(sign->owner, nullptr) << "it ended: the core let go of it";
}

TEST_F(LossTest, AnImmediateShowArrivesInOneFrameAndAHideEndsTheSign) {
  add_valet();
  run(screen().show_loss(true, true));
  expect_panels_at(0.0);
  const std::weak_ptr<loss_t> watched = cockpit().loss;
  run(screen().show_loss(false, true));
  EXPECT_TRUE(watched.expired()) << "the immediate hide ends in the frame that ran it";
  expect_panels_at(1.0);
  EXPECT_DOUBLE_EQ(cockpit().loss_factor(), 1.0);
}

TEST_F(LossTest, HidingWithoutASignMakesNone) {
  run(screen().show_loss(false, false));
  EXPECT_TRUE(cockpit().loss.expired());
  EXPECT_DOUBLE_EQ(cockpit().player_panel->loss_factor, 1.0);
}

TEST_F(LossTest, ADpPanelMadeWhileTheSignShowsStartsFromItsLevel) {
  run(screen().show_loss(true, true));
  ASSERT_TRUE(cockpit().dp_panel.expired());
  add_valet();
  ASSERT_FALSE(cockpit().dp_panel.expired());
  EXPECT_EQ(cockpit().dp_panel.lock()->loss_factor, 0.0);
}

}  // namespace loss_test
