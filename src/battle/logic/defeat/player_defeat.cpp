// The player's fall written into the latest battle result: who or what
// felled the player and why, once per battle.
#include <cstdint>

#include "battle/logic/defeat/defeat_accounting.h"
#include "battle/logic/relation/relation.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/player_unit.h"
#include "data/game_state.h"

namespace plovik::battle::logic {
namespace {

constexpr int32_t kFellResult = 3;
constexpr uint32_t kNoOutsideKiller = 0x40;  // flag bit 6
constexpr uint32_t kReasonMark5 = 0x20;      // flag bit 5
constexpr uint32_t kReasonMark7 = 0x80;      // flag bit 7
constexpr uint32_t kSacrificeState = 2;      // the sacrifice byte while the state is active
// The result word holds the flag byte, then the sacrifice byte, then the
// byte that tells whether the killer is still on the floor.
constexpr int kSacrificeShift = 8;
constexpr int kPresentShift = 16;

// The killer's side bits: ally bits 0 and 1, foe bit 0, foe bit 2, foe bit 1.
uint32_t side_bits(uint8_t ally, uint8_t foe) {
  return (ally & 0x01u) | (ally & 0x02u) | (foe & 0x01u) << 2 | (foe >> 2 & 0x01u) << 3 |
         (foe >> 1 & 0x01u) << 4;
}

// Race ids of the program's own stand-ins, never named as a killer.
bool is_stand_in(int32_t id) { return id == 10 || id == 20 || id == 30; }

}  // namespace

defeat_links_t& defeat_links() {
  static defeat_links_t links;
  return links;
}

void record_player_defeat(unit::unit_t* killer, unit::player_unit_t& player, int32_t reason,
                          const killer_record_t* killer_record) {
  if (data::result().result != -1) return;
  system_t::implement_t* const battle = player.owner;
  const bool present = killer && battle && battle->units.count(killer->id()) != 0;
  const auto& sacrifice_active = defeat_links().sacrifice_active;
  uint32_t sacrifice = battle && sacrifice_active && sacrifice_active(*battle) ? kSacrificeState : 0;

  uint32_t flags = kNoOutsideKiller;
  int32_t value = 0;
  if (killer) {
    flags = side_bits(ally_flags(*killer), foe_flags(*killer)) | (killer == &player ? kNoOutsideKiller : 0);
    value = killer->race_id();
  } else if (killer_record) {
    const auto ally = static_cast<uint8_t>(killer_record->sides);
    const auto foe = static_cast<uint8_t>(killer_record->sides >> 8);
    flags = side_bits(ally, foe) | (killer_record->race_id == player.race_id() ? kNoOutsideKiller : 0);
    value = killer_record->race_id;
  }
  if (is_stand_in(value)) {
    value = 0;
    flags |= kNoOutsideKiller;
  }
  switch (reason) {
    case 1:
      flags = (flags & ~kNoOutsideKiller) | kReasonMark5;
      break;
    case 2:
      flags |= kNoOutsideKiller;
      break;
    case 3:
      flags = (flags & 0x3Fu) | kReasonMark7;
      break;
    case 4:
      sacrifice |= 0x01;
      flags &= ~kNoOutsideKiller;
      break;
    default:
      break;
  }
  data::battle_result_t& result = data::result_section().for_write();
  result.result = kFellResult;
  result.value = value;
  result.flags = (flags & 0xFFu) | sacrifice << kSacrificeShift | (present ? 1u : 0u) << kPresentShift;
}

}  // namespace plovik::battle::logic
