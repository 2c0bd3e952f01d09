// The battle screen facade: what the battle and the camp call of the screen
// (command queues, unit figures, markers, cockpit panels, texts, sounds,
// camera) and the camp's notice and yes/no boxes, unit puppets and pad button
// names. Until the battle screen installs its own, the default is a program
// without a battle screen: notices and questions go through the message-box
// hook the system layer fills, commands are empty (an instant callback runs
// at once, as there is no queue to wait on), no figure or panel exists and
// texts are left unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "stratum/grid/grid_types.h"

struct D3DLIGHT9;
struct D3DXVECTOR2;

namespace plovik::core {
class core_t;
class has_3d_t;
class has_adv_t;
}  // namespace plovik::core

namespace plovik::stratum {
class stratum_t;
}

namespace plovik::driver {
class node_t;
class container_t;
}  // namespace plovik::driver

namespace plovik::battle {
class system_t;
}

namespace plovik::Interface {

// A unit's sprite figure shown on a core while the handle lives.
class puppet_t {
 public:
  virtual ~puppet_t() = default;
  // 0.0 invisible to 1.0 opaque.
  virtual void set_opacity(double opacity) = 0;
  // Draws the figure now (the core's draw pass does it each frame).
  virtual void draw() = 0;
};

// What the default's load_puppet makes figures with: the battle screen's
// sprite figure maker, which its wiring installs (empty: no figures).
using puppet_loader_t = std::function<std::shared_ptr<puppet_t>(
    core::core_t* core, int32_t race, const D3DXVECTOR2& position, double scale, double opacity)>;
puppet_loader_t& puppet_loader();

// Screen objects the battle only holds or hands back.
class actor_t;           // a unit's or floor object's figure
class cockpit_t;         // the panels around the floor view
class radar_widget_t;    // the radar map widget
struct valet_cockpit_t;  // one valet panel's record
class warp_t;            // an action's jump of a figure to another cell and back

// gameid::UNIT_ID: one unit or floor object of a battle.
using unit_id_t = uint32_t;
using cell_t = horizontal_t<int>;
using area_t = h_rect_t<int>;
// Grid coordinates as floats (NaN: none).
using float_point_t = horizontal_t<float>;

// What a figure is made from; the screen takes only unit_actor_init_t.
struct actor_init_t {
  virtual ~actor_init_t() = default;
};

// A figure's construction record. The battle's names for the fields:
// `model` is the "btActor" id, `kind` the marker kind (also the footer's),
// `position` the floor cell, `floor_value` the shadow's darkness, `flag`
// whether hide requests may fade the figure out, `value_a`/`value_b` the
// aura started with the figure (0: none) and the strength of every aura of
// the figure.
struct unit_actor_init_t : actor_init_t {
  unit_actor_init_t() = default;
  unit_actor_init_t(unit_id_t id, int32_t model, int32_t kind, cell_t position, bool flag, double floor_value)
      : id(id), model(model), kind(kind), position(position), floor_value(floor_value), flag(flag) {}

