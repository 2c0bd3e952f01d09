// Floor objects: things that lie on one floor cell without acting (items,
// traps, zones), their cell mixin, their construction records and the name
// they put into battle messages.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/unit/object.h"

namespace plovik::battle {
class message_t;
}

namespace plovik::battle::unit {

// Item kinds (field +12 of a unit record) and trap kinds (traps and zones).
constexpr bool is_item_kind(int32_t kind) { return kind >= 6 && kind <= 11; }
constexpr bool is_trap_kind(int32_t kind) { return kind >= 3 && kind <= 5; }

// The one cell a floor object lies on, in grid coordinates (x, and z for the
// grid's y). Whoever moves the object tells the battle's cell index.
class has_lt_t {
 public:
  has_lt_t(int32_t x, int32_t z) { move_to(x, z); }
  has_lt_t(const has_lt_t&) = delete;
  has_lt_t& operator=(const has_lt_t&) = delete;

  void move_to(int32_t x, int32_t z) { cell_.x0 = x, cell_.y0 = z; }
  horizontal_t<int> corner() const { return {cell_.x0, cell_.y0}; }
  // The cell as an area {x, z, x + 1, z + 1}; the exclusive ends follow
  // writes made through x and z.
  const h_rect_t<int>& cell_area() const;

  int* const x = &cell_.x0;
  int* const z = &cell_.y0;

 private:
  mutable h_rect_t<int> cell_;
};

// What every floor object is made from. The id comes from the battle's
// object counter (next_object_id).
struct lower_base_init_t {
  battle_t* owner = nullptr;
  unit_id_t id = 0;
  data::unit_record_t race;
  std::shared_ptr<void> attachment;
  int32_t x = 0;
  int32_t z = 0;
};

// Uses of a trap that has no limit.
constexpr int32_t kUnlimitedUses = 0x7FFFFFFF;

// A plain floor object or a trap.
struct lower_init_t : lower_base_init_t {
  int32_t no = 0;  // the trap's code
  bool ext = false;
  int32_t rem = kUnlimitedUses;

  // A new trap on `cell`: the visibility flag is bit 0x01 of the record's
  // byte +71; the uses are the record's +40 when its +20 is 5, else unlimited.
  static lower_init_t trap_from_args(battle_t* battle, int32_t* counter, data::unit_record_t trap,
                                     horizontal_t<int> cell, int32_t code);
};

// An object that lies on one cell. A plain one stands for a record that is
// neither an item nor a trap.
class lower_t : public object_t, public has_lt_t {
 public:
  explicit lower_t(const lower_base_init_t& init);

  // Slot 1: the object keys, then "x" and "z" of the cell.
  void save(pdlWriter& out) override;
  // Slot 10: the object's cell.
  const h_rect_t<int>& area() const override { return cell_area(); }
};

// lower_name: the floor object's name in the message's "<item>" (items, in
// the item colour; an item lying there gives its display name), "<trap>"
// (traps and zones, in the trap colour) or "<unit>" (anything else, plain).
message_t& lower_name(message_t& message, lower_t& object);

}  // namespace plovik::battle::unit
