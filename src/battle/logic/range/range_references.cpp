// Entries defined from other entries: resolved in passes after the document
// is read, each derived pattern set built once and shared.
#include <algorithm>
#include <map>
#include <tuple>

#include "battle/logic/range/range_document.h"

namespace plovik::battle::logic {

namespace {

// Bit 1 of a reference's option also sets the any-side flag; bit 0 drops the
// target's own footprint from the copy.
constexpr int32_t kOptionTrim = 0x1;
// The flag bits a reference keeps from its target: all but 0 and 2 to 7.
constexpr uint32_t kKeptFlags = ~0xFDu;

void drop_footprint(point_list_t& list, int32_t size) {
  const int32_t n = std::max(size, 1);
  std::erase_if(list, [n](point_t p) { return p.x >= 0 && p.x < n && p.y >= 0 && p.y < n; });
}

}  // namespace

rangeinf_t::offsets_t::offsets_t(bool with_directions) {
  if (with_directions) dirs = std::make_unique<std::vector<point_list_t>>(8);
}

rangeinf_t::offsets_t::offsets_t(const offsets_t& other)
    : dirs(other.dirs ? std::make_unique<std::vector<point_list_t>>(*other.dirs) : nullptr),
      base{other.base[0], other.base[1]},
      computed_empty{other.computed_empty[0], other.computed_empty[1]} {}

std::shared_ptr<rangeinf_t::offsets_t> rangeinf_t::offsets_t::trimmed(const offsets_t& from, int32_t option,
                                                                      int32_t size) {
  auto copy = std::make_shared<offsets_t>(from);
  if (option & kOptionTrim) {
    if (copy->dirs)
      for (point_list_t& list : *copy->dirs) drop_footprint(list, size);
    for (point_list_t& list : copy->base) drop_footprint(list, size);
  }
  return copy;
}

void resolve_range_references(range_table_t& table, std::vector<range_reference_t> pending) {
  std::sort(pending.begin(), pending.end(), [](const range_reference_t& a, const range_reference_t& b) {
    return std::tie(a.id, a.size) < std::tie(b.id, b.size);
  });
  std::map<std::tuple<int32_t, int32_t, int32_t>, std::shared_ptr<rangeinf_t::offsets_t>> derived;
  bool resolved = true;
  while (resolved && !pending.empty()) {
    resolved = false;
    std::erase_if(pending, [&](const range_reference_t& ref) {
      const auto target = table.find({ref.target_id, ref.target_size});
      if (target == table.end()) return false;
      resolved = true;
      const rangeinf_t& from = target->second;
      rangeinf_t entry;
      entry.id = ref.id;
      entry.size = ref.size;
      entry.flags =
          (from.flags & kKeptFlags) | ((from.flags | static_cast<uint32_t>(ref.option)) & kRangeAnySide);
      if (ref.option == 0) {
        entry.offsets = from.offsets;
      } else {
        auto& shared = derived[{ref.target_id, ref.target_size, ref.option}];
        if (!shared) shared = rangeinf_t::offsets_t::trimmed(*from.offsets, ref.option, from.size);
        entry.offsets = shared;
      }
      table.emplace(std::make_pair(ref.id, ref.size), std::move(entry));
      return true;
    });
  }
}

}  // namespace plovik::battle::logic