  unit_id_t id = 0;  // 0: no figure
  int32_t model = 0;
  int32_t kind = 0;
  cell_t position;
  // The footprint's edge in cells: the figure stands on a size x size square.
  int32_t size = 1;
  double floor_value = 0.0;
  float scale = 1.0f;
  bool flag = false;
  // The value pair: {0, 1.0}, or {5, the unit's passive scale} for a mutant.
  int32_t value_a = 0;
  float value_b = 1.0f;
  // Facing 0 to 7 (d x 2 pi / 8); any other value gives none.
  int32_t direction = 4;
  // Handed to the figure loader.
  bool mirror = false;
};

// A figure's motion timing: its three marks, its end and whether it is
// marked (all zero without a figure).
struct motion_info_t {
  double time_l = 0;
  double time_h = 0;
  double time_d = 0;
  double total = 0;
  bool marked = false;
};

// The player panel's HP gauge: its flag and maximum.
struct hp_gauge_t {
  bool flag = false;
  int32_t maximum = 0;
};

// An operation-guide entry's key.
struct guide_key_t {
  int32_t type = 0;
  int32_t mode = 0;
  int32_t value = 0;
};

struct world_point_t {
  float x = 0;
  float y = 0;
  float z = 0;
};

// One voice line: the speaker's race id (0: none), a variant and the voice
// code (0: none).
struct speech_line_t {
  int32_t race = 0;
  int32_t variant = 0;
  int32_t code = 0;
};
// Replies: a line of a voice code makes the race of the pair answer with the
// pair's code.
using response_map_t = std::map<int32_t, std::pair<int32_t, int32_t>>;
// An aura request: the aura kind (1 to 7) and its strength.
using aura_request_t = std::pair<int32_t, float>;

// The cockpit's set-up from the player unit: {HP, MP shown, TP, DP} and
// their maxima, the floor number and the floor record's last four bytes.
struct cockpit_setup_t {
  int32_t race = 0;
  int32_t level = 0;
  std::array<int32_t, 4> figures{};
  std::array<int32_t, 4> maxima{};
  int32_t floor_number = 0;
  std::array<uint8_t, 4> floor_tail{};
};

class interface_t {
 public:
  using completion_t = std::function<void()>;
  using answer_t = std::function<void(bool yes)>;
  // A screen command, chained by the caller with driver::push; empty when
  // the screen made none.
  using command_t = std::shared_ptr<driver::node_t>;
  using weak_node_t = std::weak_ptr<driver::node_t>;
  using actor_ptr = std::shared_ptr<actor_t>;

  virtual ~interface_t() = default;

  // Shows `text` once `core` has run for `delay` seconds (at once without a
  // core); `done` (may be empty) runs when the box closes. The default's
  // boxes stay until answered, whoever keeps the handle.
  virtual std::shared_ptr<void> open_notice(core::core_t* core, const std::string& text, completion_t done,
                                            double delay);
  // A yes/no question; `answer` gets the choice. `second` is the yes row's
  // label (empty: the standard one), a non-zero `option` makes yes the
  // default answer.
  virtual std::weak_ptr<void> open_query(core::core_t* core, const std::string& question,
                                         const std::string& second, answer_t answer, int32_t option);
  // The sprite figure of `race` on `core`, standing at `position` in logical
  // pixels of the 1280 x 720 screen, `scale` times its record's size, at
  // `opacity` (0 to 1); empty for a race without a sprite figure.
  virtual std::shared_ptr<puppet_t> load_puppet(core::core_t* core, int32_t race, const D3DXVECTOR2& position,
                                                double scale, double opacity);
  // Puts the names of the connected pad kind's buttons into `text`.
  virtual void replace_pad_button_names(std::string& text);

