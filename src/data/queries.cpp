/*
 * Answers questions about the master tables, the battle configuration and the "btParam" document
 * for callers that work with ids and levels. Drop queries pass through the shared floor context,
 * which picks one table, then test each record by id kind and by level range or rate. Experience
 * queries turn a stored total into a level and hand it to the common level routine, which clamps
 * and reports the change. Devil information and "btParam" are built on first use and kept in
 * function-local statics until their reset functions run, while the remaining lookups read their
 * source on each call.
 */
#include "data/queries.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/game_id.h"
#include "plib/critical_section.h"
#include "plib/pdl_deserialize.h"

namespace plovik::data {

floor_context_t& floor_context() {
  // One shared instance for the whole program. Writing through the returned reference changes
  // which table later drop queries read.
  static floor_context_t context;
  return context;
}

// ---- Drop tables ----

table_id drop_table_id() {
  const floor_context_t& c = floor_context();
  // The rank counts from 1 because it is also an offset: mode 1 with rank 3 gives dropped_kaeraz1
  // + 2, so the three ranked tables must stay consecutive in table_id. A rank outside 1 to 3 falls
  // back to the plain table in modes 1 and 3 alike.
  const bool ranked = c.maze_rank >= 1 && c.maze_rank <= 3;
  if (c.dungeon_mode == 1 && ranked)
    return static_cast<table_id>(static_cast<int>(table_id::dropped_kaeraz1) + c.maze_rank - 1);
  if (c.dungeon_mode == 3 && ranked) return table_id::dropped_kodoku;
  return table_id::dropped;
}

// The table is chosen again on each call, so a change of floor context takes effect at the next
// query. A begin and end pointer pair must therefore be fetched under the same context.
record_range_t<dropped_record_t> drop_records() { return records<dropped_record_t>(drop_table_id()); }
const uint8_t* drop_table() { return get_table(drop_table_id()).first(); }
// One past the final record, to be used as an end bound and not read.
const uint8_t* drop_table_end() { return get_table(drop_table_id()).last(); }
size_t drop_table_count() { return get_table(drop_table_id()).size(); }
dropped_record_t find_drop_record(int32_t id) { return find_record<dropped_record_t>(drop_table_id(), id); }

// Interpolates linearly inside the segment and returns a fraction, not a percentage. A segment of
// levels 1 to 11 going from 10 to 30 percent gives, at level 6, a factor of 5/10, then 20 percent,
// then 0.2.
double drop_rate(dropped_record_t record, int32_t level) {
  for (int n = 0; n < 2; ++n) {
    const rate_segment_t s = record.segment(n);
    // Both ends are inclusive. The first segment that covers the level decides, even if its rate
    // is 0, so where two segments meet on one level the earlier one wins.
    if (s.from_level > level || level > s.to_level) continue;
    double p = s.from_percent;
    if (s.from_percent != s.to_percent) {
      // A segment of a single level would divide by zero; the factor 1.0 makes it yield its end
      // percentage.
      const double factor = s.from_level == s.to_level
                                ? 1.0
                                : static_cast<double>(level - s.from_level) / (s.to_level - s.from_level);
      p = s.from_percent + static_cast<double>(s.to_percent - s.from_percent) * factor;
    }
    const double rate = p / 100.0;
    // Negative results become 0, but nothing limits the rate at the top: percentages above 100
    // give a rate above 1.
    return rate < 0.0 ? 0.0 : rate;
  }
  return 0.0;
}

bool drop_kind_matches(drop_kind_t kind, int32_t selector, int32_t id) {
  // Negative ids are refused before the kind is extracted, so they match no kind at all.
  if (id < 0) return false;
  const uint32_t k = id_kind(id);
  switch (kind) {
    case drop_kind_t::traps:
      return k == kind_trap;
    case drop_kind_t::stoppers:
      // Only the sign of the selector matters: -1 and -7 pick the same kind of stopper.
      return k == (selector < 0 ? kind_stopper_low : selector == 0 ? kind_stopper : kind_stopper_high);
    case drop_kind_t::items:
      return k >= kind_item_first && !is_stopper_id(id);
    case drop_kind_t::units:
      return k == kind_unit;
  }
  return false;
}

// Collects ids in table order and keeps duplicates. For a record with first level 3, last level 11
// and step 4, the levels that match are 3, 7 and 11.
std::vector<int32_t> drop_ids(drop_kind_t kind, int32_t level, int32_t selector) {
  std::vector<int32_t> ids;
  ids.reserve(5);
  for (dropped_record_t r : drop_records()) {
    if (!drop_kind_matches(kind, selector, r.id())) continue;
    const int32_t first = r.first_level();
    if (level < first || level > r.last_level()) continue;
    // A step of 0 or less cannot divide: such a record holds its first level only.
    const int32_t step = r.step();
    // Runs after the range check, so level - first is never negative here and the remainder is a
    // plain distance from the last step.
    if (step <= 0 ? level != first : (level - first) % step != 0) continue;
    ids.push_back(r.id());
  }
  return ids;
}

weighted_list_t weighted_drops(drop_kind_t kind, int32_t level, int32_t selector) {
  weighted_list_t list;
  const auto table = drop_records();
  list.entries.reserve(table.size());
  for (dropped_record_t r : table) {
    if (!drop_kind_matches(kind, selector, r.id())) continue;
    const double rate = drop_rate(r, level);
    // Written as a negated comparison so that a rate that is not a number is dropped as well and
    // cannot spoil the total.
    if (!(rate > 0.0)) continue;
    list.entries.push_back({rate, r.id()});
    // The total is the plain sum of the kept rates and need not be 1; a draw has to be scaled by
    // it.
    list.total += rate;
  }
  return list;
}

namespace {
// Stopper rows name their unit by the row id's low 24 bits.
void stopper_unit_ids(std::vector<int32_t>& ids) {
  for (int32_t& id : ids) id = id_number_signed(id);
}
}  // namespace

std::vector<int32_t> fixed_traps(int32_t level) { return drop_ids(drop_kind_t::traps, level); }
std::vector<int32_t> fixed_items(int32_t level) { return drop_ids(drop_kind_t::items, level); }
std::vector<int32_t> fixed_stoppers(int32_t level, int32_t selector) {
  std::vector<int32_t> ids = drop_ids(drop_kind_t::stoppers, level, selector);
  // Must follow the match, which needs the kind bits that this step strips from the id.
  stopper_unit_ids(ids);
  return ids;
}
weighted_list_t weighted_traps(int32_t level) { return weighted_drops(drop_kind_t::traps, level); }
weighted_list_t weighted_stoppers(int32_t level, int32_t selector) {
  weighted_list_t list = weighted_drops(drop_kind_t::stoppers, level, selector);
  // Rewrites the ids only; weights and total stay valid because no entry is added or removed.
  for (weighted_entry_t& e : list.entries) e.id = id_number_signed(e.id);
  return list;
}
weighted_list_t take_weighted_list(int32_t level) { return weighted_drops(drop_kind_t::items, level); }

// ---- Difficulty and floors ----

difficulty_record_t default_difficulty_record() {
  // Built once and kept for the program's lifetime, because the returned record refers to these
  // bytes. Everything except the factors and item_percent2 stays zero, so multiplying by the
  // factors changes nothing.
  static const auto bytes = [] {
    using L = difficulty_layout;
    std::array<uint8_t, L::size> b{};
    for (size_t n = 0; n < L::factor.count; ++n) layout::write(b.data(), L::factor, 1.0f, n);
    layout::write(b.data(), L::item_percent2, 1.0f);
    for (size_t n = 0; n < L::factor92.count; ++n) layout::write(b.data(), L::factor92, 1.0f, n);
    return b;
  }();
  return difficulty_record_t(bytes.data());
}

// Relies on the table being sorted by id. With records -5, 0, 10 and 20, id 15 gives 10, id -7
// gives -5 and id -3 gives 0. With records 10 and 20 only, id 4 has nothing at or below it and
// gives 20.
difficulty_record_t find_difficulty_record(int32_t id) {
  table_t& t = get_table(table_id::difficulty);
  const size_t count = t.size();
  if (id == 0) {
    const uint8_t* r = t.find(0);
    return r ? difficulty_record_t(r) : default_difficulty_record();
  }
  // Has to come before the searches below: their fallbacks take the first or last record, which an
  // empty table does not have.
  if (count == 0) return default_difficulty_record();
  if (id < 0) {
    const uint8_t* r = t.lower_bound(id);
    return difficulty_record_t(r != t.last() ? r : t.first());
  }
  // upper_bound lands one past the wanted record, so the result steps back by one record size,
  // unless it is already at the start.
  const uint8_t* r = t.upper_bound(id);
  return difficulty_record_t(r != t.first() ? r - t.record_size : t.at(count - 1));
}

// Each threshold is the highest level its value applies to, so the pairs must ascend. With pairs 5
// to 1 and 10 to 2 followed by a 0 threshold, level 5 gives 1, level 7 gives 2 and level 11 gives
// 0.
int32_t threshold_value(difficulty_record_t record, int32_t level, bool second_list) {
  for (int n = 0; n < 6; ++n) {
    const threshold_pair_t pair = record.threshold(second_list ? 1 : 0, n);
    if (pair.threshold == 0) return 0;
    if (pair.threshold >= level) return pair.value;
  }
  return 0;
}

int32_t floor_kind(floor_record_t floor) {
  const int32_t key = floor.second_key();
  if (key >= 0x25000004 && key <= 0x25000006) return 1;
  if (key == 0x25000007) return 3;
  return 0;
}

int32_t difficulty_floor_value(difficulty_record_t record, int32_t kind) {
  // Converts the sparse kinds 0, 1 and 3 returned by floor_kind into the dense indexes 0, 1 and 2;
  // any other kind reads index 0.
  return record.floor_value(kind == 1 ? 1 : kind == 3 ? 2 : 0);
}

variant_offsets_t variant_offsets(floor_record_t floor, difficulty_record_t difficulty) {
  if (!difficulty) return {};
  int slot = 0;
  if (floor) {
    const int32_t key = floor.second_key();
    if (key >= 0x25100004 && key <= 0x25100006) slot = 1;
    if (key == 0x25100007) slot = 2;
  }
  return difficulty.variant_offsets(slot);
}

double floor_factor(int32_t kind) {
  if (kind == 1) return battle::config_double(141, 1.0);
  if (kind == 3) return battle::config_double(142, 1.0);
  return 1.0;
}

// ---- Masters and levels ----

int32_t master_skill_at(int32_t master_id, int32_t level) {
  if (master_id == 0) return 0;
  const master_record_t master = find_master_record(master_id);
  // An empty first entry makes the whole record count as empty here, whereas master_levels merely
  // skips such an entry and goes on.
  if (!master || master.entry(0).skill() == 0) return 0;
  for (int n = 0; n < master_record_t::kEntries; ++n) {
    const master_entry_t e = master.entry(n);
    // The end level is exclusive: an entry from 5 to 10 covers levels 5 to 9. The first match
    // wins, so the order of entries matters where ranges overlap.
    if (e.skill() != 0 && e.first_level() <= level && level < e.end_level()) return e.skill();
  }
  return 0;
}

master_list_t master_levels(int32_t master_id, int32_t level, int32_t second_level) {
  master_list_t list;
  if (master_id == 0) return list;
  const master_record_t master = find_master_record(master_id);
  if (!master) return list;
  list.reserve(master_record_t::kEntries);
  for (int n = 0; n < master_record_t::kEntries; ++n) {
    const master_entry_t e = master.entry(n);
    if (e.skill() == 0) continue;
    const bool by_level = e.first_level() <= level && level < e.end_level();
    // With kByRank as first level, the end level changes meaning: it becomes the lowest
    // second_level that earns the grant, instead of an upper bound on the level.
    const bool by_rank = e.first_level() == master_entry_t::kByRank && second_level >= e.end_level();
    if (by_level || by_rank) list.push_back({e, 1});
  }
  return list;
}

int32_t level_exp(int32_t level) {
  if (level < 1) return 0;
  table_t& t = get_table(table_id::level);
  // The level is used directly as the record index, so record 0 belongs to no real level and the
  // highest level with a total is size - 1.
  if (static_cast<size_t>(level) >= t.size()) return INT_MAX;
  return level_record_t(t.at(static_cast<size_t>(level))).experience();
}

// Searches for how many records the experience reaches; since records are indexed by level, the
// level is that count minus 1. With totals 0, 0, 10 and 30 for records 0 to 3, an amount of 15
// reaches three records and gives level 2.
level_change_t apply_exp(level_state_t& state, int32_t experience, int32_t cap) {
  state.experience = std::max(0, experience);
  // Leading records whose experience the stored amount reaches (the column ascends).
  const auto table = records<level_record_t>(table_id::level);
  size_t lo = 0, hi = table.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (table[mid].experience() <= state.experience)
      lo = mid + 1;
    else
      hi = mid;
  }
  // The minimum of 1 covers an empty table and an amount that reaches no record past the first.
  const int32_t level = std::max<int32_t>(1, static_cast<int32_t>(lo) - 1);
  return apply_level(state, level, cap, 0);
}

