// The range table of the process: read from "btRange" on first use, dropped
// by the game data's reset; the lookup by key, unit size, active valets and
// the user's range passives.
#include <algorithm>
#include <climits>
#include <optional>

#include "battle/logic/range/range_document.h"
#include "battle/logic/range/range_table.h"
#include "data/game_state.h"
#include "data/log_line.h"
#include "plib/file_load.h"
#include "plib/resource_path.h"

namespace plovik::battle::logic {

namespace {

constexpr const char* kSource = "battle\\btRange";

std::optional<range_table_t>& cached_table() {
  static std::optional<range_table_t> table;
  return table;
}

// A missing file is no error here (the table is simply empty), so the probe
// runs with the log off; a damaged one is refused with one line.
range_table_t read_table() {
  const loaded_file_t file =
      LoadFileQuietly(GetResourcePath(RESOURCE_FOLDER::DATA, plovik::string_t("btRange")));
  if (file.size() == 0) return {};
  pdl_status_t status = pdl_status_t::ok;
  const pdlValue root = pdl_decode_range(file.begin(), file.end(), false, &status);
  if (status != pdl_status_t::ok) {
    data::log_line_t(kSource, 1, false) << "damaged range table: " << pdl_status_text(status);
    return {};
  }
  range_read_t read = read_range_document(root);
  if (read.faults > 0)
    data::log_line_t(kSource, 1, false)
        << "damaged range table: " << read.faults << " malformed part" << (read.faults == 1 ? "" : "s")
        << " skipped, the first: " << read.first_fault;
  return std::move(read.table);
}

// Sizes from `size` down to 1: the first entry found for the id, that is the
// entry of the id with the largest size in [1, size].
const rangeinf_t* by_size(const range_table_t& table, int64_t id, int32_t size) {
  if (id < INT32_MIN || id > INT32_MAX || size < 1) return nullptr;
  auto it = table.upper_bound({static_cast<int32_t>(id), size});
  if (it == table.begin()) return nullptr;
  --it;
  return it->first.first == id && it->first.second >= 1 ? &it->second : nullptr;
}

// The entry of the largest id + k, k from `boost` down to 1, that has an
// entry at this size or below.
const rangeinf_t* boosted(const range_table_t& table, int32_t id, int64_t boost, int32_t size) {
  if (boost < 1) return nullptr;
  const int64_t top = std::min<int64_t>(static_cast<int64_t>(id) + boost, INT32_MAX);
  auto it = table.upper_bound({static_cast<int32_t>(top), INT32_MAX});
  while (it != table.begin()) {
    --it;
    const int32_t candidate = it->first.first;
    if (candidate <= id) return nullptr;
    if (const rangeinf_t* hit = by_size(table, candidate, size)) return hit;
    it = table.lower_bound({candidate, INT32_MIN});
  }
  return nullptr;
}

}  // namespace

range_table_t& load_range_table() {
  std::optional<range_table_t>& table = cached_table();
  if (!table) table = read_table();
  return *table;
}

void free_range_table() { cached_table().reset(); }

const rangeinf_t* find_range(const range_key_t& key, int32_t size) {
  const range_table_t& table = load_range_table();
  const rangeinf_t* entry = by_size(table, key.id, size);
  if (!entry) return nullptr;
  if (entry->flags & kRangeByValets) {
    const int64_t n = static_cast<int64_t>(data::active_valets().get().size());
    if (n != 1)
      if (const rangeinf_t* hit = by_size(table, static_cast<int64_t>(key.id) + (n == 0 ? 2 : n - 1), size))
        entry = hit;
  }
  if ((entry->flags & kRangeBoosted) && !key.boosts.empty()) {
    int64_t boost = 0;
    for (const auto& [passive, count] : key.boosts)
      boost += static_cast<int64_t>(passive ? passive.target() : 0) * count;
    if (const rangeinf_t* hit = boosted(table, key.id, boost, size)) return hit;
  }
  return entry;
}

point_list_t key_cells(const range_key_t& key, int32_t variant, int32_t direction) {
  const rangeinf_t* entry = find_range(key, 1);
  return entry ? range_cells(*entry, key.open ? 0 : variant, direction) : point_list_t{};
}

point_list_t key_union(const range_key_t& key, int32_t size, int32_t variant) {
  const rangeinf_t* entry = find_range(key, size);
  return entry ? range_union(*entry, key.open ? 0 : variant) : point_list_t{};
}

}  // namespace plovik::battle::logic
