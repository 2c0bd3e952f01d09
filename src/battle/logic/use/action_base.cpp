/*
 * Supplies the default behaviour of the rule kinds and the shared steps they run on a use: the
 * shield test, gauge changes, and keeping a held partner beside its holder. Writing a gauge and
 * recording it are separate: set_gauge changes the unit or the player, while change_gauge only
 * fills the act's subject record. A partner that follows its holder is moved first and reported
 * afterwards through a callback, which within an action stores the new area in the act and lists
 * the unit with the battle.
 */
#include "battle/logic/use/action_base.h"

#include <limits>

#include "battle/logic/orders/act_action.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/use/use_ids.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/player_points.h"
#include "battle/unit/unit.h"
#include "data/battle/btConfig.h"
#include "stratum/grid/directions.h"

namespace plovik::battle::logic {
namespace {

constexpr int32_t kShieldPassive = 101;
// flags() counts from byte 76 of the record, so byte 80 is index 4 and byte 79 is index 3.
constexpr int kShieldByte = 80 - 76;
constexpr uint8_t kShieldBit = 0x20;
constexpr int kWaiverByte = 79 - 76;
constexpr uint8_t kWaiverBit = 0x01;
enum : int32_t { kSetHp = 21, kSetMp = 22, kSetTp = 23, kSetDp = 24 };

// The placement of a unit of the partner's size on open, unit-free floor.
placement_t unit_placement(const unit::unit_t& unit) {
  placement_t request;
  request.record = unit.race.data();
  request.size = unit.size;
  request.kind = 1;
  return request;
}

void move_to(unit::unit_t& unit, horizontal_t<int> cell) {
  // The far corner is exclusive: a unit of size 2 moved to (4, 7) gets the cells {4, 7, 6, 9}.
  unit.cells = {cell.x, cell.y, cell.x + unit.size, cell.y + unit.size};
}

}  // namespace

// The battle is reached through the user's unit, so system stays null when there is no user or the
// user has no unit.
action_t::action_t(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                   data::skill_record_t item)
    : system(user && user->unit_ptr ? user->unit_ptr->owner : nullptr),
      act(act),
      user(user),
      use(use),
      row(row),
      item(item) {}

action_t::~action_t() = default;

bool action_t::apply(act::subject_t&, participant_t&) { return false; }

bool action_t::run(act::subject_t& subject, participant_t& target, participant_list_t&) {
  return apply(subject, target);
}

bool action_t::shielded(const participant_t& target) const {
  if (!target.unit_ptr || !target.unit_ptr->has_passive(kShieldPassive)) return false;
  if (!(row.flags(kShieldByte) & kShieldBit)) return false;
  if (use && use->record && (use->record.flags(kWaiverByte) & kWaiverBit)) return false;
  // Compared by address, so the exemption holds only when the target is the very participant
  // object the action was built with.
  return &target != user;
}

has_is_hit_t::~has_is_hit_t() = default;
has_global_before_compute_t::~has_global_before_compute_t() = default;
has_global_after_compute_t::~has_global_after_compute_t() = default;

bool has_own_entry(unit::unit_t& unit, int32_t condition_id) {
  const data::condition_set_t* own = unit.own_passives();
  if (!own) return false;
  for (const auto& entry : *own)
    if (entry.second.condition_id == condition_id) return true;
  return false;
}

// Matching is by unit id, so repeated calls for one unit keep adding to the same subject instead
// of appending another.
act::subject_t& subject_of(act::action_t& act, unit::unit_t& unit) {
  for (act::subject_t& subject : act.subjects)
    if (subject.unit_id == unit.id()) return subject;
  return act.subjects.emplace_back(unit);
}

void change_gauge(bool, double value, double previous, int32_t gauge, act::subject_t& subject,
                  participant_t& participant, double report) {
  unit::unit_t* unit = participant.unit_ptr;
  if (gauge == 0) {
    subject.record_hp(unit && unit->in_pinch(), previous, value, participant.hp, report);
    // HP is fractional, and anything below 1 counts as fallen: 0.5 marks the subject, 1.0 does
    // not. A defeat value set earlier is kept.
    if (value < 1.0 && subject.defeat == 0) subject.defeat = 1;
    return;
  }
  const std::shared_ptr<unit::unit_t> player = unit && unit->owner ? unit->owner->player() : nullptr;
  double maximum = 0.0;
  if (gauge == 1) maximum = unit::player_max_mp();
  if (gauge == 2) maximum = config_int(kMaxTpConfig, 1);
  // The DP maximum depends on the player unit, so it is 0 when the participant has no unit, no
  // battle or no player.
  if (gauge == 3) maximum = player ? unit::player_max_dp(*player) : 0.0;
  // HP has its own record, so gauges 1, 2 and 3 become indices 0, 1 and 2 here.
  subject.record_gauge(gauge - 1, previous, value, maximum);
}

void change_hp(double value, double previous, act::subject_t& subject, participant_t& participant,
               double report) {
  change_gauge(false, value, previous, 0, subject, participant, report);
}

bool set_gauge(int32_t code, double value, participant_t& participant) {
  unit::unit_t* unit = participant.unit_ptr;
  if (!unit) return false;
  if (code == kSetHp) {
    // The participant caches the maximum HP, and stats 5 and 9 work from it, so it is read again
    // when set_hp answers true.
    if (unit->set_hp(value, false, participant.hp)) participant.refresh_hp();
    return true;
  }
  const int32_t whole = act::to_int32(value);
  const uint8_t ally = ally_flags(*unit);
  if (ally & 0x01) {
    if (code == kSetMp) unit::set_player_mp(whole);
    if (code == kSetTp) unit::set_player_tp(whole);
    if (code == kSetDp) unit::set_player_dp(whole);
  } else if ((ally & 0x02) && code == kSetTp) {
    unit::set_player_tp(whole);  // the valets' turn gauge is the party's TP
  }
  return false;
}

// The wanted cell is the holder's top-left corner plus the stored offset: a holder at (10, 5) with
// the values (1, 0) wants its partner at (11, 5). If the partner cannot be placed there, the
// closest placeable cell around the holder is used.
void follow_hug_partner(unit::unit_t& holder, const moved_fn& moved) {
  if (!holder.hug || !holder.owner) return;
  const std::shared_ptr<unit::unit_t> partner = holder.hug->held.lock();
  // The holder has only a weak link to its partner, so the partner may be gone; one below 1 HP is
  // left where it lies.
  if (!partner || partner->hp() < 1.0) return;
  battle_t& battle = *holder.owner;
  const h_rect_t<int>& area = holder.area();
  const horizontal_t<int> wanted{area.x0 + holder.hug->values[0], area.y0 + holder.hug->values[1]};
  // Copied rather than referenced, because move_to overwrites the partner's cells and the callback
  // needs the area from before.
  const h_rect_t<int> previous = partner->area();
  if (previous.x0 == wanted.x && previous.y0 == wanted.y) return;
  const placement_t request = unit_placement(*partner);
  // INT32_MIN marks that no cell has been chosen yet and is tested again after the search.
  horizontal_t<int> chosen{INT32_MIN, INT32_MIN};
  if (can_place(request, battle, wanted)) {
    chosen = wanted;
  } else {
    float best = std::numeric_limits<float>::max();
    // A holder of size 1 is scanned as exactly one cell; a larger one is scanned over its whole
    // area, trying the eight directions from each cell.
    const int32_t x1 = holder.size == 1 ? area.x0 + 1 : area.x1;
    const int32_t y1 = holder.size == 1 ? area.y0 + 1 : area.y1;
    for (int32_t y = area.y0; y < y1; ++y)
      for (int32_t x = area.x0; x < x1; ++x)
        for (int32_t d = 0; d < 8; ++d) {
          const horizontal_t<int> step = stratum::dir_offset(d);
          const horizontal_t<int> cell{x + step.x, y + step.y};
          if (!can_place(request, battle, cell)) continue;
          const float dx = static_cast<float>(cell.x) - static_cast<float>(wanted.x);
          const float dy = static_cast<float>(cell.y) - static_cast<float>(wanted.y);
          // The squared distance is enough for comparing. With (11, 5) wanted and closed, (11, 4)
          // scores 1 and (10, 4) scores 2. The strict comparison keeps the first of equal cells,
          // so scan order settles ties: y, then x, then direction.
          if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            chosen = cell;
          }
        }
  }
  // With no free neighbour the partner keeps its place rather than leaving the floor.
  if (chosen.x == INT32_MIN) return;
  // The search can end on the corner the partner already has; then nothing moves and the callback
  // stays silent.
  if (chosen.x == previous.x0 && chosen.y == previous.y0) return;
  move_to(*partner, chosen);
  if (moved) moved(*partner, previous);
}

