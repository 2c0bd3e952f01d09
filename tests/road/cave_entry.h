// The way road tests take into the sample cave and through the camp's rows on
// its floor: the reader reads up to the choice (leaving the party's camp on
// the way), takes 洞窟 with quick taps of the down key and Enter, and reads on
// until the floor's controller may act; the rows of a camp menu as their
// values give them, and the cursor walked to a row and the row decided.
#pragma once

#include <cstdint>

#include "camp/facilities/skill_menus.h"
#include "camp/menus/item_rows.h"
#include "floor_roads.h"
#include "party_camp.h"
#include "player_input.h"
#include "road_support.h"
#include "script/choices/select_menu.h"
#include "script/scenario_state.h"

namespace sample_road {

inline constexpr int32_t kCaveChoice = 3;  // the fourth place of the choice

// Driven a frame at a time from the frame hook.
struct cave_entry_t {
  enum stage_t { to_choice, to_cave, to_floor, on_floor, lost };
  stage_t stage = to_choice;
  int wait = 0;
  int taps = 0;
  // Frames the reading on to the floor may take.
  int patience = 3000;

  // One frame of the way; true once the floor's controller may act (and
  // from then on), false meanwhile and when the floor never came (lost).
  bool step() {
    ++wait;
    const ScenarioRunState& state = Scenario();
    switch (stage) {
      case to_choice:  // every page up to the choice; the party's camp on the way is left at once
        if (leave_party_camp()) break;
        if (ChoiceState().choice_shown && dynamic_cast<CSelectMenu*>(CMenu::Active()))
          go(to_cave);
        else if (state.message_wait)
          advance = true;
        break;
      case to_cave:  // down to 洞窟, a quick tap a frame, then Enter
        if (wait < 20) break;
        if (taps++ < kCaveChoice) {
          player::tap(VK_DOWN);
        } else {
          player::tap(VK_RETURN);
          go(to_floor);
        }
        break;
      case to_floor:  // read on until the floor runs and its controller may act
        if (floor_controller_ready() && wait > 10)
          go(on_floor);
        else if (state.message_wait && wait % 5 == 0)
          advance = true;
        else if (wait > patience)
          go(lost);
        break;
      case on_floor:
      case lost:
        break;
    }
    return stage == on_floor;
  }
  void go(stage_t next) {
    stage = next;
    wait = 0;
  }
};

// The value of the row under the top camp menu's cursor, or null.
inline any::CAny* value_under_cursor(plovik::camp::menu_node_t& menu) {
  if (!menu.widget || !menu.widget->menu) return nullptr;
  return menu.widget->item_data(menu.widget->toolkit().GetCursor().row);
}

// A command row's id as its value gives it (grey rows negative), or 0.
inline int64_t command_of(const any::CAny* value) {
  return value && value->is_integer() ? value->int64_value() : 0;
}

// The skill id of a skill-list row, or 0.
inline int32_t skill_of(const any::CAny* value) {
  const auto* row = value ? value->get_if<plovik::camp::row_value_t>() : nullptr;
  const auto* skill = row ? dynamic_cast<const plovik::camp::skill_row_t*>(row->first.get()) : nullptr;
  return skill && skill->record ? skill->record.id() : 0;
}

// The bag item id of an item-list row, or 0.
inline int32_t item_of(const any::CAny* value) {
  const auto* row = value ? value->get_if<plovik::camp::row_value_t>() : nullptr;
  const auto* item = row ? dynamic_cast<const plovik::camp::item_data_t*>(row->first.get()) : nullptr;
  return item ? item->item.id : 0;
}

// One frame of walking a camp menu's cursor down to the row `wanted` accepts
// (a tap every `tap_every` frames of `wait`) and deciding it with Enter:
// decided, still walking, or lost after `max_taps` taps of the down key.
enum class row_walk_t { walking, decided, lost };
template <class Wanted>
row_walk_t walk_to_row(plovik::camp::menu_node_t& menu, int wait, int& taps, Wanted wanted, int tap_every,
                       int max_taps) {
  if (wait % tap_every != 0) return row_walk_t::walking;
  if (wanted(value_under_cursor(menu))) {
    player::tap(VK_RETURN);
    return row_walk_t::decided;
  }
  if (taps++ >= max_taps) return row_walk_t::lost;
  player::tap(VK_DOWN);
  return row_walk_t::walking;
}

}  // namespace sample_road
