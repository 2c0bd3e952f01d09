// The battle screen a battle mode owns: the facade over its body, with the
// operations whose work is the screen's own (queues, waits, releases, skip
// blocking, scenario requests, sounds, camera and lights). While it lives it
// is the installed screen.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_screen.h"

namespace plovik::Interface {

// Only declared here, so code that uses the screen need not know the body's layout; a source file
// that looks inside the body has to include implement.h as well.
class implement_t;

// The queue, wait and callback methods in screen.cpp build a command and hand it back unqueued,
// for the caller to link into a chain. Arguments are captured at the call, while the body's state
// is read when the command runs, so the two can be far apart in time.
class screen_t : public interface_t {
 public:
  // The body is built first, with a pointer to this still unfinished screen, and the other members
  // are then read out of it. layer and floor are kept by address and must outlive their use here.
  // Installing the screen comes last, in the constructor's body, so that nobody finds it through
  // interface() before its members are set.
  screen_t(core::has_3d_t& layer, core::has_adv_t& adv, stratum::stratum_t& floor);
  // The uninstall runs before the members are destroyed, so interface() stops giving this screen
  // while its body is still there.
  ~screen_t() override;

  // Gives access without a share of ownership: the reference is good only while the body lives.
  // The owned form of log_unless reaches the cockpit this way.
  implement_t& body() { return *body_ptr_; }

  using interface_t::discard;
  using interface_t::look_at_area;
  using interface_t::open_notice;

  // Returns a share of the queue, read from the body at each call, whereas first_queue_ is a plain
  // pointer copied once in the constructor. The two agree as long as the body keeps the same
  // queue.
  std::shared_ptr<driver::container_t> driver_a() override;
  std::shared_ptr<driver::container_t> driver_b() override;
  // A join over what the first queue holds at the call; commands queued later are not part of it.
  // Without a queue the result is an empty command, which must be tested before anything is pushed
  // onto it, as first_queue_command does.
  command_t tail_a() override;
  command_t tail_b() override;
  // Unlike callback, this also pushes the command. Without a first queue it returns an empty
  // handle, and the function is dropped without being called.
  weak_node_t first_queue_command(completion_t function) override;
  // Lets a new command wait for what is already queued for this unit and for nothing else, where
  // tail_a would wait for the whole queue. It is empty when there is no first queue.
  command_t find_actor_node(unit_id_t unit) override;
  // Gives one join for the whole set. The ids are copied into the predicate, so the caller's set
  // is not referred to through it.
  command_t find_actors_node(const std::set<unit_id_t>& units) override;
  command_t find_actors_node(unit_id_t a, unit_id_t b, const std::vector<unit_id_t>& subjects) override;
  command_t find_actors_node(unit_id_t a, unit_id_t b) override;
  // Searches the second queue alone. Commands for the same unit in the first queue do not hold
  // this join, so an order across both queues needs a join from each.
  command_t find_actor_node_b(unit_id_t unit) override;
  command_t find_actors_node_b(const std::set<unit_id_t>& units) override;
  command_t wait_time(double seconds) override;
  // The object is held weakly, so the wait does not itself prolong the life it watches. Some other
  // owner must keep it for as long as the wait should last.
  command_t wait_watch(std::weak_ptr<void> watched) override;
  command_t wait_odd(std::weak_ptr<void> watched) override;
  command_t wait_adv() override;
  // The wait is made at the call and not returned as a command to queue. A chain can still wait
  // for it by giving the returned handle to wait_watch.
  std::shared_ptr<void> wait_drive(const completion_t& function) override;
  // The function runs at the command's turn, not at the call. An empty one is allowed: turn_start
  // and cell_command pass it to get a command that does no work.
  command_t callback(completion_t function) override;
  // The object is swapped into a temporary when the command runs and let go there. If the command
  // was its last owner, it is destroyed at that point of the chain; otherwise only this one share
  // is dropped.
  command_t callback(std::shared_ptr<void> held) override;
  // When it runs, the command only puts a script call on the body's adv and does not wait for it.
  // Work that must follow the script belongs in the completion, not merely behind this command in
  // the chain.
  command_t named_callback(const std::string& name, completion_t function) override;
  command_t turn_start() override;
  // The cell is ignored: the result is the same empty callback that turn_start gives.
  command_t cell_command(cell_t cell) override;
  // Resets the body's follow.focus at the command's turn, so a focus set between the call and that
  // moment is dropped too.
  command_t clear_pending() override;
  // The body is asked at the command's turn, so busy times stay as they are while the command
  // waits in its queue.
  command_t clear_busy_times() override;
  // The skip_enabled option is read when the command runs: if it is on, nothing is blocked; if it
  // is off, the core's maker receives a weak reference to the object. The command holds the object
  // weakly as well, so the caller must keep it alive for as long as the block is wanted.
  command_t block_skip(std::shared_ptr<void> object) override;
  // Copies the list, so the command holds extra shares beside the caller's. The nodes can end at
  // the command's turn only if the caller has let go of its own list by then.
  command_t discard(const std::vector<std::shared_ptr<void>>& nodes) override;
  // Takes the list over, so the shares it held move into the command and no copy stays with the
  // caller.
  command_t discard(std::vector<std::shared_ptr<void>>&& nodes) override;
  // The same release for commands: the list moves into the new command and is emptied when that
  // one runs, so what only this list kept lasts until then.
  command_t discard(std::vector<command_t>&& nodes) override;
  // The name is copied into the command, and the body's play_sound is tested when it runs; if none
  // is set, the command passes without a sound.
  command_t play_se(const std::string& name, float volume) override;

