// The controller's pass over one advance sub-step, the follower test of the
// first turn and the floor's first view.
#include <cmath>
#include <limits>
#include <memory>

#include "battle/battle_screen.h"
#include "battle/key_config.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/presentation_link.h"
#include "battle/rules_link.h"
#include "battle/scene/device_frame.h"
#include "battle/scene/main.h"
#include "battle/scene/scene_hooks.h"
#include "battle/unit/follow.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"
#include "core/driver/driver.h"
#include "core/input/focus_stack.h"
#include "core/layer3d/layer3d.h"
#include "data/game_state.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {

namespace input_pass_local {

constexpr uint8_t kF2 = 0x3C;
// The turn role's binding.
constexpr size_t kTurnBinding = 4;
// The condition icons refresh this long after a player turn began.
constexpr double kConditionDelay = 0.25;
// At most this many after-command stages run in one pass: a stage that
// neither moves the sequence on nor makes the screen busy stops the loop.
constexpr int32_t kMaxAfterStages = 64;
// The floor's first view advances the screen's queue in steps of this length.
constexpr double kStartViewStep = 0.5;
constexpr int32_t kMaxStartViewSteps = 10000;

const device_frame_t& empty_frame() {
  static const device_frame_t frame{};
  return frame;
}

// Where the after-command sequence stands, to see whether a stage moved it on.
struct after_state_t {
  int32_t step;
  const void* queue;
  uint32_t shown_step;
  uint32_t shown_turn;
  bool operator==(const after_state_t&) const = default;
};

}  // namespace input_pass_local
using namespace input_pass_local;

scene_hooks_t& scene_hooks() {
  static scene_hooks_t hooks;
  return hooks;
}

void main_t::on_input(control_t& control) {
  // Held for the pass: a step may end the controller.
  const std::shared_ptr<main_t> keep = self.lock();
  const device_frame_t& frame = control.devices ? *control.devices : empty_frame();
  scene_hooks_t& hooks = scene_hooks();

  // 1. The key configuration's listeners while the battle is on top.
  attach_keys(control.on_top && system->alive);
  // 2. Latches.
  latch_presses(control);
  // 3. The multi-step walk; 4. the after-command sequence.
  const int32_t next = continue_walk(control);
  if (next <= 4) run_after_commands(control);
  // 5. The turn-start events.
  if (next <= 5) turn_start_events(control);
  // 6. The cell check.
  cell_check();
  // 7.
  refresh(control);
  // 8.
  update_cursor(control, system->player().get());
  // 9.
  per_turn(control);
  // 10. The developer console.
  if (call_or(hooks.console, false, *this, control)) return;
  // 11. A battle with a result takes no more commands.
  if (can_act && data::result().result != -1) {
    suicide();
    return;
  }
  // 12. Modes and the hint.
  read_turn_mode(control);
  const bool extra_at_modes = turn_mode_extra != 0;
  read_diagonal_lock(control);
  update_attack_hint(control);
  // 13. The command.
  bool handled = false;
  if (const command_t command = command_input(control); command.kind != 0)
    handled = run_command(control, command);
  // 14. The quick action.
  if (can_act && input_enabled && control.fresh_keys) {
    if (const int32_t code = quick_pressed(control, 0); code != 0 && !handled) {
      quick_t quick{0, code};
      handled = quick_action(quick, control);
    }
  }
  // 15. The after-command save.
  if (command_ran() && can_act && !handled) {
    call_if(hooks.autosave, *this);
    command_ran() = false;
    input::focus_stack().drop_next_step();
    if (screen) {
      if (auto start = screen->turn_start()) {
        if (auto tail = screen->tail_a())
          driver::push(tail, std::move(start));
        else
          driver::push(screen->driver_a(), std::move(start));
      }
    }
  }
  // 16. The menu and the shortcuts.
  if (can_act) {
    if (input_enabled && control.fresh_keys && menu_pressed(control, 0)) open_menu(control);
    if (input_enabled && control.fresh_keys) {
      if (const int32_t slot = shortcut_pressed(control, 0); slot != 0) use_shortcut(control, slot);
    }
  }
  // 17. The message log.
  if (ready) {
    if (const int32_t offset = log_scroll_input(control); offset != 0) open_log_view(control, offset);
  }
  // 18. The manual.
  if (can_act && input_enabled && control.fresh_keys && frame.key_pressed(kF2)) open_manual(control);
  // 19. The radar.
  if (const int32_t radar = radar_step_input(control); radar != 0) cycle_radar_mode(control, radar);
  // 20. Facing.
  if (const facing_t facing = facing_input(control); facing.direction != -1) {
    const auto player = system->player();
    if (player && facing.direction != player->dir && !extra_at_modes && turn_mode && key_config)
      key_config->bindings[kTurnBinding].consume(frame, binding_devices(frame));
    turn_player(control, facing);
  }
  // 21. The marks.
  update_hint_marks(control);
  update_diagonal_overlay();
  update_turn_overlay();
  update_range_preview(handled);
}