// Moves to new_level limited by cap, and resets to level 1 with no experience when new_level is 0
// or less. Mode 0 leaves the experience untouched if the level stays the same; mode 1 restarts it
// at the level's minimum; any other mode only clamps it.
level_change_t apply_level(level_state_t& state, int32_t new_level, int32_t cap, int32_t mode) {
  // Saved before any change, because reclamp may already raise best_level and the comparisons at
  // the end need the old values.
  const int32_t previous_level = state.level;
  const int32_t previous_best = state.best_level;
  auto reclamp = [&] {
    if (mode == 1) state.experience = 0;
    const int32_t lo = level_exp(state.level);
    const int32_t next = level_exp(state.level + 1);
    // The top of the range is one short of the next level's total. If level 2 needs 10 and level 3
    // needs 30, the experience is held within 10 to 29. The test for INT_MIN keeps the subtraction
    // from overflowing, and the outer maximum keeps the range valid for clamp, which requires lo
    // <= hi.
    const int32_t hi = std::max(lo, next == INT_MIN ? next : next - 1);
    state.experience = std::clamp(state.experience, lo, hi);
    state.best_level = std::max(state.best_level, state.level);
  };
  if (new_level > 0) {
    int32_t level = std::min(new_level, cap);
    if (level <= 0) level = 1;
    if (level == state.level) {
      if (mode != 0) reclamp();
    } else {
      state.level = level;
      reclamp();
    }
  } else {
    state.level = 1;
    state.experience = 0;
  }
  level_change_t change;
  // A new best takes precedence over a plain rise. Going from level 4 to 6 gives code 2 if the old
  // best was 5, but code 1 if it was 8.
  if (state.level > previous_best) {
    state.best_level = state.level;
    change.code = 2;
  } else if (state.level > previous_level) {
    change.code = 1;
  } else if (state.level < previous_level) {
    change.code = -1;
  }
  if (change.code != 0) {
    change.previous_best = previous_best;
    change.best = state.best_level;
  }
  return change;
}