  // Queues and construction. Commands pushed on one queue run in order.
  virtual std::shared_ptr<driver::container_t> driver_a();
  virtual std::shared_ptr<driver::container_t> driver_b();
  // The node that currently ends each queue.
  virtual command_t tail_a();
  virtual command_t tail_b();
  // A command on the first queue running `function` in its turn; empty when
  // the queue cannot take it, and the caller then runs it itself.
  virtual weak_node_t first_queue_command(completion_t function);
  // Join nodes that finish once every command queued for the units has
  // finished (the first queue; the _b forms the second). Never empty: with
  // nothing queued the join follows an empty node and ends after the
  // queue's next drive.
  virtual command_t find_actor_node(unit_id_t unit);
  virtual command_t find_actors_node(const std::set<unit_id_t>& units);
  // Each of `a` and `b` that is not 0, and every unit of `subjects`.
  virtual command_t find_actors_node(unit_id_t a, unit_id_t b, const std::vector<unit_id_t>& subjects);
  virtual command_t find_actors_node(unit_id_t a, unit_id_t b);
  virtual command_t find_actor_node_b(unit_id_t unit);
  virtual command_t find_actors_node_b(const std::set<unit_id_t>& units);
  // Waits `seconds` of game time (none passes while paused).
  virtual command_t wait_time(double seconds);
  // Completes on the first live frame on which nobody holds the watched
  // object.
  virtual command_t wait_watch(std::weak_ptr<void> watched);
  // As wait_watch, and found by every unit's find-node operation.
  virtual command_t wait_odd(std::weak_ptr<void> watched);
  // Completes once no scenario request is queued.
  virtual command_t wait_adv();
  // Runs `function` once, on the first frame on which the first queue runs
  // nothing, then removes itself; the core keeps it, so the handle may be
  // dropped. Not a command.
  virtual std::shared_ptr<void> wait_drive(const completion_t& function);
  // Instant command running `function`, or holding `held` until it has run.
  virtual command_t callback(completion_t function);
  virtual command_t callback(std::shared_ptr<void> held);
  // Queues the scenario request `name` ("kill", "seize", "win_event",
  // "youkon", "kotodama") with `function` as its completion.
  virtual command_t named_callback(const std::string& name, completion_t function);
  virtual command_t turn_start();
  virtual command_t cell_command(cell_t cell);
  // The camera stops following a figure.
  virtual command_t clear_pending();
  // The unit's figure becomes the scope target, or the camera's focus.
  virtual command_t set_scope_actor(unit_id_t unit);
  virtual command_t follow_actor(unit_id_t unit);
  // Every figure's carry-over time back to 0.
  virtual command_t clear_busy_times();
  // Unless skipping is enabled in the settings, holding the skip input does
  // not speed the battle up while `object` lives.
  virtual command_t block_skip(std::shared_ptr<void> object);
  virtual void reset_pacing(double interval);

