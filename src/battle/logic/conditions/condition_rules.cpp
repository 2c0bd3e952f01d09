/*
 * Supplies conditions with random draws, turn arithmetic and message lookups. A draw copies one
 * 32-bit state out of the dungeon record, advances it in a local Xorshift generator and writes it
 * back, so the streams picked by condition_engine advance independently. Durations are int32
 * counts whose largest value, kEndlessTurns, means endless, so sums are made in 64 bits and
 * clamped before they are narrowed. The message lookups are binary searches over two constant
 * tables and depend on their rows being sorted by id.
 */
#include "battle/logic/conditions/condition_rules.h"

#include <algorithm>
#include <array>
#include <limits>

#include "battle/logic/relation/relation.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "data/dungeon.h"
#include "data/random.h"

namespace plovik::battle::logic {
namespace {

// The enum value is the index into values_b, so renumbering condition_engine would make draws
// continue another stream's state. The reference points into the record itself; writing through it
// is what advances the stream.
uint32_t& state_of(condition_engine engine) {
  return data::dungeon().touch().values_b[static_cast<size_t>(engine)];
}

// The upper bound is kEndlessTurns itself, so a finite sum that runs past it turns endless:
// 2147483000 + 1000 comes out as 2147483647.
int32_t saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), kEndlessTurns));
}

struct message_row_t {
  int32_t id;
  message_pair_t pair;
};

// Rows must stay in ascending id order for find_row, and the array size must match the row count,
// since a missing row would be filled with id 0 at the end and break that order. The numbers
// follow message_pair_t: for 0x24000001, 38 is logged when the unit already had it, 39 when it is
// new, and 18 is the reaction.
constexpr std::array<message_row_t, 25> kMessages = {{
    {0x24000001, {38, 39, 18}},  {0x24000002, {41, 42, 19}}, {0x24000003, {44, 45, 20}},
    {0x24000004, {47, 48, 21}},  {0x24000005, {50, 51, 0}},  {0x24000006, {53, 54, 23}},
    {0x24000007, {197, 198, 0}}, {0x24000008, {56, 57, 25}}, {0x24000009, {59, 60, 0}},
    {0x2400000a, {64, 65, 0}},   {0x2400000b, {73, 74, 0}},  {0x2400000c, {67, 68, 0}},
    {0x2400000d, {75, 76, 0}},   {0x2400000e, {70, 71, 0}},  {0x2400000f, {77, 78, 0}},
    {0x24000010, {79, 80, 0}},   {0x24000011, {90, 91, 0}},  {0x24000012, {191, 192, 0}},
    {0x24000015, {61, 62, 0}},   {0x24000017, {73, 74, 0}},  {0x24000018, {77, 78, 0}},
    {0x2400001a, {219, 220, 0}}, {0x2400001b, {82, 83, 0}},  {0x2400001f, {240, 241, 0}},
    {0x24000021, {243, 244, 0}},
}};

struct end_row_t {
  int32_t id;
  end_message_t text;
};

// Sorted by id like kMessages. 0x24000018 has start messages but no row here, so its end text is
// 0, meaning none.
constexpr std::array<end_row_t, 24> kEnds = {{
    {0x24000001, {40, 0, 0}},  {0x24000002, {43, 0, 0}},  {0x24000003, {46, 0, 0}},
    {0x24000004, {49, 0, 1}},  {0x24000005, {52, 0, 0}},  {0x24000006, {55, 0, 0}},
    {0x24000007, {199, 0, 0}}, {0x24000008, {58, 0, 0}},  {0x24000009, {58, 0, 0}},
    {0x2400000a, {66, 0, 0}},  {0x2400000b, {66, 0, 0}},  {0x2400000c, {69, 0, 0}},
    {0x2400000d, {69, 0, 0}},  {0x2400000e, {72, 0, 0}},  {0x2400000f, {72, 0, 0}},
    {0x24000010, {81, 0, 0}},  {0x24000011, {92, 0, 0}},  {0x24000012, {193, 0, 0}},
    {0x24000015, {63, 1, 0}},  {0x24000017, {66, 0, 0}},  {0x2400001a, {221, 0, 0}},
    {0x2400001b, {84, 0, 0}},  {0x2400001f, {242, 0, 0}}, {0x24000021, {245, 0, 0}},
}};

