// The act action's list of living units: walked over the battle's registry
// when the effect row asks for it, dead and ended units left out.
#include <gtest/gtest.h>

#include <vector>

#include "../../unit/valet_fixture.h"
#include "battle/logic/orders/act_action.h"
#include "support/battle_fixture.h"

namespace living_units_test {
namespace {

using namespace valet_test;
namespace act = plovik::battle::act;

constexpr int32_t kA = 0x101, kB = 0x102, kC = 0x103, kD = 0x104;

class LivingUnitsTest : public ValetTest {
 protected:
  void SetUp() override {
    ValetTest::SetUp();
    mount_tables({valet_row(kA, 50, 50), valet_row(kB, 50, 50), valet_row(kC, 50, 50), valet_row(kD, 50, 50)},
                 {});
  }
  std::vector<uint32_t> living_of(unit::unit_t& user, uint8_t byte77) {
    // The row must outlive the construction below, because the record is made from a pointer into
    // its bytes.
    const battle_fixture::skill_row_t row = battle_fixture::skill_row_t(1).flag(77, byte77);
    const act::action_t action(
        act::user_t(user, false, false), nullptr, false,
        data::skill_record_t(reinterpret_cast<const uint8_t*>(row.row().bytes().data())),
        data::skill_record_t{});
    // The list is copied out, as the action ends with this function.
    return action.valets;
  }
};

TEST_F(LivingUnitsTest, TheRowsBitListsTheLivingRegisteredUnitsInRegistryOrder) {
  data::party_for_write() = {kA, kB, kC, kD};
  valet_ptr a = make_valet(kA, 1), b = make_valet(kB, 2), c = make_valet(kC, 3), d = make_valet(kD, 4);
  // The argument runs from d to a, yet the expected list has a before d, so the walk does not
  // follow the order given here.
  mode->add_valets({d, c, b, a});
  // Two ways to drop out: b stays registered with 0 HP, while c loses its owner and leaves an
  // ended entry behind.
  b->set_hp(0.0, false);
  c.reset();
  // 0x10 is bit 4 alone and 0xEF is every bit but that one. Of four entries a and d are listed,
  // and b remains registered, which makes the three entries counted next.
  EXPECT_EQ(living_of(*a, 0x10), (std::vector<uint32_t>{a->id(), d->id()}));
  EXPECT_EQ(mode->valet_order.size(), 3u) << "the outermost walk erased the ended entry";
  EXPECT_TRUE(living_of(*a, 0xEF).empty()) << "without bit 4 no walk";
  // The depth has to return to 0 after the walk, since erasing ended entries is left to the
  // outermost one.
  EXPECT_EQ(mode->registry_depth, 0);
}

}  // namespace
}  // namespace living_units_test
