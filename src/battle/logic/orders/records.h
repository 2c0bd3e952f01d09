// The presentation records the rules fill while a use resolves: the HP change
// record, the acting unit's and the targets' records and the pile-up.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "battle/unit/unit_fwd.h"
#include "data/game_id.h"
#include "data/records.h"
#include "stratum/grid/grid_types.h"

namespace plovik::data {
class unit_record_t;
}
namespace plovik::battle::unit {
class unit_t;
}
namespace plovik::Interface {
class warp_t;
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

// One gauge's changes within an action: the value before the first change
// (unset until then), the last value and maximum, and the changes summed.
struct gauge_change_t {
  static constexpr int32_t kUnset = static_cast<int32_t>(0x80000000u);
  int32_t first = kUnset;
  int32_t value = 0;
  int32_t maximum = 0;
  double total = 0.0;

  bool is_set() const { return first != kUnset; }
};
// MP, TP and DP, by the rules' gauge index (0, 1, 2).
using gauge_changes_t = std::array<gauge_change_t, 3>;

// The times of a knock-back's crash, which the blow part's prepare fills.
struct crash_timing_t {
  double flight_time = 0.0;
  double path_share = 1.0;
  double crash_time = 0.0;
  double second_time = 0.0;
};

// One HP effect on one unit that is shown apart from the subject's own: the
// knock-back's damage to the pushed unit or to a unit it crashed into.
struct result_record_t {
  // Seconds to wait before showing: the named double (a pile-up's crash
  // time), 0 once it is gone.
  double delay() const;

  hp_delta_t hp;
  std::weak_ptr<const double> delay_source;
  unit::unit_id_t unit_id = 0;
  int32_t race_id = 0;
  const data::unit_record_t* record = nullptr;
  uint8_t ally_flags = 0;
  area4_t before{};
  area4_t after{};
  int32_t direction = -1;  // 0..7 the push's direction; other values none
  int32_t first_count = 0;
  int32_t second_count = 0;
  uint8_t mark = 0;
  uint8_t unmarked = 1;  // the negation of `mark`
  uint8_t crash = 0;     // the push ends in a crash
};

// What every unit taking part in an action shows of itself: a snapshot taken
// when the action began and the results the rules gave it. The user and the
// subjects are units; so are the side units of an action.
class unit_t : public defeat_record_t {
 public:
  explicit unit_t(unit::unit_t& unit);

  unit::unit_id_t unit_id = 0;
  int32_t race_id = 0;
  // The unit's race record: a view of the table's row, which outlives the
  // unit (a unit felled by the action is gone before its fall is shown).
  data::unit_record_t subject_record;
  // The race record, or null when there is none.
  const data::unit_record_t* race_record() const { return subject_record ? &subject_record : nullptr; }
  // The unit's ally_flags when the record was made: bit 0 the player's unit,
  // bit 1 a valet.
  uint8_t ally_flags = 0;
  // The unit holds the passive that keeps it from speaking.
  bool silent = false;
  // The figure must be shown again during the action (set by the rules).
  bool shown_again = false;
  // The unit's area when the record was made, and after the action (the
  // rules move it).
  area4_t area_before{};
  area4_t area_after{};
  // Reaction voice codes that all play, and codes of which one plays.
  std::vector<int32_t> reactions;
  std::vector<int32_t> random_codes;
  // Replies handed to the speech command with the unit's lines.
  std::map<int32_t, std::pair<int32_t, int32_t>> speaker;
  std::shared_ptr<hp_delta_t> hp_delta;
  // A drain or heal popped apart from the HP change, 0.4 s after it.
  double second_amount = 0.0;
  // Units a warp carries along: where its vanishing and its appearing put
  // each.
  std::map<unit::unit_id_t, std::pair<horizontal_t<int>, horizontal_t<int>>> carried;
  // Without results the unit shows no damage reaction.
  uint8_t quiet = 0;
  // The unit's type word: bit 0 the player's unit, bit 1 a valet; bit 0x04
  // of the first or second byte widens its steps.
  int32_t flags = 0;
};

// The acting unit's record.
struct user_t : unit_t {
  user_t(unit::unit_t& unit, bool turned, bool no_turn);

