/*
 * Builds the options on the first call and returns that same object afterwards.
 */
#include "battle/battle_options.h"

#include "app/app_globals.h"

namespace plovik::battle {

battle_options_t& battle_options() {
  static battle_options_t options{&main_setting::BtlSkipEnable, &main_setting::BtlExclamation};
  return options;
}

}  // namespace plovik::battle
