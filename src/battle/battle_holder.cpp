/*
 * Defines the shared pointer to the battle process, empty at first.
 */
#include "battle/battle_holder.h"

namespace plovik::battle {

std::shared_ptr<battle_process_t> battle_holder;

}  // namespace plovik::battle