  unit::unit_t* unit = nullptr;
  area4_t area{};
  uint8_t turned = 0;
  uint8_t no_turn = 0;
  // A blow of the use was turned back on the user.
  uint8_t reflected = 0;
  // The facing the unit held when the record was made, 0 to 7.
  int32_t direction = -1;
  // The action's warp, lent to the user's figure and to its step; empty
  // without a warp.
  std::shared_ptr<Interface::warp_t> warp;
  // Consecutive actions of units with the same non-zero key share one wait.
  int32_t wait_key = 0;
  // Given by the rules: a unit that pauses after turning (btUnit byte 70
  // bit 0x08) waits 0.3 s when it is non-zero.
  double pause = 0.0;
  // Set when the action shows the unit's skills and passives anew; the
  // presentation shows them once and clears it.
  uint8_t with_skill_lists = 0;
  std::vector<int32_t> skill_ids;                         // sorted
  std::vector<std::pair<int32_t, float>> passive_skills;  // kind and strength
};

// The shown MP and TP changes of a target.
struct gauge_shown_t {
  int32_t mp = 0;
  int32_t tp = 0;
};

struct pileup_t;

// One target's record.
struct subject_t : unit_t {
  explicit subject_t(unit::unit_t& unit);
  subject_t(const subject_t&) = delete;
  subject_t& operator=(const subject_t&) = delete;
  subject_t(subject_t&&) = default;
  subject_t& operator=(subject_t&&) = default;

  // Makes `hp_delta` on the first change; later changes keep the first
  // before, replace after, maximum and the pinch flag, and add the change.
  void record_hp(bool in_pinch, double before, double after, double maximum, double change);
  // Adds a gauge change (gauge 0 MP, 1 TP, 2 DP) to `gauges`; MP and TP
  // also to `gauge_shown`.
  void record_gauge(int32_t gauge, double before, double after, double maximum);

  int32_t hit = 0;  // 0 evaded, 1 shielded, 2 affected, 3 struck hard
  int32_t turned = -1;
  int32_t facing = -1;
  uint8_t moved = 0;
  uint8_t critical = 0;
  uint8_t reflected = 0;
  int32_t spared = 0;
  gauge_shown_t gauge_shown;
  std::shared_ptr<void> death;  // the presentation's death and drain records
  std::shared_ptr<void> drain;
  // The first unit this one crashed into when knocked back; each pile-up
  // names the next.
  std::shared_ptr<pileup_t> pileup;

  // Grade tests: 2 or more puts the subject among the action's targets and
  // keeps its result sign away; 3 or more is a guarded blow.
  bool affected() const { return hit > 1; }
  bool struck_hard() const { return hit > 2; }
  // The gauge changes record_gauge adds up; null until the first.
  std::unique_ptr<gauge_changes_t> gauges;
  uint8_t guard = 0;
  // The knock-back's damage to this unit, shown on its own.
  std::unique_ptr<result_record_t> main_result;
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
  float height = 0.0f;  // the arc's peak; at most 0.01 flies flat
  float speed = 0.0f;   // seconds the flight takes per cell beyond the first, to the 2/3 power
  double duration = 1.0;  // the share of the arc flown before it lands
  int32_t gone = kLanded;

  // Held for the flight and dropped once the figure has been lifted.
  std::shared_ptr<void> held;
};

// A unit a knocked-back unit crashed into.
struct pileup_t : crash_timing_t {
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
  std::shared_ptr<pileup_t> next;

  // The crash's damage to the struck unit, and a second result shown where
  // it stood before.
  std::unique_ptr<result_record_t> main_result;
  std::unique_ptr<result_record_t> second_result;
  // The struck unit's figure must be shown again during the action.
  uint8_t shown_again = 0;
};
// The pile-up's crash time, as a result record's delay source: a result
// shown when the struck unit is hit.
std::shared_ptr<const double> crash_delay(const std::shared_ptr<pileup_t>& pile);

}  // namespace plovik::battle::act
