/*
 * Expands the title's packed item records into single cells and decodes its animation records.
 * Each item record is first tested against the current page, then walked as a grid while its
 * result, right value and name entry count upwards together. Cells that pass the name tie go to
 * the caller's callback, which can stop the whole walk by returning false.
 */
#include "system/title_cells.h"

#include <algorithm>

#include "system/title_data.h"
#include "system/title_records.h"

namespace {

// A record visits at most this many cells: more than any title shows, and a
// damaged count cannot stall the title.
constexpr int32_t kMostCells = 4096;

using L = title_item_layout;
using A = title_animation_layout;
namespace layout = plovik::layout;

TitleAnimation read_animation(const uint8_t* r) {
  TitleAnimation a;
  a.item_id = layout::read(r, A::item_id);
  a.flags = layout::read(r, A::flags);
  a.start = layout::read(r, A::start);
  a.duration = layout::read(r, A::duration);
  a.elapsed = layout::read(r, A::elapsed);
  a.kind = layout::read(r, A::kind);
  a.easing = layout::read(r, A::easing);
  a.reverse = layout::read(r, A::reverse);
  for (size_t k = 0; k < 4; ++k) a.value[k] = layout::read(r, A::value, k);
  return a;
}

// The state of a name-tied cell's entry: 2 seen, 1 not seen, −1 hidden or
// missing. An entry without a flag byte counts as not seen.
int32_t tie_state(int32_t entry) {
  const TitleData& data = Title();
  if (entry < 0 || static_cast<size_t>(entry) >= data.names.size()) return -1;
  const std::string& text = data.names[size_t(entry)];
  if (!text.empty() && text[0] == '*') return -1;
  const bool seen = static_cast<size_t>(entry) < data.flag_bits.size() && data.flag_bits[size_t(entry)] != 0;
  return seen ? 2 : 1;
}

// Zero holds on every page, 3 on page 3 alone, and -3 on every page except 3.
bool page_condition_holds(int32_t condition, int32_t page) {
  if (condition == 0) return true;
  if (condition > 0) return page == condition;
  // Widened to 64 bits because negating INT32_MIN would overflow 32.
  return int64_t(page) != -int64_t(condition);
}

}  // namespace

std::vector<TitleAnimation> ReadTitleAnimations(const uint8_t* bytes, size_t size) {
  std::vector<TitleAnimation> animations;
  if (bytes)
    for (size_t at = 0; at + A::size <= size; at += A::size) animations.push_back(read_animation(bytes + at));
  return animations;
}

bool ForEachTitleCell(const uint8_t* items, size_t size,
                      const std::function<bool(const title_cell_t&)>& make) {
  if (!items) return false;
  const int32_t page = GetTitlePage();
  for (size_t at = 0; at + L::size <= size; at += L::size) {
    const uint8_t* r = items + at;
    if (!page_condition_holds(layout::read(r, L::page), page)) continue;
    const int32_t layout_kind = layout::read(r, L::layout);
    const int32_t columns = layout::read(r, L::columns), rows = layout::read(r, L::rows);
    // Layout 1 counts along each row, the others down each column: with 3 columns and a result
    // starting at 10, the second row of layout 1 starts at 13.
    const int32_t inner_count = layout_kind == 1 ? columns : rows;
    const int32_t outer_count = layout_kind == 1 ? rows : columns;
    const int32_t max_cells = std::min(layout::read(r, L::max_cells), kMostCells);
    const int32_t tie = layout::read(r, L::name_tie);
    int32_t result = layout::read(r, L::result);
    int32_t right = layout::read(r, L::right_value);
    // On page 0 no entry is looked up, so a tied record makes no cells there.
    int32_t entry = page == 0 ? -1 : result;
    int32_t visited = 0;
    for (int32_t outer = 0; outer < outer_count && visited < max_cells; ++outer) {
      for (int32_t inner = 0; inner < inner_count && visited < max_cells; ++inner) {
        ++visited;
        title_cell_t cell{r, 0, 0, result, right, -1};
        bool made = true;
        if (tie != -1) {
          cell.name_index = entry;
          const int32_t state = tie_state(entry);
          // -1 stays put as "none", and INT32_MAX stays put because adding one would overflow.
          if (entry != -1 && entry != INT32_MAX) ++entry;
          // The masked tie lies between 0 and 255, so state -1 never matches and hidden entries
          // are skipped.
          made = state == (tie & 0xFF);
          // Only this cell loses its result; the running count is untouched.
          if (state == 1) cell.result = -1;
        }
        if (made) {
          switch (layout_kind) {
            case 1:
              cell.i = inner, cell.j = outer;
              break;
            case 2:
              cell.i = outer, cell.j = inner;
              break;
            case 3:
              cell.i = cell.j = std::max(inner, outer);
              break;
            default:
              break;
          }
          if (!make(cell)) return false;
        }
        // Skipped cells advance the count too: from 10, with the second cell hidden, the third
        // still gets 12.
        if (result != -1 && result != INT32_MAX) ++result;
        if (right != -1 && right != INT32_MAX) ++right;
      }
    }
  }
  return true;
}
