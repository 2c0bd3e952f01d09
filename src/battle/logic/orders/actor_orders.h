// Orders and suborders that change a unit's figure: moves, deaths, removals,
// new figures, hugs, appearance changes, showing and hiding.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "battle/logic/orders/kind_base.h"
#include "battle/logic/orders/records.h"
#include "plib/basic_string.h"

namespace plovik::battle::act {

using text_t = basic_string_t<char>;
using id_list_t = std::vector<int32_t>;
// A unit and the display token it holds while its figure is hidden.
using token_entry_t = std::pair<unit_id, std::weak_ptr<void>>;

// The footer under a figure: a non-empty text, else the HP gauge.
struct footer_record_t {
  text_t text;
  double hp_after = 0.0;
  double hp_maximum = 0.0;
  int32_t footer_mode = 0;
};

// The values `modify_actor` takes.
struct look_t {
  int32_t actor_kind = 0;
  float scale = 0.0f;
  uint8_t flag = 0;
};

class modify_actor_t : public toppable_kind_t<modify_actor_t>, public has_target_t {
 public:
  modify_actor_t(form_t form, unit_id unit, const area4_t& area, int32_t stage_always, const look_t& look,
                 bool force, int32_t marker_kind, footer_record_t footer)
      : toppable_kind_t(std::move(form)),
        has_target_t{0},
        unit(unit),
        area(area),
        stage_always(stage_always),
        look(look),
        force(force ? 1 : 0),
        marker_kind(marker_kind),
        footer(std::move(footer)) {}

  unit_id unit;
  area4_t area;
  int32_t stage_always;  // 0: the change waits while the figure plays a motion
  look_t look;
  uint8_t force;  // the change applies at once
  int32_t marker_kind;
  footer_record_t footer;
};

class del_unit_actor_t : public toppable_kind_t<del_unit_actor_t>, public has_target_t {
 public:
  del_unit_actor_t(form_t form, unit_id unit) : toppable_kind_t(std::move(form)), has_target_t{unit} {}
};

class dead_anime_t : public toppable_kind_t<dead_anime_t>, public has_target_t {
 public:
  dead_anime_t(form_t form, unit_id unit, double delay = 0.0)
      : toppable_kind_t(std::move(form)), has_target_t{unit}, delay(delay) {}
  double delay;
};

class dead_to_hide_t : public toppable_kind_t<dead_to_hide_t>, public has_target_t {
 public:
  // no_event: the unit's ally_flags are non-zero; result: its foe_flags bit 2.
  dead_to_hide_t(form_t form, unit_id unit, gameid::RACE_ID race, bool no_event, bool result,
                 bool at_once = false, int32_t event_kind = 0)
      : toppable_kind_t(std::move(form)),
        has_target_t{unit},
        race(race),
        no_event(no_event ? 1 : 0),
        result(result ? 1 : 0),
        at_once(at_once ? 1 : 0),
        event_kind(event_kind) {}
  // The defeated unit's own facts: the player's side raises no event, a rare
  // foe's result is set.
  dead_to_hide_t(form_t form, unit::unit_t& unit, bool at_once = false, int32_t event_kind = 0);

  gameid::RACE_ID race;
  uint8_t no_event;
  uint8_t result;
  uint8_t at_once;
  int32_t event_kind;
};

class dead_to_hide_like_t : public toppable_kind_t<dead_to_hide_like_t>, public has_target_t {
 public:
  dead_to_hide_like_t(form_t form, unit_id unit, gameid::RACE_ID race, bool carried, bool at_once,
                      double delay)
      : toppable_kind_t(std::move(form)),
        has_target_t{unit},
        race(race),
        carried(carried ? 1 : 0),
        at_once(at_once ? 1 : 0),
        delay(delay) {}

