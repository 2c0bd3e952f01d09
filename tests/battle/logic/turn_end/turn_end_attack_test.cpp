// The attacks of the turn-end effects: a condition's periodic attack row and
// the harmful zone under a unit, each a fixed blow here, reported as losses
// under their own keys; a row of another effect hurts nothing.
#include "battle/unit/lower.h"
#include "turn_end_fixture.h"

namespace turn_end_attack_test {
namespace {

using namespace turn_end_fixture;

constexpr int32_t kSqueezeRow = 0x02800099;
constexpr int32_t kZone = 1014;

// An attack row of a fixed amount with no defence term.
skill_row_t fixed_blow(int32_t id, float amount) {
  skill_row_t row(id);
  row.effect(2).param(0, 0x90).real(1, amount).real(2, 1.0f);
  return row;
}

class TurnEndAttackTest : public TurnEndTest {
 protected:
  logic::turn_end_report_t pass_of(test_unit_t& unit, int32_t mode) {
    logic::turn_end_report_t report;
    logic::turn_end_effects(unit, orders_, nullptr, report, mode);
    return report;
  }
  act::order_list_t orders_;
};

TEST_F(TurnEndAttackTest, APeriodicAttackRowHurtsItsHolderEachPass) {
  struct case_t {
    const char* name;
    int32_t effect;  // of the named row
    int32_t points;
  };
  const case_t cases[] = {{"an attack row", 2, -6}, {"a row of another effect", 3, 0}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    skill_row_t row = fixed_blow(kSqueezeRow, 6.0f);
    row.effect(c.effect);
    set_tables({passive_row(kPlain, 74, kSqueezeRow)}, {condition_row(kPlain)}, {row});
    set_config({});
    test_support::set_battle_texts(report_texts());
    orders_.clear();
    auto unit = put_unit(unit_recipe_t().at({2, 2}).sides(0, 0x01).hp(50.0).condition(kPlain));
    const logic::turn_end_report_t report = pass_of(*unit, logic::kPassiveEffects);
    EXPECT_EQ(report.total, c.points);
    EXPECT_EQ(report.changes.empty(), c.points == 0);
  }
}

TEST_F(TurnEndAttackTest, AZoneUnderTheUnitHitsItAsTheZonesRowOnlyInTheZonePass) {
  set_tables({}, {}, {fixed_blow(kZone, 7.0f)}, {race_row(kZone, 1, 4)});
  set_config({});
  test_support::set_battle_texts(report_texts());
  auto unit = put_unit(unit_recipe_t().at({3, 2}).sides(0, 0x01).hp(50.0));
  plovik::battle::unit::lower_base_init_t init;
  init.owner = mode_.get();
  init.id = 0x40000001;
  init.race = plovik::data::find_unit_record(kZone);
  init.x = 3;
  init.z = 2;
  ASSERT_TRUE(init.race);
  ASSERT_TRUE(mode_->lowers.add(std::make_shared<plovik::battle::unit::lower_t>(init)));

  EXPECT_EQ(pass_of(*unit, logic::kPassiveEffects).total, 0);
  const logic::turn_end_report_t report = pass_of(*unit, logic::kZoneEffects);
  EXPECT_EQ(report.total, -7);
  EXPECT_EQ(report.cause, 4);

  // A unit beside the zone stands outside it.
  auto other = put_unit(unit_recipe_t().at({4, 2}).sides(0, 0x01).hp(50.0));
  EXPECT_EQ(pass_of(*other, logic::kZoneEffects).total, 0);
}

}  // namespace
}  // namespace turn_end_attack_test
