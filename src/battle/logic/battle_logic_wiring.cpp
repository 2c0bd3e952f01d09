// The battle rules fill the battle's rules table with the entries they serve.
#include "battle/battle_holder.h"
#include "battle/geometry/area_geometry.h"
#include "battle/logic/ai/decision_log_services.h"
#include "battle/logic/ai/npc_decide.h"
#include "battle/logic/ai/search_ring.h"
#include "battle/logic/attack/attack.h"
#include "battle/logic/capture/capture_kinds.h"
#include "battle/logic/conditions/condition_services.h"
#include "battle/logic/displacement/displacement_kinds.h"
#include "battle/logic/drop_sacrifice/drop_sacrifice_kinds.h"
#include "battle/logic/follow/follow.h"
#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/level_curse/level_curse_kinds.h"
#include "battle/logic/map_alarm/map_alarm_kinds.h"
#include "battle/logic/movement/movement_kinds.h"
#include "battle/logic/npc_use/npc_use.h"
#include "battle/logic/orders/orders.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/placement/stepping.h"
#include "battle/logic/range/range_table.h"
#include "battle/logic/reach/reach_services.h"
#include "battle/logic/recovery/repair_suits.h"
#include "battle/logic/refine_sense/refine_sense_kinds.h"
#include "battle/logic/replace/replacement.h"
#include "battle/logic/resolve/resolve_use.h"
#include "battle/logic/resolve/trap_use.h"
#include "battle/logic/sight/sight.h"
#include "battle/logic/step/take_step.h"
#include "battle/logic/summon/summon_kinds.h"
#include "battle/logic/support/angles.h"
#include "battle/logic/theft/theft_kinds.h"
#include "battle/logic/turn/turn.h"
#include "battle/logic/turn_end/turn_end.h"
#include "battle/logic/usability/skill_usability.h"
#include "battle/logic/use/skill_rows.h"
#include "battle/logic/zones_traps/zones_traps_kinds.h"
#include "battle/presentation_link.h"
#include "battle/rules_link.h"
#include "battle/scene/scene_hooks.h"
#include "battle/unit/player_unit.h"
#include "data/game_state.h"

void register_battle_logic() {
  namespace battle = plovik::battle;
  battle::rules_table_t& rules = battle::rules_table();

  // Usability, placement and stepping.
  rules.skill_not_sealed = [](battle::unit::unit_t& unit, const plovik::data::skill_record_t& skill) {
    return battle::unit::skill_not_sealed(unit, skill);
  };
  rules.can_use_skill = [](battle::unit::unit_t& unit, const plovik::data::skill_record_t& skill) {
    return battle::unit::can_use_skill(unit, skill);
  };
  rules.can_place = [](const battle::placement_t& request, battle::system_t& system, battle::cell_t cell) {
    return battle::can_place(request, static_cast<battle::battle_t&>(system), cell);
  };
  rules.spiral_offset = &battle::search_ring_offset;
  // The table hands no battle: the current floor's is meant.
  rules.nearest_free_neighbour = [](battle::cell_t origin, int32_t facing, const battle::placement_t& request,
                                    bool skip_origin, const battle::cell_t* target) {
    battle::system_t* system = battle::current_system();
    if (!system) return std::pair<battle::cell_t, bool>{origin, false};
    return battle::nearest_free_neighbour(origin, facing, request, static_cast<battle::battle_t&>(*system),
                                          skip_origin, target);
  };
  rules.step_direction = &battle::slide_direction;

  // The player's sight and the follow-ups of a unit's move.
  battle::logic::register_sight(rules);

  // The rule kinds' own entries: the capture table's lookup, the valet
  // brought onto the floor, and each kind's verdict for the decisions.
  battle::logic::register_capture(rules);
  battle::logic::register_displacement(rules);
  battle::logic::register_level_curse(rules);
  battle::logic::register_summon(rules);
  battle::logic::register_theft(rules);
  battle::logic::register_refine_sense(rules);
  battle::logic::register_movement(rules);
  battle::logic::register_map_alarm(rules);
  battle::logic::register_drop_sacrifice(rules);
  battle::logic::register_zones_traps(rules);

  // Grid geometry and the range table; the game data's reset drops the table.
  rules.grid_distance = [](battle::area_t a, battle::area_t b) { return battle::grid_distance(a, b); };
  plovik::data::game_state_hooks().free_cached_tables = &battle::logic::free_range_table;

  // Shared helpers: the facing of an offset, which the battle asks through
  // the presentation's table.
  battle::presentation_table().direction_of_f = &battle::direction_of_f;

  // One use: its rows in resolution order, its resolution, a new command.
  rules.skill_rows = [](const plovik::data::skill_record_t& skill) {
    return battle::logic::skill_rows(skill);
  };
  rules.run_use = [](battle::act::order_list_t& out, battle::unit::unit_t& unit, battle::logic::use_t& use,
                     std::shared_ptr<battle::logic::walk_record_t>& walk) -> int32_t {
    return battle::logic::run_use(out, unit, use, nullptr, &walk, false);
  };
  // A trap the player steps on runs the skill of its own id.
  battle::scene_hooks().trap_skill = &battle::logic::run_trap_skill;
  rules.begin_command = [](battle::unit::player_unit_t& player) {
    battle::logic::begin_command(static_cast<battle::unit::unit_t*>(&player));
  };
  // What a use's completion callback adds: a line after the effect, a footer.
  rules.append_log_line = [](std::vector<std::unique_ptr<battle::act::suborder_t>>& list,
                             const std::string& text) {
    list.push_back(std::make_unique<battle::act::show_log_t<8>>(battle::act::text_t(text.c_str())));
  };
  rules.append_footer = [](std::vector<std::unique_ptr<battle::act::suborder_t>>& list, uint32_t unit_id,
                           const std::string& text) {
    list.push_back(std::make_unique<battle::act::footer_so>(battle::act::unit_id(unit_id),
                                                            battle::act::text_t(text.c_str())));
  };

  // Reach and targets: the screen's targets and previews, the attack reach, the probes.
  battle::logic::register_reach_services(rules);

  // Decision logs: their creation, save and restore, and what the units ask of them.
  battle::logic::register_decision_log_services(rules);
  // One unit's step, and the units that follow the player.
  battle::logic::register_step(rules);
  battle::logic::register_follow(rules);

  // The decisions' usefulness tests of the rule kinds.
  battle::logic::register_repair_suits();
  constexpr int32_t kAttackCode = 2;
  battle::logic::set_evaluator(kAttackCode, &battle::logic::attack_suits);
  battle::logic::register_npc_use();

  // A use's replacements of a target, and the sweep after a boss's fall.
  battle::logic::resolve_hooks().replace_units = &battle::logic::replace_units;
  battle::logic::resolve_hooks().special_defeat = [](battle::unit::unit_t& user, battle::act::action_t& act,
                                                     const battle::logic::settle_fn& settle) {
    battle::logic::sweep_after_boss(act, user, settle);
  };
  // Conditions: the kinds the resolution adds, its condition reports and signs, the battle's own additions.
  battle::logic::register_condition_services(rules);
  // The turn: its sequencing, the command entries and the player's use callbacks.
  battle::logic::register_turn(rules);
  // The enemies' and valets' own decisions at each step of the turn.
  battle::logic::register_npc_decide();
  // The turn-end pass of every unit and the player's turn start.
  battle::logic::register_turn_end(rules);
}