  // Figures of units and floor objects.
  virtual command_t make_actor(std::shared_ptr<const unit_actor_init_t> record);
  virtual void preload_figure(int32_t race);
  // Appends the resources the figures hold (models, textures), so that a
  // released battle can keep them loaded for the next floor.
  virtual void append_resources(std::vector<std::shared_ptr<void>>& resources);
  // Show and hide requests on the figure, each in force while `handle`
  // lives; the lowest order key wins, the newest among equal keys.
  virtual command_t show_actor(unit_id_t id, std::weak_ptr<void> handle, bool at_once, bool next_at_once,
                               int32_t order_key);
  virtual command_t hide_actor(unit_id_t id, std::weak_ptr<void> handle, bool at_once, bool next_at_once,
                               int32_t order_key);
  // Removes the figure and its cockpit panel entry.
  virtual command_t erase_actor(unit_id_t id);
  virtual command_t ignite_actor(unit_id_t id, bool ignited, bool flag);
  // The radar leaves the unit's marker out while `object` lives.
  virtual command_t watch_from_actor(unit_id_t id, std::weak_ptr<void> object);
  // Whether the figure is being held hidden.
  virtual bool is_actor_busy(unit_id_t id);
  // Keeps `object` alive with the unit's figure.
  virtual void attach_to_actor(unit_id_t id, std::shared_ptr<void> object);
  virtual command_t set_player_actor(unit_id_t id);
  virtual command_t place_actor(unit_id_t id, cell_t cell);
  // Faces direction 0 to 7 (any other leaves the facing); `tilt` leans the
  // figure a degree by its screen quarter, `snap` shows the new facing at
  // once instead of turning to it.
  virtual command_t turn_actor(unit_id_t id, int32_t direction, bool tilt, bool snap);
  virtual command_t set_actor_height(unit_id_t id, float height);
  // Lets the figure fall to the ground; `k` scales the fall's time (1
  // normal; larger falls faster).
  virtual command_t subside(unit_id_t id, double k);
  virtual command_t modify_actor(unit_id_t id, int32_t appearance, float scale, bool mutant, int32_t value);
  // Requests motion `index` (motion_name) while `watched` lives; `keep`
  // becomes the figure's only motion part.
  virtual command_t motion(unit_id_t id, int32_t index, std::weak_ptr<void> watched, std::shared_ptr<void> keep);
  // The "btSingly" effect at the target's figure, placed from the source.
  virtual command_t effect(int32_t singly_id, area_t source, unit_id_t unit, area_t target);
  // Speaks {race, 0, code}.
  virtual command_t voice(int32_t race, int32_t code, const response_map_t& responses);
  virtual command_t speak_list(const std::vector<speech_line_t>& lines, const response_map_t& responses);
  // The unit's figure jumps onto its partner's and clings to it.
  virtual command_t begin_hug(unit_id_t unit, unit_id_t partner, bool instant);
  virtual command_t rehug(unit_id_t holder, unit_id_t held);
  virtual command_t end_hug(unit_id_t id);
  // The figure's condition icons and the auras its conditions ask for: the
  // strongest request of each kind counts; kinds no longer asked for end.
  virtual command_t set_conditions(unit_id_t id, const std::vector<int32_t>& ids,
                                   const std::vector<aura_request_t>& auras);
  // Puts on (or takes off) the figure's aura of the request's kind.
  virtual command_t change_aura(unit_id_t id, aura_request_t aura, bool on);
  virtual command_t footer_text(unit_id_t id, const std::string& text);
  virtual command_t footer_update(unit_id_t id, const std::string& label, bool pinch, double hp,
                                  double max_hp);
  virtual command_t footer_gauge(unit_id_t id);
  virtual command_t actor_status(unit_id_t id, const std::string& label, bool pinch, double hp,
                                 double max_hp);
  // Shows the text when the figure's record asks for texts, else the gauge.
  virtual command_t footer_gauge_or_text(unit_id_t id, const std::string& text, int32_t mode, double value,
                                         double maximum);
  virtual command_t footer_gauge(unit_id_t id, int32_t mode, double value, double maximum);
  // The footers of kinds 12 and 13 stay hidden while `node` lives.
  virtual command_t hide_footers(std::weak_ptr<void> node);
  // A timed opacity change, and a timed scale.
  virtual command_t time_alpha(unit_id_t id, double level, double end_time, double rise_time,
                               double fall_time);
  virtual command_t scale_actor(unit_id_t id, float target, double seconds);
  // Queries answered at once: the figure's width and height in world units,
  // a motion's length in seconds and its timing, on the unit's figure or a
  // hidden figure of an actor kind; the motion-name table.
  virtual std::pair<float, float> actor_extent(unit_id_t id);
  virtual double motion_length(unit_id_t id, const std::string& name);
  virtual motion_info_t motion_info(unit_id_t id, const std::string& name);
  virtual motion_info_t template_motion_info(int32_t actor_kind, const std::string& name);
  virtual std::string motion_name(int32_t index);
  // One aging step of what the screen keeps of removed figures; the battle
  // runs one each step, just before it hands that step's orders over.
  virtual void age_residua();
  // Drops every element when run, so objects held only by it disappear.
  virtual command_t discard(const std::vector<std::shared_ptr<void>>& nodes);
  virtual command_t discard(std::vector<std::shared_ptr<void>>&& nodes);
  virtual command_t discard(std::vector<command_t>&& nodes);
  // The kotodama sign (icon 1015 plus bits 20 to 23 of the id) and the
  // youkon sign (icon 1014) over a grid area.
  virtual command_t pop_kotodama(int32_t id, area_t area);
  virtual command_t pop_youkon(int32_t amount, area_t area);

