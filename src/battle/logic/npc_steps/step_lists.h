// The small fixed lists the step operations build their candidates in, their
// stable order and the trial of step options over such a list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/npc_steps/npc_steps.h"
#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"

namespace plovik::battle::logic::npc_steps {

// At most N entries kept in place: the stay option and eight steps at most,
// so the hot path never allocates.
template <class T, size_t N = 9>
struct small_list_t {
  std::array<T, N> items{};
  size_t count = 0;

  void push(const T& value) {
    if (count < N) items[count++] = value;
  }
  std::span<T> view() { return {items.data(), count}; }
  std::span<const T> view() const { return {items.data(), count}; }
  T* begin() { return items.data(); }
  T* end() { return items.data() + count; }
};
using option_list_t = small_list_t<step_option_t>;

// Stable insertion sort: an entry moves before another only when `before`
// says so, so an entry placed first wins ties.
template <class T, class Before>
void stable_order(std::span<T> list, Before&& before) {
  for (size_t i = 1; i < list.size(); ++i) {
    T moving = list[i];
    size_t j = i;
    while (j > 0 && before(moving, list[j - 1])) {
      list[j] = list[j - 1];
      --j;
    }
    list[j] = moving;
  }
}

// The mover's top-left cell.
cell_t position_of(const unit::unit_t& unit);
// The room index of the mover's top-left cell, -1 in a corridor or without a floor.
int32_t room_of_unit(unit::unit_t& unit);

// try_steps over a list of any kind.
int32_t try_options(act::order_list_t& orders, unit::unit_t& unit, int32_t m,
                    std::span<const step_option_t> options, int32_t test_mode);

// The goal dropped, then the candidates' directions tried from the mover's
// position with the mode's stepping test.
template <class Candidate>
int32_t try_directions(act::order_list_t& orders, unit::unit_t& unit, ai_t& log, int32_t m,
                       std::span<const Candidate> candidates) {
  log.goal = -1;
  option_list_t options;
  const cell_t from = position_of(unit);
  for (const Candidate& c : candidates) options.push(make_step_option(from, c.dir));
  return try_options(orders, unit, m, options.view(), step_test_mode(m));
}

}  // namespace plovik::battle::logic::npc_steps
