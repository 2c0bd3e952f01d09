/*
 * Builds an engine core with a recording device, steps it by hand and keeps a timeline of the
 * commands that run in the screen's two queues. Each step looks at the queues, advances the core
 * and looks again; the looks turn changes in node state into trace entries stamped with the game
 * time. Global services, the skip option and the input registry are replaced or reset on
 * construction and put back or reset on destruction, so two harnesses must not overlap.
 */
#include "support/screen_harness.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>
#include <utility>

#include "battle/battle_options.h"
#include "battle/battle_screen.h"
#include "battle/interface/commands/command.h"
#include "core/core_host.h"
#include "core/driver/driver.h"
#include "core/input/core_registry.h"
#include "framework/graphics/d3d_application.h"
#include "plib/pre_shared.h"

namespace screen_test {

using plovik::driver::node_ptr;
using plovik::driver::node_t;

namespace {

// "wait_time_t" for plovik::Interface::wait_time_t.
std::string kind_of(const node_t& node) {
  // typeid on a reference to a polymorphic object gives its dynamic class. The demangled text is
  // allocated with malloc, hence the free below; if demangling fails, the mangled name is used.
  const char* mangled = typeid(node).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

plovik::Interface::unit_id_t unit_of(const node_t& node) {
  // The pointer form of dynamic_cast gives null for a node without an actor, which becomes unit 0.
  const auto* owned = dynamic_cast<const plovik::Interface::has_actor_t*>(&node);
  return owned ? owned->unit : 0;
}

}  // namespace

// A node the trace has seen, running or waiting in a chain.
struct screen_harness_t::watched_t {
  // Held weakly so that watching a command does not prolong its life. The entry is an index, not a
  // pointer, because trace may reallocate as it grows; a test must not shorten trace while
  // commands are watched.
  std::weak_ptr<node_t> node;
  size_t entry;  // index into trace once it started; SIZE_MAX while it waits
};

screen_harness_t::screen_harness_t(bool with_screen) : skip_setting_{"BtlSkipEnable", &skip_value_, 0, 0, 1} {
  plovik::core::reset_host();
  plovik::input::core_registry().reset();
  saved_services_ = plovik::core::layer3d::services();
  plovik::core::layer3d::services() = {};
  saved_skip_ = plovik::battle::battle_options().skip_enabled;
  plovik::battle::battle_options().skip_enabled = &skip_setting_;
  // The device stays null if either the application or its recording device cannot be made.
  if (CreateD3DApplication()) {
    PresentParameters = DefaultPresentParameters();
    if (g_D3DApp->SetDevice(0, D3DDEVTYPE_RECORDING) == D3D_OK) device_ = g_D3DApp->device;
  }
  layer_ = std::make_shared<plovik::core::has_3d_t::implement_t>();
  core_ = plovik::pre_shared::make_pre_shared<plovik::core::core_t>(layer_.get(), nullptr);
  adv_ = std::make_unique<plovik::core::has_adv_t>(core_.get());
  core_->adv = adv_.get();
  layer_->attach_to_core(*core_);
  floor_ = std::make_unique<plovik::stratum::stratum_t>();
  if (with_screen) screen_ = make_screen();
}

screen_harness_t::~screen_harness_t() {
  // The screen goes first, since it was built on references to the layer, the adv object and the
  // floor. The core goes before the adv object, to which it holds a raw pointer.
  screen_.reset();
  floor_.reset();
  core_.reset();
  adv_.reset();
  layer_.reset();
  DestroyD3DApplication();
  plovik::battle::battle_options().skip_enabled = saved_skip_;
  plovik::core::layer3d::services() = saved_services_;
  plovik::input::core_registry().reset();
  plovik::core::reset_host();
}

std::unique_ptr<plovik::Interface::screen_t> screen_harness_t::make_screen() {
  auto screen = std::make_unique<plovik::Interface::screen_t>(*layer_, *adv_, *floor_);
  hook_screen(*screen);
  return screen;
}

void screen_harness_t::hook_screen(plovik::Interface::screen_t& screen) {
  // The callback captures this harness, so a screen handed out by make_screen must not play sounds
  // after the harness is gone.
  screen.body().play_sound = [this](const char* name, float volume) { sounds.push_back({name, volume}); };
}

void screen_harness_t::release_screen() { screen_.reset(); }

void screen_harness_t::step(double game_time, bool live, bool on_top) {
  // This look catches commands queued since the last step and stamps them with the time before
  // this one.
  look();
  plovik::inputter::state_t state;
  state.elapsed = game_time;
  state.step = live ? game_time : 0;
  state.active = live;
  state.running = live;
  state.top = on_top;
  state.advancing = live && on_top;
  // Time moves before the advancers run, so a command first seen started after the first live step
  // of 1/60 gets 1/60 as its start. Steps that are not live leave the clock alone.
  if (live) now_ += game_time;
  core_->advancers->advance_all(state);
  look();
}

void screen_harness_t::steps(int count, double game_time, bool live, bool on_top) {
  for (int i = 0; i < count; ++i) step(game_time, live, on_top);
}

std::vector<std::string> screen_harness_t::trace_kinds() const {
  std::vector<std::string> kinds;
  for (const trace_entry_t& entry : trace) kinds.push_back(entry.kind);
  return kinds;
}

void screen_harness_t::look() {
  // Finished or gone nodes close their entries; a waiting node that went
  // between two looks ran in this step.
  for (watched_t& seen : watched_) {
    const node_ptr node = seen.node.lock();
    const bool done = !node || node->is_finished();
    // A node recorded earlier as waiting gets its entry now. If it has also finished by this look,
    // the code below closes it with the same time.
    if (seen.entry == SIZE_MAX && node && node->is_started()) {
      trace.push_back({kind_of(*node), unit_of(*node), now_, -1, 0});
      seen.entry = trace.size() - 1;
    }
    if (!done || seen.entry == SIZE_MAX) continue;
    if (trace[seen.entry].finish < 0) trace[seen.entry].finish = now_;
  }
  std::erase_if(watched_, [](const watched_t& seen) {
    const node_ptr node = seen.node.lock();
    return !node || node->is_finished();
  });
  // Only the harness's own screen is traced; screens that a test holds from make_screen are not.
  if (!screen_) return;
  look_at_queue(screen_->driver_a().get(), 'a');
  look_at_queue(screen_->driver_b().get(), 'b');
}

void screen_harness_t::look_at_queue(plovik::driver::container_t* queue, char name) {
  if (!queue) return;
  std::vector<node_ptr> pending;
  queue->runner()->running.walk([&pending](const node_ptr& node) { pending.push_back(node); });
  // Walks the chains behind the running nodes with an explicit stack, so waiting commands are
  // known before they start. Successors of known nodes are visited too, which finds links added
  // later; the chains must not form a cycle.
  while (!pending.empty()) {
    const node_ptr node = std::move(pending.back());
    pending.pop_back();
    if (!node) continue;
    bool known = false;
    for (const watched_t& seen : watched_) known = known || seen.node.lock() == node;
    if (!known) {
      watched_.push_back({node, SIZE_MAX});
      if (node->is_started()) {
        trace.push_back({kind_of(*node), unit_of(*node), now_, -1, name});
        watched_.back().entry = trace.size() - 1;
      }
    }
    for (const node_ptr& next : node->next) pending.push_back(next);
  }
}

}  // namespace screen_test