  // Camera and lights.
  command_t look_at(world_point_t point, float rate) override;
  command_t look_at_cell(cell_t cell, float height, float rate) override;
  // Declaring one overload here hides those of the base class with the same name. The
  // using-declarations near the top keep the base's look_at_area, discard and open_notice forms
  // callable through a screen_t.
  command_t look_at_area(area_t area, float height, float rate) override;
  command_t look_at_area(area_t area, float height) override;
  command_t look_at_point(float x, float y, float height) override;
  command_t camera_view(float yaw, float pitch, float distance, float rate) override;
  command_t camera_lens(float fov, float second, float rate) override;
  command_t shake(float amplitude, double seconds) override;
  command_t light(std::shared_ptr<void> owner, const D3DLIGHT9& record, double rise, double fall) override;

  // Figures (actor/screen_figures.cpp).
  command_t make_actor(std::shared_ptr<const unit_actor_init_t> record) override;
  command_t erase_actor(unit_id_t id) override;
  // Returns no command, so it cannot be placed in a chain; keep_with_actor is the form that gives
  // one.
  void attach_to_actor(unit_id_t id, std::shared_ptr<void> object) override;
  std::pair<float, float> actor_extent(unit_id_t id) override;
  double motion_length(unit_id_t id, const std::string& name) override;
  motion_info_t motion_info(unit_id_t id, const std::string& name) override;
  motion_info_t template_motion_info(int32_t actor_kind, const std::string& name) override;
  std::string motion_name(int32_t index) override;

  // Fades and scalers (fades/screen_fades.cpp).
  command_t ignite_actor(unit_id_t id, bool ignited, bool flag) override;
  command_t time_alpha(unit_id_t id, double level, double end_time, double rise_time,
                       double fall_time) override;
  command_t scale_actor(unit_id_t id, float target, double seconds) override;

  // Footers and condition icons (footer/screen_footers.cpp).
  command_t set_conditions(unit_id_t id, const std::vector<int32_t>& ids,
                           const std::vector<aura_request_t>& auras) override;
  command_t footer_text(unit_id_t id, const std::string& text) override;
  command_t footer_update(unit_id_t id, const std::string& label, bool pinch, double hp,
                          double max_hp) override;
  command_t actor_status(unit_id_t id, const std::string& label, bool pinch, double hp,
                         double max_hp) override;
  command_t footer_gauge_or_text(unit_id_t id, const std::string& text, int32_t mode, double value,
                                 double maximum) override;
  command_t footer_gauge(unit_id_t id, int32_t mode, double value, double maximum) override;
  // Taking the node weakly adds no owner to it, so this call does not extend its life.
  command_t hide_footers(std::weak_ptr<void> node) override;

