// Floor objects: the cell mixin and trap construction records.
#include "battle/unit/lower.h"

#include "plib/pdl.h"

namespace plovik::battle::unit {
namespace lower_local {

// Trap records: the use rule at +20 (rule 5 counts uses, the count at +40)
// and the visibility flag in byte +71.
constexpr int32_t kCountedUses = 5;
constexpr int kByte71 = 3;  // index of byte +71 among the flag bytes from +68
constexpr uint8_t kShows = 0x01;

// One past a coordinate, wrapping as the grid's unsigned tests expect.
int one_past(int v) { return static_cast<int>(static_cast<uint32_t>(v) + 1u); }

}  // namespace lower_local
using namespace lower_local;

const h_rect_t<int>& has_lt_t::cell_area() const {
  cell_.x1 = one_past(cell_.x0);
  cell_.y1 = one_past(cell_.y0);
  return cell_;
}

lower_init_t lower_init_t::trap_from_args(battle_t* battle, int32_t* counter, data::unit_record_t trap,
                                          horizontal_t<int> cell, int32_t code) {
  lower_init_t init;
  init.owner = battle;
  init.id = counter ? next_object_id(*counter) : 0;
  init.race = trap;
  init.x = cell.x;
  init.z = cell.y;
  init.no = code;
  if (trap) {
    init.ext = (trap.flags(kByte71) & kShows) != 0;
    init.rem = trap.weapon_mask_or_price() == kCountedUses ? trap.grow_id_or_bonus() : kUnlimitedUses;
  }
  return init;
}

lower_t::lower_t(const lower_base_init_t& init)
    : object_t(init.owner, init.id, init.race, init.attachment), has_lt_t(init.x, init.z) {}

void lower_t::save(pdlWriter& out) {
  object_t::save(out);
  out.put_string("x");
  out.put_int(*x);
  out.put_string("z");
  out.put_int(*z);
}

}  // namespace plovik::battle::unit