int32_t max_level(int32_t unit_kind) {
  if (unit_kind == 2) return 0x7FFF;
  if (unit_kind == 0) return battle::config_int(5, 100);
  return battle::config_int(7, 100);
}

int32_t get_valet_min_level(int32_t unit_id) {
  const unit_record_t unit = find_unit_record(unit_id);
  return unit && unit.type() == 1 ? unit.valet_min_level() : 0;
}

// ---- Skills ----

bool is_harmful_skill(skill_record_t skill) {
  if (!skill) return false;
  switch (skill.type()) {
    case 2:
    case 9:
    case 11:
    case 18:
    case 34:
      return true;
    case 4: {
      // This type is judged by the condition it refers to: the first parameter is the condition's
      // id, and an absent condition counts as harmless.
      const condition_record_t condition = find_condition_record(skill.param(0));
      return condition && (condition.flags43() & 0x01) != 0;
    }
    case 8:
      // One negative parameter among the three is enough: 5, -1, 0 is harmful, while 5, 0, 0 is
      // not.
      return !(skill.param(0) >= 0 && skill.param(1) >= 0 && skill.param(2) >= 0);
    default:
      return false;
  }
}

bool skill_order_less(const master_grant_t& a, const master_grant_t& b) {
  const skill_record_t sa = find_skill_record(a.entry.skill());
  const skill_record_t sb = find_skill_record(b.entry.skill());
  // A skill with a record sorts before one without, and two without compare as equal. This keeps
  // the ordering consistent, as std::sort requires.
  if (!sa || !sb) return sa && !sb;
  return sa.position() < sb.position();
}

