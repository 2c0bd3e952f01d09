// The presentation records the rules fill while a use resolves: the HP change
// record, the acting unit's and the targets' records and the pile-up.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "battle/unit/unit_fwd.h"
#include "data/game_id.h"
#include "stratum/grid/grid_types.h"

namespace plovik::data {
class unit_record_t;
}
namespace plovik::battle::unit {
class unit_t;
}

namespace plovik::battle::act {

using area4_t = h_rect_t<int>;  // left, top, right (exclusive), bottom (exclusive)

// The whole number an amount shows as: truncated toward 0, NaN as 0, and
// saturated beyond the int32 range. Every amount copied into an order field
// goes through it.
int32_t to_int32(double amount) noexcept;

// One result of an HP change; the rules and the presentation read the same
// layout.
struct hp_delta_t {
  double before = 0.0;
  double after = 0.0;
  double maximum = 0.0;
  double change = 0.0;      // the signed amount as computed
  uint8_t saturate = 0;     // the unit was in a pinch when the change was recorded
  int32_t footer_mode = 0;  // handed to the footer gauge

  // The number popped over the figure.
  int32_t shown_change() const noexcept;
};

// The first five members of an HP record, as the floating number keeps them.
struct hp_pop_t {
  double before = 0.0;
  double after = 0.0;
  double maximum = 0.0;
  double change = 0.0;
  uint8_t saturate = 0;
};

// What a unit looked like when an order or record was made of it.
struct unit_snapshot_t {
  unit::unit_id_t id = 0;
  area4_t area{};
  uint8_t ally_flags = 0;
  uint8_t is_player = 0;  // ally_flags bit 0
  uint8_t is_valet = 0;   // ally_flags bit 1
};
unit_snapshot_t snapshot_of(unit::unit_t& unit);

// What the defeat step reads of a presentation record.
struct defeat_record_t {
  int32_t defeat = 0;  // 0 nothing; 0x80000000 taken off without a fall
  int32_t dead_reason = 0;
  int32_t defeat_count = 0;
};
inline constexpr int32_t kUnsetDefeat = static_cast<int32_t>(0x80000000u);

// The acting unit's record.
struct user_t : defeat_record_t {
  user_t(unit::unit_t& unit, bool turned, bool no_turn);

  unit::unit_t* unit = nullptr;
  unit::unit_id_t unit_id = 0;
  area4_t area{};
  uint8_t turned = 0;
  uint8_t no_turn = 0;
  // A blow of the use was turned back on the user.
  uint8_t reflected = 0;

  // ---- act86 A ----
  // The user's area after the action; `area` stays its start area. A use
  // that moves the user moves this one.
  area4_t area_after = area;
};

// The shown MP and TP changes of a target.
struct gauge_shown_t {
  int32_t mp = 0;
  int32_t tp = 0;
};

struct pileup_t;

// One target's record.
struct subject_t : defeat_record_t {
  explicit subject_t(unit::unit_t& unit);
  subject_t(const subject_t&) = delete;
  subject_t& operator=(const subject_t&) = delete;
  subject_t(subject_t&&) = default;
  subject_t& operator=(subject_t&&) = default;

  // Makes `hp_delta` on the first change; later changes keep the first
  // before, replace after, maximum and the pinch flag, and add the change.
  void record_hp(bool in_pinch, double before, double after, double maximum, double change);
  // Adds a gauge change (gauge 0 MP, 1 TP; others are not shown here).
  void record_gauge(int32_t gauge, double before, double after, double maximum);

  unit::unit_id_t unit_id = 0;
  // The unit's ally_flags when the record was made.
  uint8_t ally_flags = 0;
  int32_t hit = 0;  // 0 evaded, 1 shielded, 2 affected, 3 struck hard
  int32_t turned = -1;
  int32_t facing = -1;
  uint8_t moved = 0;
  uint8_t critical = 0;
  uint8_t reflected = 0;
  int32_t spared = 0;
  std::vector<int32_t> reactions;
  std::shared_ptr<hp_delta_t> hp_delta;
  const data::unit_record_t* subject_record = nullptr;  // the unit's race record
  gauge_shown_t gauge_shown;
  area4_t area_before{};
  area4_t area_after{};
  std::shared_ptr<void> death;  // the presentation's death and drain records
  std::shared_ptr<void> drain;
  // The first unit this one crashed into when knocked back; each pile-up
  // names the next.
  std::shared_ptr<pileup_t> pileup;

  // ---- act86 A ----
  // Set by the rules: the result was guarded (the hit mark and the guarded
  // sound show it), and the unit holds the passive 0x24000005 (it speaks no
  // voice).
  uint8_t guard = 0;
  uint8_t silent = 0;
};

// The targets of an action, in the order the rules gave them. A deque: a
// subject keeps its address while later ones are appended.
using subjects_t = std::deque<subject_t>;

// The flight of a thrown item: where it starts, aims and lands (or, gone,
// why it lies nowhere), for the presentation.
struct flight_t {
  enum gone_t : int32_t { kLanded = 0, kHitUnit = 1, kNoCell = 2 };
  int32_t item = 0;  // the floor item's unit id
  double distance = 0.0;
  horizontal_t<int> start{};
  horizontal_t<int> target{};
  horizontal_t<int> landing{};
  int32_t effect = 0;
  float spin = 0.0f;
  float arc = 0.0f;
  double duration = 1.0;
  int32_t gone = kLanded;
};

// A unit a knocked-back unit crashed into.
struct pileup_t {
  pileup_t(unit::unit_t& unit, int32_t direction, const area4_t& before, const area4_t& after, int32_t voice);
  pileup_t(const pileup_t&) = delete;
  pileup_t& operator=(const pileup_t&) = delete;
  // The shared form the knock-back keeps in its result list.
  static std::shared_ptr<pileup_t> make_shared(unit::unit_t& unit, int32_t direction, const area4_t& before,
                                               const area4_t& after, int32_t voice);

  unit::unit_id_t unit_id = 0;
  gameid::RACE_ID race{};
  int32_t direction = -1;
  area4_t before{};
  area4_t after{};
  int32_t voice = 0;
  double flight_time = 0.0;
  double path_share = 1.0;
  double crash_time = 0.0;
  double second_time = 0.0;
  std::shared_ptr<pileup_t> next;
};

}  // namespace plovik::battle::act
