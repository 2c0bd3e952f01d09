// The battle mode object: the stepping core of the process "Battle" with its
// 3-D layer and script mixin, owning what lives as long as one battle: the
// floor grid, the screen facade, the units, the random engines seeded from
// the script integers, the counters, the reveal record and the floor state.
//
// The face (battle_holder.h) keeps the fields the script functions reach, one
// copy each: `turn` is the turn counter (turn_no), `event_state` the victory
// request (win_event), `accel_hungry` the hunger flag (hunger_accelerated),
// `grid_width` and `grid_depth` the room size the loader reports (the floor
// state's room_x and room_z), `mutant_reserved` and the zako flags as named.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "battle/battle_holder.h"
#include "battle/distributer/distributer.h"
#include "battle/populate/entry.h"
#include "battle/unit/cell_index.h"
#include "battle/unit/unit_fwd.h"
#include "core/core.h"
#include "core/layer3d/layer3d.h"
#include "core/process/has_adv.h"
#include "data/records.h"
#include "plib/basic_string.h"

class pdlWriter;
class pdlValue;

namespace plovik::driver {
class node_t;
class container_t;
}  // namespace plovik::driver
namespace plovik::Interface {
class interface_t;
}
namespace plovik::stratum {
class stratum_t;
}
namespace plovik::info {
struct devilinf_t;
}
namespace plovik::data {
class item_t;
}

namespace plovik::battle {

class scene_control_t;
class main_t;

// The reveal switches: word 0 is the OR of source words 1 to 4 and of the
// further sources. Bits: 0 map, 1 units, 2 portals, 3 traps, 4 fountains,
// 5 items.
struct general_t {
  struct source_t {
    int32_t id = 0;
    uint32_t word = 0;
  };

  // Script integer 25 mirrors `mirrored_value`; a difficulty with bit 0 of
  // its flag byte reveals bits 0 to 6 through source word 1.
  explicit general_t(data::difficulty_record_t difficulty);
  void recompute();

  uint32_t combined() const { return words[0]; }
  uint32_t& word(int n) { return words[static_cast<size_t>(n)]; }

  std::array<uint32_t, 5> words{};
  std::vector<source_t> sources;
  bool level_latch = false;
  int32_t mirrored_value = 0;
  int32_t extra = 0;

  // ---- the alert and loss records (saved as "alert" and "loss") ----
  struct alert_t {
    int32_t level = 1;
    float scale = 1.0f;
    int32_t value = 0;
  };
  struct loss_t {
    int32_t value = 1;
  };
  std::unique_ptr<alert_t> alert;
  std::unique_ptr<loss_t> loss;
};

// The floor in play, from script integers 6, 7, 18 and 12.
struct floor_state_t {
  uint32_t state_word = 0;  // bits 0-15 floor number, 16-23 type, 24-31 flags
  int32_t serial = 0;
  int32_t level = 0;
  int32_t mode = 0;  // 1 for serials 0x25100004 to 0x25100006, 3 for 0x25100007
  data::floor_record_t record;
  uint8_t floor_type() const { return static_cast<uint8_t>(state_word >> 16); }
};

// How the current grid was made: type 1 generated (rank), 2 one room (x, z).
struct stratum_source_t {
  int32_t type = 0;
  int32_t ver = 0;
  int32_t rank = 0;
  int16_t x = 0;
  int16_t z = 0;
  basic_string_t<char> name;  // the floor folder
};

// The special-dungeon mode of a floor serial (script integer 12).
int32_t dungeon_mode_of(int32_t serial);

class system_t::implement_t : public core::stepping::core_t, public core::has_adv_t, public system_t {
 public:
  using unit_id_t = unit::unit_id_t;
  using unit_ptr = std::shared_ptr<unit::unit_t>;
  using valet_ptr = std::shared_ptr<unit::valet_unit_t>;

