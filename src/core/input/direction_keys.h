// Overrides of the direction keys: a screen that moves with other keys than
// the arrows pushes its four key codes and removes them by the serial it got.
// While a stack holds an entry, its newest entry is in force. The primary
// stack replaces the four straight directions, the second one the numeric
// keypad's diagonals.
#pragma once

#include <cstdint>
#include <vector>

namespace plovik::input {

// Four DirectInput key codes; the reader gives them their meaning (the
// primary stack: left, up, right, down).
struct direction_key_codes_t {
  uint8_t codes[4];
};

struct direction_keys_entry_t {
  int32_t serial;
  const direction_key_codes_t* keys;  // owned by the screen that pushed it
};

using direction_keys_stack_t = std::vector<direction_keys_entry_t>;

// The two stacks, oldest entry first.
direction_keys_stack_t& direction_keys();
direction_keys_stack_t& direction_keys_2();

// Pushes on the primary or the second stack; the serial is the last entry's
// plus 1, or 1 on an empty stack.
int32_t push_direction_keys(const direction_key_codes_t* keys);
int32_t push_direction_keys_2(const direction_key_codes_t* keys);
// Removes the entry with that serial from stack 0 (primary) or 1 (second);
// false when there is none.
bool remove_direction_keys(int stack, int32_t serial);

// The codes in force on a stack: the newest entry's, null while it is empty.
const direction_key_codes_t* current_direction_keys(const direction_keys_stack_t& stack);

}  // namespace plovik::input
