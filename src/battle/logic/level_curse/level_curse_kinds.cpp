// The factory entry of codes 8, 9 and 36, their shared helpers, the chance
// test of the bag kinds and the curse's verdict for the decisions.
#include "battle/logic/level_curse/level_curse_kinds.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/level_curse/kind_lines.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/resolve/dungeon_draws.h"
#include "data/dungeon.h"
#include "data/inventory.h"

namespace plovik::battle::logic {
namespace level_curse_lines {

void log_plain(act::action_t& act, int32_t id) { push_message_line<4>(act, message_t(id, 0)); }

void log_item(act::action_t& act, int32_t id, data::item_t& item) {
  message_t message(id, 0);
  message.replace_text(placeholder_item, item.display_name(), nullptr);
  push_message_line<4>(act, message);
}

// The limit is one whole point: a unit at 0.5 hit points counts as fallen.
bool open_target(const participant_t& target) {
  unit::unit_t* unit = target.unit_ptr;
  return unit && unit->hp() >= 1.0 && !unit->race_flag();
}

// The draw happens on the first question only. If is_hit is asked again for the same unit in this
// use, the memo answers, so the result cannot flip and the dungeon engine does not advance twice.
bool remembered_chance(has_is_hit_t& kind, participant_t& target, data::skill_record_t row) {
  // try_emplace leaves an existing entry alone and reports through fresh whether this one is new;
  // the false is a placeholder until the draw replaces it.
  const auto [entry, fresh] = kind.memo.try_emplace(target.unit_ptr, false);
  if (fresh) entry->second = row_chance(row, target) == kCheckPassed;
  return entry->second;
}

size_t pick_index(size_t count) {
  // A reference, so the draw advances the state held in the dungeon record itself.
  uint32_t& state = data::dungeon().touch().pick_state();
  // The upper bound is the last index: 5 candidates give 0 to 4. A count of 0 would ask for 0 to
  // -1, so callers rule out an empty list first.
  return static_cast<size_t>(between_on(0, static_cast<int32_t>(count) - 1, state));
}

}  // namespace level_curse_lines

namespace level_curse_local {

enum effect_code : int32_t { kLevelCode = 8, kCurseCode = 9, kAppraiseCode = 36 };

constexpr uint8_t kPlayerBit = 0x01;
constexpr uint8_t kValetBit = 0x02;

}  // namespace level_curse_local
using namespace level_curse_local;

int32_t row_chance(data::skill_record_t row, const participant_t& target) {
  const double p = row.real_param(0);
  // NaN needs its own test because it compares false with everything and would otherwise fall
  // through to the draw. Chances of 1 or more, or 0 or less, are settled without touching an
  // engine.
  if (std::isnan(p) || p >= 1.0) return kCheckPassed;
  if (p <= 0.0) return kCheckFailed;
  const dungeon_stream stream = target.rank == 0 ? dungeon_stream::release_low : dungeon_stream::release_high;
  return dungeon_chance(p, stream) ? kCheckPassed : kCheckFailed;
}

// Without the player bit, the target is worth it only if the valet bit is clear too. With it,
// unsealing always counts, and sealing counts only while the target wears a piece not yet sealed.
bool curse_helps(unit::unit_t& target, data::skill_record_t row) {
  const uint8_t sides = ally_flags(target);
  if (!(sides & kPlayerBit)) return !(sides & kValetBit);
  if (row.int_param(0) == 0) return true;
  const int32_t wearer = target.race_id();
  const data::inventory_t& bag = data::bag();
  return std::any_of(bag.begin(), bag.end(), [wearer](const data::item_t& item) {
    return item.is_worn() && item.owner() == wearer && !item.is_sealed();
  });
}

int32_t curse_worth(unit::unit_t&, unit::unit_t& target, data::skill_record_t row) {
  return curse_helps(target, row) ? 0 : 2;
}

kind_ptr make_level_curse_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                               data::skill_record_t item) {
  if (!row) return nullptr;
  switch (row.type()) {
    case kLevelCode:
      return std::make_unique<level_t>(act, user, use, row, item);
    case kCurseCode:
      return std::make_unique<curse_t>(act, user, use, row, item);
    case kAppraiseCode:
      return std::make_unique<appraise_t>(act, user, use, row, item);
    default:
      return nullptr;
  }
}

// Only code 9 gets an evaluator here; codes 8 and 36 get none.
void register_level_curse(rules_table_t&) { set_evaluator(kCurseCode, &curse_worth); }

}  // namespace plovik::battle::logic