  // Made only through pre_shared::make_pre_shared (the battle's factory).
  implement_t(const std::shared_ptr<implement_t>& self, bool cancel_to_leave, bool mp_rose);
  ~implement_t() override;

  // The advance rate while the skip input is held.
  double boost_rate() override;

  // The player unit, cached weakly; empty without one (not cached then).
  unit_ptr player();
  // The same as the player unit's own class; empty without one.
  std::shared_ptr<unit::player_unit_t> player_unit();
  unit_id_t player_id();
  std::shared_ptr<driver::node_t> tail_a();
  std::shared_ptr<driver::container_t> driver_b();
  bool add_lower(std::shared_ptr<unit::lower_t> object);
  void recompute_reveal() { general->recompute(); }
  data::floor_record_t floor_record() const { return floor->record; }
  // The race distributer, made with seed word 1 on first use.
  race_distributer_t& enemy_races();

  // Floor loading: true when the floor was built.
  bool load_stratum(bool flag) override;
  bool load_raw_stratum(int32_t kind, const char* folder, bool flag) override;
  bool load_generated(int32_t kind, int32_t rank, const basic_string_t<char>& folder, int32_t ver, bool flag);
  bool load_room(int32_t x, int32_t z, const basic_string_t<char>& folder, int32_t ver, bool flag);
  bool finish_load(const basic_string_t<char>& folder, int32_t ver, bool flag);

  // ---- The populated floor: the face's operations (cells are the battle's) ----

  int32_t count_enemies() override;  // count_active_enemies
  bool is_stay_enemy() override;     // enemies_remain
  bool is_boss_alive() override;
  std::optional<unit_place_t> player_place() override;
  int32_t get_opposite_dir(int32_t x, int32_t z, int32_t unit_id) override;
  bool set_player(int32_t character_id, int32_t x, int32_t z, int32_t direction) override;
  bool add_any_unit(int32_t unit_id, int32_t x, int32_t z, int32_t direction, int32_t level,
                    int32_t flags) override;
  bool add_select_item(int32_t x, int32_t z) override;
  bool add_initial_enemy(int32_t mode, int32_t count) override;
  bool add_initial_stop() override;
  void add_initial_stop_sp(int32_t percent) override;
  bool add_initial_trap(bool largest, bool no_floor_traps) override;
  bool add_initial_item(bool largest) override;

  // ---- Placement (populate/placement.cpp) ----

  // Shuffled cells that may take something; empty when fewer than 10 remain.
  std::vector<int32_t> candidate_cells(int32_t radius, bool exclude_player_room, bool corridors, bool rooms,
                                       const h_rect_t<int>* excluded);
  // Draws an unset facing first; true with the position set.
  bool pick_cell(data::unit_record_t record, grid_point_t& position, int32_t& facing,
                 const std::vector<int32_t>& candidates, double spread_chance);
  bool find_place(data::unit_record_t record, grid_point_t& position, int32_t& facing, int32_t radius,
                  bool exclude_player_room, double spread_chance);
  // The cells of units that keep clear of room doors, and of the objects of
  // unit record 1014; sorted, built on first request.
  const std::vector<int32_t>& get_flagged_cells();
  void drop_flagged_cells() { flagged_cells.reset(); }
  const std::vector<int32_t>& get_object_cells();
  void drop_object_cells() { object_cells.reset(); }
  bool touches_object_cells(const h_rect_t<int>& area);

  // ---- Units entering the floor (populate/unit_entry.cpp) ----