// Bits 1 to 5 of the rule name state bits to look for, and one match is enough for a hit. Bit 0
// decides whether a hit passes or blocks: with s0 = 0x01, rule 0x03 returns true and rule 0x02
// returns false. A rule that has none of bits 1 to 6 lets everything pass.
bool condition_filter(uint8_t rule, uint8_t s0, uint8_t s1) {
  if ((rule & 0x7E) == 0) return true;
  bool hit = false;
  if ((rule & 0x02) && (s0 & 0x01)) hit = true;
  if ((rule & 0x04) && (s0 & 0x02)) hit = true;
  if ((rule & 0x08) && (s1 & 0x01)) hit = true;
  if ((rule & 0x10) && (s1 & 0x02)) hit = true;
  if ((rule & 0x20) && ((s1 & 0x04) || (s0 & 0x04))) hit = true;
  return (rule & 0x01) ? hit : !hit;
}

passive_record_t find_passive_record(int32_t id, int32_t key) {
  for (passive_record_t row : passive_rows(id))
    if (row.key() == key) return row;
  return passive_record_t();
}

std::vector<unit_record_t> shop_items(const std::vector<int32_t>& list, int32_t mode) {
  std::vector<const uint8_t*> found;
  auto add = [&](int32_t item) {
    if (const unit_record_t unit = find_unit_record(item)) found.push_back(unit.data());
  };
  const table_id shops = mode == 0 ? table_id::shop : table_id::exchange;
  for (int32_t entry : list) {
    // The unsigned comparison also sends negative entries down the item id path, not to the shop
    // lookup.
    if (static_cast<uint32_t>(entry) > 0xFFFFFF) {
      add(entry);
      continue;
    }
    for (shop_record_t shop : equal_records<shop_record_t>(shops, entry))
      for (int slot = 0; slot < 4; ++slot)
        if (shop.item(slot) != 0) add(shop.item(slot));
  }
  // Records sit in id order inside one block: their addresses sort them.
  std::sort(found.begin(), found.end());
  // unique removes only neighbouring equals, so it depends on the sort just before. Equal
  // addresses mean the same record, reached through several shops or slots.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  std::vector<unit_record_t> items;
  items.reserve(found.size());
  for (const uint8_t* p : found) items.emplace_back(p);
  return items;
}

