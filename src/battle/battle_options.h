// The player's battle options that the battle rules read, each through the
// one declaration of its setting.
#pragma once

#include "plib/setting.h"

namespace plovik::battle {

struct battle_options_t {
  // "BtlSkipEnable": steps never pause for the player's attention.
  const setting_t* skip_enabled = nullptr;
  // "BtlExclamation": a spotted enemy gets the exclamation cue.
  const setting_t* exclamation = nullptr;
};

// The process-wide options, pointing at the game's settings; a test may point
// an option at a setting of its own.
battle_options_t& battle_options();

// Whether the option's variable is set; a missing option is not.
inline bool option_on(const setting_t* option) { return option && option->value && *option->value != 0; }

}  // namespace plovik::battle