  gameid::RACE_ID race;
  uint8_t carried;  // passed through, not read when played
  uint8_t at_once;
  double delay;
};

class mirror_t : public toppable_kind_t<mirror_t>, public has_target_t {
 public:
  mirror_t(form_t form, unit_id unit, gameid::RACE_ID race, const area4_t& area)
      : toppable_kind_t(std::move(form)), has_target_t{unit}, race(race), area(area) {}
  gameid::RACE_ID race;
  area4_t area;
};

class flash_unit_t : public toppable_kind_t<flash_unit_t>, public has_target_t {
 public:
  flash_unit_t(form_t form, unit_id unit) : toppable_kind_t(std::move(form)), has_target_t{unit} {}
};

class end_hug_t : public toppable_kind_t<end_hug_t>, public has_target_t {
 public:
  end_hug_t(form_t form, unit_id unit, int32_t cell_x, int32_t cell_z, int32_t direction)
      : toppable_kind_t(std::move(form)),
        has_target_t{unit},
        cell_x(cell_x),
        cell_z(cell_z),
        direction(direction) {}
  int32_t cell_x;
  int32_t cell_z;
  int32_t direction;
};

class add_unit_actor_t : public toppable_kind_t<add_unit_actor_t> {
 public:
  add_unit_actor_t(form_t form, std::weak_ptr<unit::unit_t> unit, int32_t mode = 1)
      : toppable_kind_t(std::move(form)), unit(std::move(unit)), mode(mode) {}
  std::weak_ptr<unit::unit_t> unit;
  int32_t mode;  // 1: the figure falls into place
};

// The shared layout of hide_t and show_t.
class visibility_order_t : public toppable_t {
 public:
  visibility_order_t(form_t form, unit_id unit, std::weak_ptr<void> object, bool at_once, bool next_at_once,
                     int32_t order_key)
      : toppable_t(std::move(form)),
        unit(unit),
        object(std::move(object)),
        at_once(at_once ? 1 : 0),
        next_at_once(next_at_once ? 1 : 0),
        order_key(order_key) {}

  unit_id unit;
  std::weak_ptr<void> object;  // the display token the unit holds while hidden
  uint8_t at_once;
  uint8_t next_at_once;
  int32_t order_key;
};

class hide_t : public toppable_kind_t<hide_t, visibility_order_t> {
 public:
  using toppable_kind_t::toppable_kind_t;
};

class show_t : public toppable_kind_t<show_t, visibility_order_t> {
 public:
  using toppable_kind_t::toppable_kind_t;
};

class hides_t : public toppable_kind_t<hides_t> {
 public:
  hides_t(form_t form, std::vector<token_entry_t> entries, bool at_once)
      : toppable_kind_t(std::move(form)), entries(std::move(entries)), at_once(at_once ? 1 : 0) {}
  std::vector<token_entry_t> entries;
  uint8_t at_once;
};

class still_t : public busy_kind_t<still_t> {
 public:
  still_t(unit_id unit, int32_t direction) : unit(unit), direction(direction) {}
  unit_id unit;
  int32_t direction;  // -1 keeps the facing
};

// The walk order of one step, built after the unit has moved.
class move_t : public busy_kind_t<move_t> {
 public:
  move_t(unit::unit_t& unit, bool attention, int32_t extra, int32_t speed_mode);

  unit_id unit;
  int32_t cell_x;  // the new top-left cell
  int32_t cell_z;
  int32_t facing;    // odd: a diagonal step; 8: a step in place
  double step_time;  // the unit kind's own seconds per straight step; NaN: the common pace
  uint8_t is_player;
  uint8_t is_valet;  // carried, not read when played
  uint8_t attention;
  int32_t extra;
  int32_t speed_mode;
};

class modify_actor_s : public suborder_kind_t<modify_actor_s> {
 public:
  modify_actor_s(unit_id unit, const area4_t& area, const look_t& look, bool immediate, int32_t marker_kind,
                 footer_record_t footer)
      : unit(unit),
        area(area),
        look(look),
        immediate(immediate ? 1 : 0),
        marker_kind(marker_kind),
        footer(std::move(footer)) {}

  unit_id unit;
  area4_t area;
  look_t look;
  uint8_t immediate;
  int32_t marker_kind;
  footer_record_t footer;
};

// A new unit's figure after a call or summon.
class add_actor_t : public suborder_kind_t<add_actor_t> {
 public:
  add_actor_t(std::weak_ptr<unit::unit_t> unit_object, unit_id unit, double hp_after, double hp_maximum,
              id_list_t conditions, id_list_t auras, int32_t mode, bool flag, std::shared_ptr<void> callback,
              std::vector<node_ptr> discards)
      : unit_object(std::move(unit_object)),
        unit(unit),
        hp_after(hp_after),
        hp_maximum(hp_maximum),
        conditions(std::move(conditions)),
        auras(std::move(auras)),
        mode(mode),
        flag(flag ? 1 : 0),
        callback(std::move(callback)),
        discards(std::move(discards)) {}

