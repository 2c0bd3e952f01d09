// The kinds' bodies played on the recording screen after a chain point that
// runs until the test finishes it; the chained commands are read back wave by
// wave, a wave being what starts when everything running so far finishes.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/kinds/bodies.h"
#include "core/driver/driver.h"
#include "support/battle_screen_double.h"

namespace kinds_fixture {

namespace act = plovik::battle::act;
using act::node_ptr;

// The recording screen with figures the test holds hidden, and the last wait
// it made (to tell which node a body yields).
class screen_t : public test_support::battle_screen_double_t {
 public:
  bool is_actor_busy(unit_id_t id) override {
    battle_screen_double_t::is_actor_busy(id);
    return busy.contains(id);
  }
  command_t wait_time(double seconds) override {
    last_wait = battle_screen_double_t::wait_time(seconds);
    return last_wait;
  }

  // Remembers what the last keep_with_actor was given, weakly.
  command_t keep_with_actor(unit_id_t id, std::shared_ptr<void> object) override {
    kept = object;
    return battle_screen_double_t::keep_with_actor(id, std::move(object));
  }

  std::set<unit_id_t> busy;
  command_t last_wait;
  std::weak_ptr<void> kept;
};

// Over any fixture base (the death chains need a game folder with tables).
template <class Base = ::testing::Test>
class kinds_test_t : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    restart();
  }

  // A new chain point; what the screen recorded so far is left out.
  void restart() {
    after_ = plovik::driver::push(screen_.driver_a(), screen_.log("chain point"));
    first_ = screen_.records.size();
  }

  template <class K>
  node_ptr play(K& order) {
    return act::body(order, screen_, after_);
  }

  // The names of the commands the body made, one string per wave ("a b"),
  // in the order they were made; the chain point finishes first.
  std::vector<std::string> waves() {
    std::vector<std::string> out;
    std::set<size_t> seen;
    for (;;) {
      screen_.finish_started();
      screen_.advance();
      std::string wave;
      for (size_t i = first_; i < screen_.records.size(); ++i) {
        const auto& record = screen_.records[i];
        if (record.queue == 0 || !seen.insert(i).second) continue;
        wave += (wave.empty() ? "" : " ") + record.name;
      }
      if (wave.empty()) return out;
      out.push_back(wave);
    }
  }

  // The arguments of every command of that name the body made.
  std::vector<std::string> calls(const std::string& name) const {
    std::vector<std::string> out;
    for (size_t i = first_; i < screen_.records.size(); ++i)
      if (screen_.records[i].name == name) out.push_back(screen_.records[i].arguments);
    return out;
  }

  screen_t screen_;
  node_ptr after_;
  size_t first_ = 0;
};

using KindsTest = kinds_test_t<>;

}  // namespace kinds_fixture
