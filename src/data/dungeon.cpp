/*
 * Holds the run's three objects, one slot per type, and does the arithmetic on their values.
 * Status and dungeon decode their saved bytes on the first read; writers decode first too, then
 * clear bytes.present so the old bytes no longer count as current. Fresh dungeon values come from
 * script integers, which therefore have to be set before the first dungeon() call or decode. The
 * unit functions at the end work on three 10-bit fields packed into one word.
 */
#include "data/dungeon.h"

#include <algorithm>
#include <bit>

#include "data/random.h"
#include "data/script_variables.h"

namespace plovik::data {

namespace {

// The value of a whole, undamaged document; empty otherwise.
pdlValue decode_saved(const std::vector<uint8_t>& saved) {
  pdl_status_t status = pdl_status_t::ok;
  pdlValue root = pdl_decode_range(std::span<const uint8_t>(saved), false, &status);
  return status == pdl_status_t::ok ? std::move(root) : pdlValue();
}

template <class T>
std::unique_ptr<T>& holder() {
  static std::unique_ptr<T> object;
  return object;
}

template <class T>
T& made() {
  std::unique_ptr<T>& object = holder<T>();
  if (!object) object = std::make_unique<T>();
  return *object;
}

template <class T>
void replace(std::unique_ptr<T> object) {
  // The old object goes only after the pointer no longer names it.
  std::unique_ptr<T> old = std::move(holder<T>());
  // The slot already holds the new object when `old` is destroyed at the end of the function.
  // References handed out earlier by the accessors dangle from then on.
  holder<T>() = std::move(object);
}

}  // namespace

// ---- Status ----

status_t::decoder_fn status_t::decoder = nullptr;
status_t::entry_decoder_fn status_t::entry_decoder = nullptr;

// Defaults go in first, so damaged bytes leave a full-HP status without entries. parsed is still
// false while the decoder runs, so the decoder must use raw() and entries(); calling get() there
// would recurse without end.
const status_values_t& status_t::get() {
  if (!bytes.parsed) {
    values_ = status_values_t{};
    entries_.clear();
    if (bytes.present && decoder) {
      const pdlValue root = decode_saved(bytes.saved);
      if (!root.empty()) decoder(root, *this);
    }
    bytes.parsed = true;
  }
  return values_;
}

// Decoding has to come before the write, or a later first read would replace the change with the
// saved values.
status_values_t& status_t::for_write() {
  get();
  bytes.present = false;
  return values_;
}

// Decodes only the entry asked for, once. Null means the id is absent; the pointer holds until the
// entry is erased or a reload clears the map.
status_entry_t* status_t::find_entry(int32_t id) {
  get();
  auto it = entries_.find(id);
  if (it == entries_.end()) return nullptr;
  status_entry_t& entry = it->second;
  if (!entry.bytes.parsed) {
    entry.hp = kFullHp;
    entry.passives.clear();
    if (entry.bytes.present && entry_decoder) {
      const pdlValue root = decode_saved(entry.bytes.saved);
      if (!root.empty()) entry_decoder(root, entry);
    }
    entry.bytes.parsed = true;
  }
  return &entry;
}

status_entry_t& status_t::entry(int32_t id) {
  if (status_entry_t* found = find_entry(id)) return *found;
  // A new entry starts with parsed true, so later lookups keep its defaults and what callers store
  // in it.
  return entries_[id];
}

bool status_t::erase_entry(int32_t id) {
  get();
  return entries_.erase(id) != 0;
}

int32_t status_t::clamped_mp() {
  // A negative maximum becomes 0 because std::clamp needs its lower bound not above the upper.
  // With a maximum of 50, the default INT_MAX reads as 50.
  const int32_t top = std::max(get_ivalue(kMaxMp), 0);
  return std::clamp(get().mp, 0, top);
}

// ---- Dungeon ----

dungeon_id_generator_t dungeon_id_generator_t::from_variables() {
  dungeon_id_generator_t g;
  for (size_t i = 0; i < 4; ++i) g.w[i] = static_cast<uint32_t>(get_ivalue(kDungeonSeed0 + i));
  return g;
}

// Steps each word on its own, then replaces a zero word by the XOR of the others, or by a constant
// if that is zero too. From {1, 5, 5, 5} the words become 0, 6, 4, 3, and w0 turns into 3 ^ 4 ^ 6
// = 1. The result is never 0, a state a xorshift engine could not leave.
uint32_t dungeon_id_generator_t::next() {
  uint32_t& w0 = w[0];
  uint32_t& w1 = w[1];
  uint32_t& w2 = w[2];
  uint32_t& w3 = w[3];
  w1 += 1;
  w2 -= 1;
  w0 = std::rotl(w0 - 1, 1);
  w3 = std::rotr(w3 + 1, 1);
  if (w0 == 0) w0 = (w3 ^ w2 ^ w1) ? (w3 ^ w2 ^ w1) : 123456789u;
  if (w1 == 0) w1 = (w3 ^ w2 ^ w0) ? (w3 ^ w2 ^ w0) : 362436069u;
  if (w2 == 0) w2 = (w0 ^ w3 ^ w1) ? (w0 ^ w3 ^ w1) : 521288629u;
  if (w3 == 0) w3 = (w0 ^ w2 ^ w1) ? (w0 ^ w2 ^ w1) : 88675123u;
  return w0;
}

// The order of the draws decides which field gets which number, so moving a line changes the
// values for the same seeds. first_id stays 0.
dungeon_values_t dungeon_values_t::fresh(dungeon_id_generator_t& generator) {
  dungeon_values_t v;
  v.second_id = generator.next();
  for (uint32_t& x : v.values_a) x = generator.next();
  for (uint32_t& x : v.values_b) x = generator.next();
  for (uint32_t& x : v.values_c) x = generator.next();
  for (uint32_t& x : v.values_d) x = generator.next();
  for (uint32_t& x : v.values_e) x = generator.next();
  return v;
}

dungeon_t::decoder_fn dungeon_t::decoder = nullptr;

namespace {
dungeon_values_t fresh_dungeon_values() {
  // The generator is rebuilt each time and never written back, so unchanged script integers give
  // the same values again.
  dungeon_id_generator_t generator = dungeon_id_generator_t::from_variables();
  return dungeon_values_t::fresh(generator);
}
}  // namespace

dungeon_t::dungeon_t() : values_(fresh_dungeon_values()) {}

const dungeon_values_t& dungeon_t::get() {
  if (!bytes.parsed) {
    // Fields the decoder does not fill keep these fresh values.
    values_ = fresh_dungeon_values();
    if (bytes.present && decoder) {
      const pdlValue root = decode_saved(bytes.saved);
      if (!root.empty()) decoder(root, values_);
    }
    bytes.parsed = true;
  }
  return values_;
}

dungeon_values_t& dungeon_t::touch() {
  get();
  bytes.present = false;
  return values_;
}

bool dungeon_t::mutant_roll(int32_t floor_level) {
  dungeon_values_t& run = touch();
  Xorshift::xorshift_t<32> engine{run.chance_state()};
  // A negative count cast to unsigned would turn -1 into 4294967295 earlier successes.
  const int32_t earlier = std::max(run.mutant_count(), 0);
  const bool hit = floor_chance(floor_level, static_cast<uint32_t>(earlier), engine);
  // Without storing the state back, the next roll would repeat the same draw.
  run.chance_state() = engine.x;
  return hit;
}

// ---- dung2 ----

namespace {
constexpr uint32_t kTenBits = 0x3FF;
uint32_t field(int32_t packed, int shift) { return static_cast<uint32_t>(packed) >> shift & kTenBits; }
}  // namespace

bool has_unit_ref(const unit_ref_t& ref) { return ref.id != 0 && ref.id != unit_ref_t::kNone; }

int32_t packed_field(int32_t packed, int shift) {
  const auto bits = static_cast<int32_t>(field(packed, shift));
  // 0x1FF reads as 511, 0x200 as -512 and 0x3FF as -1.
  return bits >= 0x200 ? bits - 0x400 : bits;
}

bool set_packed_level(unit_ref_t& ref, int32_t level) {
  if (ref.id == unit_ref_t::kNone) return false;
  // 511 is the largest level that still reads as positive in a signed 10-bit field.
  const uint32_t value = static_cast<uint32_t>(std::clamp(level, 0, 511));
  const uint32_t old = static_cast<uint32_t>(ref.packed);
  const uint32_t updated = (old & ~(kTenBits << 10)) | value << 10;
  ref.packed = static_cast<int32_t>(updated);
  return updated != old;
}

namespace {
// The packed word once the unit left its slot: bits 0-9 cleared, bits 20-29
// the level minus 1, the level and bits 30-31 kept.
int32_t packed_after_leave(int32_t packed) {
  const uint32_t level = field(packed, 10);
  // The mask wraps level 0 to 0x3FF, which gives the default word 0x3FF00000; level 5 gives
  // 0x00401400.
  const uint32_t below = (level - 1) & kTenBits;
  const uint32_t high = static_cast<uint32_t>(packed) & 0xC0000000u;
  return static_cast<int32_t>(high | level << 10 | below << 20);
}
}  // namespace

void packed_level_reset(unit_ref_t& ref) {
  if (ref.id != unit_ref_t::kNone) return;
  ref.id = 0;
  ref.packed = packed_after_leave(ref.packed);
}

// The sum is taken in 64 bits so a large amount cannot overflow. Level 500 plus 20 is cut to 512
// here and stored as 511.
bool packed_level_add(unit_ref_t& ref, int32_t amount) {
  // Bits 10-19 as a signed 10-bit value.
  const int32_t level = packed_field(ref.packed, 10);
  // Any sum beyond the clamp's ends stores the same end.
  return set_packed_level(ref, static_cast<int32_t>(std::clamp<int64_t>(int64_t{level} + amount, -1, 512)));
}

void clear_unit_ref(unit_ref_t& ref) {
  // Tested before the id is cleared, so clearing an already empty slot keeps the last real unit in
  // previous.
  if (has_unit_ref(ref)) ref.previous = ref.id;
  ref.id = 0;
  ref.packed = packed_after_leave(ref.packed);
}

void dung2_t::record_use(int32_t a, int32_t b) {
  second_value = a;
  third_value = b;
  flag = true;
  fourth_value += 1;
}

// The pointer leads into the map, so a later assign_pair for the same id shows through it.
const std::pair<uint32_t, int32_t>* dung2_t::find_pair(int32_t id) const {
  auto it = pairs.find(id);
  return it == pairs.end() ? nullptr : &it->second;
}

// ---- The objects ----

status_t& status() { return made<status_t>(); }
dungeon_t& dungeon() { return made<dungeon_t>(); }
dung2_t& dung2() { return made<dung2_t>(); }
status_t* status_object() { return holder<status_t>().get(); }
dungeon_t* dungeon_object() { return holder<dungeon_t>().get(); }
dung2_t* dung2_object() { return holder<dung2_t>().get(); }
void set_status(std::unique_ptr<status_t> object) { replace(std::move(object)); }
void set_dungeon(std::unique_ptr<dungeon_t> object) { replace(std::move(object)); }
void set_dung2(std::unique_ptr<dung2_t> object) { replace(std::move(object)); }
unit_ref_t& dung2_unit_ref() { return dung2().unit; }

}  // namespace plovik::data
