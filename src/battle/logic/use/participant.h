// One unit taking part in a use (the user or a target): what the rule kinds
// read of it when the use starts and what they leave on it for the resolution.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_holder.h"
#include "data/records.h"
#include "stratum/grid/grid_types.h"

namespace plovik::battle::unit {
class unit_t;
}

namespace plovik::battle::logic {

struct walk_record_t;

class participant_t {
 public:
  using stat_group_t = std::array<double, 4>;
  using unit_rows_t = std::vector<data::unit_record_t>;

  explicit participant_t(std::shared_ptr<unit::unit_t> unit);
  ~participant_t();
  participant_t(const participant_t&) = delete;
  participant_t& operator=(const participant_t&) = delete;

  // Stats 1 to 4 (a's base plus bonus), 5 a's maximum HP, 6 to 8 the
  // player's maximum MP, TP and DP, 9 a's current HP, 10 to 12 the player's
  // MP, TP and DP, 13 to 24 the same with a and b exchanged, 26 a's level;
  // any other index gives 0.
  static double stat(const participant_t& a, const participant_t& b, int32_t index);

  // The unit stands alone on a trap of kind 5 (cached by its top-left cell).
  bool on_guard_trap();
  // The maximum HP read again after the unit's HP changed.
  void refresh_hp();

  struct guard_cache_t {
    uint8_t result = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t valid = 0;
  };

  std::shared_ptr<unit::unit_t> unit;
  double hp = 0.0;
  guard_cache_t guard_cache;
  // The walk kind's record, handed out by the resolution.
  std::shared_ptr<walk_record_t> walk_record;
  unit::unit_t* unit_ptr = nullptr;
  int32_t hostile = 0;
  int32_t rank = 0;
  stat_group_t raw{};
  stat_group_t base{};
  stat_group_t bonus{};
  double total = 0.0;
  std::unique_ptr<unit_rows_t> split_list;
  // Beside the split list: the HP ratio over the entry's threshold, and the entry.
  double split_ratio = 0.0;
  data::passive_record_t split_passive;
  std::unique_ptr<unit_rows_t> call_list;
  data::unit_record_t transform_to;
  uint8_t guarded = 0;
  uint8_t recheck = 0;
  uint8_t condition_lift = 0;
  uint8_t shown_258 = 0;
  uint8_t shown_259 = 0;
  uint8_t item_taken = 0;
  uint8_t money_taken = 0;
  uint8_t again = 0;
  std::vector<std::string> log_lines;
  std::shared_ptr<bool> log_link;
  uint8_t hug_started = 0;
  int32_t counted_condition = 0;
  int32_t counted_count = 0;
};

using participant_list_t = std::vector<participant_t*>;

// Whether a trap of kind 5 lies at the cell; false off the floor.
bool guard_trap_at(system_t::implement_t& battle, horizontal_t<int> cell);

}  // namespace plovik::battle::logic
