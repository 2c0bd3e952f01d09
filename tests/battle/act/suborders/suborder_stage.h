// A stage for an action's suborders on the recording screen: the action's
// wait node is a node the test ends, the timeline hangs on it, and every wait
// the screen makes ends only when the test reaches it, so that the test sees
// what starts at each time of each half.
#pragma once

#include <cmath>
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/act/play/act_player.h"
#include "battle/act/timeline/timeline.h"
#include "battle/act/timeline/timing.h"
#include "battle/logic/orders/order_tree.h"
#include "battle/valet_cockpit.h"
#include "core/driver/driver.h"
#include "support/battle_screen_double.h"

namespace suborder_stage {

namespace act = plovik::battle::act;
using plovik::driver::node_ptr;
using waves_t = std::vector<std::vector<std::string>>;

// The action's moments, each apart from the others so that a suborder hung
// at the wrong one shows; all exact in binary, so sums and differences of
// them name the timeline's nodes exactly.
inline act::timing_t spread_times() {
  act::timing_t times;
  times.strike = 0.25;
  times.release = 0.5;
  times.react = 1.0;
  times.recover = 1.5;
  times.late = 1.75;
  times.finish = 2.0;
  times.end = 2.5;
  return times;
}

class screen_t;

// A wait that ends only when the stage reaches it; recorded as the double
// records its waits, and marked with its queue when it starts.
class held_wait_t : public plovik::driver::node_t {
 public:
  held_wait_t(screen_t& screen, size_t record) : screen_(screen), record_(record) {}
  void on_start() override;

 private:
  screen_t& screen_;
  size_t record_;
};

class screen_t : public test_support::battle_screen_double_t {
 public:
  command_t wait_time(double seconds) override {
    battle_screen_double_t::wait_time(seconds);
    auto wait = std::make_shared<held_wait_t>(*this, records.size() - 1);
    waits.push_back(wait);
    return wait;
  }

  char queue_of_runner(const plovik::driver::node_t& node) {
    const auto runner = node.runner.lock();
    if (runner == driver_a()->runner()) return 'a';
    if (runner == driver_b()->runner()) return 'b';
    return 0;
  }

  // The panel records add_valet_cockpit was given, in order.
  void add_valet_cockpit(const std::shared_ptr<valet_cockpit_t>& record) override {
    battle_screen_double_t::add_valet_cockpit(record);
    valet_records.push_back(record);
  }

  std::vector<std::weak_ptr<held_wait_t>> waits;
  std::vector<std::shared_ptr<valet_cockpit_t>> valet_records;
};

inline void held_wait_t::on_start() { screen_.records[record_].queue = screen_.queue_of_runner(*this); }

class stage_t {
 public:
  stage_t() : base(std::make_shared<plovik::driver::node_t>()) {
    act::set_order_player(std::make_shared<act::act_player_t>());
    plovik::driver::push(screen.driver_a(), base);
    timeline = std::make_unique<act::timeline_t>(screen, base);
  }
  ~stage_t() { act::set_order_player(nullptr); }
  stage_t(const stage_t&) = delete;
  stage_t& operator=(const stage_t&) = delete;

  void run(act::suborder_t& order) { order.run(screen, *timeline, times); }

  // The action's wait node ends and half B's base with it: every wait of the
  // timeline is running, none ended. What started so far is left out of the
  // waves the test reads.
  void open() {
    base->end();
    screen.finish_started();
    skip_started();
  }

  // Ends the node of `t` on the half and returns what starts from it, wave by
  // wave as "name(arguments)": first what hangs on the node, then each group
  // that starts once the one before has finished (waits made on the way end
  // too; the timeline's other times do not).
  waves_t reach(act::timeline_t::half_t& half, double t) {
    const node_ptr node = half.at(t);
    skip_started();
    std::set<const held_wait_t*> timeline_waits;
    for (const auto& weak : screen.waits)
      if (const auto wait = weak.lock(); wait && wait->is_started()) timeline_waits.insert(wait.get());
    node->end();
    waves_t out;
    for (;;) {
      screen.advance();
      std::vector<std::string> wave;
      for (size_t i = 0; i < screen.records.size(); ++i) {
        const auto& record = screen.records[i];
        if (taken_.contains(i) || (!record.queue && !record.finished)) continue;
        taken_.insert(i);
        wave.push_back(record.name + "(" + record.arguments + ")");
      }
      if (wave.empty()) return out;
      out.push_back(std::move(wave));
      screen.finish_started();
      for (const auto& weak : screen.waits)
        if (const auto wait = weak.lock();
            wait && wait->is_started() && !wait->is_finished() && !timeline_waits.contains(wait.get()))
          wait->end();
    }
  }

  // The calls of every wave, in order.
  static std::vector<std::string> flat(const waves_t& waves) {
    std::vector<std::string> out;
    for (const auto& wave : waves) out.insert(out.end(), wave.begin(), wave.end());
    return out;
  }

  screen_t screen;
  node_ptr base;
  std::unique_ptr<act::timeline_t> timeline;
  act::timing_t times = spread_times();

 private:
  void skip_started() {
    for (size_t i = 0; i < screen.records.size(); ++i) {
      const auto& record = screen.records[i];
      if (record.queue || record.finished) taken_.insert(i);
    }
  }

  // Records already read (or left out) by an earlier wave.
  std::set<size_t> taken_;
};

}  // namespace suborder_stage
