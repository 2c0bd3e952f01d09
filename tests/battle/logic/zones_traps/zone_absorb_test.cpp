// The zone laid under the user, the step request after a theft and the
// absorbing of dealt damage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/logic/zones_traps/zones_traps_kinds.h"
#include "zones_traps_fixture.h"

namespace zone_absorb_test {

using namespace zones_traps_fixture;

// Each test builds the small room, places two units, makes one kind with kind_of and runs it with
// apply. kind_of puts the user in parts_[0] and the target in parts_[1], so a test sets up the
// dealt damage or theft on parts_[1] and reads what came back from parts_[0], the units or the
// floor. Orders and log lines gather in act_, which kind_of replaces, so suborders, lines and
// subject_of answer for the latest kind alone.
const std::vector<std::string_view> kRoom = {"#######", "#11111#", "#11111#", "#11111#", "#######"};

skill_row_t zone_row(int32_t race) { return skill_row_t(0x10000350).effect(35).param(0, race); }

TEST_F(ZonesTrapsTest, AZoneOnAFreeCellIsLaidAndLogged) {
  world(kRoom);
  const auto mage = enemy({2, 2});
  const auto target = enemy({4, 2});
  auto kind = kind_of<logic::add_zone_t>(zone_row(kZone), mage, target);
  ASSERT_TRUE(apply(*kind));

  const auto laid = traps();
  ASSERT_EQ(laid.size(), 1u);
  EXPECT_EQ(laid[0]->race_id(), kZone);
  // The corner is the mage's cell {2, 2}, not the target's {4, 2}.
  EXPECT_EQ(laid[0]->corner(), (plovik::horizontal_t<int>{2, 2}));
  ASSERT_EQ(suborders<act::discard_object_t<3>>().size(), 1u);
  EXPECT_NE(suborders<act::discard_object_t<3>>()[0]->object, nullptr) << "the figures wait for the order";
  EXPECT_EQ(lines<4>(), std::vector<std::string>{"[ff8000]Imp[] spreads mist[]."});
  // The hit test answers for the target as it did before the zone lay there.
  EXPECT_TRUE(kind->is_hit(*parts_[1]));
}

TEST_F(ZonesTrapsTest, AZoneOnATrapFailsAndNamesTheTrap) {
  world(kRoom);
  const auto mage = enemy({2, 2});
  const auto target = enemy({4, 2});
  ASSERT_NE(mode_->add_trap(plovik::data::find_unit_record(kSpikes), {2, 2}, 0, 0, {}, false), nullptr);
  auto kind = kind_of<logic::add_zone_t>(zone_row(kZone), mage, target);
  // Asked before apply: the target's own cell is free, yet the trap under the user already turns
  // the answer to false.
  EXPECT_FALSE(kind->is_hit(*parts_[1]));
  EXPECT_FALSE(apply(*kind));

  // The one trap left is the Spikes placed above; no zone joined it.
  EXPECT_EQ(traps().size(), 1u);
  EXPECT_TRUE(suborders<act::discard_object_t<3>>().empty());
  EXPECT_EQ(lines<4>(), std::vector<std::string>{"[40ff40]Spikes[][] lies here."});
}

TEST_F(ZonesTrapsTest, AZoneOfAnUnknownRaceLaysNothing) {
  world(kRoom);
  const auto mage = enemy({2, 2});
  const auto target = enemy({4, 2});
  // This race is not among the unit rows world() writes, so there is no record to lay.
  auto kind = kind_of<logic::add_zone_t>(zone_row(0x01000999), mage, target);
  EXPECT_FALSE(apply(*kind));
  EXPECT_TRUE(traps().empty());
  EXPECT_TRUE(act_->orders.empty()) << "nothing lies under the user to name";
}

TEST_F(ZonesTrapsTest, AStepIsRequestedOnlyAfterSomethingWasTaken) {
  world(kRoom);
  const auto thief = enemy({2, 2});
  const auto victim = enemy({3, 2});
  const struct {
    uint8_t item;
    uint8_t money;
    uint8_t again;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  for (const auto& c : cases) {
    // kind_of makes new participants for each case, so neither the taken flags nor again carry
    // over from the case before.
    auto kind = kind_of<logic::req_step_t>(skill_row_t(0x10000380).effect(38), thief, victim);
    parts_[1]->item_taken = c.item;
    parts_[1]->money_taken = c.money;
    // apply succeeds even when nothing was taken; only again tells the cases apart.
    EXPECT_TRUE(apply(*kind));
    EXPECT_EQ(parts_[0]->again, c.again) << int{c.item} << int{c.money};
  }
}

// The share of the damage goes into real 0 and p1 into parameter 0, where zero refuses a fallen
// target.
skill_row_t absorb_row(float share, int32_t p1 = 1) {
  return skill_row_t(0x10000420).effect(42).param(0, p1).real(0, share);
}

TEST_F(ZonesTrapsTest, AbsorbingATenthOfFiveDrainsOneAndLogsTheSumOnce) {
  world(kRoom);
  const auto vampire = enemy({2, 2});
  vampire->hp_value = 40.0;
  const auto victim = enemy({3, 2});
  auto kind = kind_of<logic::absorb_t>(absorb_row(0.1f), vampire, victim);
  // A tenth of 5 is 0.5, which is raised to 1, so the vampire goes from 40 to 41.
  parts_[1]->total = 5.0;
  ASSERT_TRUE(apply(*kind));
  EXPECT_DOUBLE_EQ(vampire->hp_value, 41.0) << "never less than 1";
  EXPECT_DOUBLE_EQ(kind->absorbed, 1.0);
  EXPECT_DOUBLE_EQ(parts_[0]->total, 1.0);

  // A second target: half of 9 is 4 after flooring.
  parts_[1]->total = 45.0;
  // A tenth of 45 is 4.5, floored to 4, so the vampire goes from 41 to 45.
  ASSERT_TRUE(apply(*kind));
  EXPECT_DOUBLE_EQ(vampire->hp_value, 45.0);
  const auto& shown = logic::subject_of(*act_, *vampire).hp_delta;
  ASSERT_NE(shown, nullptr);
  // The shown change adds up over both targets: 1 + 4 = 5.
  EXPECT_DOUBLE_EQ(shown->change, 5.0);

  EXPECT_TRUE(lines<4>().empty()) << "the line waits for the end of the use";
  auto all_parts = all();
  // after_compute writes the sum and sets it back to zero, which is why the second call below adds
  // no line.
  kind->after_compute(all_parts, true);
  EXPECT_EQ(lines<4>(), std::vector<std::string>{"[ff8000]Imp[] drains 5[]."});
  EXPECT_DOUBLE_EQ(kind->absorbed, 0.0);
  kind->after_compute(all_parts, true);
  EXPECT_EQ(lines<4>().size(), 1u) << "the sum is logged once";
}

TEST_F(ZonesTrapsTest, AbsorbingIsRefused) {
  constexpr int32_t kStatue = 0x01000904;
  record_t statue = race_row(kStatue, 1);
  statue.set(plovik::data::unit_layout::flags, uint8_t{0x02}, 2);  // the object flag
  // The configuration repeats the default of world(), since the extra unit rows can only be passed
  // after it.
  world(kRoom, {{180, kSpikes}, {181, 1.0}}, {statue});
  const auto vampire = enemy({2, 2});
  const auto victim = enemy({3, 2});
  const struct {
    const char* why;
    int32_t hit;
    double dealt;
    double victim_hp;
    int32_t p1;
    bool object;
    bool absorbs;
  } cases[] = {
      {"evaded", 1, 5.0, 50.0, 1, false, false},
      {"nothing dealt", 2, 0.0, 50.0, 1, false, false},
      {"an object", 2, 5.0, 50.0, 1, true, false},
      {"a fallen target with P1 = 0", 2, 5.0, 0.0, 0, false, false},
      {"a fallen target with P1 = 1", 2, 5.0, 0.0, 1, false, true},
      {"a living target with P1 = 0", 2, 5.0, 50.0, 0, false, true},
  };
  for (const auto& c : cases) {
    // Both units are shared by all cases, so their health is set anew; otherwise an absorbing case
    // would raise the start of the next.
    vampire->hp_value = 10.0;
    victim->hp_value = c.victim_hp;
    victim->race = plovik::data::find_unit_record(c.object ? kStatue : race_of_size(1));
    auto kind = kind_of<logic::absorb_t>(absorb_row(0.5f, c.p1), vampire, victim);
    // This must follow kind_of, which starts a new action and sets the target's hit to 2.
    logic::subject_of(*act_, *victim).hit = c.hit;
    parts_[1]->total = c.dealt;
    EXPECT_EQ(apply(*kind), c.absorbs) << c.why;
    // Half of 5 is 2.5, floored to 2, hence 12.
    EXPECT_DOUBLE_EQ(vampire->hp_value, c.absorbs ? 12.0 : 10.0) << c.why;
  }
}

}  // namespace zone_absorb_test