  using after_t = std::weak_ptr<driver::node_t>;
  entry_t add_unit(data::unit_record_t record, grid_point_t position, int32_t facing, int32_t level_mode,
                   int32_t level, bool boss, bool mutant, bool no_figure, const after_t& after,
                   int32_t hide_argument);
  entry_t add_player(int32_t race_id, grid_point_t position, int32_t facing, bool quiet);
  struct valet_entry_t {
    data::unit_record_t record;
    unit_ptr player;
  };
  std::optional<valet_entry_t> valet_to_enter(int32_t valet_id);
  entry_t place_valet(int32_t valet_id, bool behind, const after_t& after, const grid_point_t* near,
                      const std::shared_ptr<driver::node_t>& panel_node);
  struct party_entry_t {
    entry_t player;
    std::map<int32_t, entry_t> valets;  // by valet id
  };
  party_entry_t place_party(int32_t race_id, grid_point_t position, int32_t facing);
  std::shared_ptr<driver::node_t> show_unit(unit::unit_t& unit);
  std::shared_ptr<driver::node_t> show_enemy(unit::unit_t& unit, bool separate_queue);
  void retire_other_players(const unit::unit_t& player, const std::shared_ptr<driver::node_t>& node);

  // ---- Enemies (populate/initial_enemies.cpp) ----

  race_distributer_t& enemy_table();
  std::vector<unit_ptr> call_units(grid_point_t position, int32_t spiral_direction, int32_t count,
                                   bool forced, float mutant_chance);
  bool called_mutant_roll(float chance);
  int32_t count_active_enemies();

  // ---- Traps, zones and items (populate/floor_objects.cpp) ----

  std::shared_ptr<unit::lower_t> add_trap(data::unit_record_t record, grid_point_t cell, int32_t code,
                                          int32_t visibility, const after_t& after, bool separate_queue);
  entry_t drop_item(data::unit_record_t record, grid_point_t cell, const data::item_t& item,
                    const after_t& after, bool appraise);
  std::shared_ptr<driver::node_t> show_trap(unit::lower_t& object, bool separate_queue);
  std::shared_ptr<driver::node_t> show_item(unit::lower_t& object);
  void drop_fall(const std::shared_ptr<driver::node_t>& node, unit::lower_t& object,
                 const std::shared_ptr<driver::node_t>& watched, double delay);

  // ---- The initial stoppers, traps and items (populate/initial_objects.cpp) ----

  data::floor_record_t floor_variant(bool second);
  bool place_stoppers(int8_t min, int8_t max, bool corridors, bool rooms, bool fixed_too);
  int32_t add_traps(const data::floor_record_t* variant, int32_t count, bool no_floor_traps, bool fixed_too,
                    bool special_only, const after_t& after);
  double get_stopper_factor();

  // ---- Party queries (populate/party_queries.cpp; the registry walks in valet_registry.cpp) ----

  int32_t count_alive_valets();
  bool valet_alive(int32_t valet_id, bool need_hp);
  valet_ptr valet_by_race(int32_t valet_id, bool need_hp);
  valet_ptr last_alive_valet();
  unit_ptr last_alive_member();
  int32_t turn_order_of(const unit::unit_t& unit, int32_t fallback);
  unit_ptr previous_of_unit(unit::unit_t& unit);
  bool any_valet_alive();
  bool any_valet();
  bool enemies_remain();
  std::vector<unit::reaction_t> player_reactions(int32_t occasion);
  void refresh_party_conditions(const std::shared_ptr<driver::node_t>& player_node,
                                const std::map<unit_id_t, std::shared_ptr<driver::node_t>>& valet_nodes);
  void refresh_conditions(unit::unit_t& unit, const std::shared_ptr<driver::node_t>& after, bool floor_start);
  void refresh_footer(entry_t& entry);
  void show_unit_after(unit::unit_t& unit, const after_t& after);
  warp_anchor_t warp_anchor();
  warp_anchor_t find_warp_anchor(const warp_anchor_t& request);
  // ---- The floor's controller (scene/controller.cpp, scene/input_pass.cpp) ----

  // The cached player is alive, or player() finds one.
  bool has_player();
  // A live controller that has shown the last turn, is not busy and is past its hold time.
  bool main_ready();
  // The live controller holds a multi-step walk.
  bool main_has_pending();
  std::shared_ptr<main_t> main_controller();
  // Makes the controller through the pre-shared factory (the floor's run).
  std::shared_ptr<main_t> make_main();
  // The floor's first view: once, while intro_hold is held.
  void start_view();

