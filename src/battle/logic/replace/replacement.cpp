// The transformation, the call and the split of a unit after a hit.
#include "battle/logic/replace/replacement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/gauge_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/relation/relation.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "plib/string_cast.h"
#include "stratum/grid/directions.h"

namespace plovik::battle::logic {
namespace {

enum replace_message : int32_t { kSplitMessage = 142, kCallMessage = 205, kTransformMessage = 214 };
constexpr char kCallSound[] = "sc165";

// The old unit's area moved aside for the searches and additions, and put
// back (as size × size from its top-left cell) when the replacement ends.
class area_aside_t {
 public:
  explicit area_aside_t(unit::unit_t& unit) : unit_(unit), saved_(unit.area()) {
    unit_.cells = {0, 0, unit_.size, unit_.size};
  }
  ~area_aside_t() { unit_.cells = {saved_.x0, saved_.y0, saved_.x0 + unit_.size, saved_.y0 + unit_.size}; }
  area_aside_t(const area_aside_t&) = delete;
  area_aside_t& operator=(const area_aside_t&) = delete;
  const area_t& saved() const { return saved_; }

 private:
  unit::unit_t& unit_;
  area_t saved_;
};

// One replacement's shared state: the old unit, its token and its subject.
struct replacing_t {
  act::action_t& act;
  act::subject_t& subject;
  unit::unit_t& old;
  battle_t& battle;
  std::shared_ptr<void> token = std::make_shared<int32_t>(0);
  int32_t flipped = (old.dir + 4) % 8 < 0 ? (old.dir + 4) % 8 + 8 : (old.dir + 4) % 8;
};

// The free cell for a unit of the record searched from `origin`.
std::pair<cell_t, bool> free_cell(replacing_t& r, data::unit_record_t record, cell_t origin) {
  placement_t request;
  request.record = record.data();
  request.size = record.create_value();
  request.kind = record.type();
  return nearest_free_neighbour(origin, r.flipped, request, r.battle, false, nullptr);
}

// A unit of the record at the cell with the old unit's facing, level and rank.
std::shared_ptr<unit::unit_t> add_at(replacing_t& r, data::unit_record_t record, cell_t cell) {
  const uint8_t foe = foe_flags(r.old);
  const entry_t made = r.battle.add_unit(record, cell, r.old.dir, 0, r.old.level(), (foe & 0x02) != 0,
                                         (foe & 0x04) != 0, false, {}, 1);
  return std::dynamic_pointer_cast<unit::unit_t>(made.object);
}

// The old unit's conditions copied into the new one.
void take_over(replacing_t& r, unit::unit_t& made) {
  if (const data::condition_set_t* own = r.old.own_passives()) made.own_passives_mut() = *own;
}

// A subject for the new unit with the old one's hit state.
void new_subject(replacing_t& r, unit::unit_t& made) {
  r.act.subjects.emplace_back(made).hit = r.subject.hit;
}

void condition_icons(replacing_t& r, unit::unit_t& made) {
  std::vector<int32_t> ids = made.sorted_passive_ids();
  if (ids.empty()) return;
  r.act.push_actor_condition(made.id(), std::move(ids), {}, false);
}

void placed(unit::unit_t& made) {
  if (made.owner)
    made.owner->placed_units.push_back(std::static_pointer_cast<unit::unit_t>(made.shared_from_this()));
}

void show_hp(replacing_t& r, unit::unit_t& made) {
  r.act.push<act::show_hp_t>(act::snapshot_of(made), made.clamp_to_hp(made.max_hp()), made.max_hp(),
                             made.in_pinch() ? 1 : 0, true);
}

// The HP `value` through the set-HP operation with the maximum as cap, the
// limit flag set when the kind's base maximum does not exceed it.
void give_hp(unit::unit_t& made, double value) { made.set_hp(value, made.base_max_hp() <= value); }

// A transformed or called unit: its HP and the old unit's conditions (in
// the order each replacement takes them), its subject, gauge, icons and
// its place among the placed units.
void welcome(replacing_t& r, unit::unit_t& made, double hp, bool conditions_first) {
  if (conditions_first) take_over(r, made);
  give_hp(made, hp);
  if (!conditions_first) take_over(r, made);
  new_subject(r, made);
  show_hp(r, made);
  condition_icons(r, made);
  placed(made);
}

double effective_hp(unit::unit_t& unit) { return unit.clamp_to_hp(unit.max_hp()); }

void log_name(act::action_t& act, int32_t id, unit::unit_t& unit) {
  message_t message(id, 0);
  basic_string_t<char> line = to_string_t(unit::coloured_name(message, unit).str());
  if (!line.empty()) act.push_show_log<4>(std::move(line));
}

// 0.5 for size 2, 1.0 for size 3 or more.
double shake_strength(int32_t size) { return 0.5 + 0.5 * std::min(std::max(size - 2, 0), 1); }

}  // namespace

replace_links_t& replace_links() {
  static replace_links_t links;
  return links;
}

void apply_transform(act::action_t& act, act::subject_t& subject, participant_t& target) {
  unit::unit_t* old = target.unit_ptr;
  if (!old || !old->owner || !target.transform_to) return;
  replacing_t r{act, subject, *old, *old->owner};
  const double h = effective_hp(*old);
  const double value = h >= 1.0 ? h : 1.0;
  std::shared_ptr<unit::unit_t> made;
  {
    area_aside_t aside(*old);
    const auto [cell, found] = free_cell(r, target.transform_to, {aside.saved().x0, aside.saved().y0});
    if (found) made = add_at(r, target.transform_to, cell);
    if (made) welcome(r, *made, value, false);
  }
  if (!made) return;
  subject.defeat = act::kUnsetDefeat;
  act.push_erase_actors(old->id(), r.token, true, old->race ? old->race.create_value() : 1);
  log_name(act, kTransformMessage, *made);
}

void apply_call(act::action_t& act, act::subject_t& subject, participant_t& target) {
  unit::unit_t* old = target.unit_ptr;
  if (!old || !old->owner || !target.call_list || target.call_list->empty()) return;
  replacing_t r{act, subject, *old, *old->owner};
  const double h = effective_hp(*old);
  const double value = std::max(std::floor((std::max(h, 1.0) + 1.0) * 0.5), 1.0);
  int32_t largest = 0;
  bool any = false;
  {
    area_aside_t aside(*old);
    const cell_t origin{aside.saved().x0, aside.saved().y0};
    for (const data::unit_record_t record : *target.call_list) {
      if (!record) continue;
      const auto [cell, found] = free_cell(r, record, origin);
      if (!found) continue;
      const std::shared_ptr<unit::unit_t> made = add_at(r, record, cell);
      if (!made) continue;
      any = true;
      largest = std::max(largest, record.create_value());
      welcome(r, *made, value, true);
    }
  }
  if (!any) return;
  subject.defeat = act::kUnsetDefeat;
  act.push_erase_actors(old->id(), r.token, true, 0);
  log_name(act, kCallMessage, *old);
  if (largest > 1) {
    const double a = shake_strength(largest);
    act.push<act::shake_so>(a, a, true, 0.0);
    act.push<act::sound_so>(act::text_t(kCallSound), 1.0f, true);
  }
}

void apply_split(act::action_t& act, act::subject_t& subject, participant_t& target) {
  unit::unit_t* old = target.unit_ptr;
  if (!old || !old->owner || !target.split_list || target.split_list->empty()) return;
  const participant_t::unit_rows_t& pieces = *target.split_list;
  replacing_t r{act, subject, *old, *old->owner};
  const replace_links_t& links = replace_links();
  const bool busy = links.figure_busy && links.figure_busy(*old);
  const int32_t whole = old->race ? old->race.create_value() : old->size;
  bool any = false;
  {
    area_aside_t aside(*old);
    const area_t& saved = aside.saved();
    cell_t start{saved.x0, saved.y0};
    // A first piece smaller than the unit starts from the cell of its body
    // nearest the old area and the user.
    const data::unit_record_t first = pieces.front();
    const int32_t first_size = first ? first.create_value() : 1;
    if (first && first_size < whole) {
      const int32_t extra = whole - first_size;
      using key_t = std::tuple<int32_t, int32_t, int32_t>;
      bool noted = false;
      key_t best{};
      for (int32_t y = saved.y0; y <= saved.y0 + extra; ++y)
        for (int32_t x = saved.x0; x <= saved.x0 + extra; ++x) {
          const auto [cell, found] = free_cell(r, first, {x, y});
          if (!found) continue;
          const area_t piece{cell.x, cell.y, cell.x + first_size, cell.y + first_size};
          const key_t key{grid_distance(saved, piece), grid_distance(act.user.area, piece),
                          manhattan_distance(act.user.area, piece)};
          if (!noted || key < best) {
            noted = true;
            best = key;
            start = {x, y};
          }
        }
    }
    int32_t made_count = 0;
    for (const data::unit_record_t record : pieces) {
      if (!record) continue;
      const auto [cell, found] = free_cell(r, record, start);
      if (!found) continue;
      const std::shared_ptr<unit::unit_t> made = add_at(r, record, cell);
      if (!made) continue;
      any = true;
      take_over(r, *made);
      if (target.split_ratio < 1.0) {
        made->set_hp(std::max(target.split_ratio * made->max_hp(), 1.0), false, made->max_hp());
        if (links.refresh_hp_display) links.refresh_hp_display(*made);
      }
      new_subject(r, *made);
      condition_icons(r, *made);
      placed(*made);
      if (made_count == 0 && record.create_value() > 1) {
        const horizontal_t<int> step = stratum::dir_offset(r.flipped);
        start = {start.x + step.x * (record.create_value() - 1),
                 start.y + step.y * (record.create_value() - 1)};
      }
      ++made_count;
    }
  }
  if (!any) return;
  subject.defeat = act::kUnsetDefeat;
  if (busy)
    act.push<act::shows_so<3>>(std::vector<act::token_entry_t>{{old->id(), r.token}}, true, true, -2);
  else if (links.show_figure)
    links.show_figure(*old, r.token);
  act.push_erase_actors(old->id(), r.token, true, 0);
  log_name(act, kSplitMessage, *old);
  if (whole > 1) {
    const double a = shake_strength(whole);
    act.push<act::shake_so>(a, a, true, 0.0);
  }
  // The causing entry's key2 (byte 20) names the sound.
  if (target.split_passive && target.split_passive.value(0) != 0) {
    char name[16];
    std::snprintf(name, sizeof name, "sc%03d", target.split_passive.value(0));
    const float volume = 0.75f + 0.25f * std::min(std::max(static_cast<float>(whole - 1) * 0.5f, 0.0f), 1.0f);
    act.push<act::sound_so>(act::text_t(name), volume, true);
  }
}

void replace_units(act::action_t& act, participant_t& target) {
  if (!target.unit_ptr) return;
  if (target.transform_to) apply_transform(act, subject_of(act, *target.unit_ptr), target);
  if (target.call_list && !target.call_list->empty())
    apply_call(act, subject_of(act, *target.unit_ptr), target);
  if (target.split_list && !target.split_list->empty())
    apply_split(act, subject_of(act, *target.unit_ptr), target);
}

}  // namespace plovik::battle::logic
