// The camp's battle options as a person reaches them from an open floor or
// party menu: the options command, the battle options row and one of its
// flag rows, each decided on the menu that stands on top.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/config/config_menu.h"
#include "camp/menus/command_menu.h"
#include "party_camp.h"

namespace sample_road::battle_options {

// The rows: the options command, the battle options page and the flag rows
// on it.
constexpr int64_t kOptionsCommand = 86;
constexpr int64_t kBattleOptionsRow = 85;
constexpr int64_t kTextVisibleRow = 88;

// One step toward the flag row `flag` and its toggle, taken on whichever of
// the three menus is on top; true once the flag was toggled (the battle
// options page stays open).
inline bool toggle_step(int64_t flag) {
  if (auto page = top_menu<plovik::camp::any_config_menu_t>()) {
    decide_in_camp(*page, any::CAny(flag));
    return true;
  }
  if (auto options = top_menu<plovik::camp::config_menu_t>())
    decide_in_camp(*options, any::CAny(kBattleOptionsRow));
  else if (auto commands = top_menu<plovik::camp::command_menu_t>())
    decide_in_camp(*commands, any::CAny(kOptionsCommand));
  return false;
}

}  // namespace sample_road::battle_options
