// A pad state with nothing pressed: the record screens use before a pad has
// been read, or when no pad is open.
#pragma once

#include "framework/input/di_application.h"

namespace plovik::input {

// Zeros the record and centres its four points of view (-1).
void clear_pad_state(DIPadState& state);

}  // namespace plovik::input
