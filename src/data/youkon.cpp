/*
 * Limits and moves youkon points. Writes to a valet go through store, which keeps the value
 * between 0 and what the shared total leaves free, while clamp_youkon does the same for the pool.
 * Setting or adding a valet's points does not charge the pool, so the caller has to do that;
 * release_youkon is the one operation here that changes both sides.
 */
#include "data/youkon.h"

#include <algorithm>
#include <climits>

#include "data/battle/btConfig.h"
#include "data/script_variables.h"
#include "data/valet.h"

namespace plovik::data {
namespace {

int32_t total_limit() { return battle::config_int(163, 50); }

// Index 0 stays out of the sum. Adding in 64 bits and clamping afterwards avoids signed overflow.
int32_t kinds_sum(const valet_t& v) {
  return static_cast<int32_t>(std::clamp<int64_t>(
      static_cast<int64_t>(v.youkon[1]) + v.youkon[2] + v.youkon[3], INT32_MIN, INT32_MAX));
}

bool valid_kind(int32_t index) { return index >= 0 && index <= 3; }

int32_t limit_of(const valet_t* v, int32_t index) {
  if (index == kYoukonTotal) return total_limit();
  if (!valid_kind(index)) return 0;
  if (!v) return total_limit();
  // The kind's own points plus whatever the total leaves free. With a total of 50 and kinds of 10,
  // 20 and 5, kind 1 may reach 10 + 50 - 35 = 25.
  const int64_t limit =
      static_cast<int64_t>(v->youkon[static_cast<size_t>(index)]) + total_limit() - kinds_sum(*v);
  return static_cast<int32_t>(std::clamp<int64_t>(limit, INT32_MIN, INT32_MAX));
}

int32_t store(int32_t id, int32_t index, int64_t wanted) {
  const valet_t* v = find_valet(id);
  if (!v || !valid_kind(index)) return 0;
  const int32_t old = v->youkon[static_cast<size_t>(index)];
  // The limit turns negative when the other kinds already exceed the total; std::clamp needs an
  // upper bound no lower than 0.
  const int64_t limit = std::max(0, limit_of(v, index));
  const int32_t value = static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, limit));
  if (value == old) return 0;
  find_valet_for_write(id)->youkon[static_cast<size_t>(index)] = value;
  return value - old;
}

}  // namespace

int32_t youkon_pool() { return get_ivalue(kYoukonPoolVariable); }

int32_t clamp_youkon(int32_t amount) {
  const int32_t old = youkon_pool();
  const int32_t value = std::clamp(amount, 0, std::max(battle::config_int(162, 999), 0));
  if (value == old) return 0;
  set_ivalue(kYoukonPoolVariable, value);
  return static_cast<int32_t>(static_cast<int64_t>(value) - old);
}

int32_t get_valet_youkon(int32_t id, int32_t index) {
  const valet_t* v = find_valet(id);
  if (!v) return 0;
  if (index == kYoukonTotal) return kinds_sum(*v);
  return valid_kind(index) ? v->youkon[static_cast<size_t>(index)] : 0;
}

int32_t get_valet_youkon_limit(int32_t id, int32_t index) { return limit_of(find_valet(id), index); }

int32_t set_valet_youkon(int32_t id, int32_t index, int32_t value) { return store(id, index, value); }

int32_t add_valet_youkon(int32_t id, int32_t index, int32_t amount) {
  return store(id, index, static_cast<int64_t>(get_valet_youkon(id, index)) + amount);
}

int32_t youkon_cost(int32_t id, int32_t index, int32_t target) {
  if (!valid_kind(index)) return 0;
  const int32_t limit = std::max(0, get_valet_youkon_limit(id, index));
  const int64_t d = static_cast<int64_t>(std::clamp(target, 0, limit)) - get_valet_youkon(id, index);
  // A target beyond the limit is priced only up to the limit: from 10 with a limit of 25, target
  // 40 costs 15 times config 164.
  if (d < 1) return 0;
  const int64_t cost = d * battle::config_int(164, 0);
  return static_cast<int32_t>(std::clamp<int64_t>(cost, 0, INT32_MAX));
}

bool release_youkon(int32_t id) {
  const valet_t* v = find_valet(id);
  if (!v) return false;
  const int64_t sum = static_cast<int64_t>(v->youkon[1]) + v->youkon[2] + v->youkon[3];
  // The kinds are tested one by one because values of opposite sign could add up to 0.
  if (v->youkon[1] == 0 && v->youkon[2] == 0 && v->youkon[3] == 0) return false;
  valet_t* w = find_valet_for_write(id);
  w->youkon[1] = w->youkon[2] = w->youkon[3] = 0;
  // The sum was taken before the kinds were zeroed. The pool's own cap still applies: at a cap of
  // 999, a pool of 990 receiving 35 ends at 999.
  if (sum != 0)
    clamp_youkon(static_cast<int32_t>(std::clamp<int64_t>(youkon_pool() + sum, INT32_MIN, INT32_MAX)));
  return sum != 0;
}

std::array<int32_t, 4> valet_youkon_values(int32_t id) {
  const valet_t* v = find_valet(id);
  return v ? v->youkon : std::array<int32_t, 4>{};
}

}  // namespace plovik::data