// ---- Configuration picks ----

int32_t random_config_pick(bool second_list, Xorshift::xorshift_t<64>& engine) {
  const uint32_t start = second_list ? 122 : 104;
  const uint32_t pairs = second_list ? 4 : 8;
  std::vector<weighted_entry_t> entries;
  entries.reserve(pairs);
  double sum = 0.0;
  for (uint32_t k = 0; k < pairs; ++k) {
    // Each pair stores its weight first and its unit in the next key: for the first list, k = 1
    // reads the weight from 106 and the unit from 107.
    const int32_t unit = battle::config_int(start + 2 * k + 1, 0);
    if (unit == 0) continue;
    const double weight = battle::config_double(start + 2 * k, 0.0);
    entries.push_back({weight, unit});
    sum += weight;
  }
  // Returns before the engine is touched, so an empty configuration leaves the random sequence
  // where it was.
  if (entries.empty()) return 0;
  // Scales the draw to the sum of weights, then walks the entries subtracting each one. With
  // weights 2 and 3 and a draw of one half, c is 2.5; the first entry fails, c drops to 0.5 and
  // the second is taken.
  double c = engine.next() / 4294967296.0 * sum;
  for (const weighted_entry_t& e : entries) {
    if (e.weight >= c) return e.id;
    c -= e.weight;
  }
  // Reached if rounding leaves a small remainder after the last entry.
  return entries.back().id;
}