  // Markers (markers/screen_markers.cpp).
  // The battle hands back the revealed units it keeps when it rebuilds the
  // screen: they are refreshed.
  void set_marked(const std::set<unit_id_t>& marked) override;
  command_t marker(const std::set<unit_id_t>& ids) override;
  command_t set_marker_visible(uint32_t reveal) override;
  command_t update_marker() override;
  // Gives no command to queue, in contrast to update_marker, so the caller cannot order it behind
  // queued work.
  void update_marker_now() override;
  command_t reset_markers(const std::set<unit_id_t>& ids) override;
  command_t marker_blind(bool on) override;
  // The revealed units, saved and taken back.
  std::vector<uint8_t> marker_bytes() override;
  std::set<unit_id_t> take_marker_bytes(const std::vector<uint8_t>& bytes) override;

  // Camera focus and hugs (focus/screen_focus.cpp).
  command_t set_scope_actor(unit_id_t unit) override;
  command_t follow_actor(unit_id_t unit) override;
  // The first unit's figure jumps onto the second's (rehug: at once).
  command_t begin_hug(unit_id_t unit, unit_id_t partner, bool instant) override;
  command_t rehug(unit_id_t unit, unit_id_t partner) override;
  command_t end_hug(unit_id_t unit) override;

  // Step (screen/screen_step.cpp).
  void age_residua() override;

  // ---- effects on figures (effects/) ----
 public:
  command_t pop_result(world_point_t position) override;
  command_t pop_result(area_t area, unit_id_t unit) override;
  command_t pop_levelup(world_point_t position, bool with_sound) override;
  command_t pop_levelup(area_t area, unit_id_t unit, bool with_sound) override;
  command_t pop_hp(world_point_t position, double value, bool zero_is_loss) override;
  command_t pop_hp(area_t area, unit_id_t unit, double value, bool zero_is_loss) override;
  command_t pop_hp(area_t area, float_point_t offset, unit_id_t unit, double value,
                   bool zero_is_loss) override;
  // units and targets share one count but have a stride each, so the ids and the areas may lie
  // inside larger records of different sizes.
  command_t effect(int32_t singly_id, area_t source, const unit_id_t* units, size_t count, size_t unit_stride,
                   const area_t* targets, size_t target_stride) override;
  command_t effect(int32_t singly_id, area_t source, unit_id_t unit, area_t target) override;
  command_t effect_on_actor(int32_t singly_id, unit_id_t unit) override;
  // The vectors hold plain pointers, so the points stay the caller's and must be valid at least
  // for the length of the call.
  command_t effect_between(int32_t effect_id, area_t user, int32_t facing,
                           const std::vector<const float_point_t*>& first,
                           const std::vector<const float_point_t*>& second, const std::vector<cell_t>& cells,
                           double value) override;
  command_t effect_between(int32_t effect_id, area_t user, int32_t facing,
                           const std::vector<const float_point_t*>& first,
                           const std::vector<const float_point_t*>& second,
                           const std::vector<cell_t>& cells) override;
  command_t play_bomb_remove(unit_id_t unit, int32_t strength) override;

  // ---- auras (auras/) ----
 public:
  command_t change_aura(unit_id_t id, aura_request_t aura, bool on) override;

  // ---- figure moves (moves/) ----
 public:
  command_t run(unit_id_t id, cell_t target, double seconds) override;
  command_t fly(unit_id_t id, cell_t target, double seconds) override;
  command_t launch(unit_id_t id) override;
  command_t toss(unit_id_t id, float height, double seconds, double span) override;
  command_t hiscale(unit_id_t id, std::weak_ptr<void> watched, float reference_height, float scale) override;
  command_t subside(unit_id_t id, double k) override;
  command_t drop(unit_id_t id, double k) override;
  // Both step overloads take eight arguments, so the fifth one decides: a warp handle or nullptr
  // picks this form, a number picks the one below. There the fifth is the distance and the last is
  // back_seconds, so leaving out the warp shifts the meaning of what follows.
  command_t step(unit_id_t id, cell_t cell, int32_t direction, float hop, std::shared_ptr<warp_t> warp,
                 float distance, double out_seconds, double hold_seconds) override;
  command_t step(unit_id_t id, cell_t cell, int32_t direction, float hop, float distance, double out_seconds,
                 double hold_seconds, double back_seconds) override;
  command_t move2(unit_id_t id, cell_t target, int32_t end_direction, bool smoke, double seconds) override;
  command_t recipro(unit_id_t id, cell_t home, float_point_t turn, double out_seconds, double hold_seconds,
                    double back_seconds) override;
  command_t unit_wait(unit_id_t id, std::weak_ptr<void> watched) override;

