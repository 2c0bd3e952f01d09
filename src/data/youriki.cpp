/*
 * Handles two numbers per valet, the youriki value and the rank, each in its own map where a
 * missing id reads as 0. Both are written through store, except in buy_youriki_rank, which writes
 * the rank itself after its checks. The try functions only compute what a rank change would need
 * and cost; a purchase runs the same computation, then stores the rank and takes the money. The
 * set and add functions for ranks respect the rank limit but ask for neither money nor youriki.
 */
#include "data/youriki.h"

#include <algorithm>
#include <climits>

#include "data/battle/btConfig.h"
#include "data/game_state.h"
#include "data/level.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "data/valet.h"

namespace plovik::data {
namespace {

// Ranks are numbered well below this; a damaged count must not make the
// configuration walk run for ever.
constexpr int32_t kMaxRanks = 0x7FFF;
// Rank entries name ranks 1 to 15.
constexpr int32_t kMaxRankSkill = 15;

int32_t rank_count() { return std::clamp(battle::config_int(172, 0), 0, kMaxRanks); }
// Requirements and prices alternate in the configuration: rank 1 needs entry 173, rank 2 needs
// 175.
int32_t required_value(int32_t rank) { return battle::config_int(171 + 2 * static_cast<uint32_t>(rank), 0); }
// Takes the rank being left, so the step from 0 to 1 reads entry 174 and the step from 1 to 2
// reads 176.
int32_t step_cost(int32_t from_rank) {
  return battle::config_int(174 + 2 * static_cast<uint32_t>(from_rank), 0);
}

int32_t read(lazy_map_t& map, int32_t id) {
  const id_map_t& values = map.get();
  auto it = values.find(id);
  return it == values.end() ? 0 : it->second;
}

// Stores clamp(wanted, 0, limit); 0 is kept by erasing. Returns the change.
int32_t store(lazy_map_t& map, int32_t id, int64_t wanted, int32_t limit) {
  const int32_t old = read(map, id);
  // The sum arrives in 64 bits, so a large addition is cut to the limit instead of overflowing. A
  // negative limit counts as 0, since std::clamp needs ordered bounds.
  const int32_t value = static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, std::max(limit, 0)));
  if (value == old) return 0;
  if (value == 0)
    map.for_write().erase(id);
  else
    map.for_write()[id] = value;
  return static_cast<int32_t>(static_cast<int64_t>(value) - old);
}

int32_t clamp_int(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Works out a rank change without storing anything. At rank 2 with a limit of 4, asking for 5
// gives target 4, code -1, a cost of entries 178 + 180 and a requirement of entry 179.
youriki_trial_t trial(int32_t id, int64_t asked) {
  const int32_t current = get_valet_youriki_rank(id);
  youriki_trial_t t;
  const int32_t target =
      static_cast<int32_t>(std::clamp<int64_t>(asked, 0, get_valet_youriki_rank_limit(id)));
  t.target = target;
  t.required = required_value(target);
  t.code = target == current ? 0 : target == asked ? 1 : -1;
  int64_t cost = 0;
  // Each step passed is paid for. A target at or below the current rank skips the loop and costs
  // nothing.
  for (int32_t k = current; k < target; ++k) cost += step_cost(k);
  t.cost = clamp_int(cost);
  // Too little money or youriki turns the code to 0, but target, cost and requirement stay filled
  // in, so the caller can still tell what is lacking.
  if (t.code != 0 && !(get_ivalue(kMoney) >= t.cost && get_valet_youriki(id) >= t.required)) t.code = 0;
  return t;
}

}  // namespace

int32_t get_valet_youriki(int32_t id) { return read(youriki_values(), id); }

int32_t get_valet_youriki_rank(int32_t id) { return read(youriki_ranks(), id); }

