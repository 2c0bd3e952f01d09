// The settlement of falls; filled in step by step.
#include "battle/logic/defeat/defeat_accounting.h"

#include "battle/unit/object.h"

namespace plovik::battle::act {

// The list carries ids and not the objects, so an order that holds it keeps neither unit alive.
// Passing the same object twice gives its id twice.
unit_ids_t unit_id_list(const unit::object_t& a, const unit::object_t& b) { return {a.id(), b.id()}; }

}  // namespace plovik::battle::act

namespace plovik::battle::logic {

void record_player_defeat(unit::unit_t*, unit::player_unit_t&, int32_t, const data::unit_record_t*) {}
void report_enemy_defeat(act::action_t&, unit::unit_t*, unit::enemy_unit_t&, int32_t, data::skill_record_t) {}
void order_enemy_defeat(act::order_list_t&, unit::enemy_unit_t&, int32_t, bool) {}
void settle_enemy_defeat(unit::enemy_unit_t&, int32_t, data::skill_record_t, unit::unit_t*,
                         const defeat_hooks_t&) {}
void settle_removed_enemy(act::action_t&, unit::enemy_unit_t&, int32_t, unit::unit_t*) {}
void share_experience(double, system_t::implement_t&, unit::unit_t&, const defeat_hooks_t&) {}
std::vector<basic_string_t<char>> level_change_texts(const level_change_t&, unit::unit_t&, int32_t, bool*) {
  return {};
}

}  // namespace plovik::battle::logic
