// The skill previews of the battle's game-state interface: the reach, the
// chosen target and the cells that would be hit, as four floor overlays kept
// while the preview's handle lives, and the facing arrow of straight rows.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "battle/battle_screen.h"
#include "battle/io/battle_io.h"
#include "battle/io/facing_arrow.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/scene/scene_hooks.h"
#include "battle/unit/unit.h"
#include "data/item.h"
#include "data/records.h"
#include "data/tables.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/directions.h"
#include "stratum/grid/grid_size.h"
#include "stratum/grid/implement.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {

namespace io_preview_local {

using preview_cells_t = std::vector<cell_t>;

// Range ids of the rows whose candidate cells are the objects' areas.
constexpr int32_t kRangeF0 = 0x220000F0;
constexpr int32_t kRangeF5 = 0x220000F5;
constexpr int32_t kRangeF6 = 0x220000F6;
constexpr int32_t kRangeF7 = 0x220000F7;
// The item kind and id whose range is resolved again from the target cell.
constexpr int32_t kThrownItemType = 10;
constexpr int32_t kThrownItemId = 0x21000061;
// Row bytes: +79 bit 0x10 every reachable cell is a target; +78 bit 0x20 no
// hit cells are shown.
constexpr int kAllTargetsByte = 3;
constexpr uint8_t kAllTargetsBit = 0x10;
constexpr int kNoHitCellsByte = 2;
constexpr uint8_t kNoHitCellsBit = 0x20;
constexpr int32_t kReposType = 55;
constexpr int32_t kStraightType = 1;
// D3DCOLOR puts alpha first, so both marks are opaque: orange for the reach, yellow for the
// targets.
constexpr D3DCOLOR kReachColour = 0xFFFF8000u;
constexpr D3DCOLOR kTargetColour = 0xFFFFFF00u;

// What a preview's handle keeps: the grid lines, the reach marks, the
// target marks and the hit-cell boxes, and the facing arrow.
struct preview_holder_t {
  // The index order is fixed by preview_use: 0 grid lines, 1 reach, 2 targets, 3 hit boxes. A slot
  // stays null when there is no floor to draw on.
  std::array<std::shared_ptr<void>, 4> overlays;
  std::shared_ptr<void> arrow;
};

// Squared distance, enough for comparing and free of rounding: (2,3) to (5,7) gives 9 + 16 = 25.
// The widening comes before the subtraction, so far-apart coordinates cannot overflow 32 bits.
int64_t preview_distance2(cell_t a, cell_t b) {
  const int64_t dx = static_cast<int64_t>(a.x) - b.x;
  const int64_t dy = static_cast<int64_t>(a.y) - b.y;
  return dx * dx + dy * dy;
}

// Row by row, then left to right: (9,1) comes before (0,2). Sorting and searching must share this
// order.
bool preview_cell_before(cell_t a, cell_t b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }
bool preview_same_cell(cell_t a, cell_t b) { return a.x == b.x && a.y == b.y; }

// Sorting has to come first, because std::unique drops only neighbouring duplicates.
void preview_sort_unique(preview_cells_t& cells) {
  std::sort(cells.begin(), cells.end(), preview_cell_before);
  cells.erase(std::unique(cells.begin(), cells.end(), preview_same_cell), cells.end());
}
// `sorted` must already be in preview_cell_before order, as preview_sort_unique leaves it; an
// unsorted list gives wrong answers.
bool preview_sorted_has(const preview_cells_t& sorted, cell_t cell) {
  return std::binary_search(sorted.begin(), sorted.end(), cell, preview_cell_before);
}

// The upper bounds are exclusive: x 2 to 4 and y 5 to 6 add (2,5) and (3,5). An area with no width
// or height adds nothing.
void preview_append_area(preview_cells_t& out, const area_t& area) {
  for (int32_t y = area.y0; y < area.y1; ++y)
    for (int32_t x = area.x0; x < area.x1; ++x) out.push_back({x, y});
}

// The first cell of `cells` nearest to `to`; unset when there is none.
std::optional<cell_t> preview_nearest_cell(const preview_cells_t& cells, cell_t to) {
  std::optional<cell_t> best;
  int64_t least = std::numeric_limits<int64_t>::max();
  for (const cell_t& cell : cells) {
    const int64_t d = preview_distance2(cell, to);
    if (d < least) least = d, best = cell;
  }
  return best;
}

// The group nearest to `corner`: by its first reference point, then its
// second, then its cell nearest to the corner; the first of equals.
size_t preview_nearest_group(const std::vector<preview_group_t>& groups, cell_t corner) {
  // Arrays compare element by element, so a later distance matters only when the earlier ones tie.
  // A group without cells keeps the maximum as its third value and loses such a tie.
  auto key = [corner](const preview_group_t& g) {
    int64_t least = std::numeric_limits<int64_t>::max();
    for (const cell_t& cell : g.cells) least = std::min(least, preview_distance2(cell, corner));
    return std::array<int64_t, 3>{preview_distance2(g.first_point, corner),
                                  preview_distance2(g.second_point, corner), least};
  };
  size_t best = 0;
  // Needs at least one group; preview_use calls this only with two or more.
  auto best_key = key(groups[0]);
  for (size_t i = 1; i < groups.size(); ++i) {
    const auto k = key(groups[i]);
    if (k < best_key) best = i, best_key = k;
  }
  return best;
}

// Without a floor every cell counts as open, so nothing is filtered out.
bool preview_open_cell(const stratum::stratum_t* floor, cell_t cell) {
  if (!floor) return true;
  const stratum::grid_no n = stratum::cell_index(cell);
  return floor->cell(n).open != 0;
}

}  // namespace io_preview_local
using namespace io_preview_local;

