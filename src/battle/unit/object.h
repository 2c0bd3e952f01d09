// The base of everything on the battle grid (units and floor objects) and the
// mixins units are built from: own random seeds, an area of cells, a facing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/battle_holder.h"
#include "battle/unit/unit_types.h"
#include "data/random.h"
#include "data/records.h"
#include "plib/basic_string.h"
#include "plib/noncopyable.h"
#include "stratum/grid/grid_types.h"

class pdlWriter;

namespace plovik::driver {
class node_t;
}

namespace plovik::battle::unit {

// The battle that owns a unit: the battle mode object (battle/mode/battle_mode.h).
using battle_t = system_t::implement_t;
using id_map_t = std::map<unit_id_t, unit_id_t>;

// Held by std::shared_ptr in the battle's unit map or floor-object index;
// refers back to its battle through a plain pointer.
class object_t : private noncopyable, public std::enable_shared_from_this<object_t> {
 public:
  // The id is the battle's next one; see next_object_id.
  object_t(battle_t* owner, unit_id_t id, data::unit_record_t race, std::shared_ptr<void> attachment);
  // Slot 0.
  virtual ~object_t();

  // Slot 1: "unit" (the id) and "race" (the initial race's id) into an open object.
  virtual void save(pdlWriter& out);
  // Slot 2: re-links references to other objects after a restore; false here.
  virtual bool relink(const id_map_t& ids);
  // Slot 3: hands the attachment to the object's screen figure.
  virtual int retire();
  // Slot 4: the battle text of group 1 of the current race.
  virtual string_t name();
  // Slot 5: the name.
  virtual string_t label();
  // Slot 6: the name, or "R(%d)" of the initial race when it is empty.
  virtual string_t debug_name();
  // Slot 7: what slot 8 appends to an empty vector.
  virtual std::vector<reaction_t> reaction(int32_t occasion, int32_t extra);
  // Slot 8: {current race, null, occasion} when the race's byte +70 has 0x20 and slot 9 accepts.
  virtual void add_reactions(std::vector<reaction_t>& out, int32_t occasion, int32_t extra);
  // Slot 9: true.
  virtual bool accepts(int32_t occasion);
  // Slot 10: the cells the object covers (a floor object: its one cell).
  virtual const h_rect_t<int>& area() const = 0;
  // Slot 11: true.
  virtual bool is_present();

  unit_id_t id() const { return id_; }
  int32_t race_id() const { return race ? race.id() : 0; }
  int32_t initial_race_id() const { return initial_race ? initial_race.id() : 0; }

  battle_t* owner = nullptr;
  std::shared_ptr<void> attachment;
  // Held while the player's sight hides the object's figure; the screen shows
  // the figure again once the token is released.
  std::shared_ptr<driver::node_t> sight_token;
  data::unit_record_t initial_race;
  data::unit_record_t race;

 private:
  unit_id_t id_ = 0;
};

// The next instance id of a battle: (counter & 0xFFFFFF) | 0x20000000, then
// the counter grows by one. Units and floor objects share the counter.
unit_id_t next_object_id(int32_t& counter);

// The unit's own 64-bit engine, handed to the rules as its random source.
class has_seeds_t {
 public:
  explicit has_seeds_t(seed_words_t words);
  virtual ~has_seeds_t() = default;
  has_seeds_t(const has_seeds_t&) = delete;
  has_seeds_t& operator=(const has_seeds_t&) = delete;

  // Advances the engine by ((program-wide call counter, then incremented) +
  // milliseconds / 55) mod 13 steps.
  virtual void shuffle();

  seed_words_t seed_words() const { return {seeds.low, seeds.high}; }

  Xorshift::xorshift_t<64> seeds;
  Xorshift::xorshift_t<64>* random = &seeds;

  // The millisecond clock the shuffle reads (tests install their own; null
  // restores the process clock), and the program-wide call counter.
  using clock_ms_t = uint32_t (*)();
  static void set_clock(clock_ms_t clock);
  static uint32_t& call_counter();
};

// The cells a unit covers: size × size from a corner.
class has_area_t {
 public:
  explicit has_area_t(int32_t size_in_cells) : size(size_in_cells) {}
  has_area_t(const has_area_t&) = delete;
  has_area_t& operator=(const has_area_t&) = delete;

  // The centre of the area in grid coordinates.
  horizontal_t<float> center() const;
  // The area becomes {x, z, x + size, z + size}.
  void move_to(int32_t x, int32_t z);

  // The race record's size (+16) when the unit was made; never changed.
  const int32_t size;
  // {x0, z0, x1, z1} with x1, z1 exclusive (the grid's x and y).
  h_rect_t<int> cells;
  int* x = &cells.x0;
  int* z = &cells.y0;
};

// The facing: 0 north to 7 north-west, clockwise; -1 none.
class has_dir_t {
 public:
  int32_t dir = -1;
};

// The party chain: the player, then the valets in turn order.
class has_unit_chain_t {
 public:
  // The members around a unit that stand next to each other, in turn order,
  // with the unit's index among them (-1 and no members when it is not there).
  struct chain_t {
    std::vector<std::shared_ptr<unit_t>> members;
    int32_t index = -1;
  };

  virtual ~has_unit_chain_t() = default;
  virtual std::shared_ptr<unit_t> previous(bool first_flag, bool second_flag) = 0;
  virtual std::shared_ptr<unit_t> next(bool alive_only) = 0;
  virtual chain_t chain() = 0;

  // Steps 2 to 4 of the chain: find `self` among the live party members (in
  // turn order) and keep the run of neighbours around it whose corners differ
  // by at most one cell in x and in z from the member beside them.
  static chain_t chain_around(const unit_t& self, std::vector<std::shared_ptr<unit_t>> members);
};

}  // namespace plovik::battle::unit
