// A battle screen body on a headless core for the command tests: frames are
// stepped by hand with the flags and game time each test asks for, and
// commands log what they do into one trace.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "core/core.h"
#include "core/core_host.h"
#include "core/driver/driver.h"
#include "core/layer3d/layer3d.h"
#include "core/process/has_adv.h"
#include "plib/pre_shared.h"
#include "stratum/grid/stratum.h"

namespace commands_test {

using plovik::driver::node_ptr;
using plovik::Interface::implement_t;
using plovik::Interface::unit_id_t;
using trace_t = std::vector<std::string>;

// A sustained command that logs its start and stop and ends itself on the
// `frames`-th live frame it is advanced (never with 0).
struct held_t : plovik::Interface::sustained_command_t, plovik::advancer::node_t {
  held_t(implement_t* body, std::string name, trace_t* trace, int frames)
      : sustained_command_t(body), name(std::move(name)), trace(trace), left(frames) {}
  void on_start() override {
    trace->push_back(name + "+");
    sustained_command_t::on_start();
  }
  void on_finish() override {
    trace->push_back(name + "-");
    sustained_command_t::on_finish();
  }
  void advance(const plovik::inputter::state_t& state) override {
    if (state.running && left > 0 && --left == 0) end();
  }
  std::string name;
  trace_t* trace;
  int left;
};

// held_t tagged with one unit.
struct unit_held_t : held_t, plovik::Interface::has_actor_t {
  unit_held_t(implement_t* body, unit_id_t unit, trace_t* trace, int frames)
      : held_t(body, "u" + std::to_string(unit), trace, frames), has_actor_t(unit) {}
};

class CommandsFixture : public ::testing::Test {
 public:
  void SetUp() override {
    plovik::core::reset_host();
    layer = std::make_shared<plovik::core::has_3d_t::implement_t>();
    core = plovik::pre_shared::make_pre_shared<plovik::core::core_t>(layer.get(), nullptr);
    // The layer knows its core without joining its advancers: only the
    // screen's nodes run when a test steps the core.
    layer->core = core.get();
    adv = std::make_unique<plovik::core::has_adv_t>(core.get());
    floor = std::make_unique<plovik::stratum::stratum_t>();
    body = plovik::pre_shared::make_pre_shared<implement_t>(*layer, *adv, *floor, nullptr);
    ASSERT_TRUE(body->first_queue && body->second_queue);
  }
  void TearDown() override {
    body.reset();
    adv.reset();
    floor.reset();
    core.reset();
    layer.reset();
    plovik::core::reset_host();
  }

  // Frame states: normal running, paused (live, no game time) and inactive.
  static plovik::inputter::state_t live(double seconds) {
    plovik::inputter::state_t state;
    state.elapsed = state.step = seconds;
    state.active = state.top = state.running = state.advancing = true;
    return state;
  }
  static plovik::inputter::state_t paused(double seconds) {
    plovik::inputter::state_t state;
    state.elapsed = seconds;
    state.active = state.top = state.running = state.hold = true;
    return state;
  }
  static plovik::inputter::state_t inactive(double seconds) {
    plovik::inputter::state_t state;
    state.elapsed = seconds;
    return state;
  }
  void step(const plovik::inputter::state_t& state) { core->advancers->advance_all(state); }
  void step() { step(live(1.0 / 60)); }

  // An instant command that logs its name.
  node_ptr probe(const std::string& name) {
    return plovik::Interface::make_command<plovik::Interface::callback_t>(
        body.get(), [this, name] { trace.push_back(name); });
  }
  std::shared_ptr<held_t> held(const std::string& name, int frames) {
    return std::make_shared<held_t>(body.get(), name, &trace, frames);
  }
  std::shared_ptr<unit_held_t> unit_held(unit_id_t unit, int frames = 0) {
    return std::make_shared<unit_held_t>(body.get(), unit, &trace, frames);
  }

  trace_t trace;
  std::shared_ptr<plovik::core::has_3d_t::implement_t> layer;
  std::shared_ptr<plovik::core::core_t> core;
  std::unique_ptr<plovik::core::has_adv_t> adv;
  std::unique_ptr<plovik::stratum::stratum_t> floor;
  std::shared_ptr<implement_t> body;
};

}  // namespace commands_test