  // ---- effects on figures ----
 public:
  // Pop-ups over figures, started when the command runs: the result sign
  // (effect 682), the level-up sign (683, with "se076" when `with_sound`)
  // and a number (686 a gain, 687 a loss, 0 a loss when `zero_is_loss`;
  // the effect shows the value's magnitude, truncated). The area forms pop
  // at the area's world centre raised to the unit's figure height, both
  // taken when the command is made; the offset form first moves the centre
  // by a grid offset (a large figure's point within its area).
  virtual command_t pop_result(world_point_t position);
  virtual command_t pop_result(area_t area, unit_id_t unit);
  virtual command_t pop_levelup(world_point_t position, bool with_sound);
  virtual command_t pop_levelup(area_t area, unit_id_t unit, bool with_sound);
  virtual command_t pop_hp(world_point_t position, double value, bool zero_is_loss);
  virtual command_t pop_hp(area_t area, unit_id_t unit, double value, bool zero_is_loss);
  virtual command_t pop_hp(area_t area, float_point_t offset, unit_id_t unit, double value, bool zero_is_loss);
  // The "btSingly" effect at every target figure, placed from the source:
  // `count` units and target areas read `unit_stride` and `target_stride`
  // bytes apart (so both may point into an array of records); null units
  // name unit 0 throughout. Placements are drawn when the command is made.
  virtual command_t effect(int32_t singly_id, area_t source, const unit_id_t* units, size_t count,
                           size_t unit_stride, const area_t* targets, size_t target_stride);
  // The single form, effect(singly_id, source, unit, target).
  command_t effect_at(int32_t singly_id, area_t source, unit_id_t unit, area_t target);
  // The "btSingly" effect at the unit's figure as it stands when run.
  virtual command_t effect_on_actor(int32_t singly_id, unit_id_t unit);
  // The "btEffect" effect from the user (its area and facing 0 to 7) to its
  // targets: the record picks the first or second list of grid points, the
  // cells, or the user itself. `value` is the caller's first parameter; the
  // form without it takes the record's timing towards the nearest target.
  virtual command_t effect_between(int32_t effect_id, area_t user, int32_t facing,
                                   const std::vector<const float_point_t*>& first,
                                   const std::vector<const float_point_t*>& second,
                                   const std::vector<cell_t>& cells, double value);
  virtual command_t effect_between(int32_t effect_id, area_t user, int32_t facing,
                                   const std::vector<const float_point_t*>& first,
                                   const std::vector<const float_point_t*>& second,
                                   const std::vector<cell_t>& cells);
  // The smoke burst of a bomb removal at the unit's figure, of a strength.
  virtual command_t play_bomb_remove(unit_id_t unit, int32_t strength);

  // ---- auras ----
 public:

  // ---- figure moves ----
 public:
  // Lasting moves of a unit's figure; each completes at once when the unit
  // has no figure. A cell coordinate of INT32_MIN keeps the figure's own.
  // Runs to the cell at `seconds` per cell playing "RUN"; flies there in
  // `seconds` in all.
  virtual command_t run(unit_id_t id, cell_t target, double seconds);
  virtual command_t fly(unit_id_t id, cell_t target, double seconds);
  // Shoots the figure up to height 60; a later subside brings it down.
  virtual command_t launch(unit_id_t id);
  // An arc peaking at `height` half-way through the arc span `span` (1: back
  // to the ground; 0.5: ends at the peak) over `seconds`.
  virtual command_t toss(unit_id_t id, float height, double seconds, double span);
  // While `watched` lives, the figure's size follows its height: `scale` at
  // `reference_height`, 1 on the ground.
  virtual command_t hiscale(unit_id_t id, std::weak_ptr<void> watched, float reference_height, float scale);
  // Falls through the ground into a hole; `k` as subside's.
  virtual command_t drop(unit_id_t id, double k);
  // Steps `distance` cells out of `cell` in `direction` (0 to 7) with a hop
  // of `hop`, holds until `hold_seconds` from the start and comes back; the
  // warp (may be empty) runs its jump while the step lasts. NaN times and
  // hops take their defaults.
  virtual command_t step(unit_id_t id, cell_t cell, int32_t direction, float hop,
                         std::shared_ptr<warp_t> warp, float distance, double out_seconds,
                         double hold_seconds);
  // The same without warp, hopping only on the way back.
  virtual command_t step(unit_id_t id, cell_t cell, int32_t direction, float hop, float distance,
                         double out_seconds, double hold_seconds, double back_seconds);
  // Slides to the cell, height included, leaving smoke when asked, and then
  // faces `end_direction` (-1: keeps the facing).
  virtual command_t move2(unit_id_t id, cell_t target, int32_t end_direction, bool smoke, double seconds);
  // Out to `turn` (in cells) in `out_seconds`, there for `hold_seconds`, back
  // to `home` in `back_seconds`.
  virtual command_t recipro(unit_id_t id, cell_t home, float_point_t turn, double out_seconds,
                            double hold_seconds, double back_seconds);
  // Completes once nobody holds `watched`, also while the battle is
  // inactive.
  virtual command_t unit_wait(unit_id_t id, std::weak_ptr<void> watched);

