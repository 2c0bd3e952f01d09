// A saved unit or floor object from a saved battle: the two factories read
// any document without reading past it, and what they make saves again.
// The unit table is held in memory: a plain race (kind 1), a trap (kind 3)
// and an item (kind 6). Players and valets need a running battle, so for
// them only their construction record is read; enemies and floor objects
// are made, settled (their "npc" block decoded) and saved again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "battle/unit/enemy_unit.h"
#include "battle/unit/lower.h"
#include "battle/unit/saved_objects.h"
#include "data/tables.h"
#include "plib/pdl.h"

namespace {

namespace unit = plovik::battle::unit;

constexpr size_t kRecordSize = plovik::data::unit_layout::size;
constexpr int32_t kRaces[][2] = {{0x01000001, 1}, {0x01000003, 3}, {0x01000006, 6}};

void install_units() {
  static std::vector<uint8_t> rows = [] {
    std::vector<uint8_t> out(kRecordSize * std::size(kRaces), 0);
    for (size_t i = 0; i < std::size(kRaces); ++i) {
      std::memcpy(out.data() + i * kRecordSize, &kRaces[i][0], 4);
      std::memcpy(out.data() + i * kRecordSize + 12, &kRaces[i][1], 4);
    }
    return out;
  }();
  plovik::data::table_t& table = plovik::data::get_table(plovik::data::table_id::unit);
  table.stale = 0;
  table.begin = rows.data();
  table.end = rows.data() + rows.size();
}

void saves_again(unit::object_t& object) {
  pdlWriter w(pdlWriter::object_root);
  object.save(w);
  const std::vector<uint8_t> bytes = w.finish();
  pdl_status_t status = pdl_status_t::ok;
  pdl_decode_range(bytes, false, &status);
  if (status != pdl_status_t::ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  install_units();
  pdl_status_t status = pdl_status_t::ok;
  const pdlValue saved = pdl_decode_range(data, data + size, false, &status);
  if (status != pdl_status_t::ok) return 0;
  int32_t counter = 1;
  unit::unit_id_t saved_id = 0;
  if (const auto lower = unit::restore_lower(nullptr, &counter, saved, saved_id)) saves_again(*lower);
  const pdlValue* type = saved.find("type");
  const uint32_t type_word = type ? pdl_get_uint(*type).value : 0;
  if (saved.is_object() && (type_word & unit::type_word::kClassMask) != 0) {
    const plovik::data::unit_record_t race = plovik::data::find_unit_record(kRaces[0][0]);
    unit::unit_init_t::from_saved(nullptr, &counter, race, saved, type_word);
    return 0;
  }
  if (const auto made = unit::restore_unit(nullptr, &counter, saved, saved_id)) {
    auto* enemy = dynamic_cast<unit::enemy_unit_t*>(made.get());
    if (!enemy) std::abort();
    enemy->settle();
    saves_again(*enemy);
  }
  return 0;
}
