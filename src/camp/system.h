// The camp mode object: the engine core run as the process "Camp". It owns
// the game-state interface, the facility and the viewers every camp menu
// uses, tells the menus when the active player changes, keeps the scenario
// or the battle underneath running and shows the camp's menus again when the
// system menu closes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/core.h"
#include "core/nodes.h"
#include "core/suicider.h"
#include "data/camp_io.h"

class CProcess;

namespace plovik::camp {

class io_t;
class facilitator_t;
class base_viewer_t;
class status_viewer_t;
class balloon_viewer_t;
class node_t;

// A camp menu told when the active player changes.
class on_switch_player_t {
 public:
  virtual ~on_switch_player_t() = default;
  virtual void on_switch_player(int32_t player) = 0;
};

class system_t : public core::core_t {
 public:
  system_t(const std::shared_ptr<system_t>& self, std::shared_ptr<facilitator_t> facility,
           std::shared_ptr<io_t> io);
  ~system_t() override;

  void on_boost_changed(bool boosted) override;
  // The camp never runs faster while the skip input is held.
  double boost_rate() override;

  // Appends the preview's handle (and the balloon's translucency handle for
  // a dim one).
  void add_preview(std::vector<std::shared_ptr<void>>& handles, const preview_t& preview);
  // Tells every live listener, in order; expired ones are dropped on the way.
  void switch_player(int32_t player);
  // The camp's input release after the last menu closed: input is reset on
  // the next frame and held back for a quarter second.
  void lock_input_after_close();

  std::shared_ptr<io_t> io;
  std::shared_ptr<facilitator_t> facilitator;
  std::shared_ptr<status_viewer_t> status_viewer;
  std::shared_ptr<base_viewer_t> money_viewer;
  std::shared_ptr<balloon_viewer_t> balloon_viewer;
  std::vector<std::weak_ptr<on_switch_player_t>> switch_listeners;
  // Every camp node handed to this core.
  std::vector<std::weak_ptr<node_t>> nodes;
  // The colour new list widgets get for their cell edges.
  uint32_t list_colour = 0xFF000000u;
  // Whether the last close holds back input for a moment.
  bool close_lock = true;
};

// Keeps another process ("Script" or "Battle") updated while the camp is on
// top; ends itself when that process leaves the stack.
class process_advancer_t : public suicider::node_t, public advancer::node_t {
 public:
  process_advancer_t(CProcess* process, bool bring_to_top) : process(process), bring_to_top(bring_to_top) {}
  void advance(const inputter::state_t& state) override;

  CProcess* process;
  bool bring_to_top;
};

// Kept by the camp core: the camp's listener of the system layer's
// top-level menus, registered through the core's host.
struct sysmenu_care_t {
  bool registered = false;

  // The host's form: the system layer's two flags, the core, and a value.
  static void on_host_toplevel(bool opened, bool interrupted, core::core_t* core, int value);

  // Both flags false (the top-level menus closed, not interrupted): the camp
  // comes back on top with its active menu's viewers, below a "SystemMenu"
  // still present.
  static void on_toplevel(bool opened, bool interrupted);
};

}  // namespace plovik::camp