// ---- Devil information ----

namespace {
std::map<uint32_t, std::shared_ptr<const info::devilinf_t>>& devil_cache() {
  static std::map<uint32_t, std::shared_ptr<const info::devilinf_t>> cache;
  return cache;
}

// Gathers the deviltry records whose level exceeds neither a nor b and whose skill exists. It also
// modifies the table itself, converting records on their first match.
std::shared_ptr<info::devilinf_t> build_devil_info(int32_t a, int32_t b) {
  auto info = std::make_shared<info::devilinf_t>();
  info->a = a;
  info->b = b;
  table_t& t = get_table(table_id::deviltry);
  const size_t count = t.size();
  for (size_t i = 0; i < count; ++i) {
    uint8_t* r = t.at(i);
    const deviltry_record_t devil(r);
    if (devil.level() > a || devil.level() > b) continue;
    const skill_record_t skill = find_skill_record(devil.id());
    if (!skill) continue;
    // The conversion happens once per record; clearing first_use makes later builds, for other
    // values of a and b, use the tail as it already stands.
    if (devil.first_use()) {
      // The tail becomes a grant in place: {skill, 0, 0x7FFF, 1.0}.
      using E = master_entry_layout;
      uint8_t* tail = r + deviltry_layout::entry.offset;
      layout::write(tail, E::skill, devil.id());
      layout::write(tail, E::first_level, 0);
      // As an end level, this value leaves the grant open for every level below 0x7FFF, starting
      // from 0.
      layout::write(tail, E::end_level, master_entry_t::kByRank);
      layout::write(tail, E::factor, 1.0f);
      layout::write(r, deviltry_layout::first_use, 0);
    }
    // The entry refers to the record in the table, so grants depend on that table staying loaded;
    // the cache has to be reset when it is replaced.
    info->grants.push_back({devil.entry(), 1});
    if (skill.level_value() > 0) info->levels.emplace_back(skill.level_value(), devil.level());
  }
  std::sort(info->levels.begin(), info->levels.end());
  std::sort(info->grants.begin(), info->grants.end(), skill_order_less);
  return info;
}
}  // namespace

std::shared_ptr<const info::devilinf_t> devil_info(int32_t a, int32_t b) {
  // Packs the low 16 bits of both values, so a = 5 and b = 3 give 0x00030005. Values that differ
  // only above 16 bits would share one cache entry.
  const uint32_t key = static_cast<uint32_t>(b) << 16 | (static_cast<uint32_t>(a) & 0xFFFF);
  auto& cache = devil_cache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  std::shared_ptr<const info::devilinf_t> info = build_devil_info(a, b);
  cache.emplace(key, info);
  return info;
}

// Callers that still hold a result keep it alive through their shared pointer; only the cache lets
// go.
void reset_devil_info() { devil_cache().clear(); }

// ---- "btParam" ----