void follow_hug_partner_in_action(act::action_t& act, unit::unit_t& holder) {
  follow_hug_partner(holder, [&act](unit::unit_t& unit, const h_rect_t<int>& previous) {
    note_moved_unit(act, unit, previous);
  });
}

// The area goes to one place only: the first subject with the unit's id, else the act's user, else
// sound_spots under that id. When the user is also a subject, the subject takes it and
// act.user.area stays as it was.
void note_moved_unit(act::action_t& act, unit::unit_t& unit, const h_rect_t<int>&) {
  bool recorded = false;
  for (act::subject_t& subject : act.subjects)
    if (subject.unit_id == unit.id()) {
      subject.area_after = unit.area();
      recorded = true;
      break;
    }
  if (!recorded && act.user.unit_id == unit.id()) {
    act.user.area = unit.area();
    recorded = true;
  }
  if (!recorded) act.sound_spots[unit.id()] = unit.area();
  if (!unit.owner) return;
  // The battle's list holds shared pointers, so a unit that no shared_ptr owns is skipped. There
  // is no duplicate check: a unit noted twice is listed twice.
  if (const std::shared_ptr<unit::object_t> shared = unit.weak_from_this().lock())
    unit.owner->placed_units.push_back(std::static_pointer_cast<unit::unit_t>(shared));
}

}  // namespace plovik::battle::logic