void main_t::latch_presses(control_t& control) {
  const bool held = modal_open() || waits_for_script();
  if (view_held && !held && control.devices) view_closed_poll = control.devices->poll;
  view_held = held;
  // Presses made while a view holds the input are dropped, not kept; so are
  // those of the poll in which a view closed (the press that closed it).
  if (held || (control.devices && control.devices->poll == view_closed_poll && view_closed_poll != 0)) {
    if (latches_armed) clear_latches();
    return;
  }
  if (!control.controls || !control.devices) return;
  const device_frame_t& frame = *control.devices;
  const double time = now();
  auto set = [&](latch_t& latch) {
    latch = latch_t{time, 1};
    latches_armed = 1;
  };
  auto set_value = [&](value_latch_t& latch, int32_t value) {
    latch = value_latch_t{time, value};
    latches_armed = 1;
  };
  if (key_config && key_config->bindings[1].pressed(frame, binding_devices(frame))) set(action_latch);
  if (frame.button_pressed(0) && cursor && cursor->inside) set(click_latch);
  if (menu_pressed(control, 1)) set(menu_latch);
  if (const int32_t slot = shortcut_pressed(control, 1)) set_value(shortcut_latch, slot);
  if (const int32_t code = quick_pressed(control, 1)) set_value(quick_latch, code);
}

int32_t main_t::continue_walk(control_t& control) {
  if (!auto_walk) return 4;
  refresh(control);
  if (!control.window_active) return 6;
  if (!control.controls || !can_take_command(control)) return 5;
  // The units the walk's skill moved go to their cells, facing the way they went.
  for (const auto& [weak, cell] : auto_walk->placements) {
    const auto unit = weak.lock();
    if (!unit) continue;
    const float dx = static_cast<float>(cell.x - *unit->x);
    const float dz = static_cast<float>(cell.y - *unit->z);
    if (dx != 0.0f || dz != 0.0f) unit->dir = call_or(presentation_table().direction_of_f, unit->dir, dx, dz);
    unit->move_to(cell.x, cell.y);
    // The unit's figure follows its cell.
    call_if(rules_table().settle_position, *unit);
  }
  auto_walk->placements.clear();
  const auto player = system->player_unit();
  if (auto_walk->steps_left > 0 && player) {
    --auto_walk->steps_left;
    if (*player->x != auto_walk->last_x || *player->z != auto_walk->last_z) {
      auto_walk->last_x = *player->x;
      auto_walk->last_z = *player->z;
      visited_cells.push_back(visited_t{player->area(), 0});
    }
    last_move_time = now();
    pending_target.reset();
    const bool flag = call_or(rules_table().pc_flag, uint8_t{0}, *player) != 0;
    command_move(*player, flag, control, player->dir);
    return 5;
  }
  auto_walk.reset();
  after_command_step();
  return 4;
}

void main_t::run_after_commands(control_t& control) {
  if (!control.controls) return;
  if (!after_queue && (caught_up() || busy())) return;
  auto state = [this] {
    return after_state_t{after_step, after_queue.get(), system->shown_step, system->shown_turn};
  };
  for (int32_t n = 0; n < kMaxAfterStages; ++n) {
    const bool more = after_queue != nullptr || (!caught_up() && !busy());
    if (!more) return;
    const after_state_t before = state();
    after_command_step();
    // A stage that changed nothing and left the screen idle would run forever.
    if (state() == before && !busy()) return;
  }
}

void main_t::turn_start_events(control_t& control) {
  if (!control.window_active || !control.controls || !can_take_command(control)) return;
  scene_hooks_t& hooks = scene_hooks();
  // After an event that queued something, the chain goes on only while the
  // controller may still take a command.
  if (!call_or(hooks.youkon_event, false, *this) || can_take_command(control))
    if (!call_or(hooks.kotodama_event, false, *this) || can_take_command(control))
      call_or(hooks.follow_valet_event, false, *this);
  system->first_events.clear();
}

