// The two report forms of an enemy's fall: as log lines and records of the
// use's act action, and as orders of the turn's order list; the texts of a
// level change; the unit id list of two-unit orders.
#include "battle/logic/defeat/defeat_reports.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/defeat/defeat_accounting.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/gauge_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/unit_orders.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/lower.h"
#include "battle/unit/player_points.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"
#include "data/battle/btText.h"
#include "data/queries.h"
#include "data/youriki.h"
#include "plib/string_cast.h"

namespace plovik::battle::act {

unit_ids_t unit_id_list(const unit::object_t& a, const unit::object_t& b) { return {a.id(), b.id()}; }

}  // namespace plovik::battle::act

namespace plovik::battle::logic {
namespace {

constexpr int32_t kLevelUpMessage = 3;
constexpr int32_t kLevelDownMessage = 4;
constexpr int32_t kNewSkillMessage = 5;
constexpr int32_t kNewSkillSign = 345;
constexpr double kSignDelay = 0.1;
constexpr double kDropFlight = 0.1;

using skill_ids_t = std::vector<int32_t>;

// The skills of the unit's race at a level (its youriki rank counts for a valet).
skill_ids_t skills_at(unit::unit_t& unit, int32_t level) {
  // Only a unit with a valet record has its rank looked up; for others, the player included, the
  // rank passed is 0.
  const data::valet_t* valet = unit.valet_record();
  const int32_t rank = valet ? data::get_valet_youriki_rank(unit.race_id()) : 0;
  skill_ids_t ids;
  for (const data::master_grant_t& grant : data::master_levels(unit.race_id(), level, rank))
    ids.push_back(grant.entry.skill());
  return ids;
}

// The texts of the unit's levels are written at the end of the action.
void push_log(act::action_t& use, const text_t& text) {
  if (!text.empty()) use.push_show_log<8>(text);
}

// The gauge, texts and sign of a level change, in the act action.
void report_level(act::action_t& use, unit::unit_t& unit, const level_change_t& change, int32_t old_level) {
  // level_change_texts sets this flag, so it can be read only after that call.
  bool marked = false;
  const std::vector<text_t> texts = level_change_texts(change, unit, old_level, &marked);
  // Level and hit points are read from the unit at this moment, so the level change must already
  // be applied to it. The gauge goes in before the texts, and the sign follows them once, however
  // many skills are new.
  use.push<act::show_levelup_t>(act::snapshot_of(unit), unit.level(), unit.hp(), unit.max_hp(), 0,
                                change.code, change.code > 0);
  for (const text_t& text : texts) push_log(use, text);
  if (marked)
    use.push<act::singly_so>(kNewSkillSign, static_cast<int32_t>(unit.id()), unit.area(), kSignDelay, false);
}

// The same as orders of the turn.
void order_level(act::order_list_t& orders, unit::unit_t& unit, const level_change_t& change,
                 int32_t old_level) {
  bool marked = false;
  const std::vector<text_t> texts = level_change_texts(change, unit, old_level, &marked);
  // change_lv_t takes the change code before the 0, while show_levelup_t takes the 0 first; the
  // two argument lists are not interchangeable.
  orders.push_back(act::make_unit_order<act::change_lv_t>(unit, nullptr, act::snapshot_of(unit), unit.level(),
                                                          unit.hp(), unit.max_hp(), change.code, 0,
                                                          change.code > 0));
  for (const text_t& text : texts)
    if (!text.empty()) orders.push_back(act::make_unit_order<act::log_t>(unit, nullptr, text));
  if (marked)
    orders.push_back(act::make_unit_order<act::singly_od>(
        unit, nullptr, kNewSkillSign, static_cast<int32_t>(unit.id()), unit.area(), kSignDelay));
}

// A dropped item falls into place on the screen.
void fly_item(unit::unit_t& enemy, const entry_t& item, double delay) {
  system_t::implement_t* const battle = enemy.owner;
  auto* const lower = dynamic_cast<unit::lower_t*>(item.object.get());
  // Without a battle, a screen or an object that is a lower_t, only the flight is left out; the
  // item itself is not touched here.
  if (battle && battle->screen && lower) battle->drop_fall(item.node, *lower, {}, delay);
}

// The player's DP as the gauge shows it after a gain.
int32_t shown_dp(system_t::implement_t* battle) {
  const auto player = battle ? battle->player() : nullptr;
  // The capped figure needs the player unit; with no battle or no player the raw DP stands in.
  return player ? unit::player_dp_capped(*player) : unit::player_dp_raw();
}

}  // namespace

text_t defeat_line(int32_t message_id, unit::unit_t& unit, int32_t amount) {
  // The name is filled in first and the amount second, on the same message. Callers drop an empty
  // result instead of logging it.
  message_t message(message_id, 0);
  unit::coloured_name(message, unit).replace_num(amount);
  return to_string_t(message.str());
}

// The hooks capture the action by reference, so they must not be called after it is gone. The form
// flag and the flight delay are copied into them.
defeat_hooks_t action_hooks(act::action_t& use, bool removed_form, double flight) {
  defeat_hooks_t hooks;
  hooks.experience = [&use, removed_form](unit::unit_t& gainer, unit::unit_t& enemy, int32_t amount) {
    // The removal's form names the fallen enemy in the player's line.
    if (removed_form && gainer.is_player())
      push_log(use, defeat_line(kPlayerExperienceMessage, enemy, amount));
    else
      push_log(use, defeat_line(kExperienceMessage, gainer, amount));
  };
  hooks.level = [&use](unit::unit_t& unit, const level_change_t& change, int32_t old_level) {
    report_level(use, unit, change, old_level);
  };
  hooks.money = [&use](unit::unit_t& enemy, int32_t amount) {
    push_log(use, defeat_line(kMoneyMessage, enemy, amount));
  };
  hooks.youriki = [&use](unit::unit_t& valet, int32_t amount) {
    push_log(use, defeat_line(kYourikiMessage, valet, amount));
  };
  // The gained amount is ignored because the gauge shows the total, read when the hook is called;
  // the gain must therefore be booked before the call.
  hooks.dp = [&use](int32_t) { use.push<act::show_dp_t>(shown_dp(use.system)); };
  hooks.dropped = [&use, removed_form, flight](unit::unit_t& enemy, const entry_t& item) {
    fly_item(enemy, item, flight);
    // The removal's items go with the action to the presentation.
    if (removed_form) use.resolved.push_back(item.object);
  };
  hooks.held_unit = [&use](int32_t unit_id, int32_t second, int32_t level) {
    // The hook receives second before level, but the suborder takes level first.
    use.push<act::show_valet_turn_t>(unit_id, level, second);
  };
  return hooks;
}

void report_enemy_defeat(act::action_t& use, unit::unit_t* killer, unit::enemy_unit_t& enemy, int32_t reason,
                         data::skill_record_t effective) {
  // The temporary hooks live until the settlement returns, which is long enough only because they
  // are called during it.
  settle_enemy_defeat(enemy, reason, effective, killer, action_hooks(use, false, kDropFlight));
}

// These hooks hold references to both the order list and the enemy, so they serve only for the
// settlement call below.
void order_enemy_defeat(act::order_list_t& orders, unit::enemy_unit_t& enemy, int32_t reason, bool no_order) {
  defeat_hooks_t hooks;
  hooks.experience = [&orders](unit::unit_t& gainer, unit::unit_t& fallen, int32_t amount) {
    const text_t text = defeat_line(kExperienceMessage, gainer, amount);
    // The log order's target list names the gainer first and the fallen enemy second, whereas the
    // text names only the gainer.
    if (!text.empty())
      orders.push_back(std::make_shared<act::log_t>(act::plain(act::unit_id_list(gainer, fallen)), text));
  };
  hooks.level = [&orders](unit::unit_t& unit, const level_change_t& change, int32_t old_level) {
    order_level(orders, unit, change, old_level);
  };
  hooks.money = [&orders](unit::unit_t& fallen, int32_t amount) {
    const text_t text = defeat_line(kMoneyMessage, fallen, amount);
    if (!text.empty()) orders.push_back(act::make_unit_order<act::log_t>(fallen, nullptr, text));
  };
  // This hook is not told which enemy fell, so the enemy is captured to complete the pair of ids.
  hooks.youriki = [&orders, &enemy](unit::unit_t& valet, int32_t amount) {
    const text_t text = defeat_line(kYourikiMessage, valet, amount);
    if (!text.empty())
      orders.push_back(std::make_shared<act::log_t>(act::plain(act::unit_id_list(valet, enemy)), text));
  };
  hooks.dp = [&orders, &enemy](int32_t) {
    orders.push_back(std::make_shared<act::change_dp_t>(act::synced(), shown_dp(enemy.owner)));
  };
  hooks.dropped = [](unit::unit_t& fallen, const entry_t& item) { fly_item(fallen, item, kDropFlight); };
  hooks.held_unit = [&orders](int32_t unit_id, int32_t second, int32_t level) {
    orders.push_back(std::make_shared<act::change_valet_turn_t>(act::synced(), unit_id, level, second));
  };
  // The turn's form passes neither an effective skill nor a killer. The hooks append their orders
  // during this call, so the hiding order below comes after all of them.
  settle_enemy_defeat(enemy, reason, {}, nullptr, hooks);
  // A removal (reason 5) targets the enemy even when no_order is false; an ordinary fall with
  // no_order false passes 0 as the target id.
  const bool targeted = no_order || reason == kFallRemoved;
  orders.push_back(std::make_shared<act::dead_to_hide_t>(act::synced(targeted ? enemy.id() : 0), enemy));
}

std::vector<text_t> level_change_texts(const level_change_t& change, unit::unit_t& unit, int32_t old_level,
                                       bool* marked) {
  std::vector<text_t> texts;
  // Cleared before the early returns, so a caller's flag is defined even when the level did not
  // change.
  if (marked) *marked = false;
  if (change.code == 0) return texts;
  message_t headline(change.code < 0 ? kLevelDownMessage : kLevelUpMessage, 0);
  texts.push_back(to_string_t(unit::coloured_name(headline, unit).str()));
  if (change.code < 0) return texts;
  int32_t lower = 0;
  int32_t higher = 0;
  if (unit.is_player()) {
    // The player's new skills are counted from the best level, not the current one. With a best of
    // 7, falling to 5 and rising to 6 gives code 1 and only the headline; rising to 8 gives code 2
    // and compares the skills of levels 7 and 8.
    if (change.code < 2) return texts;
    lower = change.previous_best;
    higher = change.best;
  } else if (unit.valet_record()) {
    // A valet is compared from its base level before the grant to its present one, so levels
    // regained after a fall announce their skills again.
    lower = old_level;
    higher = unit.base_level();
  } else {
    // Units that are neither the player nor a valet get only the headline.
    return texts;
  }
  // Both lists are built with the present youriki rank, so only the level makes a difference
  // between them. The lines follow the order of the higher level's list, and a skill listed twice
  // there would give two lines, since only the earlier list is checked.
  const skill_ids_t before = skills_at(unit, lower);
  for (const int32_t skill : skills_at(unit, higher)) {
    if (std::find(before.begin(), before.end(), skill) != before.end()) continue;
    message_t line(kNewSkillMessage, 0);
    unit::coloured_name(line, unit).replace_skill(skill);
    texts.push_back(to_string_t(line.str()));
    if (marked) *marked = true;
  }
  return texts;
}

}  // namespace plovik::battle::logic