float facing_arrow_length(int32_t reach, float width, int32_t facing) {
  const bool thin = std::fabs(width) < 1.0f;
  const float t = static_cast<float>(reach) - (thin ? 0.9f : 0.15f);
  switch (facing) {
    case 0:
      return thin ? std::min(t, 4.0f) : t * 0.8f;
    case 1:
    case 7:
      return thin ? std::min(t, 4.0f) : t;
    case 3:
    case 5:
      return thin ? std::min(t, 3.75f) : t;
    case 4:
      return thin ? std::min(t, 3.75f) : t * 1.2f;
    default:
      return t;
  }
}

// Gathers cells into four lists, then turns them into overlays: `selection` less the targets
// becomes the reach, `target_cells` the target marks, `area_cells` the boxes, and `candidates`
// feeds one of the first two. With `with_targets` one cell is picked as the target; without it the
// reachable cells themselves are the targets.
camp::preview_t io_t::preview_use(data::skill_record_t row, const data::item_t* item, bool with_targets) {
  const auto player = system->player();
  if (!row || !player) return {};
  const rules_table_t& rules = rules_table();
  preview_targets_t targets = call_or(rules.skill_targets, preview_targets_t{}, row, *player);
  std::vector<preview_group_t>& groups = targets.groups;
  const area_t& own = player->area();
  const cell_t corner{own.x0, own.y0};

  // A unit whose figure still moves on the screen shows no hit cells.
  auto figure_busy = [this](unit::unit_t& unit) {
    if (!main || !system->screen) return false;
    return system->screen->is_actor_busy(unit.id());
  };
  preview_cells_t candidates, selection, target_cells, area_cells;
  const int32_t first_range = row.value12();
  const int32_t second_range = row.range_id();
  if ((first_range == kRangeF0 || first_range == kRangeF5) &&
      (second_range == kRangeF0 || second_range == kRangeF6 || second_range == kRangeF7)) {
    // Runs before the groups are cut down to the nearest one, so the candidates cover the objects
    // of every group.
    for (const preview_group_t& group : groups)
      for (const object_ptr& object : group.objects)
        if (object) preview_append_area(candidates, object->area());
    preview_sort_unique(candidates);
  }
  if (targets.nearest_only && groups.size() >= 2) {
    // Moved out before the clear, which would otherwise destroy the chosen group.
    preview_group_t kept = std::move(groups[preview_nearest_group(groups, corner)]);
    groups.clear();
    groups.push_back(std::move(kept));
  }

  // Here the targets come from the candidates alone; with range ids that gathered none, no target
  // is marked.
  if (row.flags(kAllTargetsByte) & kAllTargetsBit) {
    target_cells = candidates;
  } else {
    preview_cells_t& destination = with_targets ? selection : target_cells;
    // When several groups remain, or the only one has no cells, the groups add no marks at all.
    if (groups.size() == 1 && !groups[0].cells.empty()) {
      preview_group_t& group = groups[0];
      std::optional<cell_t> chosen;
      if (with_targets && !group.objects.empty()) {
        // The membership test below is a binary search and needs the cells sorted.
        preview_sort_unique(group.cells);
        for (const object_ptr& object : group.objects) {
          if (!object) continue;
          preview_cells_t cells;
          preview_append_area(cells, object->area());
          // An object may stand partly outside the reach; only its cells inside it compete to be
          // the target.
          for (const cell_t& cell : cells)
            if (preview_sorted_has(group.cells, cell)) area_cells.push_back(cell);
        }
        chosen = preview_nearest_cell(area_cells, corner);
      }
      for (const cell_t& cell : group.cells)
        if (preview_open_cell(system->stratum.get(), cell)) destination.push_back(cell);
      if (!group.objects.empty()) {
        if (chosen) {
          target_cells.push_back(*chosen);
          if (item && item->type() == kThrownItemType && item->id == kThrownItemId) {
            // The range is worked out afresh from the chosen cell. Unless exactly one group with
            // cells comes back, the single chosen cell stays the target. The objects are replaced
            // too, so this must precede the box loop, which then follows the new range.
            preview_targets_t again = call_or(rules.range_from_cell, preview_targets_t{}, *item, row, *chosen,
                                              static_cast<unit::unit_t&>(*player));
            if (again.groups.size() == 1 && !again.groups[0].cells.empty()) {
              target_cells = std::move(again.groups[0].cells);
              group.objects = std::move(again.groups[0].objects);
            }
          }
        }
        if (!(row.flags(kNoHitCellsByte) & kNoHitCellsBit)) {
          for (const object_ptr& object : group.objects) {
            if (!object) continue;
            // Objects that are not units give null here and skip the marked and busy tests.
            auto* unit = dynamic_cast<unit::unit_t*>(object.get());
            if (unit && (unit->follow_marked() || figure_busy(*unit))) continue;
            preview_append_area(area_cells, object->area());
          }
        }
      }
      destination.insert(destination.end(), candidates.begin(), candidates.end());
    }
  }

  preview_sort_unique(selection);
  preview_sort_unique(target_cells);
  preview_sort_unique(area_cells);
  preview_cells_t reach;
  // A cell gets one mark at most, the target's: selection (1,1), (2,1) with target (2,1) leaves
  // only (1,1) as reach.
  for (const cell_t& cell : selection)
    if (!preview_sorted_has(target_cells, cell)) reach.push_back(cell);
  if (row.type() == kReposType) {
    for (const cell_t& cell : call_or(rules.repos_destinations, preview_cells_t{}, row, *player)) {
      area_cells.push_back(cell);
      if (!preview_sorted_has(target_cells, cell)) reach.push_back(cell);
    }
  }

  camp::preview_t result;
  // The row directly below the player does not count: from y 5, a cell at y 6 leaves this false
  // and one at y 7 makes it true.
  auto beyond = [&](const preview_cells_t& cells) {
    return std::any_of(cells.begin(), cells.end(), [&](cell_t c) { return c.y > corner.y + 1; });
  };
  result.dim = beyond(reach) || beyond(target_cells);
  // Made even without a floor, so the handle is never null here and an arrow can still be
  // attached.
  auto holder = std::make_shared<preview_holder_t>();
  if (stratum::implement_t* floor = system->stratum ? system->stratum->implementation() : nullptr) {
    holder->overlays[0] = floor->grid_lines();
    holder->overlays[1] = floor->cell_marks(reach, kReachColour);
    holder->overlays[2] = floor->cell_marks(target_cells, kTargetColour);
    holder->overlays[3] = floor->cell_boxes(area_cells);
  }
  result.handle = holder;
  return result;
}