namespace {
struct param_document_t {
  bool loaded = false;
  pdl_loaded_t document;
  // The values point into document, so they are valid only as long as it is neither replaced nor
  // changed.
  std::unordered_map<int32_t, const pdlValue*> entries;
};

param_document_t& param_document() {
  static param_document_t doc;
  return doc;
}

const pdlValue& empty_object() {
  static const pdlValue empty = pdlValue::make_object();
  return empty;
}

bool is_number(const pdlValue& v) {
  const int kind = v.scalar_kind();
  return kind == pdl_int || kind == pdl_uint || kind == pdl_real;
}
bool is_integer(const pdlValue& v) {
  const int kind = v.scalar_kind();
  return kind == pdl_int || kind == pdl_uint;
}
}  // namespace

void reset_param_document() {
  param_document_t& doc = param_document();
  // The pointers are dropped before the document they point into. References obtained earlier from
  // param_entry for existing entries end here too.
  doc.entries.clear();
  doc.document = pdl_loaded_t();
  doc.loaded = false;
}

const pdlValue& param_entry(int32_t skill_id) {
  param_document_t& doc = param_document();
  if (!doc.loaded) {
    // Set before parsing, so a document that fails to load is logged once and not tried again
    // until the reset; meanwhile lookups find nothing.
    doc.loaded = true;
    const pdl_resource_t resource{"btParam", false, false};
    try {
      doc.document = pdl_deserialize(resource);
    } catch (const std::exception& error) {
      pdl_log_deserialize_error(resource, error);
    }
    for (const auto& [name, value] : doc.document.root.members()) {
      // Names that do not start with a number become 0 and are skipped. If two names yield the
      // same id, the later one replaces the earlier.
      const int32_t id = std::atoi(name.c_str());
      if (id != 0 && value.is_object()) doc.entries[id] = &value;
    }
  }
  auto it = doc.entries.find(skill_id & ~kSkillRowBit);
  return it == doc.entries.end() ? empty_object() : *it->second;
}

// Accepts a plain number or a list, from which it takes the first numeric element. A key that is
// present but holds no number gives the fallback, just like a missing key.
double param_number(const pdlValue& entry, const char* key, double fallback) {
  const pdlValue* value = entry.find(key);
  if (!value) return fallback;
  if (is_number(*value)) return pdl_get_double(*value).value;
  for (const pdlValue& element : value->elements())
    if (is_number(element)) return pdl_get_double(element).value;
  return fallback;
}

size_t deliverable_count(const pdlValue& entry) {
  const pdlValue* list = entry.find("deliverable");
  return list && list->is_array() ? list->size() : 0;
}

// Each member of the chosen object has a weight as its name and an id or an array of ids as its
// value. Total sums the weights of the ids actually added.
weighted_list_t deliverable_list(const pdlValue& entry, size_t index) {
  weighted_list_t list;
  const pdlValue* deliverable = entry.find("deliverable");
  if (!deliverable || !deliverable->is_array() || deliverable->size() == 0) return list;
  const pdl_array_t& elements = deliverable->elements();
  const pdlValue* chosen = nullptr;
  // Skips forward to the next object when the element at index is not one. An index past the end
  // falls back to the last element, so the final list repeats for higher indexes.
  for (size_t i = index; i < elements.size() && !chosen; ++i)
    if (elements[i].is_object()) chosen = &elements[i];
  if (!chosen && index >= elements.size() && elements.back().is_object()) chosen = &elements.back();
  if (!chosen) return list;
  auto add = [&](double weight, const pdlValue& id_value) {
    if (!is_integer(id_value)) return;
    const int32_t id = pdl_get_int(id_value).value;
    if (id == 0) return;
    list.entries.push_back({weight, id});
    list.total += weight;
  };
  for (const auto& [name, value] : chosen->members()) {
    const double w = std::atof(name.c_str());
    if (!(w > 0.0)) continue;
    if (value.is_array()) {
      const size_t n = value.size();
      // The weight is split by the full array size, including elements that add rejects. "30" with
      // ids 5, 0 and 7 gives 10 each to 5 and 7, and the total becomes 20, not 30.
      for (const pdlValue& element : value.elements()) add(w / static_cast<double>(n), element);
    } else {
      add(w, value);
    }
  }
  return list;
}

