// The player's fall in the battle result: the killer's side bits, the reason
// marks, the stand-in killers that name nobody, and a result written once.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/unit/player_unit.h"
#include "defeat_fixture.h"

namespace player_defeat_test {

using namespace defeat_fixture;
namespace data = plovik::data;

class PlayerDefeatTest : public DefeatTest {
 protected:
  // The player is built from its race record and entered in the mode's units under its own id. The
  // cases therefore differ only in killer, reason and remembered record.
  void SetUp() override {
    DefeatTest::SetUp();
    const unit::unit_init_t init = unit::unit_init_t::from_args(
        mode_.get(), mode_->object_counter.get(), data::find_unit_record(race_of_size(1)), 1, 1, 4,
        unit::type_word::kPlayer, {1u, 2u, 3u, 4u});
    player = std::make_shared<unit::player_unit_t>(init);
    mode_->units[player->id()] = player;
  }
  // The result word's bytes: flags, sacrifice, present.
  static uint32_t word(uint32_t flags, uint32_t sacrifice, uint32_t present) {
    // For example, word(0x14, 0, 1) is 0x00010014.
    return flags | sacrifice << 8 | present << 16;
  }

  std::shared_ptr<unit::player_unit_t> player;
};

TEST_F(PlayerDefeatTest, KillerSidesAndReasonsMakeTheFlagByte) {
  // A gone foe is a real unit that was taken off the floor before the fall is recorded, unlike
  // none, where no unit is passed.
  enum killer_t { kNone, kFoe, kOwnHand, kGoneFoe };
  struct case_t {
    const char* name;
    killer_t killer;
    uint8_t ally;
    uint8_t foe;
    int32_t reason;
    int32_t value;
    uint32_t result_word;
  };
  // Hostile gives 0x04, rare 0x08 and boss 0x10, a valet killer 0x02, the player itself 0x01.
  // Reason 1 adds 0x20 and reason 3 adds 0x80. 0x40 marks that no outside killer is named, by
  // reason 2, by nobody or by the own hand. A rare hostile with reason 3 is thus 0x04 + 0x08 +
  // 0x80 = 0x8C.
  const std::vector<case_t> cases = {
      {"a hostile boss", kFoe, 0x00, 0x03, 0, kKillerRace, word(0x14, 0, 1)},
      {"a rare hostile, reason 3 keeps bits 0-5", kFoe, 0x00, 0x05, 3, kKillerRace, word(0x8C, 0, 1)},
      {"a valet, reason 1 marks bit 5", kFoe, 0x06, 0x00, 1, kKillerRace, word(0x22, 0, 1)},
      {"reason 2 marks no outside killer", kFoe, 0x00, 0x01, 2, kKillerRace, word(0x44, 0, 1)},
      {"reason 4 marks the sacrifice byte", kNone, 0x00, 0x00, 4, 0, word(0x00, 1, 0)},
      {"nobody", kNone, 0x00, 0x00, 0, 0, word(0x40, 0, 0)},
      {"the player's own hand", kOwnHand, 0x00, 0x00, 0, race_of_size(1), word(0x41, 0, 1)},
      {"a killer no longer on the floor", kGoneFoe, 0x00, 0x01, 0, kKillerRace, word(0x04, 0, 0)},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // A recorded result is not overwritten, so without this reset every later case would read the
    // first one's values.
    data::result_section().reset();
    auto killer = add_enemy(c.foe, {6, 6}, kKillerRace);
    killer->type |= c.ally;
    // Only the mode forgets the unit; the local pointer keeps it alive. Its race and side are
    // still recorded, but the present byte stays 0.
    if (c.killer == kGoneFoe) mode_->units.erase(killer->id());
    // The cast gives the two branches a common type, since the player and the killer are different
    // classes derived from the unit.
    unit::unit_t* const felled_by = c.killer == kNone      ? nullptr
                                    : c.killer == kOwnHand ? static_cast<unit::unit_t*>(player.get())
                                                           : killer.get();
    logic::record_player_defeat(felled_by, *player, c.reason, nullptr);
    EXPECT_EQ(data::result().result, 3);
    EXPECT_EQ(data::result().value, c.value);
    EXPECT_EQ(data::result().flags, c.result_word);
  }
}

TEST_F(PlayerDefeatTest, ARememberedKillerNamesItsRaceUnlessItIsAStandIn) {
  struct case_t {
    int32_t race;
    int32_t value;
    uint32_t flags;
  };
  // Side word: a hostile rare foe (foe bits 0 and 2).
  const std::vector<case_t> cases = {{kKillerRace, kKillerRace, 0x0C},
                                     {20, 0, 0x4C},
                                     {30, 0, 0x4C},
                                     {race_of_size(1), race_of_size(1), 0x4C}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.race);
    data::result_section().reset();
    // The foe byte is the second byte of the side word, so 0x0500 is foe 0x05: hostile 0x04 and
    // rare 0x08 make the 0x0C.
    const logic::killer_record_t remembered{c.race, 0x0500};
    logic::record_player_defeat(nullptr, *player, 0, &remembered);
    EXPECT_EQ(data::result().value, c.value);
    EXPECT_EQ(data::result().flags, c.flags);
  }
}

TEST_F(PlayerDefeatTest, TheFirstFallIsKeptAndTheSacrificeStateShows) {
  logic::defeat_links().sacrifice_active = [](plovik::battle::system_t::implement_t&) { return true; };
  auto killer = add_enemy(0x01, {6, 6}, kKillerRace);
  logic::record_player_defeat(killer.get(), *player, 0, nullptr);
  // This second fall has no killer and another reason. Had it been written, the value would be 0
  // and the flags would differ, so the checks below show that the first one stands.
  logic::record_player_defeat(nullptr, *player, 1, nullptr);
  EXPECT_EQ(data::result().value, kKillerRace);
  // The active sacrifice state appears as 2 in the middle byte, where reason 4 puts 1.
  EXPECT_EQ(data::result().flags, word(0x04, 2, 1));
  EXPECT_FALSE(data::result_section().present) << "marked for the next save";
}

}  // namespace player_defeat_test