void io_t::add_facing_arrow(camp::preview_t& preview, data::skill_record_t row) {
  const auto player = system->player();
  if (!row || row.type() != kStraightType || !player || !preview.handle || !system->screen) return;
  const float width = row.amount(0);
  const bool thin = std::fabs(width) < 1.0f;
  const int32_t facing = player->dir;
  const float length = facing_arrow_length(row.param(0), width, facing);
  const stratum::grid_point_t step = stratum::dir_offset(facing);
  const area_t& own = player->area();
  const stratum::grid_size_t& size = stratum::grid_size();
  // `scale` counts steps from the player's first cell: with step (1,0) and x0 4, scale 0.35 gives
  // x 4.35. The z axis is flagged differently from x in the conversion.
  auto world = [&](float scale) {
    const float gx = static_cast<float>(own.x0) + scale * static_cast<float>(step.x);
    const float gy = static_cast<float>(own.y0) + scale * static_cast<float>(step.y);
    return Interface::world_point_t{stratum::grid_to_world_axis(gx, static_cast<int>(size.width), false),
                                    0.0f,
                                    stratum::grid_to_world_axis(gy, static_cast<int>(size.height), true)};
  };
  // The last value grows slower than the width: 1 stays 1, 64 becomes 32. Taking the magnitude
  // keeps a negative width from yielding NaN, and the floor of 0.01 covers a width of 0.
  const std::vector<float> values{0.01f, (thin ? 0.75f : 1.5f) * 5.0f, 3.75f,
                                  std::max(0.01f, std::pow(std::fabs(width), 5.0f / 6.0f))};
  // The cast is unchecked, so the handle must hold a preview_holder_t, as those from preview_use
  // do. Stored there, the arrow lives as long as the overlays.
  std::static_pointer_cast<preview_holder_t>(preview.handle)->arrow =
      system->screen->arrow_between(world(0.35f), world(length), values);
  // The three southward facings set the flag whatever cells are marked; other facings leave the
  // earlier answer alone.
  if (facing == 3 || facing == 4 || facing == 5) preview.dim = true;
}

int32_t io_t::show_skill_range(camp::handle_t& out, int32_t skill) {
  const camp::preview_t preview = skill_preview(data::find_skill_record(skill));
  // `out` must take the handle, since the local preview ends with this call and would take the
  // overlays with it.
  out = preview.handle;
  return preview.dim ? 1 : 0;
}

// The cell passed in is ignored; preview_use picks the target nearest the player.
int32_t io_t::show_skill_targets(camp::handle_t& out, int32_t skill, camp::cell_t) {
  const camp::preview_t preview = item_skill_preview(data::find_skill_record(skill), {});
  out = preview.handle;
  return preview.dim ? 1 : 0;
}

camp::preview_t io_t::skill_preview(data::skill_record_t skill) { return preview_use(skill, nullptr, false); }

camp::preview_t io_t::item_skill_preview(data::skill_record_t action, data::skill_record_t) {
  camp::preview_t preview = preview_use(action, nullptr, true);
  // Has to follow preview_use, whose handle receives the arrow.
  add_facing_arrow(preview, action);
  return preview;
}

// An empty holder rather than null: assigning it over an old handle lets go of that preview.
camp::handle_t io_t::clear_preview() { return std::make_shared<preview_holder_t>(); }

}  // namespace plovik::battle