  // ---- speech ----
 public:
  // Speaks the lines when run (nothing for an empty pointer); replies as
  // voice's.
  virtual command_t speak(std::shared_ptr<const std::vector<speech_line_t>> lines,
                          const response_map_t& responses);

  // ---- death, warps and show requests ----
  // Fades the unit's figure out over half a second (at once: on its first
  // live frame) and removes it.
  virtual command_t dead(unit_id_t unit, bool at_once);
  // The unit's figure jumps to the warp's destination and stays there until
  // every copy of `token` is gone (empty warp: a node that only finishes).
  virtual command_t lend_token(unit_id_t unit, std::shared_ptr<warp_t> warp, std::shared_ptr<int> token);
 public:

  // ---- figure operations ----
 public:
  // Plays `name` on the figure at once, its end held until `seconds` have
  // passed when it is shorter; queued requests wait for it. `keep` becomes
  // the figure's only motion part. play_damage plays motion_name(7).
  virtual command_t play_motion(unit_id_t id, const std::string& name, bool flag, std::shared_ptr<void> keep,
                                double seconds);
  virtual command_t play_damage(unit_id_t id, std::shared_ptr<void> keep, double seconds);
  // Ends the hold of a directly played motion that has nothing left to play.
  virtual command_t unlock_motion(unit_id_t id);
  // Keeps `object` alive with the unit's figure, as attach_to_actor does, in
  // the figure's turn of the chain.
  virtual command_t keep_with_actor(unit_id_t id, std::shared_ptr<void> object);
  // While `object` lives, being marked does not show the unit.
  virtual command_t hide_marker(unit_id_t id, std::weak_ptr<void> object);

  // Markers, panels and gauges.
  virtual void set_marked(const std::set<unit_id_t>& marked);
  virtual command_t marker(const std::set<unit_id_t>& ids);
  virtual command_t set_marker_visible(uint32_t reveal);
  virtual command_t update_marker();
  virtual void update_marker_now();
  virtual command_t reset_markers(const std::set<unit_id_t>& ids);
  // While on, being marked no longer makes a unit visible.
  virtual command_t marker_blind(bool on);
  // Null without a screen.
  virtual cockpit_t* cockpit();
  virtual void setup_cockpit(const cockpit_setup_t& setup);
  // The marker set in its saved form: an encoded document whose root is the
  // array of marked ids, ascending. Taking saved bytes back answers the ids
  // they name and leaves the screen's own set empty.
  virtual std::vector<uint8_t> marker_bytes();
  virtual std::set<unit_id_t> take_marker_bytes(const std::vector<uint8_t>& bytes);
  virtual command_t set_pc_race(int32_t race);
  virtual command_t change_pc_hp(hp_gauge_t gauge, int32_t current);
  virtual command_t change_mp(int32_t value, int32_t maximum);
  virtual command_t mp_flash(int32_t pip);
  virtual command_t change_tp(int32_t value, int32_t maximum);
  virtual command_t change_dp(int32_t value);
  virtual command_t change_lv(int32_t level);
  virtual command_t change_valet_hp(unit_id_t id, bool flag, int32_t hp, int32_t max_hp);
  virtual command_t set_valet_panel(unit_id_t id, int32_t valet, int32_t value);
  virtual void add_valet_cockpit(const std::shared_ptr<valet_cockpit_t>& record);
  virtual void update_valet();
  virtual command_t change_valet_turn(unit_id_t valet, int32_t value, int32_t maximum);
  virtual void show_alert(bool shown);
  virtual command_t show_loss(bool shown, bool flag);
  // Made on first use; null without a screen.
  virtual radar_widget_t* radar();

