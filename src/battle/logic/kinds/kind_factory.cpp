/*
 * Turns a skill row into the object that carries out its effect, chosen by the row's type code.
 * Six codes are built here directly; the others with a case go, with the same arguments, to the
 * factory of their family, which picks the class. The second half supplies rows that come from no
 * table: resolver_row fills a byte image in the skill layout, and three accessors wrap one image
 * each as an ordinary record.
 */
#include "battle/logic/kinds/kind_factory.h"

#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "battle/logic/attack/attack.h"
#include "battle/logic/capture/capture_kinds.h"
#include "battle/logic/conditions/condition_kinds.h"
#include "battle/logic/displacement/displacement_kinds.h"
#include "battle/logic/drop_sacrifice/drop_sacrifice_kinds.h"
#include "battle/logic/level_curse/level_curse_kinds.h"
#include "battle/logic/map_alarm/map_alarm_kinds.h"
#include "battle/logic/movement/movement_kinds.h"
#include "battle/logic/recovery/recovery_kinds.h"
#include "battle/logic/refine_sense/refine_sense_kinds.h"
#include "battle/logic/summon/summon_kinds.h"
#include "battle/logic/theft/theft_kinds.h"
#include "battle/logic/zones_traps/zones_traps_kinds.h"

namespace plovik::battle::logic {
namespace {

enum : int32_t { kAttack = 2, kRepair = 3, kMutant = 24, kDownGauge = 26, kAddTp = 58, kUsageRate = 65 };

using row_bytes_t = std::array<uint8_t, data::skill_layout::size>;

// T is deduced from both the field and the value, so the two types must match exactly; hence the
// typed literal and the casts at the calls.
template <class T>
void put(row_bytes_t& bytes, const layout::field_t<T>& field, T value, size_t index = 0) {
  layout::write(bytes.data(), field, value, index);
}

row_bytes_t resolver_row(int32_t type) {
  using L = data::skill_layout;
  // The braces zero the whole row, which also settles integer parameter 0, skipped by the loop
  // below.
  row_bytes_t bytes{};
  put(bytes, L::type, type);
  // The index counts from the start of the flags at byte 76, so 80 - 76 = 4 reaches byte 80, and
  // 0x20 is its bit 5.
  put(bytes, L::flags, uint8_t{0x20}, 80 - 76);
  for (size_t n = 1; n < 5; ++n) put(bytes, L::int_param, static_cast<int32_t>(0x80000000u), n);
  // Zero would not do for an unset real: row_chance, for one, passes a NaN chance without a draw
  // but fails a chance of 0.0.
  for (size_t n = 0; n < 4; ++n) put(bytes, L::real_param, std::bit_cast<float>(0x7FC00000u), n);
  return bytes;
}

}  // namespace

// Callers must be ready for null, which comes back for an empty row as well as for a code with no
// case.
kind_ptr make_logic_action(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                           data::skill_record_t item) {
  if (!row) return nullptr;
  switch (row.type()) {
    case kAttack:
      return std::make_unique<attack_t>(act, user, use, row, item);
    case kRepair:
      return std::make_unique<repair_t>(act, user, use, row, item);
    case kDownGauge:
      return std::make_unique<down_mtg_t>(act, user, use, row, item);
    case kAddTp:
      return std::make_unique<add_tp_t>(act, user, use, row, item);
    case kMutant:
      return std::make_unique<mutant_t>(act, user, use, row, item);
    case kUsageRate:
      return std::make_unique<usage_rate_t>(act, user, use, row, item);
    case 4:
    case 5:
    case 6:
    case 28:
    case 47:
    case 61:
      // Code 28 is also the type of inflict_row, so a row made by the resolution lands here too.
      return make_condition_kind(act, user, use, row, item);
    case 7:
    case 53:
      return make_displacement_kind(act, user, use, row, item);
    case 8:
    case 9:
    case 36:
      return make_level_curse_kind(act, user, use, row, item);
    case 23:
    case 37:
    case 62:
      return make_theft_kind(act, user, use, row, item);
    case 11:
      return make_capture_kind(act, user, use, row, item);
    case 13:
    case 41:
    case 54:
      return make_summon_kind(act, user, use, row, item);
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 67:
      return make_refine_sense_kind(act, user, use, row, item);
    case 20:
    case 21:
    case 49:
    case 51:
    case 55:
      return make_movement_kind(act, user, use, row, item);
    case 22:
    case 25:
    case 27:
    case 29:
    case 30:
    case 31:
    case 52:
    case 56:
      return make_map_alarm_kind(act, user, use, row, item);
    case 32:
    case 34:
    case 68:
      return make_drop_sacrifice_kind(act, user, use, row, item);
    case 35:
    case 38:
    case 42:
    case 59:
    case 63:
    case 66:
    case 69:
      return make_zones_traps_kind(act, user, use, row, item);
    // The other codes of 2 to 69 get their kinds with their rules; until then
    // (and for the codes without a kind) a row makes nothing.
    default:
      return nullptr;
  }
}

data::skill_record_t inflict_row() {
  // The record is made from a pointer to these bytes, so they are static: the pointer stays valid
  // after the return, and later calls reuse the same image.
  static const row_bytes_t bytes = resolver_row(28);
  return data::skill_record_t(bytes.data());
}

data::skill_record_t bad_condition_row() {
  // Types 60 and 64 have no case in make_logic_action, so passing it this row or hug_row yields
  // null.
  static const row_bytes_t bytes = resolver_row(60);
  return data::skill_record_t(bytes.data());
}

data::skill_record_t hug_row() {
  static const row_bytes_t bytes = resolver_row(64);
  return data::skill_record_t(bytes.data());
}

}  // namespace plovik::battle::logic
