// The candidate lists of one reward layout: eight ordered item sets (weapons
// of the three grade kinds, protectors, accessories and three special kinds),
// each with its limit and open flag, set up for the reward grade of script
// integer 13, and the order in which the lists give their items to the floor.
#pragma once

#include <array>
#include <cstdint>
#include <set>

#include "battle/mode/battle_mode.h"
#include "data/item.h"
#include "data/records.h"

namespace plovik::battle {

struct system_t::implement_t::reward_lists_t {
  static constexpr size_t kLists = 8;
  static constexpr size_t kPlacements = 9;
  // The sub-ids of the type-10 items that go to lists 5, 6 and 7.
  static constexpr std::array<int32_t, 3> kSpecialKinds = {0x21000060, 0x21000061, 0x21000062};

  struct list_t {
    std::set<data::item_t> items;
    int32_t limit = 0;
    bool open = true;
  };

  // The grade `grade` limited to [1, 3]; the grade records are the unit
  // records 10, 20 and 30. Every list starts open.
  explicit reward_lists_t(int32_t grade);

  // The list a candidate of this record goes to, or -1 when it goes nowhere.
  int32_t list_of(data::unit_record_t record) const;
  // Adds a new item of the record to its list when that list is open.
  void offer(data::unit_record_t record);
  // Opens exactly the lists below their limits; whether any is open.
  bool reopen();
  // The lists in placement order, one item each (grade dependent).
  const std::array<int32_t, kPlacements>& placement_order() const;

  int32_t grade = 1;
  std::array<data::unit_record_t, 3> grade_records;
  std::array<list_t, kLists> lists;
};

}  // namespace plovik::battle