  // Texts, sounds, views and camera.
  virtual command_t log(const std::string& text);
  // The same unless the skip flag is set.
  virtual command_t log_unless(const std::string& text);
  // The volume as the sound layer takes it (1.0 normal).
  virtual command_t play_se(const std::string& name, float volume);
  virtual command_t floor_caption(const std::string& text, std::shared_ptr<void> token, int32_t value);
  virtual command_t floor_warning(int32_t stage, bool quiet);
  virtual std::string guide_text(guide_key_t key, int32_t id);
  // The battle's notice: as the camp's, at once.
  virtual std::weak_ptr<void> open_notice(battle::system_t& system, const std::string& text,
                                          completion_t done);
  // The cockpit's message log scrolled by `offset`, and the manual panel.
  virtual std::weak_ptr<void> open_stable_log(int32_t offset, completion_t done);
  virtual std::weak_ptr<void> open_manual(completion_t done);
  // A direction arrow kept while the handle lives.
  virtual std::shared_ptr<void> arrow(cell_t start, cell_t end, const std::vector<float>& values);
  // Camera moves. A rate is the camera's lag in frames of 1/60 s (1 or less
  // jumps); NaN takes the layer's default rate. A NaN coordinate cancels a
  // look; a NaN height is 0; a grid coordinate of INT32_MIN is NaN.
  virtual command_t look_at(world_point_t point, float rate);
  virtual command_t look_at_cell(cell_t cell, float height, float rate);
  virtual command_t look_at_area(area_t area, float height, float rate);
  virtual command_t look_at_area(area_t area, float height);
  virtual command_t look_at_point(float x, float y, float height);
  // The view's two angles (radians) and distance as offsets from the
  // field's camera, and the lens (field of view, second projection value):
  // a number overrides, NaN restores a value an earlier call overrode and
  // otherwise leaves it.
  virtual command_t camera_view(float yaw, float pitch, float distance, float rate);
  virtual command_t camera_lens(float fov, float second, float rate);
  virtual command_t shake(float amplitude, double seconds);
  // A scene light fading in over `rise` seconds, kept while `owner` lives and
  // fading out over `fall` seconds after; ignored with an empty owner or
  // when all eight light slots are taken.
  virtual command_t light(std::shared_ptr<void> owner, const D3DLIGHT9& record, double rise, double fall);

 protected:
  // The marked set as set_marked and marker leave it; screens that override
  // them keep it through these.
  void keep_marked(const std::set<unit_id_t>& marked);
  void add_marked(const std::set<unit_id_t>& ids);

 private:
  std::set<unit_id_t> marked_;
  // The saved form of marked_, encoded again when the set changed.
  std::vector<uint8_t> marked_bytes_;
  bool marked_encoded_ = false;

  // ---- cockpit ----
 public:
  // The TP gauge, and the unit's figure shows its hunger while the TP ratio
  // is below the configured threshold; the form without a unit only sets the
  // gauge.
  virtual command_t change_tp(unit_id_t unit, int32_t value, int32_t maximum);
  // A valet panel's level, HP and turns, found by the valet (the _panel forms)
  // or by the unit linked to it; HP is never shown at once.
  virtual command_t rebind_valet_panel(unit_id_t valet, int32_t level);
  virtual command_t rebind_gauge(unit_id_t unit, int32_t level);
  virtual command_t change_valet_panel_hp(unit_id_t valet, double hp, double max_hp);
  virtual command_t change_linked_turn(unit_id_t unit, int32_t turn, int32_t turns);
  // The spotlight of size key 0 to 4 stays while `target` lives; a key other
  // than the shown one's replaces it (`immediate`: no fade-in).
  virtual command_t scope(int32_t key, std::weak_ptr<void> target, bool immediate);

  // ---- message boxes ----
 public:
  // The battle screen's own boxes on a core, which its wiring installs. The
  // default opens them whenever it is given a core (the camp); without a
  // core, or without them, the system layer's box serves. The notice maker
  // hands back the box, which the core owns: holding the handle does not keep
  // an ended box on the screen.
  struct box_makers_t {
    std::function<std::shared_ptr<void>(core::core_t& core, const std::string& text, completion_t done)>
        notice;
    std::function<std::weak_ptr<void>(core::core_t& core, const std::string& question,
                                      const std::string& yes_label, answer_t answer, bool yes_by_default)>
        query;
  };
  static box_makers_t& box_makers();

