// An actor's aura slots: the class each kind makes and the strength it
// takes, the kinds that make nothing, merging the aura requests of the
// conditions, the facade's command, the auras a record and an initialiser
// start, and a changed figure wearing its auras again.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "auras_fixture.h"
#include "battle/interface/auras/auras.h"
#include "battle/interface/screen/screen.h"
#include "core/driver/driver.h"

namespace aura_slots_test {

using auras_fixture::AuraFixture;
using namespace plovik::Interface;

using AuraSlots = AuraFixture;

// The aura's own strength, whichever branch of the tree it is.
float strength_of(const base_aura_t* aura) {
  // The two branches keep separate strength members, so each cast is tried in turn. A null aura
  // fails both casts and lands in the failure below.
  if (const auto* pulse = dynamic_cast<const pulse_aura_t*>(aura)) return pulse->strength;
  if (const auto* resident = dynamic_cast<const resident_aura_t*>(aura)) return resident->strength;
  // ADD_FAILURE does not leave the function, so a value must still be returned. The -1 matches no
  // strength these tests expect, which are all 0 or more.
  ADD_FAILURE() << "an aura of no known branch";
  return -1.0f;
}

TEST_F(AuraSlots, EachKindMakesItsClassAtTheGivenStrength) {
  struct row_t {
    int32_t kind;
    std::string name;
    std::function<bool(const base_aura_t*)> is;
  };
  const std::vector<row_t> rows = {
      {1, "smoke", [](const base_aura_t* a) { return dynamic_cast<const smoke_aura_t*>(a) != nullptr; }},
      {2, "watery", [](const base_aura_t* a) { return dynamic_cast<const watery_aura_t*>(a) != nullptr; }},
      {3, "second smoke",
       [](const base_aura_t* a) { return dynamic_cast<const smoke2_aura_t*>(a) != nullptr; }},
      {4, "twinkle", [](const base_aura_t* a) { return dynamic_cast<const twinkle_aura_t*>(a) != nullptr; }},
      {5, "red", [](const base_aura_t* a) { return dynamic_cast<const red_aura_t*>(a) != nullptr; }},
      {6, "pulses of kind 4",
       [](const base_aura_t* a) { return dynamic_cast<const pulse2_aura_t<4, 39>*>(a) != nullptr; }},
      {7, "pulses of kind 1",
       [](const base_aura_t* a) { return dynamic_cast<const pulse2_aura_t<1, 40>*>(a) != nullptr; }},
  };
  // One figure wears all seven kinds at once, so each slot has to be filled without disturbing the
  // others.
  const auto actor = figure(4);
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    // Each kind gets a strength of its own, from 0.5 for kind 1 to 3.5 for kind 7, so an aura left
    // with its neighbour's strength would fail.
    const float strength = 0.5f * static_cast<float>(row.kind);
    actor->set_aura(row.kind, strength, true);
    const base_aura_t* aura = actor->auras[static_cast<size_t>(row.kind)].get();
    ASSERT_NE(aura, nullptr);
    EXPECT_TRUE(row.is(aura));
    EXPECT_FLOAT_EQ(strength_of(aura), strength);
    EXPECT_FLOAT_EQ(actor->last_aura_strength, strength);
  }
  for (const int32_t kind : {6, 7}) {
    // aura_of throws unless the cast succeeds, so both instantiations must be reachable as
    // pulse2_aura_t<0, 0>. Code that does not know the template arguments can then still read
    // particle_kind.
    const auto& pulses = aura_of<pulse2_aura_t<0, 0>>(*actor, kind);
    EXPECT_EQ(pulses.particle_kind, kind == 6 ? 4 : 1);
  }
  // Off empties the slot and leaves the last strength.
  actor->set_aura(3, 9.0f, false);
  EXPECT_FALSE(actor->auras[3]);
  // 3.5 comes from kind 7, the last one put on in the loop; the 9.0 passed along with the
  // switch-off is ignored.
  EXPECT_FLOAT_EQ(actor->last_aura_strength, 3.5f);
}

TEST_F(AuraSlots, KindZeroAndKindsOutsideTheSlotsMakeNoAura) {
  const auto actor = figure(4);
  actor->set_aura(0, 3.0f, true);
  EXPECT_FLOAT_EQ(actor->last_aura_strength, 3.0f) << "kind 0 still counts as the last aura set";
  // 8 and 9 lie past the last slot and -1 before the first. The strength of 5 differs from the 3
  // set above, so a stray update of the last strength would show.
  for (const int32_t kind : {8, 9, -1}) actor->set_aura(kind, 5.0f, true);
  EXPECT_FLOAT_EQ(actor->last_aura_strength, 3.0f) << "other kinds are ignored altogether";
  for (const auto& slot : actor->auras) EXPECT_FALSE(slot);
  // 30 frames of 1/64 s are about 0.47 s, longer than the slowest pulse period of 0.3 s, so a
  // pulsing aura made by mistake would have burst by now.
  frames(30);
  EXPECT_TRUE(recorder.bursts.empty());
  EXPECT_TRUE(recorder.made.empty());
}