// ---- Names ----

const char* id_to_hex(int32_t id) {
  static critical_section_t lock;
  static char buffers[8][64];
  static unsigned next = 0;
  critical_section_t::scoped_t guard(lock);
  // A returned pointer holds its text until the eighth later call reuses the buffer, so the text
  // must be copied if it is kept longer. The lock covers choosing and filling the buffer, not
  // reading it afterwards.
  char* out = buffers[next];
  next = (next + 1) % 8;
  std::snprintf(out, 64, "0x%08x", static_cast<uint32_t>(id));
  return out;
}

string_t game_id_name(int32_t id) {
  // Stoppers share the text of the unit they name, so their kind bits are removed for the lookup;
  // the hex fallback still shows the full id.
  const int32_t text_id = is_stopper_id(id) ? id_number(id) : id;
  const string_t& name = battle::text(1, text_id);
  return name.empty() ? string_t(id_to_hex(id)) : name;
}

string_t item_property_name(int32_t property) {
  switch (property) {
    case 0:
      return "none";
    case 2:
      return "weapon_not_use";
    case 22:
      return "protect_not_use";
    case -1:
      return "seal";
    default:
      break;
  }
  // Properties 20 apart share a text id and differ by variant: 3 gives id 298 with variant 5, and
  // 23 gives 298 with variant 10. An id left at 0 means no text is assigned and leads to the hex
  // form.
  int32_t id = 0, variant = 0;
  if (property == 1 || (property >= 3 && property <= 9)) {
    id = 295 + property, variant = 5;
  } else if (property == 19) {
    id = 297, variant = 5;
  } else if (property == 21 || (property >= 23 && property <= 29)) {
    id = 275 + property, variant = 10;
  } else if (property == 39) {
    id = 297, variant = 10;
  } else if (property == 41) {
    id = 308, variant = 0;
  }
  if (id != 0) {
    const string_t& name = battle::text_item(0, id, variant);
    if (!name.empty()) return name;
  }
  return string_t(id_to_hex(property));
}

string_t dungeon_mode_name(int32_t mode) {
  static const char* const kNames[] = {"Normal", "Kaerazu", "_rouge", "Kodoku"};
  if (mode >= 0 && mode <= 3) return kNames[mode];
  return string_t::printf("%d", mode);
}

int32_t side_index(uint8_t flags) {
  // Bit 1 outranks the others: 0x03 gives 2, while 0x01 or 0x04 alone gives 1.
  if (flags & 0x02) return 2;
  return flags ? 1 : 0;
}

int32_t item_category(unit_record_t unit) {
  switch (unit.type()) {
    case 6:
      return 6;
    case 8:
      return 7;
    case 9:
      return 8;
    case 7: {
      const uint8_t bits = unit.weapon_flags();
      // The lowest set bit wins, so flags 0x06 give category 2.
      for (int bit = 0; bit < 5; ++bit)
        if (bits & (1 << bit)) return bit + 1;
      // Leaves the switch, so a weapon with none of the five flags is classified by its category
      // id below.
      break;
    }
    default:
      break;
  }
  const int32_t category = unit.category();
  if (category >= 0x21000020 && category <= 0x21000024) return category - 0x21000020 + 1;
  switch (category) {
    case 0x21000030:
      return 7;
    case 0x21000040:
    case 0x21000080:
    case 0x21000081:
      return 8;
    case 0x21000050:
      return 6;
    case 0x21000060:
      return 9;
    case 0x21000061:
    case 0x21000062:
    case 0x21000063:
      return category - 0x21000061 + 10;
    default:
      return 13;
  }
}

}  // namespace plovik::data