  // The figure of a unit record (its own id when the record names none).
  void preload(int32_t unit_id) override;

  // ---- Floor start, cockpit, valet panels, turn warnings, camera (mode/floor_start.cpp ...) ----

  // The floor starts running: its first view, then the floor's controller
  // when a player stands on it.
  void start() override;
  void run() override;
  bool look_player(float seconds) override;
  bool look_boss(int32_t boss, const std::array<float, 9>& values) override;
  void refresh_mp() override;
  // The cockpit from the player unit (its first placement, a restore).
  void refresh_cockpit(const unit_ptr& player);
  // The valet panels on `queue`; `now` shows them at once.
  void refresh_valet_panels(const std::shared_ptr<driver::container_t>& queue, bool now);
  // Chooses the valet that joins the floor next (the run's follow-up record).
  void choose_follow_valet();
  // The floor-turn warnings; `all` catches up quietly (a restore).
  void check_floor_turns(bool all);
  // The devil information of the player's maximum DP, made for devil_generation.
  std::shared_ptr<const info::devilinf_t> devil_info();

  // ---- Rewards, drops and item rot (mode/rewards.cpp ...) ----

  int32_t add_reward_item(int32_t x, int32_t z, int32_t style, int32_t id, float percent) override;
  void popup_kotodama(int32_t item_id, bool message) override;
  int32_t popup_youkon(int32_t amount, bool message) override;
  bool rot_items() override;

  // ---- Events when the player may act again (scene/act_again.cpp ...) ----

  // Each answers whether it queued something for the controller to wait on.
  bool youkon_event();
  bool kotodama_event();

  // ---- The saved battle (mode/battle_store.cpp, mode/battle_restore.cpp) ----

  // Writes the battle's keys into the open object; true.
  bool store(pdlWriter& writer);
  // Rebuilds the battle from a saved root object on a freshly made battle;
  // false when no floor could be built from it.
  bool restore(const pdlValue& root);

