// The base of battle objects and the unit mixins.
#include "battle/unit/object.h"

#include <algorithm>
#include <cstdlib>

#include "battle/battle_screen.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "platform/base/timeapi.h"
#include "plib/pdl.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle::unit {
namespace object_local {

constexpr uint8_t kSpeaks = 0x20;
constexpr int32_t kNameGroup = 1;

uint32_t process_milliseconds() { return timeGetTime(); }

// One clock serves all seed holders, so replacing it through `set_clock` affects every later
// shuffle.
has_seeds_t::clock_ms_t& shuffle_clock() {
  static has_seeds_t::clock_ms_t clock = process_milliseconds;
  return clock;
}

}  // namespace object_local
using namespace object_local;

// Counter 5 gives id 0x20000005 and becomes 6. Only the low 24 bits enter the id, so ids repeat
// after 16,777,216 objects. The unsigned sum lets the counter wrap without signed overflow.
unit_id_t next_object_id(int32_t& counter) {
  const uint32_t taken = static_cast<uint32_t>(counter);
  counter = static_cast<int32_t>(taken + 1u);
  return (taken & 0xFFFFFFu) | 0x20000000u;
}

object_t::object_t(battle_t* owner_battle, unit_id_t id, data::unit_record_t race_record,
                   std::shared_ptr<void> attached)
    : owner(owner_battle),
      attachment(std::move(attached)),
      initial_race(race_record),
      race(race_record),
      id_(id) {}

object_t::~object_t() = default;

void object_t::save(pdlWriter& out) {
  out.put_string("unit");
  out.put_int(static_cast<int32_t>(id_));
  out.put_string("race");
  // The initial race is saved, not the current one, so a changed race does not show under this
  // key.
  out.put_int(initial_race_id());
}

bool object_t::relink(const id_map_t&) { return false; }

int object_t::retire() {
  if (owner && owner->screen) owner->screen->attach_to_actor(id_, attachment);
  return 0;
}

string_t object_t::name() { return text(kNameGroup, race_id()); }

string_t object_t::label() { return name(); }

string_t object_t::debug_name() {
  string_t shown = name();
  if (shown.empty()) shown = string_t::printf("R(%d)", initial_race_id());
  return shown;
}

std::vector<reaction_t> object_t::reaction(int32_t occasion, int32_t extra) {
  std::vector<reaction_t> out;
  add_reactions(out, occasion, extra);
  return out;
}

void object_t::add_reactions(std::vector<reaction_t>& out, int32_t occasion, int32_t) {
  // The record's flag and `accepts` must both agree; an object without a race adds nothing.
  if (race && (race.flags(record_byte::kUnit70) & kSpeaks) && accepts(occasion))
    out.push_back({race.id(), nullptr, occasion});
}

bool object_t::accepts(int32_t) { return true; }

bool object_t::is_present() { return true; }

// ---- has_seeds_t ----

has_seeds_t::has_seeds_t(seed_words_t words) {
  seeds.low = words.low;
  seeds.high = words.high;
}

void has_seeds_t::shuffle() {
  const uint32_t taken = call_counter()++;
  // With 3 earlier calls and a clock of 5500 ms, the steps are (3 + 100) % 13 = 12. The counter
  // makes calls within the same 55 ms differ.
  const uint32_t steps = (taken + shuffle_clock()() / 55u) % 13u;
  random->discard(steps, 0u);
}

// An empty clock restores the process clock, so `shuffle` always has something to call.
void has_seeds_t::set_clock(clock_ms_t clock) { shuffle_clock() = clock ? clock : process_milliseconds; }

uint32_t& has_seeds_t::call_counter() {
  static uint32_t counter = 0;
  return counter;
}

// ---- has_area_t ----

horizontal_t<float> has_area_t::center() const { return stratum::center_of(cells); }

void has_area_t::move_to(int32_t x0, int32_t z0) { cells = {x0, z0, x0 + size, z0 + size}; }

// ---- Seeds ----

namespace object_local {
uint32_t rotate_left(uint32_t word, uint32_t bits) {
  bits &= 31u;
  // A shift by 32 would be undefined, so a rotation by 0 returns the word directly.
  return bits ? (word << bits | word >> (32u - bits)) : word;
}
}  // namespace object_local

// Id 38 takes word 2 rotated by 7 for the low seed; 38 / 7 is 5, so the high seed is word 1
// rotated by 5.
seed_words_t derive_seeds(unit_id_t id, const std::array<uint32_t, 4>& words) {
  seed_words_t out;
  // Mod 31, not 32: rotations by 31 bits never happen for the low word.
  out.low = rotate_left(words[id % 4u], id % 31u);
  const uint32_t q = id / 7u;
  out.high = rotate_left(words[q % 4u], q % 32u);
  // Rotation keeps a nonzero word nonzero, so this happens only when both chosen words are 0; the
  // seeds are then never both zero.
  if (out.low == 0 && out.high == 0) {
    out.low = 0xCBBF7A44u;
    out.high = 0x0139408Du;
  }
  return out;
}

// ---- has_unit_chain_t ----

has_unit_chain_t::chain_t has_unit_chain_t::chain_around(const unit_t& self,
                                                         std::vector<std::shared_ptr<unit_t>> members) {
  chain_t out;
  const auto found = std::find_if(members.begin(), members.end(),
                                  [&](const std::shared_ptr<unit_t>& m) { return m.get() == &self; });
  // A unit that is not among the members gets an empty chain.
  if (found == members.end()) return out;
  const auto next_to = [](const unit_t& a, const unit_t& b) {
    const h_rect_t<int>& ra = a.area();
    const h_rect_t<int>& rb = b.area();
    // Corners are compared, not edges: diagonal neighbours count, and the sizes of the units play
    // no part.
    return std::abs(ra.x0 - rb.x0) <= 1 && std::abs(ra.y0 - rb.y0) <= 1;
  };
  // The run grows outwards from the unit and stops at the first gap, so the order of `members`
  // decides the chain. With corners x 0, 3, 4, 5 in one row and the unit at 4, the chain is 3, 4,
  // 5 and the index 1.
  auto first = found;
  while (first != members.begin() && next_to(**(first - 1), **first)) --first;
  auto last = found + 1;
  while (last != members.end() && next_to(**(last - 1), **last)) ++last;
  out.index = static_cast<int32_t>(found - first);
  // `members` is this call's own copy, so its pointers can be moved out.
  out.members.assign(std::make_move_iterator(first), std::make_move_iterator(last));
  return out;
}

}  // namespace plovik::battle::unit