  // ---- speech and sprite puppets (speech/, puppet/) ----
 public:
  command_t voice(int32_t race, int32_t code, const response_map_t& responses) override;
  command_t speak(std::shared_ptr<const std::vector<speech_line_t>> lines,
                  const response_map_t& responses) override;
  // The lines come by reference, valid for sure only during the call, whereas speak receives a
  // share of a read-only list that can be held longer without a copy.
  command_t speak_list(const std::vector<speech_line_t>& lines, const response_map_t& responses) override;

  // ---- death, warps and show requests (warp/, fades/) ----
  // Show and hide requests (fades/screen_requests.cpp), death (fades/dead.cpp),
  // a warp's jump lent to a token (warp/lend_token.cpp).
  command_t show_actor(unit_id_t id, std::weak_ptr<void> handle, bool at_once, bool next_at_once,
                       int32_t order_key) override;
  command_t hide_actor(unit_id_t id, std::weak_ptr<void> handle, bool at_once, bool next_at_once,
                       int32_t order_key) override;
  bool is_actor_busy(unit_id_t id) override;
  command_t dead(unit_id_t unit, bool at_once) override;
  command_t lend_token(unit_id_t unit, std::shared_ptr<warp_t> warp, std::shared_ptr<int> token) override;
 public:

  // ---- cockpit (cockpit/) ----
 public:
  // Heads-up commands: each reaches the cockpit when it runs
  // (cockpit/screen_cockpit.cpp).
  cockpit_t* cockpit() override;
  void setup_cockpit(const cockpit_setup_t& setup) override;
  command_t log(const std::string& text) override;
  // The overload with an owner and a skip flag reads the flag when its command runs, so setting it
  // after the call still leaves the line out. A null flag there means the line is not skipped.
  command_t log_unless(const std::string& text) override;
  // The lines are returned by value, so a list already taken does not change when more is logged.
  std::vector<std::string> message_lines() const override;
  // The handle is weak: it can tell whether the object behind it still exists, but dropping it
  // closes nothing and keeping it keeps nothing alive.
  std::weak_ptr<void> open_stable_log(int32_t offset, completion_t done) override;
  std::weak_ptr<void> open_manual(completion_t done) override;
  command_t set_pc_race(int32_t race) override;
  command_t change_pc_hp(hp_gauge_t gauge, int32_t current) override;
  command_t change_mp(int32_t value, int32_t maximum) override;
  command_t mp_flash(int32_t pip) override;
  command_t change_tp(int32_t value, int32_t maximum) override;
  command_t change_tp(unit_id_t unit, int32_t value, int32_t maximum) override;
  command_t change_dp(int32_t value) override;
  command_t change_lv(int32_t level) override;
  command_t change_valet_hp(unit_id_t id, bool flag, int32_t hp, int32_t max_hp) override;
  command_t set_valet_panel(unit_id_t id, int32_t valet, int32_t value) override;
  void add_valet_cockpit(const std::shared_ptr<valet_cockpit_t>& record) override;
  void update_valet() override;
  command_t change_valet_turn(unit_id_t valet, int32_t value, int32_t maximum) override;
  command_t remove_valet_panel(int32_t valet) override;
  command_t floor_caption(const std::string& text, std::shared_ptr<void> token, int32_t value) override;
  command_t rebind_valet_panel(unit_id_t valet, int32_t level) override;
  command_t rebind_gauge(unit_id_t unit, int32_t level) override;
  command_t change_valet_panel_hp(unit_id_t valet, double hp, double max_hp) override;
  command_t change_linked_turn(unit_id_t unit, int32_t turn, int32_t turns) override;
  command_t scope(int32_t key, std::weak_ptr<void> target, bool immediate) override;