  // The 3-D layer; the core's `layer3d` points at it.
  std::shared_ptr<core::has_3d_t::implement_t> layer;
  data::difficulty_record_t difficulty;
  Xorshift::xorshift_t<128> seeds;
  std::unique_ptr<general_t> general;
  std::unique_ptr<stratum::stratum_t> stratum;
  std::unique_ptr<int32_t> object_counter;
  std::unique_ptr<Interface::interface_t> screen;
  std::unique_ptr<stratum_source_t> stratum_source;
  std::unique_ptr<std::set<unit_id_t>> marker_ids;
  std::weak_ptr<unit::unit_t> player_ref;
  // The valet turn-order registry (valet_registry.cpp): valets by turn-order
  // number; the walks hold each valet while they hand it on.
  void add_valet(const valet_ptr& valet);
  void add_valets(std::vector<valet_ptr> valets);
  void renumber_valets();
  void for_each_valet(const std::function<void(const valet_ptr&)>& callback);
  // The one walk over the registry (battle/mode/unit_walk.h): every live
  // valet in number order, or until the visitor answers a true value.
  template <class Visitor>
  auto for_each_unit(Visitor&& visit);
  // A counting walk that stops at the first live valet `match` accepts; the
  // outermost walk erases the ended entries it passes.
  valet_ptr find_valet(const std::function<bool(const valet_ptr&)>& match);
  // A chain walk from the highest number down: the first live valet (with
  // HP when asked); never erases.
  valet_ptr last_valet(bool need_hp);
  unit_ptr previous_in_chain(const unit::valet_unit_t& valet, bool player_needs_hp, bool need_hp);
  valet_ptr next_in_chain(const unit::valet_unit_t& valet, bool need_hp);
  valet_ptr first_in_chain(bool need_hp);
  std::map<uint32_t, std::weak_ptr<unit::valet_unit_t>> valet_order;
  int32_t registry_depth = 0;
  std::map<unit_id_t, uint32_t> valet_order_by_unit;
  std::map<int32_t, std::weak_ptr<unit::valet_unit_t>> valets_by_race;
  std::map<unit_id_t, std::weak_ptr<unit::valet_unit_t>> valets_by_unit;
  std::unique_ptr<floor_state_t> floor;
  std::weak_ptr<scene_control_t> main;
  Xorshift::xorshift_t<64> rlocate;
  Xorshift::xorshift_t<64> rtrap;
  Xorshift::xorshift_t<64> reloc;
  std::unique_ptr<race_distributer_t> renemy;
  // Hold tokens in the core's busy list: until the floor first runs, and
  // until the run starts.
  std::shared_ptr<int> intro_hold;
  std::shared_ptr<int> run_hold;
  bool cockpit_pending;
  bool mp_rose;
  std::unique_ptr<std::vector<int32_t>> flagged_cells;
  std::unique_ptr<std::vector<int32_t>> object_cells;
  std::vector<int32_t> room_counts;  // pick_cell's count per room, reused
  uint32_t warned_turn = 0;
  uint32_t next_warning_turn = 0;
  int32_t next_warning_index = 0;
  bool warning_final = false;
  std::set<int32_t> lyki;
  std::set<int32_t> lyriki;
  std::map<unit_id_t, unit_ptr> units;
  // The exclamation cue of the player's sight: enemies that went out of
  // sight, those seen again since, and the display object the scene watches
  // (made on demand; once the screen releases it the scene shows the marks
  // and empties both sets).
  std::set<unit_id_t> unseen_foes;
  std::set<unit_id_t> spotted_foes;
  std::shared_ptr<driver::node_t> spot_cue;
  // The units the rules created or moved during a resolution; the turn's
  // movement tracking reports and empties it.
  std::vector<std::weak_ptr<unit::unit_t>> placed_units;
  uint32_t units_added = 0;
  // The floor objects by cell.
  cell_index_t lowers;
  Xorshift::xorshift_t<64> ritem;
  Xorshift::xorshift_t<64> racq;
  Xorshift::xorshift_t<64> rbomb;
  uint32_t shown_step = 0;
  uint32_t shown_turn = 0;
  uint32_t step_no = 1;
  uint32_t player_turns = 0;
  bool valets_act = true;
  bool enemies_act = true;
  int32_t step_state = -1;
  // Set to 1 by the rules when an enemy that gives something falls.
  uint8_t defeat_flag = 0;
  // The player's per-turn pass: passes run, hunger points, the starvation
  // flag, the hunger settings (a minimum step and a step factor) and the
  // periodic trap laying's schedule.
  struct player_pass_t {
    int32_t passes = 0;
    int32_t hunger = 0;
    uint8_t starve_flag = 0;
    int32_t min_hunger_step = 0;
    float hunger_factor = 0.0f;
    // The pass at which the next periodic trap laying is due; 0 none.
    int32_t next_trap_turn = 0;
  } player_pass;
  // Bit 1: the MP-free mark (the player's uses cost no MP).
  uint8_t battle_state = 0;
  // A display object waiting for the next use to discard it.
  std::shared_ptr<driver::node_t> pending_display;
  int32_t general_count = 0;
  bool general_flag = false;
  bool intro_pending = true;
  bool cancel_to_leave;
  std::unique_ptr<std::deque<int32_t>> hi;
  std::weak_ptr<void> turn_refs[2];
  uint32_t devil_generation = 0;
  // The devil information of the player's maximum DP, made for devil_generation.
  std::shared_ptr<const info::devilinf_t> devil_cache;
  // The scene controller's event lists: the first is emptied after the
  // turn-start events; the second is kept while its guard lives.
  std::map<int32_t, std::shared_ptr<void>> first_events;
  std::weak_ptr<void> events_guard;
  std::map<int32_t, std::shared_ptr<void>> second_events;
  // Released by the controller's pass once the player may act.
  std::shared_ptr<void> walk_marker;
  uint32_t turns_at_last_check = 0;
  uint32_t controller_count = 0;
  double controller_time = 0.0;
  bool first_turn = true;
  std::shared_ptr<int> boss_light;
  double stopper_factor;
  // The save point's label when the battle began.
  std::string start_label;

