#include "battle/logic/capture/capture_kinds.h"

#include <memory>
#include <utility>

#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/gauge_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/resolve/dungeon_draws.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/growth.h"
#include "data/queries.h"
#include "data/tables.h"
#include "data/valet.h"
#include "plib/saturate.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {
namespace capture_kinds_local {

constexpr int32_t kCaptureCode = 11;
enum message_id : int32_t {
  kRefusedText = 116,      // no capture can take the target
  kNotWeakenedText = 117,  // the target is not in a pinch
  kEscapedText = 120,      // the draw failed
  kNoRoomText = 230,       // captured, but the party is full
  kPartyKeptText = 269,    // captured, but the floor keeps the party as it is
};
constexpr uint8_t kValetAlly = 0x02;
constexpr uint8_t kUncapturableFoe = 0x02 | 0x04;  // bosses and rare opponents
constexpr int32_t kNoDefaultLevel = 32767;

// The floor that keeps the party as it is (the floor context's flag).
bool party_kept() { return data::floor_context().floor_flag; }

// The valet's panel, for a valet that has just joined the party.
void add_cockpit(act::action_t& act, int32_t id) {
  const data::valet_t* valet = data::find_valet(id);
  if (!valet) return;
  const data::unit_record_t record = data::find_unit_record(id);
  act.push<act::add_valet_cockpit_t>(id, valet->level, data::is_valet_alive(id),
                                     data::valet_first_stat(id, valet->level), 0,
                                     record ? int32_t{record.default_level()} : kNoDefaultLevel);
}

}  // namespace capture_kinds_local
using namespace capture_kinds_local;

capture_source_t capture_source(participant_t& target) {
  unit::unit_t* unit = target.unit_ptr;
  if (!unit || unit->race_flag()) return {};
  if (ally_flags(*unit) != 0) return {unit->race_id(), {}, unit->race};
  const data::capture_record_t record = find_capture_record(unit->initial_race);
  if (!record) return {};
  return {record.valet(), record, data::find_unit_record(record.valet())};
}

int32_t capture_chance(participant_t& target, const capture_source_t& source) {
  if (!target.unit_ptr || !target.unit_ptr->in_pinch()) return kNotWeakened;
  int32_t& count = data::capture_map().for_write()[source.id];
  count = saturating_increment(count);
  const int32_t attempt = count;
  const int32_t sure_at = source.record.sure_at();
  if (attempt >= sure_at) return kCaptured;
  const double first = source.record.chance_first();
  const double last = source.record.chance_last();
  double p = first;
  if (first != last) {
    // In doubles: a sure_at near the int32 bounds must not overflow.
    const double f = sure_at == 1 ? 1.0 : (attempt - 1.0) / (static_cast<double>(sure_at) - 1.0);
    p = first + (last - first) * f;
  }
  if (p >= 1.0) return kCaptured;
  if (p <= 0.0) return kDrawFailed;
  return chance_on(p, data::dungeon().touch().chance_state()) ? kCaptured : kDrawFailed;
}

int32_t capture_t::cached_test(participant_t& target, const capture_source_t& source) {
  unit::unit_t* unit = target.unit_ptr;
  if (!unit || (ally_flags(*unit) & kValetAlly) || (foe_flags(*unit) & kUncapturableFoe) || !source.record ||
      !source.kind_record)
    return kUncapturable;
  if (const auto it = tested_.find(unit); it != tested_.end()) return it->second;
  const int32_t result = capture_chance(target, source);
  tested_.emplace(unit, result);
  return result;
}

bool capture_t::is_hit(participant_t& target) {
  return cached_test(target, capture_source(target)) == kCaptured;
}

bool capture_t::apply(act::subject_t& subject, participant_t& target) {
  unit::unit_t* unit = target.unit_ptr;
  if (!unit || unit->hp() < 1.0 || !act) return false;
  const capture_source_t source = capture_source(target);
  const int32_t result = cached_test(target, source);
  if (subject.hit < 2 || result != kCaptured) {
    if (subject.hit == 0) subject.hit = 1;
    push_unit_line<4>(*act,
                      result == kNotWeakened    ? kNotWeakenedText
                      : result == kUncapturable ? kRefusedText
                                                : kEscapedText,
                      *unit);
    return false;
  }

  const data::valet_added_t captured = data::capture_valet(source.id);
  if (!captured.valet) {
    if (subject.hit == 0) subject.hit = 1;
    push_unit_line<4>(*act, kRefusedText, *unit);
    return false;
  }
  int32_t joined = 0;
  if (captured.added && data::party_count() < data::kPartyLimit && !party_kept() &&
      !data::in_party(source.id) && data::party_in_valet(source.id).added) {
    joined = source.id;
    // The run's follow-up valet, when it waits for the next floor, waits no more.
    data::unit_ref_t& follow = data::dung2_unit_ref();
    if (follow.id == data::unit_ref_t::kNone) data::packed_level_reset(follow);
  }
  // The resolution takes the enemy off the floor; a second copy of a valet
  // already owned counts as a defeat twice over.
  subject.defeat_count = captured.added ? 1 : 2;
  if (captured.added && joined == 0)
    push_unit_line<4>(*act, party_kept() ? kPartyKeptText : kNoRoomText, *unit);
  if (joined != 0) add_cockpit(*act, joined);
  return true;
}

kind_ptr make_capture_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                           data::skill_record_t item) {
  if (!row || row.type() != kCaptureCode) return nullptr;
  return std::make_unique<capture_t>(act, user, use, row, item);
}

void register_capture(rules_table_t& rules) {
  rules.find_capture_record = [](const void* race) -> const void* {
    return find_capture_record(data::unit_record_t(static_cast<const uint8_t*>(race))).data();
  };
}

}  // namespace plovik::battle::logic
