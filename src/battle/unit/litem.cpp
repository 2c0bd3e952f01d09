// An item lying on a floor cell.
#include "battle/unit/litem.h"

#include "data/document_codec.h"
#include "plib/pdl.h"

namespace plovik::battle::unit {

// Fields not named here keep their defaults, so a new item field is lost on the floor until it is
// added to this list.
data::item_t floor_item_copy(const data::item_t& item) {
  data::item_t out;
  out.id = item.id;
  out.unit = item.unit;
  out.flags = item.flags;
  out.flags2 = item.flags2;
  out.spare1 = item.spare1;
  out.spare2 = item.spare2;
  // This word and the next have two meanings depending on the item, so both are copied without a
  // test.
  out.count_or_owner = item.count_or_owner;
  out.level_or_rot = item.level_or_rot;
  if (item.is_equipment()) {
    out.append[0] = item.append[0];
    out.append[1] = item.append[1];
  }
  return out;
}

litem_init_t litem_init_t::from_args(battle_t* battle, int32_t* counter, data::unit_record_t record,
                                     horizontal_t<int> cell, const data::item_t& item) {
  litem_init_t init;
  init.owner = battle;
  // Without a counter the id is 0; otherwise the caller's counter moves on by one.
  init.id = counter ? next_object_id(*counter) : 0;
  init.race = record;
  init.x = cell.x;
  init.z = cell.y;
  init.item = floor_item_copy(item);
  return init;
}

// The item is stored as given; only `from_args` reduces it to its floor form.
litem_t::litem_t(const litem_init_t& init) : lower_t(init), item(init.item) {}

litem_t::~litem_t() = default;

void litem_t::save(pdlWriter& out) {
  lower_t::save(out);
  if (item.id == 0) return;
  out.put_string("item");
  data::codec::encode_item(out, item);
}

string_t litem_t::name() { return item.long_text(true); }

string_t litem_t::label() { return item.short_text(true); }

string_t litem_t::debug_name() { return item.floor_text(); }

}  // namespace plovik::battle::unit