TEST_F(AuraSlots, RequestsKeepTheStrongestOfEachKindAndDropKindsNoLongerAskedFor) {
  const auto actor = figure(4);
  // Kind 1 is asked for twice and keeps the larger of 0.5 and 2.0. Kind 6 is raised from -3 to 0
  // yet still gets its aura, and kind 9 has no slot but must do no harm to the rest of the list.
  actor->set_conditions({1}, {{1, 0.5f}, {1, 2.0f}, {5, 1.0f}, {6, -3.0f}, {9, 1.0f}});
  EXPECT_FLOAT_EQ(aura_of<smoke_aura_t>(*actor, 1).strength, 2.0f);
  EXPECT_FLOAT_EQ(aura_of<red_aura_t>(*actor, 5).strength, 1.0f);
  EXPECT_FLOAT_EQ((aura_of<pulse2_aura_t<4, 39>>(*actor, 6).strength), 0.0f) << "at least 0";
  // Only the address is kept, for the comparison below. The next call may release this aura, so
  // the pointer must not be dereferenced after it.
  const base_aura_t* red = actor->auras[5].get();

  actor->set_conditions({1}, {{5, 1.0f}});
  EXPECT_FALSE(actor->auras[1]) << "no longer requested";
  EXPECT_FALSE(actor->auras[6]);
  ASSERT_TRUE(actor->auras[5]);
  EXPECT_NE(actor->auras[5].get(), red) << "a kind still requested is made again";
  EXPECT_FLOAT_EQ(aura_of<red_aura_t>(*actor, 5).strength, 1.0f);

  // An aura put on by hand is not one the conditions asked for: they leave
  // it.
  actor->set_aura(2, 1.0f, true);
  // An empty list withdraws what the conditions asked for before, here kind 5. Slots have to be
  // told apart by who filled them, not merely by being absent from the list.
  actor->set_conditions({1}, {});
  EXPECT_FALSE(actor->auras[5]);
  EXPECT_TRUE(actor->auras[2]);
}

TEST_F(AuraSlots, TheFacadesCommandPutsTheAuraOnAndOff) {
  const auto actor = figure(4);
  // The command does its work only once a driver runs it, and a single frame must be enough to
  // finish it. The ASSERT inside leaves just this lambda, not the whole test.
  auto run = [this](const interface_t::command_t& command) {
    ASSERT_TRUE(command);
    EXPECT_FALSE(command->is_started()) << "made unstarted";
    plovik::driver::push(harness().screen().driver_a(), command);
    frame();
    EXPECT_TRUE(command->is_finished());
  };
  run(harness().screen().change_aura(4, {6, 2.0f}, true));
  EXPECT_FLOAT_EQ((aura_of<pulse2_aura_t<4, 39>>(*actor, 6).strength), 2.0f);
  run(harness().screen().change_aura(4, {6, 2.0f}, false));
  EXPECT_FALSE(actor->auras[6]);
  // A command for an unknown unit is still made and still finishes, so it cannot hold up the
  // driver; the only figure present stays bare.
  run(harness().screen().change_aura(77, {1, 1.0f}, true));  // no such figure
  for (const auto& slot : actor->auras) EXPECT_FALSE(slot);
}

TEST_F(AuraSlots, ARecordsAurasTakeTheInitialisersStrength) {
  unit_actor_init_t init(6, auras_fixture::kAuraRow, 7, {2, 3}, false, 0.0);
  // value_a names one more aura kind, and value_b is the strength shared by that aura and those
  // started by the row's flags.
  init.value_a = 5;
  init.value_b = 0.5f;
  const auto actor = body().add_actor(&init);
  ASSERT_TRUE(actor);
  EXPECT_FLOAT_EQ(aura_of<red_aura_t>(*actor, 5).strength, 0.5f);
  EXPECT_FLOAT_EQ(aura_of<smoke_aura_t>(*actor, 1).strength, 0.5f);
  EXPECT_FLOAT_EQ(aura_of<smoke2_aura_t>(*actor, 3).strength, 0.5f);
  EXPECT_FLOAT_EQ(aura_of<twinkle_aura_t>(*actor, 4).strength, 0.5f);
  // Kind 5 came from the initialiser and kinds 1, 3 and 4 from the row's flags; together with
  // these four empty slots, all eight are accounted for.
  for (const int32_t kind : {0, 2, 6, 7}) EXPECT_FALSE(actor->auras[static_cast<size_t>(kind)]);
}

TEST_F(AuraSlots, AChangedFigureWearsItsAurasAgainAtTheLastStrength) {
  const auto actor = figure(4);
  actor->set_aura(1, 2.0f, true);
  actor->set_aura(4, 1.5f, true);
  actor->set_aura(7, 0.5f, true);
  // Taking kind 7 off leaves the last strength at 0.5, not 0, and that is the value the remaining
  // auras are made with after the change.
  actor->set_aura(7, 0.0f, false);
  const base_aura_t* smoke = actor->auras[1].get();
  // The twinkle is the newest effect made so far, so it sits at index effects - 1 and its
  // replacement at index effects.
  const size_t effects = recorder.made.size();

  // Changing the row re-makes the auras in the filled slots. Their own strengths of 2.0 and 1.5
  // are not carried over.
  actor->change_actor(actor_rows::kSprite, 1.0f, 0);
  ASSERT_EQ(actor->actor_kind, actor_rows::kSprite);
  EXPECT_NE(actor->auras[1].get(), smoke);
  // The last strength set, even by an aura taken off since.
  EXPECT_FLOAT_EQ(aura_of<smoke_aura_t>(*actor, 1).strength, 0.5f);
  EXPECT_FLOAT_EQ(aura_of<twinkle_aura_t>(*actor, 4).strength, 0.5f);
  EXPECT_FALSE(actor->auras[7]) << "a slot emptied before is not re-made";
  ASSERT_EQ(recorder.made.size(), effects + 1) << "the twinkle made its effect anew";
  EXPECT_TRUE(recorder.made[effects - 1]->deleted) << "and let the old one go";
}

}  // namespace aura_slots_test