  // ---- rewards helper: reward layouts, drops and item rot (mode/rewards.cpp,
  // mode/reward_lists.cpp, mode/drops.cpp, mode/drop_popups.cpp, mode/item_rot.cpp) ----

  // The eight candidate lists of one reward layout (mode/reward_lists.h).
  struct reward_lists_t;
  // Lays out a reward set around (x, z) (unset: the middle of the first
  // room), spreading toward `direction`; ritem and racq are left as they
  // were. The result: the kotodama kind (bits 20 to 23) when the base id
  // yields a kotodama, minus the youkon amount when it yields youkon, else 0.
  int32_t add_reward_items(int32_t direction, int32_t kotodama_base, int32_t x, int32_t z,
                           float bonus_percent);
  // One round of the current drop table into the open lists (draws on ritem).
  void draw_reward_candidates(reward_lists_t& lists);
  // Rolls, marks known and shows the fall of an item just put on the floor;
  // false without a floor item.
  bool finish_new_floor_item(const entry_t& entry);
  // The drop level: the first floor variant's level, else the floor's.
  int32_t drop_level();
  // The kotodama a defeated enemy (or a reward) of this base id yields, 0 for none.
  int32_t kotodama_drop(int32_t base_id, bool forced);
  // 0 none, 1 normal, 2 special.
  int32_t youkon_drop(bool special, bool second);
  int32_t youkon_amount(int32_t kind);
  int32_t youriki_drop(int32_t valet_id, unit::unit_t& unit, bool second);
  // Whether the unit is a boss that ends its race group; the group is then
  // entered in `counted` (lyki for the defeat reward, lyriki for youriki).
  bool last_of_group(std::set<int32_t>& counted, unit::unit_t& unit);

  // ---- start: floor start, cockpit and camera (mode/floor_start.cpp, mode/camera.cpp) ----

  // The controller for the bound player, when no live controller exists and
  // that player has not ended (the run's wait-drive node).
  void make_main_for(const std::weak_ptr<unit::unit_t>& bound_player);
  // The system menu's save during the battle: the floor's caption and the start label.
  void save_with_caption();
  // The player unit's race id, 0 without one.
  int32_t player_race();
  // The figure of a unit entering in play, after `node`; `node` in every case.
  static std::shared_ptr<driver::node_t> queue_unit_figure(Interface::interface_t& screen,
                                                           const std::shared_ptr<driver::node_t>& node,
                                                           unit::unit_t& unit);

  // ---- save helper (mode/battle_store.cpp) ----
  // The floor map in its saved form ("radar"), rebuilt by store when the
  // floor marks its exploration changed (a newly built floor starts marked).
  std::vector<uint8_t> radar_bytes;

  // ---- io helper (io/io_use.cpp) ----
  // With a player unit: the rules settle its position, then the orders
  // waiting in its decision log play on the screen.
  void flush_player_orders();
  // The caption of the in-battle save: the floor-named text, else the plain one.
  std::string save_caption();

  // ---- globals: the active player (populate/active_player.cpp) ----
  bool switch_active_player(int32_t character_id) override;
};

// ---- start ----

// The skip input of camera moves and captions: either Ctrl key (or the pad's
// skip button with no trigger held), or the scenario's skip mode while a
// "Script" process is on top.
bool skip_held();
// The battle's registrations of the floor start (scene seams, the camp's suspend save).
void register_floor_start();

}  // namespace plovik::battle
