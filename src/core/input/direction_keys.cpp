/*
 * Keeps two independent stacks of key overrides, each created on first use and living for the
 * whole run. Pushing hands out a serial, and removal by serial works at any depth, so screens need
 * not close in the order they opened.
 */
#include "core/input/direction_keys.h"

#include <algorithm>

namespace plovik::input {
namespace {

int32_t push(direction_keys_stack_t& stack, const direction_key_codes_t* keys) {
  // After removing 2 from 1, 2, 3 the next serial is 4, but after removing 3 it is 3 again. A
  // serial thus names its entry only until that entry is removed.
  int32_t serial = stack.empty() ? 1 : stack.back().serial + 1;
  stack.push_back({serial, keys});
  return serial;
}

}  // namespace

direction_keys_stack_t& direction_keys() {
  static direction_keys_stack_t stack;
  return stack;
}

direction_keys_stack_t& direction_keys_2() {
  static direction_keys_stack_t stack;
  return stack;
}

int32_t push_direction_keys(const direction_key_codes_t* keys) { return push(direction_keys(), keys); }
int32_t push_direction_keys_2(const direction_key_codes_t* keys) { return push(direction_keys_2(), keys); }

bool remove_direction_keys(int stack_index, int32_t serial) {
  if (stack_index != 0 && stack_index != 1) return false;
  direction_keys_stack_t& stack = stack_index == 0 ? direction_keys() : direction_keys_2();
  // Serials ascend, so the entry is found by bisection.
  auto at = std::lower_bound(stack.begin(), stack.end(), serial,
                             [](const direction_keys_entry_t& e, int32_t s) { return e.serial < s; });
  if (at == stack.end() || at->serial != serial) return false;
  // Erasing keeps the rest in ascending order, which the search relies on; the key codes
  // themselves are not freed.
  stack.erase(at);
  return true;
}

const direction_key_codes_t* current_direction_keys(const direction_keys_stack_t& stack) {
  return stack.empty() ? nullptr : stack.back().keys;
}

}  // namespace plovik::input