void main_t::cell_check() {
  if (system->second_events.empty() || !system->events_guard.expired()) return;
  system->second_events.clear();
  system->first_events.clear();
  const auto player = system->player();
  const stratum::stratum_t* floor = system->stratum.get();
  if (!player || !screen || !floor || !floor->built()) return;
  const cell_t cell{*player->x, *player->z};
  const stratum::grid_no index = stratum::cell_index({cell.x, cell.y});
  // A passage: neither a wall nor part of a room.
  if (floor->cell(index).open == 0 || floor->room_of(index) != -1) return;
  driver::push(screen->driver_b(), screen->cell_command(cell));
  hold_until = now() + 0.1 + 0.7;
}

void main_t::per_turn(control_t& control) {
  if (!can_act) return;
  system->walk_marker.reset();
  if (system->turns_at_last_check != system->player_turns) system->check_floor_turns(false);
  if (system->first_turn) {
    system->first_turn = false;
    const auto player = system->player_unit();
    if (system->turn == 1 && player) {
      act::order_list_t orders;
      check_followers(orders, *player);
      if (!orders.empty()) {
        const int32_t cell = stratum::cell_index({*player->x, *player->z});
        // The player's vision record is not kept on the unit; the rules read it themselves.
        call_if(rules_table().turn_one_orders, orders, *player, cell, std::pair<int32_t, int32_t>{0, 0});
        if (screen)
          call_or(presentation_table().run_orders, std::shared_ptr<driver::node_t>{}, *screen, orders);
      }
    }
  }
  condition_icons(control.step);
}

void main_t::condition_icons(double step) {
  if (system->player_turns != system->controller_count) {
    system->controller_count = system->player_turns;
    system->controller_time = 0;
    return;
  }
  system->controller_time += step;
  if (!(system->controller_time > kConditionDelay)) return;
  // Once per player turn.
  system->controller_time = -std::numeric_limits<double>::infinity();
  if (!screen) return;
  const auto queue = screen->driver_b();
  unit::for_each_unit(*system, [&](unit::unit_t& unit) {
    if (unit.hp() < 1.0 || unit.follow_marked()) return;
    if (auto command =
            screen->set_conditions(unit.id(), unit.sorted_passive_ids(), unit.passive_skill_list()))
      driver::push(queue, std::move(command));
  });
}

void main_t::check_followers(act::order_list_t& orders, unit::player_unit_t& player) {
  std::vector<std::weak_ptr<unit::unit_t>>& list = unit::followers();
  for (size_t i = 0; i < list.size();) {
    const auto unit = list[i].lock();
    if (!unit) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
    auto* npc = dynamic_cast<unit::npc_unit_t*>(unit.get());
    if (!npc || !npc->follows) continue;
    npc->refresh();
    unit::update_follow(*npc, 0, orders, &player);
  }
}

void system_t::implement_t::start_view() {
  if (!intro_hold) return;
  intro_hold.reset();
  const unit_ptr hero = player();
  if (!hero) return;
  if (layer && layer->view && layer->view->target_camera) {
    core::has_3d_t::view_t& view = *layer->view;
    const D3DXVECTOR3 at = stratum::world_of_point({*hero->x, *hero->z}, 0.0f);
    view.set_target(at, view.current.camera_speed.x, view.current.camera_speed.y,
                    view.current.camera_speed.z);
    view.current.camera.x = at.x;
    view.current.camera.y = at.y;
    view.current.camera.z = at.z;
    view.current.camera_offset = D3DXVECTOR3(0, 0, 0);
    view.apply();
  }
  if (marker_ids && screen) screen->set_marked(*marker_ids);
  act::order_list_t orders;
  call_if(rules_table().placement_orders, orders, *hero);
  if (orders.empty() || !screen) return;
  call_or(presentation_table().run_orders, std::shared_ptr<driver::node_t>{}, *screen, orders);
  // The figure is placed completely before the first frame is drawn.
  const auto queue = screen->driver_a();
  if (!queue) return;
  inputter::state_t state;
  state.step = state.elapsed = kStartViewStep;
  state.running = state.advancing = true;
  for (int32_t n = 0; queue->has_running() && n < kMaxStartViewSteps; ++n) queue->runner()->advance(state);
}

}  // namespace plovik::battle
