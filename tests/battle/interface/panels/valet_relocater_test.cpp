#include "battle/interface/panels/valet_relocater.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/panels/dp_drawer.h"
#include "battle/interface/panels/panels_fixture.h"
#include "battle/interface/panels/vl_drawer.h"
#include "core/core.h"
#include "data/queries.h"
#include "data/valet.h"
#include "plib/pre_shared.h"

namespace valet_relocater_test {

using namespace plovik::Interface;
using namespace panels_fixture;
using plovik::pre_shared::make_pre_shared;

class RelocaterTest : public PanelsTest {
 protected:
  // A valet's panel made as the cockpit makes one, kept in its map.
  std::shared_ptr<vl_drawer_t> add_valet(unit_id_t unit) {
    auto panel = make_pre_shared<vl_drawer_t>(core(), kValetActor, 5, true, 0, 100, 10.0, 20.0);
    cockpit().valet_panels[unit] = panel;
    return panel;
  }
  std::shared_ptr<valet_relocater_t> relocate(bool immediate) {
    auto relocater = make_pre_shared<valet_relocater_t>(cockpit(), immediate);
    cockpit().relocater = relocater;
    return relocater;
  }
};

TEST_F(RelocaterTest, ValetsOutsideThePartyComeLastInUnitOrder) {
  // Party: 30 then 20; 10 and 5 are valets outside it.
  plovik::data::party_in_valet(30);
  plovik::data::party_in_valet(20);
  const unit_id_t units[] = {5, 10, 20, 30};
  std::vector<std::shared_ptr<vl_drawer_t>> panels;
  for (unit_id_t unit : units) panels.push_back(add_valet(unit));
  relocate(true);
  frames(1);
  // Slots 1 to 4 from the top: 30, 20, 5, 10.
  EXPECT_EQ(panels[3]->matrix->_42, 78.0f);
  EXPECT_EQ(panels[2]->matrix->_42, 104.0f);
  EXPECT_EQ(panels[0]->matrix->_42, 130.0f);
  EXPECT_EQ(panels[1]->matrix->_42, 156.0f);
  for (const auto& panel : panels) EXPECT_EQ(panel->matrix->_41, 0.0f);
}

TEST_F(RelocaterTest, TheDpPanelIsMadeWhenMissingAndPlacedOnTop) {
  cockpit().dp_value = 12;
  relocate(true);
  EXPECT_TRUE(cockpit().dp_panel.expired()) << "nothing before the relocater ends";
  frames(1);
  auto dp = cockpit().dp_panel.lock();
  ASSERT_TRUE(dp);
  EXPECT_TRUE(dp->attached());
  EXPECT_EQ(dp->matrix->_41, 0.0f);
  EXPECT_EQ(dp->matrix->_42, 50.0f);
  EXPECT_EQ(dp->loss_factor, cockpit().loss_factor());
  // No deviltry table: no entries, so the gauge is empty and shows 0.
  EXPECT_EQ(dp->mode, -1);
  EXPECT_EQ(dp->counter.shown(), 0);
  // A later relocation keeps the same panel.
  relocate(true);
  frames(1);
  EXPECT_EQ(cockpit().dp_panel.lock(), dp);
}

TEST_F(RelocaterTest, TheDpTableCountsTheValetsShownInTheNormalLook) {
  auto a = add_valet(1), b = add_valet(2), c = add_valet(3);
  a->set_own_display(false, false);
  b->set_own_display(false, false);
  // c stays in its own-display look.
  relocate(true);
  frames(1);
  auto dp = cockpit().dp_panel.lock();
  ASSERT_TRUE(dp && dp->table);
  EXPECT_EQ(dp->table->a, 2);
  EXPECT_EQ(dp->table->b, 3);
}

TEST_F(RelocaterTest, APendingRelocaterSlidesUnlessItsImmediateFlagIsRaised) {
  auto sliding = add_valet(1);
  relocate(false);
  frames(1);
  // It jumped to the left of its slot and slides in.
  EXPECT_TRUE(sliding->move);
  EXPECT_LT(sliding->matrix->_41, 0.0f);
  EXPECT_EQ(sliding->matrix->_42, 78.0f);
  frames(300);
  EXPECT_EQ(sliding->matrix->_41, 0.0f);

  auto jumping = add_valet(2);
  auto relocater = relocate(false);
  relocater->immediate = true;
  frames(1);
  EXPECT_FALSE(jumping->move);
  EXPECT_EQ(jumping->matrix->_41, 0.0f);
  EXPECT_EQ(jumping->matrix->_42, 104.0f);
}

TEST_F(RelocaterTest, ItPlacesOnceWhenEndedOrDrivenAndNeverWhenTheSceneClears) {
  auto panel = add_valet(1);
  auto relocater = relocate(true);
  std::weak_ptr<valet_relocater_t> watch = relocater;
  relocater->on_drive();  // a driver run reaching it
  relocater.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(panel->matrix->_42, 78.0f);

  auto other = add_valet(2);
  relocate(true);
  core()->owned->clear();  // the scene ends: no placement
  EXPECT_EQ(other->matrix->_42, -100.0f);
}

}  // namespace valet_relocater_test
