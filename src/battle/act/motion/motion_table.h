// The motion table: the "btMotion" rows by motion id and race, each the
// motion's name and its parts in five lists keyed by selector and time, and
// the loops that let a row's parts move an action's times and compose it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/motion/part.h"
#include "battle/act/timeline/timing.h"
#include "plib/basic_string.h"

class pdlValue;

namespace plovik::battle::act {

class motion_values_t;

using part_list_t = std::vector<std::shared_ptr<part_t>>;
// Selector -> offset -> the parts placed there, in row order.
using part_times_t = std::map<int32_t, std::map<double, part_list_t>>;

// One row of the table.
struct motion_t {
  // The part lists, chosen by the flag bits of a part's code.
  enum list_t : size_t { kAlways, kManyTargets, kOneTarget, kUserEngaged, kUserIdle, kListCount };

  string_t name;  // upper case; empty for a null name
  double own_time = 0.0;
  int32_t own_selector = kFromBase;
  std::array<part_times_t, kListCount> lists;
  bool moves_user = false;       // some part moves the user
  bool has_damage = false;       // some part is a damage part
  bool has_valet_flash = false;  // some part is a valet flash
};

// (motion id, race id); race 0 stands for any race.
using motion_key_t = std::pair<int32_t, int32_t>;
using motion_table_t = std::map<motion_key_t, motion_t>;

// What a decoded document gave, with the members skipped as malformed.
struct motion_read_t {
  motion_table_t table;
  int32_t faults = 0;
  std::string first_fault;
};

// The table a decoded "btMotion" document describes; anything but an
// object gives an empty table.
motion_read_t read_motion_document(const pdlValue& root);

// The table of the data folder's "btMotion", read on the first call and
// kept until the game data's reset drops it.
const motion_table_t& motion_table();
void free_motion_table();
// The row of (id, race), else of (id, 0); null without either.
const motion_t* find_motion(int32_t id, int32_t race);

// Makes the part of `kind` into `list` under (selector, time) and marks the
// row's three bools from it; false for a code without a kind.
bool build_act_parts(motion_t& row, part_times_t& list, int32_t kind, int32_t selector, motion_values_t& args,
                     int32_t flags, double time);

// The lists that play for the action: always, then many or one target, then
// user engaged or idle.
std::array<const part_times_t*, 3> chosen_lists(const motion_t& row, const action_t& action);
// Lets the parts move the action's times (when some part moves the user),
// then moves finish, recover and end to the row's own time when it is later.
void prepare_motion_parts(const motion_t& row, context_t& context, action_t& action, timing_t& times);
// Every part composes at its time on the action's timeline.
void compose_motion_parts(const motion_t& row, context_t& context, action_t& action, const timing_t& times,
                          bool has_projectile);

}  // namespace plovik::battle::act
