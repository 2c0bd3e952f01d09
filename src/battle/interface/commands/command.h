// The battle screen's command family: every facade operation makes one of
// these unstarted driver nodes, and the caller chains it. Instant commands
// do their work inside the call that starts them; sustained commands join
// the core's containers while they run and finish themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/battle_screen.h"
#include "core/containers.h"
#include "core/driver/driver.h"

namespace plovik::Interface {

class implement_t;

class command_t : public driver::node_t {
 public:
  explicit command_t(implement_t* body) : body(body) {}

  implement_t* body;
};

// Runs execute() and finishes inside its start.
class moment_command_t : public command_t {
 public:
  using command_t::command_t;
  void on_start() override;
  virtual void execute() = 0;
};

class callback_t : public moment_command_t {
 public:
  callback_t(implement_t* body, std::function<void()> function)
      : moment_command_t(body), function(std::move(function)) {}
  void execute() override;

  std::function<void()> function;
};

// Tags read by the find-node operations: the command belongs to one unit, or
// to a sorted list of units.
class has_actor_t {
 public:
  explicit has_actor_t(unit_id_t unit) : unit(unit) {}
  virtual ~has_actor_t() = default;

  unit_id_t unit;
};

class has_actors_t {
 public:
  // Sorts the units.
  explicit has_actors_t(std::vector<unit_id_t> units);
  virtual ~has_actors_t() = default;

  std::vector<unit_id_t> units;  // ascending
};

// Finds the unit's figure when run and acts on it; nothing without one.
class moment_actor_command_t : public moment_command_t, public has_actor_t {
 public:
  moment_actor_command_t(implement_t* body, unit_id_t unit) : moment_command_t(body), has_actor_t(unit) {}
  void execute() override;
  virtual void act_on_actor(actor_t& actor) = 0;
};

class actor_callback_t : public moment_actor_command_t {
 public:
  actor_callback_t(implement_t* body, unit_id_t unit, std::function<void(actor_t&)> function)
      : moment_actor_command_t(body, unit), function(std::move(function)) {}
  void act_on_actor(actor_t& actor) override;

  std::function<void(actor_t&)> function;
};

// Registered in the core's containers (those it implements) from its start
// to its finish; it finishes itself with end().
class sustained_command_t : public command_t {
 public:
  using command_t::command_t;
  void on_start() override;
  void on_finish() override;
};

// Finds the unit's figure at its start; completes at once without one. Its
// finish hands over the figure taken at the start (looked up afresh when the
// driver never started it); nothing without one.
class sustained_actor_command_t : public sustained_command_t, public has_actor_t, public advancer::node_t {
 public:
  sustained_actor_command_t(implement_t* body, unit_id_t unit)
      : sustained_command_t(body), has_actor_t(unit) {}
  void on_start() override;
  void on_finish() override;
  virtual void start_on_actor(actor_t& /*actor*/) {}
  virtual void finish_on_actor(actor_t& /*actor*/) {}

  std::weak_ptr<actor_t> actor;
};

}  // namespace plovik::Interface