  std::weak_ptr<unit::unit_t> unit_object;
  unit_id unit;
  double hp_after;
  double hp_maximum;
  id_list_t conditions;
  id_list_t auras;
  int32_t mode;  // arrival style: 1 to 4 known, any other placed directly
  uint8_t flag;
  std::shared_ptr<void> callback;
  std::vector<node_ptr> discards;  // display objects that hide the figure
  std::weak_ptr<void> hidden_while;
};

class ignite_actor_t : public suborder_kind_t<ignite_actor_t> {
 public:
  ignite_actor_t(unit_id unit, bool on, bool with_sound)
      : unit(unit), on(on ? 1 : 0), with_sound(with_sound ? 1 : 0) {}
  unit_id unit;
  uint8_t on;
  uint8_t with_sound;  // with on: "sb050" 0.1 s after the figure is lit
};

class hide_actor_t : public suborder_kind_t<hide_actor_t> {
 public:
  explicit hide_actor_t(unit_id unit) : unit(unit) {}
  unit_id unit;
  std::shared_ptr<void> object;  // empty as made; the fresh token when played
  uint8_t at_once = 1;
  uint8_t next_at_once = 0;
  uint8_t make_token = 1;
};

class erase_actor_t : public suborder_kind_t<erase_actor_t> {
 public:
  explicit erase_actor_t(unit_id unit, bool flag = false) : unit(unit), flag(flag ? 1 : 0) {}
  unit_id unit;
  uint8_t flag;  // the figure goes at timing point 4 instead of 3
};

class erase_actors_t : public suborder_kind_t<erase_actors_t> {
 public:
  explicit erase_actors_t(std::vector<unit_id> units) : units(std::move(units)) {}
  erase_actors_t(unit_id unit, std::shared_ptr<void> object, bool flag, int32_t smoke)
      : units{unit}, object(std::move(object)), flag(flag ? 1 : 0), smoke(smoke) {}

  std::vector<unit_id> units;
  std::shared_ptr<void> object;  // released first
  uint8_t flag = 0;              // at timing point 4 instead of 3
  int32_t smoke = 0;             // the removal smoke's strength; 0 none
};

class turn_actor_t : public suborder_t {
 public:
  turn_actor_t(unit_id unit, int32_t direction, int32_t cell_x, int32_t cell_z, bool camera)
      : unit(unit), direction(direction), cell_x(cell_x), cell_z(cell_z), camera(camera ? 1 : 0) {}
  unit_id unit;
  int32_t direction;
  int32_t cell_x;
  int32_t cell_z;
  uint8_t camera;
};

class move_actor_t : public suborder_kind_t<move_actor_t, turn_actor_t> {
 public:
  using suborder_kind_t::suborder_kind_t;
};

class dash_actor_t : public suborder_kind_t<dash_actor_t, move_actor_t> {
 public:
  using suborder_kind_t::suborder_kind_t;
};

class drop_items_t : public suborder_kind_t<drop_items_t> {
 public:
  using item_t = std::pair<unit_id, std::weak_ptr<driver::node_t>>;
  drop_items_t(std::vector<item_t> items, std::shared_ptr<void> object)
      : items(std::move(items)), object(std::move(object)) {}
  std::vector<item_t> items;
  std::shared_ptr<void> object;
};

class begin_hug_so : public suborder_kind_t<begin_hug_so> {
 public:
  begin_hug_so(unit_id unit, unit_id partner, bool instant)
      : unit(unit), partner(partner), instant(instant ? 1 : 0) {}
  unit_id unit;
  unit_id partner;
  uint8_t instant;
};

class end_hug_so : public suborder_kind_t<end_hug_so> {
 public:
  end_hug_so(unit_id unit, int32_t cell_x, int32_t cell_z, int32_t direction)
      : unit(unit), cell_x(cell_x), cell_z(cell_z), direction(direction) {}
  unit_id unit;
  int32_t cell_x;
  int32_t cell_z;
  int32_t direction;
};

class dead_to_hide_like_so : public suborder_kind_t<dead_to_hide_like_so> {
 public:
  dead_to_hide_like_so(unit_id unit, gameid::RACE_ID race, bool play, bool at_once)
      : unit(unit), race(race), play(play ? 1 : 0), at_once(at_once ? 1 : 0) {}
  unit_id unit;
  gameid::RACE_ID race;
  uint8_t play;
  uint8_t at_once;
};

// Shows or hides listed figures at timing point N.
class show_hide_so : public timing_suborder_t<0> {
 public:
  show_hide_so(std::vector<token_entry_t> entries, bool at_once, bool next_at_once = false,
               int32_t order_key = -1)
      : entries(std::move(entries)),
        at_once(at_once ? 1 : 0),
        next_at_once(next_at_once ? 1 : 0),
        order_key(order_key) {}
  std::vector<token_entry_t> entries;
  uint8_t at_once;
  uint8_t next_at_once;
  int32_t order_key;
};

template <>
class shows_so<0> : public timed_kind_t<shows_so<0>, show_hide_so> {
 public:
  using timed_kind_t::timed_kind_t;
};
PLOVIK_ACT_TIMED_FOR_N(shows_so)

template <>
class hides_so<0> : public timed_kind_t<hides_so<0>, show_hide_so> {
 public:
  using timed_kind_t::timed_kind_t;
};
PLOVIK_ACT_TIMED_FOR_N(hides_so)

}  // namespace plovik::battle::act
