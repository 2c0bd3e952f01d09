/*
 * Picks a room row by id and turns it into generator parameters or a rectangle size, spending
 * engine draws on the way. The row lookup comes first in both and draws only when several rows
 * share an id below 1000, so the number of steps used depends on the table. Later draws continue
 * on the same engine, which makes their order part of the result.
 */
#include "stratum/source/room_table.h"

#include <algorithm>

#include "data/battle/btConfig.h"
#include "data/tables.h"
#include "plib/uniform_word.h"

namespace plovik::stratum {

namespace {

constexpr int32_t kExactIds = 1000;

int32_t ordered_between(engine128_t& engine, int32_t a, int32_t b) {
  // A reversed pair such as (20, 10) is drawn as 10 to 20.
  if (a > b) std::swap(a, b);
  return Xorshift::word_between(engine, a, b);
}

}  // namespace

data::room_record_t find_room_row(int32_t room_id, engine128_t& engine) {
  const auto rows = data::records<data::room_record_t>(data::table_id::room);
  const auto by_id = [](data::room_record_t row, int32_t id) { return row.id() < id; };
  const auto split = std::lower_bound(rows.begin(), rows.end(), kExactIds, by_id);
  if (room_id >= kExactIds) {
    const auto it = std::lower_bound(split, rows.end(), room_id, by_id);
    return it != rows.end() && (*it).id() == room_id ? *it : data::room_record_t{};
  }
  if (split == rows.begin()) return {};
  // With ids 3, 7, 7 and 1000, id 7 costs a draw between its two rows, id 5 falls to the first 7
  // without a draw, and id 9 falls to the last 7.
  const auto first = std::lower_bound(rows.begin(), split, room_id, by_id);
  auto last = first;
  while (last != split && (*last).id() == room_id) ++last;
  const auto count = static_cast<uint32_t>(last - first);
  // One of several rows: a uniform pick by the engine's own rule, not a
  // standard distribution, so the floor replays from the saved engine.
  if (count > 1) return first[static_cast<std::ptrdiff_t>(Xorshift::word_below(engine, count))];
  if (first != split) return *first;  // the row itself, or the first of a larger id
  auto previous = split;
  --previous;
  return *previous;
}

ROGUE::RogueParam generator_parameters(int32_t room_id, engine128_t& engine) {
  ROGUE::RogueParam p = kDefaultRogueParam;
  if (const data::room_record_t row = find_room_row(room_id, engine)) {
    int32_t words[data::room_layout::kParams];
    for (size_t n = 0; n < data::room_layout::kParams; ++n) words[n] = row.param(n);
    p = ROGUE::RogueParam{words[0], words[1], words[2], words[3],  words[4],  words[5],  words[6],
                          words[7], words[8], words[9], words[10], words[11], words[12], words[13]};
  }
  // Equal counts cost no draw.
  if (p.min_rooms != p.max_rooms)
    p.min_rooms = p.max_rooms = ordered_between(engine, p.min_rooms, p.max_rooms);
  return p;
}

std::pair<int32_t, int32_t> rectangle_size(int32_t rectangle_kind, int32_t room_id, engine128_t& engine) {
  const data::room_record_t row = find_room_row(room_id, engine);
  if (row && rectangle_kind == 1) return {row.rect_width(), row.rect_height()};
  if (row && rectangle_kind == 2) {
    // Height is drawn before width; swapping the two would change the size that a given engine
    // state produces.
    const int32_t h = ordered_between(engine, battle::config_int(67, 10), battle::config_int(69, 20));
    const int32_t w = ordered_between(engine, battle::config_int(66, 10), battle::config_int(68, 20));
    return {w, h};
  }
  return {21, 15};
}

}  // namespace plovik::stratum
