// Append properties: the slots of weapons and protectors, the special
// property and the seal, with the persistent append-slot engine kept in
// script integer 23.
#include <algorithm>
#include <array>

#include "data/item.h"
#include "data/passive_set.h"
#include "data/script_variables.h"
#include "plib/chance_engine.h"

namespace plovik::data {

namespace {

// A passive of kind 3 naming this target keeps the special property off.
constexpr int32_t kSpecialBlocker = 0x24000014;

// The engine in script integer 23, written back when its state changed.
class append_engine_t {
 public:
  // A missing or zero integer counts as not started: a xorshift state of zero yields only zeros,
  // so the engine is seeded and moved on once instead.
  append_engine_t() {
    const std::vector<int32_t>& values = ivalues();
    if (values.size() <= kAppendEngine || values[kAppendEngine] == 0) {
      engine_.seed();
      engine_.next();
    } else {
      engine_.x = static_cast<uint32_t>(values[kAppendEngine]);
    }
  }
  // Runs when the scope in add_append ends, so a slot choice and the shuffle after it share one
  // engine and store its state once.
  ~append_engine_t() { set_ivalue(kAppendEngine, static_cast<int32_t>(engine_.x)); }
  append_engine_t(const append_engine_t&) = delete;
  append_engine_t& operator=(const append_engine_t&) = delete;
  Xorshift::xorshift_t<32>& operator*() { return engine_; }

 private:
  Xorshift::xorshift_t<32> engine_;
};

// Shuffles the two slots, then puts the filled ones first in a stable way.
void shuffle_slots(int32_t (&slots)[2], Xorshift::xorshift_t<32>& engine) {
  // Draw 0 turns {3, 5} into {5, 3}; draw 1 leaves the order as it is.
  std::swap(slots[1], slots[Xorshift::uniform_below(engine, 2)]);
  std::stable_partition(std::begin(slots), std::end(slots), [](int32_t v) { return v >= 1; });
}

}  // namespace

// Looks only at the slots the record grants, whereas append_count reads both values.
bool item_t::has_append(int32_t property) const {
  if (!is_equipment()) return false;
  const int n = slot_count();
  for (int i = 0; i < n; ++i)
    if (append[i] == property) return true;
  return false;
}

int item_t::append_count() const {
  if (!is_equipment()) return 0;
  return (append[0] > 0) + (append[1] > 0);
}

int item_t::property_count() const { return append_count() + (is_equipment() && has_special() ? 1 : 0); }

bool item_t::add_append(int32_t property) {
  if (property <= 0) return false;
  if (property == kPropertySeal) {
    if (!is_equipment() || is_sealed() || (unit_item_flags(unit) & kUnitSealingKind)) return false;
    flags |= kItemSealed;
    return true;
  }
  if (!has_slots()) return false;
  if (property == kPropertySpecial) {
    // Takes no slot. A repeated request still returns true, since only the blocking passive
    // refuses it.
    const passive_set_ptr own = item_passives(*this, 0, true);
    if (own && has_target(info::passive{3}, kSpecialBlocker, *own)) return false;
    flags2 |= kItemSpecial;
    return true;
  }
  // A single slot is overwritten whatever it holds; only the same property again is refused, and
  // the engine is not used.
  if (slot_count() == 1) {
    if (append[0] == property) return false;
    append[0] = property;
    return true;
  }
  // A free slot takes duplicates too: {4, 0} with property 4 becomes {4, 4}.
  if (append[0] < 1 || append[1] < 1) {
    append[append[0] < 1 ? 0 : 1] = property;
    append_engine_t engine;
    shuffle_slots(append, *engine);
    return true;
  }
  if (property == 1 && (append[0] == 1 || append[1] == 1)) return false;
  std::array<int, 2> candidates{};
  int n = 0;
  // Only a slot holding something else may be replaced: {3, 5} with property 5 has slot 0 as its
  // one candidate and becomes {5, 5}, after which another 5 is refused.
  for (int i = 0; i < 2; ++i)
    if (append[i] != property) candidates[n++] = i;
  if (n == 0) return false;
  append_engine_t engine;
  const int chosen =
      n == 1 ? candidates[0] : candidates[Xorshift::uniform_below(*engine, static_cast<uint32_t>(n))];
  append[chosen] = property;
  shuffle_slots(append, *engine);
  return true;
}

// Runs the real add_append and then undoes all it can touch: flag word, slots and the stored
// engine state. Without the last step, merely asking would change later shuffles.
bool item_t::can_add_append(int32_t property) {
  if (!is_equipment()) return false;
  const uint32_t word = flag_word();
  const int32_t slots[2] = {append[0], append[1]};
  const int32_t state = get_ivalue(kAppendEngine);
  const bool answer = add_append(property);
  set_flag_word(word);
  append[0] = slots[0];
  append[1] = slots[1];
  set_ivalue(kAppendEngine, state);
  return answer;
}

}  // namespace plovik::data