template <class Row, size_t N>
const Row* find_row(const std::array<Row, N>& rows, int32_t id) {
  // lower_bound gives the first row not below the id, which may be a larger one or the end, hence
  // both tests before the row is used.
  auto it = std::lower_bound(rows.begin(), rows.end(), id, [](const Row& r, int32_t v) { return r.id < v; });
  return it != rows.end() && it->id == id ? &*it : nullptr;
}

}  // namespace

bool condition_chance(double p, condition_engine engine) {
  uint32_t& state = state_of(engine);
  Xorshift::xorshift_t<32> drawn{state};
  const bool struck = Xorshift::chance(p, drawn);
  // Without this write the next draw would start from the same state and repeat the result.
  state = drawn.x;
  return struck;
}

int32_t condition_between(int32_t lo, int32_t hi, condition_engine engine) {
  uint32_t& state = state_of(engine);
  Xorshift::xorshift_t<32> drawn{state};
  const int32_t value = Xorshift::uniform_between(drawn, lo, hi);
  state = drawn.x;
  return value;
}

void shuffle_conditions(std::vector<data::condition_record_t>& records) {
  // Returning before state_of means a list of none or one uses up no draw and leaves the record
  // unmarked.
  if (records.size() < 2) return;
  std::vector<data::condition_record_t*> order;
  for (data::condition_record_t& record : records) order.push_back(&record);
  uint32_t& state = state_of(condition_engine::turns);
  Xorshift::xorshift_t<32> drawn{state};
  Xorshift::shuffle(order.data(), order.size(), drawn);
  state = drawn.x;
  // The shuffled pointers refer into records, so the copies go to a separate vector and replace
  // records only once all are made.
  std::vector<data::condition_record_t> shuffled;
  for (data::condition_record_t* record : order) shuffled.push_back(*record);
  records = std::move(shuffled);
}

condition_engine landing_engine(const unit::unit_t& target) {
  return foe_flags(target) == 0 ? condition_engine::friends : condition_engine::others;
}

bool holds_id(const std::vector<int32_t>& ids, int32_t id) {
  // The ids must be in ascending order; an unsorted list can miss an id it contains.
  return std::binary_search(ids.begin(), ids.end(), id);
}

void note_placed_unit(unit::unit_t& unit) {
  if (!unit.owner) return;
  // A unit that no shared_ptr holds gives an empty lock and is not listed.
  if (const std::shared_ptr<unit::object_t> shared = unit.weak_from_this().lock())
    unit.owner->placed_units.push_back(std::static_pointer_cast<unit::unit_t>(shared));
}

// 32767 is the int16_t maximum, so only that value becomes endless; zero and negative values pass
// through unchanged.
int32_t table_turns(int16_t raw) { return raw >= 32767 ? kEndlessTurns : raw; }

int32_t add_turns(int32_t t, int64_t n) { return t == kEndlessTurns ? t : saturate(int64_t{t} + n); }

int32_t adjusted_turns(int32_t t, int32_t extra, int32_t side_bonus, bool doubled) {
  if (t == kEndlessTurns) return t;
  if (t > 0) {
    // The floor of 1 applies before the side bonus. With t = 3, extra = -5, side_bonus = 2 and
    // doubling, t goes to 1, then 3, then 6. A negative side bonus can still take the result to 0
    // or below.
    if (extra != 0) t = std::max(add_turns(t, extra), 1);
    t = add_turns(t, side_bonus);
  }
  // This stands outside the test for t above 0, yet 0 stays 0 and kUnsetTurns also survives,
  // because its double is clamped back to the int32 minimum.
  if (doubled) t = saturate(int64_t{t} * 2);
  return t;
}

message_pair_t condition_messages(int32_t id) {
  const message_row_t* row = find_row(kMessages, id);
  return row ? row->pair : message_pair_t{};
}

end_message_t condition_end_text(int32_t id, bool variant) {
  const end_row_t* row = find_row(kEnds, id);
  if (!row) return {};
  end_message_t text = row->text;
  // Only the text changes, from 199 to 200; the extra value and flag still come from the row.
  if (id == condition_id::kHug && variant) text.text = 200;
  return text;
}

}  // namespace plovik::battle::logic