int32_t get_valet_youriki_limit() {
  int32_t limit = 0;
  const int32_t n = rank_count();
  // Every rank is visited because the requirements need not rise with the rank.
  for (int32_t i = 0; i < n; ++i)
    limit = std::max(limit, battle::config_int(173 + 2 * static_cast<uint32_t>(i), 0));
  return limit;
}

int32_t set_valet_youriki(int32_t id, int32_t value) {
  if (id == 0) return 0;
  return store(youriki_values(), id, value, get_valet_youriki_limit());
}

int32_t add_valet_youriki(int32_t id, int32_t amount) {
  if (id == 0 || amount == 0) return 0;
  return store(youriki_values(), id, static_cast<int64_t>(get_valet_youriki(id)) + amount,
               get_valet_youriki_limit());
}

int32_t get_valet_youriki_rank_limit(int32_t id) {
  const master_record_t master = find_master_record(id);
  if (!master) return 0;
  int32_t highest = 0;
  for (int n = 0; n < master_record_t::kEntries; ++n) {
    const master_entry_t entry = master.entry(n);
    if (entry.skill() == 0) continue;
    // A rank entry counts with the rank it names. Another entry with a skill counts as 32767, so
    // the minimum below then yields the full number of ranks. Without a master record or any skill
    // the limit is 0.
    highest = std::max<int32_t>(highest,
                                entry.first_level() == master_entry_t::kByRank ? entry.end_level() : 32767);
  }
  return std::min(highest, battle::config_int(172, 0));
}

int32_t get_valet_youriki_rank_skill(int32_t id, int32_t rank) {
  if (rank < 1 || rank > kMaxRankSkill) return 0;
  const master_record_t master = find_master_record(id);
  if (!master) return 0;
  for (int n = 0; n < master_record_t::kEntries; ++n) {
    const master_entry_t entry = master.entry(n);
    // The first matching entry wins when several name the same rank.
    if (entry.first_level() == master_entry_t::kByRank && entry.end_level() == rank) return entry.skill();
  }
  return 0;
}

int32_t set_valet_youriki_rank(int32_t id, int32_t rank) {
  if (id == 0) return 0;
  return store(youriki_ranks(), id, rank, get_valet_youriki_rank_limit(id));
}

int32_t add_valet_youriki_rank(int32_t id, int32_t amount) {
  if (id == 0 || amount == 0) return 0;
  return store(youriki_ranks(), id, static_cast<int64_t>(get_valet_youriki_rank(id)) + amount,
               get_valet_youriki_rank_limit(id));
}

youriki_trial_t try_set_youriki_rank(int32_t id, int32_t rank) { return trial(id, rank); }

youriki_trial_t try_add_youriki_rank(int32_t id, int32_t amount) {
  return trial(id, static_cast<int64_t>(get_valet_youriki_rank(id)) + amount);
}

youriki_purchase_t buy_youriki_rank(int32_t id, int32_t amount) {
  if (id == 0 || amount < 1) return {};
  const int32_t current = get_valet_youriki_rank(id);
  const youriki_trial_t t = try_add_youriki_rank(id, amount);
  const int32_t purse = get_ivalue(kMoney);
  // Tests the target instead of the code, so a request cut to the limit is still bought: from rank
  // 2 with a limit of 4, an amount of 5 buys two ranks and charges for two.
  if (!(current < t.target && get_valet_youriki(id) >= t.required && purse >= t.cost)) return {};
  youriki_ranks().for_write()[id] = t.target;
  set_ivalue(kMoney, clamp_int(static_cast<int64_t>(purse) - t.cost));
  return {true, true};
}

bool check_youriki() {
  for (const auto& [id, valet] : valets()) {
    const unit_record_t unit = find_unit_record(id);
    // Compares with the lower cap, not one raised by ranks; a valet whose unit has no record is
    // measured against the default cap.
    const int32_t cap = unit ? unit.lower_level_cap() : default_level_cap();
    if (valet.level >= cap) return true;
  }
  return false;
}

}  // namespace plovik::data
