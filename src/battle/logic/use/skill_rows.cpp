/*
 * Puts a skill's effect rows into resolution order and decides from a row's byte 72 which units it
 * may apply to.
 */
#include "battle/logic/use/skill_rows.h"

#include <algorithm>

#include "battle/logic/relation/relation.h"
#include "data/tables.h"

namespace plovik::battle::logic {
namespace {

constexpr int kFirstByte = 81 - 76;
constexpr uint8_t kFirstBit = 0x20;

}  // namespace

std::vector<data::skill_record_t> skill_rows(data::skill_record_t skill) {
  std::vector<data::skill_record_t> rows;
  if (!skill) return rows;
  const auto found = data::skill_rows(skill.id());
  rows.reserve(found.size() + 1);
  for (size_t i = 0; i < found.size(); ++i) rows.push_back(found[i]);
  // The table gives file order already; the flagged rows move ahead stably.
  const auto own = std::stable_partition(rows.begin(), rows.end(), [](data::skill_record_t row) {
    return (row.flags(kFirstByte) & kFirstBit) != 0;
  });
  // The partition returns the end of the flagged block, and the skill goes in there: with B and D
  // flagged, A, B, C, D becomes B, D, skill, A, C.
  rows.insert(own, skill);
  return rows;
}

bool filter_accepts(uint8_t filter, uint8_t ally_flags, uint8_t foe_flags) {
  if ((filter & 0x7E) == 0) return true;
  // Hostile classes 0 and 1 are foe_flags bits 0 (hostile) and 1 (boss).
  const bool member = ((filter & 0x02) && (ally_flags & 0x01)) || ((filter & 0x04) && (ally_flags & 0x02)) ||
                      ((filter & 0x08) && (foe_flags & 0x01)) || ((filter & 0x10) && (foe_flags & 0x02)) ||
                      ((filter & 0x20) && ((ally_flags & 0x04) || (foe_flags & 0x04)));
  // Filter 0x03 takes only the player, and 0x02 everyone but the player. Bit 6 names no class yet
  // turns the test on, so 0x41 rejects every unit while 0x40 accepts every unit.
  return (filter & 0x01) ? member : !member;
}

bool filter_accepts(data::skill_record_t row, const unit::unit_t& unit) {
  return filter_accepts(row.flag72(), ally_flags(unit), foe_flags(unit));
}

}  // namespace plovik::battle::logic
