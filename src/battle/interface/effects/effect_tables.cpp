// The effect tables' reset.
#include "battle/interface/effects/effects.h"
#include "data/tables.h"

namespace plovik::Interface {

void reset_effect_tables() { data::reset_effect_tables(); }

}  // namespace plovik::Interface