  // ---- key texts ----
 public:
  // What the default replace_pad_button_names runs: the battle screen's key
  // name substitution once its wiring fills it (empty: the text stays).
  using key_name_substituter_t = void (*)(std::string& text);
  static key_name_substituter_t& key_name_substituter();

  // ---- signs ----
 public:
  // The miasma veil at a level of the configured ones (the last for any
  // level past them), easing toward it unless `immediate`.
  virtual command_t miasma(int32_t level, bool immediate);
  // The exclamation mark over a cell, with its sound.
  virtual command_t pop_exclamation(cell_t cell);

  // ---- radar ----
 public:
  // Takes the radar over for good (made first when there is none): from then
  // on it draws nothing, whatever mode it is given. None by default.
  virtual std::shared_ptr<radar_widget_t> take_radar();
  // Marks the floor cells (linear indices) as seen on the floor map and
  // refreshes them on the radar; an index off the floor is passed over.
  virtual command_t touch_radar(std::vector<int32_t> cells);
  // The player's marker pings again up to its limit; nothing before the
  // radar exists.
  virtual command_t reset_radar_pings();

 public:
  // As log_unless: the line is held on the log while `owner` lives, and left
  // out when `skip` is set by the time the command runs (an empty flag never
  // is). By default, the plain log_unless of the text.
  virtual command_t log_unless(const std::string& text, std::weak_ptr<void> owner,
                               std::shared_ptr<bool> skip);
 public:
  // A "btEffect" record's base time and three phase times for an effect from
  // the user's area towards the target point; all 0 without the record (and
  // without a battle screen).
  virtual std::array<double, 4> effect_timing(int32_t effect_id, area_t user, float_point_t target);

  // ---- io ----
 public:
  // A direction arrow between two world positions, kept while the handle
  // lives; `values` as arrow's. None by default.
  virtual std::shared_ptr<void> arrow_between(world_point_t from, world_point_t to,
                                              const std::vector<float>& values);
  // Takes a valet's panel off the cockpit. None by default.
  virtual command_t remove_valet_panel(int32_t valet);

  // ---- console ----
 public:
  // The lines of the message log, oldest first (none by default).
  virtual std::vector<std::string> message_lines() const;
};

// Makes the screen a battle mode object owns, from its 3-D layer, script
// mixin and floor grid; the default makes the facade with its default body.
using screen_factory_t = std::function<std::unique_ptr<interface_t>(
    core::has_3d_t& layer, core::has_adv_t& adv, stratum::stratum_t& floor)>;
screen_factory_t& screen_factory();
std::unique_ptr<interface_t> make_screen(core::has_3d_t& layer, core::has_adv_t& adv,
                                         stratum::stratum_t& floor);

// The installed battle screen, or the default.
interface_t& interface();
// Null puts the default back; the caller keeps the object alive.
void install_interface(interface_t* installed);

// The notice forms with a battle text id: group 0 or group 3.
std::shared_ptr<void> open_notice(core::core_t* core, const std::string& text,
                                  interface_t::completion_t done = {}, double delay = 0.0);
std::shared_ptr<void> open_notice_text(core::core_t* core, int32_t group, int32_t id,
                                       interface_t::completion_t done = {}, double delay = 0.0);
std::weak_ptr<void> open_query(core::core_t* core, const std::string& question, interface_t::answer_t answer);
void replace_pad_button_names(std::string& text);
// The battle's free calls of the screen.
void reset_pacing(double interval);
std::string guide_text(guide_key_t key, int32_t id);
std::weak_ptr<void> open_notice(battle::system_t& system, const std::string& text,
                                interface_t::completion_t done);

// The system layer's in-window message box as the default reaches it:
// `question` picks yes/no buttons over OK; `answered` gets true for OK or
// yes. Returns the box's handle, or empty when no box could be shown.
struct message_box_hooks_t {
  std::function<std::shared_ptr<void>(const std::string& text, bool question,
                                      std::function<void(bool yes)> answered)>
      show;
};
message_box_hooks_t& message_box_hooks();

}  // namespace plovik::Interface
