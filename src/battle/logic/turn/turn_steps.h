// The pieces of one turn's steps shared between its files: the groups, the
// acting test, the two rankings and the floor's periodic calls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "battle/battle_holder.h"
#include "battle/logic/sight/sight.h"
#include "battle/logic/turn/turn.h"

namespace plovik::battle::logic {

class ai_t;

// The passive kind that caches a unit's normal attack.
inline constexpr int32_t kAttackKind = 94;

// The battle mode object behind the face.
system_t::implement_t& battle_of(system_t& battle);

bool is_valet(unit::unit_t& unit);
bool is_enemy(unit::unit_t& unit);
// The unit's decision log when it is a valet or an enemy (made on first use), else null.
ai_t* turn_log(unit::unit_t& unit);
// The unit's extra-action state: a valet's or enemy's own form, else the player's.
int32_t extra_state(unit::unit_t& unit);
// The 32-bit flags word of the unit's current record (+68).
uint32_t record_flags(unit::unit_t& unit);

// Whether the unit may act in the step.
bool may_act(turn_context_t& context, unit::unit_t& unit);

// The ranking of one step: the memos live as long as the ranking.
struct ranking_t {
  system_t::implement_t* battle = nullptr;
  unit::unit_t* player = nullptr;
  std::map<const unit::unit_t*, bool> shares_cell;
  std::map<const unit::unit_t*, int32_t> engaged;
};
bool valet_before(ranking_t& ranking, const std::weak_ptr<unit::unit_t>& a,
                  const std::weak_ptr<unit::unit_t>& b);
bool enemy_before(ranking_t& ranking, const std::weak_ptr<unit::unit_t>& a,
                  const std::weak_ptr<unit::unit_t>& b);

// A stable insertion sort: each element goes after every element it does not
// come before, so no strict weak order is needed and nothing reads past the list.
template <class T, class Before>
void insertion_rank(std::vector<T>& list, Before&& before) {
  for (size_t i = 1; i < list.size(); ++i) {
    T moving = std::move(list[i]);
    size_t j = i;
    while (j > 0 && before(moving, list[j - 1])) {
      list[j] = std::move(list[j - 1]);
      --j;
    }
    list[j] = std::move(moving);
  }
}

// The floor's periodic calls of a counted turn.
void reinforcements(turn_context_t& context);
void alarm_countdown(turn_context_t& context);
// The player's sight pass from its cell, into the latest act action when
// the turn has one, else into the order list.
void refresh_player_sight(turn_context_t& context, bool force = false);

}  // namespace plovik::battle::logic
