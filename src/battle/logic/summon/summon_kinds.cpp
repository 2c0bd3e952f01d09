// Calling units from the floor's enemy table, reviving the fallen valets of
// the party, bringing one valet in for the battle, and the folder's entries.
#include "battle/logic/summon/summon_kinds.h"

#include <utility>

#include "battle/display_token.h"
#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/use/participant.h"
#include "battle/mode/battle_mode.h"
#include "battle/populate/party_arrival.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"
#include "data/battle/btText.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/valet.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {
namespace summon_kinds_local {

// Values of a skill row's type that select the kind built in make_summon_kind.
enum : int32_t { kCallCode = 13, kSummonCode = 41, kRestoreCode = 54 };
enum message_id : int32_t { kCalled = 114, kRevived = 231 };
// How the figures of called units and of revived valets arrive.
constexpr int32_t kCalledArrival = 1;
constexpr int32_t kRevivedArrival = 3;

// A unit larger than one cell is represented by its first corner.
grid_point_t position_of(const unit::unit_t& unit) { return {unit.cells.x0, unit.cells.y0}; }

// A battle message with the unit's coloured name, as the log writes it.
basic_string_t<char> unit_line(int32_t id, unit::unit_t& unit) {
  message_t message(id, 0);
  unit::coloured_name(message, unit);
  return to_string_t(message.str());
}

// The valet's stored state starts afresh: full HP and no conditions kept.
void restore_stored_valet(int32_t valet_id) {
  data::set_valet_hp(valet_id, data::kFullHp);
  data::status_t* status = data::status_object();
  // The status object or the valet's entry may be absent; then there are no conditions to clear
  // and nothing is marked as touched.
  if (data::status_entry_t* entry = status ? status->find_entry(valet_id) : nullptr) {
    entry->passives.clear();
    entry->bytes.present = false;
    status->touch();
  }
}

}  // namespace summon_kinds_local
using namespace summon_kinds_local;

bool call_t::apply(act::subject_t& subject, participant_t& target) {
  unit::unit_t* unit = target.unit_ptr;
  // The target must be hit, alive and without the race flag, since the new units gather around it.
  if (subject.hit < 2 || !unit || unit->hp() < 1.0 || unit->race_flag() || !system) return false;
  // The figures keep the token while they arrive.
  const std::shared_ptr<void> token = std::make_shared<int>(0);
  const basic_string_t<char> text = to_string_t(message_t(kCalled, 0).str());
  // The count is capped at the number of cells on the floor: asking for 5000 on a floor of 1000
  // cells gives 1000.
  const unit_list_t called = system->call_units(
      position_of(*unit), unit->dir, units_asked(row.int_param(0), "call"), true, row.real_param(0));
  // A zero parameter marks the called units that have a decision log as done for this turn. An
  // empty list makes enter_units return false, so no message appears.
  if (enter_units(called, row.int_param(1) != 0, kCalledArrival, token) && !text.empty())
    act->push_show_log<4>(text);
  return true;
}

bool restorative_t::before_compute(participant_list_t& all) {
  const std::shared_ptr<unit::unit_t> player = system ? system->player() : nullptr;
  if (!player) return false;
  // The anchor for the next arrival. It starts at the player and moves to each valet found
  // standing or brought back, so the party lines up in order.
  grid_point_t near = position_of(*player);
  unit_list_t revived;
  std::vector<basic_string_t<char>> texts;
  const std::shared_ptr<driver::node_t> token = new_display_token();
  // A copy: the party list may change while valets enter.
  const std::vector<int32_t> party = data::party();
  for (size_t n = 0; n < party.size() && n < data::kPartyLimit; ++n) {
    const int32_t valet_id = party[n];
    if (valet_id == 0) continue;
    // A standing valet keeps its state and serves only as the anchor. For a party of 7, 0, 9 with
    // 7 standing, the empty slot is passed over and 9 arrives near 7.
    if (const auto standing = system->valet_by_race(valet_id, true)) {
      near = position_of(*standing);
      continue;
    }
    // The stored state is reset before the unit is built, because add_valet_unit receives just the
    // id and no HP or conditions.
    restore_stored_valet(valet_id);
    const entry_t entry = add_valet_unit(*system, valet_id, false, token, &near);
    auto unit = std::dynamic_pointer_cast<unit::unit_t>(entry.object);
    if (!unit) continue;
    near = position_of(*unit);
    // This object owns the participants, and the shared list gets plain pointers. They stay valid
    // as the vector grows, but not beyond this object's life.
    revived_.push_back(std::make_unique<participant_t>(unit));
    all.push_back(revived_.back().get());
    texts.push_back(unit_line(kRevived, *unit));
    // The move comes after the last use of the unit, as the pointer is empty from here on.
    revived.push_back(std::move(unit));
    // A tracked reference to this valet is cleared now that it is back in the battle.
    data::unit_ref_t& tracked = data::dung2_unit_ref();
    if (tracked.id == valet_id) data::clear_unit_ref(tracked);
  }
  // All revived units enter in one call and the log lines follow in party order. A true result
  // also means that act is set.
  if (!revived.empty() && enter_units(revived, false, kRevivedArrival, token)) {
    for (basic_string_t<char>& text : texts)
      if (!text.empty()) act->push_show_log<4>(std::move(text));
  }
  return true;
}

brought_valet_t bring_valet(system_t& battle, int32_t valet_id) {
  // The cast is unchecked, so the battle passed in must be an implement_t.
  auto& mode = static_cast<system_t::implement_t&>(battle);
  std::shared_ptr<driver::node_t> token = new_display_token();
  const std::shared_ptr<unit::unit_t> tail = tail_unit(mode);
  // Kept in a local because its address is passed on below. Without a tail unit a null pointer is
  // passed instead of this default point.
  const grid_point_t near = tail ? position_of(*tail) : grid_point_t{};
  const entry_t entry = add_valet_unit(mode, valet_id, true, token, tail ? &near : nullptr);
  auto unit = std::dynamic_pointer_cast<unit::unit_t>(entry.object);
  if (!unit) return {};
  // The caller receives the display token with the unit and decides how long to hold it.
  return {std::move(unit), std::move(token)};
}

kind_ptr make_summon_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                          data::skill_record_t item) {
  if (!row) return nullptr;
  switch (row.type()) {
    case kCallCode:
      return std::make_unique<call_t>(act, user, use, row, item);
    case kSummonCode:
      return std::make_unique<e_summon_t>(act, user, use, row, item);
    case kRestoreCode:
      return std::make_unique<restorative_t>(act, user, use, row, item);
    default:
      // A null result tells the caller that the row's type is not one of these three.
      return nullptr;
  }
}

void register_summon(rules_table_t& rules) {
  rules.enter_follow_valet = [](system_t& battle, int32_t valet_id) {
    // Only the unit is passed on; this share of the display token ends with the statement.
    return bring_valet(battle, valet_id).unit;
  };
  // Of the three kinds, only the enemy's summon gets an evaluator here.
  set_evaluator(kSummonCode, &e_summon_worth);
}

}  // namespace plovik::battle::logic
