/*
 * Zeroes a pad record, then sets the hats, because zero would mean up.
 */
#include "core/input/pad_state.h"

#include <cstring>

namespace plovik::input {

void clear_pad_state(DIPadState& state) {
  std::memset(&state, 0, sizeof(state));
  for (DWORD& pov : state.js.rgdwPOV) pov = 0xFFFFFFFFu;
}

}  // namespace plovik::input