  // ---- message boxes (boxes/) ----
 public:
  // The battle's own notice and question boxes (boxes/screen_boxes.cpp), on
  // the given core or, without one, on the screen's.
  std::shared_ptr<void> open_notice(core::core_t* core, const std::string& text, completion_t done,
                                    double delay) override;
  std::weak_ptr<void> open_query(core::core_t* core, const std::string& question, const std::string& second,
                                 answer_t answer, int32_t option) override;
  // Here the handle is weak, whereas the overload that takes a core returns a shared one. Code
  // that moves from one to the other changes who keeps the box alive.
  std::weak_ptr<void> open_notice(battle::system_t& system, const std::string& text,
                                  completion_t done) override;

  // ---- arrow (arrow/) ----
 public:
  // The aiming arrow in red, in the scene's render container; values[0] is
  // the arc's rise above its chord at the middle (0.01 when not given), the
  // further drawing values are not used (arrow/screen_arrow.cpp).
  std::shared_ptr<void> arrow_between(world_point_t from, world_point_t to,
                                      const std::vector<float>& values) override;

  // ---- signs (signs/) ----
 public:
  // The alert changes at once; the others are commands that reach the
  // cockpit when they run (signs/screen_signs.cpp).
  void show_alert(bool shown) override;
  command_t show_loss(bool shown, bool flag) override;
  command_t miasma(int32_t level, bool immediate) override;
  command_t pop_kotodama(int32_t id, area_t area) override;
  command_t pop_youkon(int32_t amount, area_t area) override;
  command_t pop_exclamation(cell_t cell) override;
  command_t floor_warning(int32_t stage, bool quiet) override;

  // ---- figure operations (operations/) ----
 public:
  command_t turn_actor(unit_id_t id, int32_t direction, bool tilt, bool snap) override;
  command_t place_actor(unit_id_t id, cell_t cell) override;
  command_t set_actor_height(unit_id_t id, float height) override;
  command_t modify_actor(unit_id_t id, int32_t appearance, float scale, bool mutant, int32_t value) override;
  // watched adds no owner, while keep passes a share of ownership, so that object lives at least
  // until the share is given up.
  command_t motion(unit_id_t id, int32_t index, std::weak_ptr<void> watched,
                   std::shared_ptr<void> keep) override;
  command_t play_motion(unit_id_t id, const std::string& name, bool flag, std::shared_ptr<void> keep,
                        double seconds) override;
  command_t play_damage(unit_id_t id, std::shared_ptr<void> keep, double seconds) override;
  command_t unlock_motion(unit_id_t id) override;
  command_t keep_with_actor(unit_id_t id, std::shared_ptr<void> object) override;
  command_t hide_marker(unit_id_t id, std::weak_ptr<void> object) override;
  command_t watch_from_actor(unit_id_t id, std::weak_ptr<void> object) override;

  // ---- radar (radar/) ----
 public:
  // The radar through the cockpit (radar/screen_radar.cpp): made hidden on
  // first use, taken over for good, and its two commands.
  radar_widget_t* radar() override;
  std::shared_ptr<radar_widget_t> take_radar() override;
  command_t touch_radar(std::vector<int32_t> cells) override;
  command_t reset_radar_pings() override;

 public:
  // A log line held by its owner and skipped by its flag
  // (screen/screen_owned_log.cpp).
  command_t log_unless(const std::string& text, std::weak_ptr<void> owner,
                       std::shared_ptr<bool> skip) override;
 public:
  // The effect tables' timing (screen/screen_effect_timing.cpp).
  std::array<double, 4> effect_timing(int32_t effect_id, area_t user, float_point_t target) override;

 private:
  // Must stay declared before the pointers below: members are initialised in declaration order,
  // and body_ptr_, core_ and both queue pointers are read through it.
  std::shared_ptr<implement_t> body_;
  // The commands capture this plain pointer, so their functions add no owner to the body and must
  // not run after it has gone. A shared copy in a queued function could tie the body and its queue
  // into an ownership cycle.
  implement_t* body_ptr_;
  // Copied once at construction and not refreshed. block_skip goes through the body's own pointer
  // when it runs and tests it for null, so a core should not be taken for granted.
  core::core_t* core_;
  core::has_3d_t* layer_;
  stratum::stratum_t* floor_;
  // Borrowed from the body, which holds the shared pointer. Null means there is no such queue, and
  // the tail and find methods then return empty commands.
  driver::container_t* first_queue_;
  driver::container_t* second_queue_;
};

}  // namespace plovik::Interface
