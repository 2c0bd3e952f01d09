// A battle screen with figures of the test "btActor" rows whose holders play
// every animation for a length the test gives (0 s unless told), and a way
// to run a facade command in the first queue's turn at once.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "../actor/actor_rows.h"
#include "battle/interface/screen/screen.h"
#include "core/driver/driver.h"
#include "puppet/holder/make_holder.h"

namespace operations_test {

// A logged holder whose animations last as long as the fixture says.
class timed_holder_t : public actor_rows::logged_holder_t {
 public:
  timed_holder_t(plovik::puppet::holder_recipe_t recipe, const std::map<std::string, double>* lengths)
      : logged_holder_t(std::move(recipe)), lengths_(lengths) {}
  double variant_length(const plovik::puppet::name_t& name) override { return length_of(name); }
  double anime_length(const plovik::puppet::name_t& name) override { return length_of(name); }
  bool play(const plovik::puppet::name_t& name, bool) override { return played(name); }
  bool play_at(const plovik::puppet::name_t& name, double) override { return played(name); }
  bool play_times(const plovik::puppet::name_t& name, double, int32_t) override { return played(name); }

  // The animation last started.
  std::string last_played;

 private:
  bool played(const plovik::puppet::name_t& name) {
    last_played = name.to_std_string();
    return true;
  }
  double length_of(const plovik::puppet::name_t& name) const {
    const auto found = lengths_->find(name.to_std_string());
    return found == lengths_->end() ? 0.0 : found->second;
  }
  const std::map<std::string, double>* lengths_;
};

inline timed_holder_t& timed_holder(const plovik::Interface::actor_t& actor) {
  return dynamic_cast<timed_holder_t&>(actor_rows::holder_of(actor));
}

class OperationsFixture : public ::testing::Test {
 protected:
  OperationsFixture() {
    plovik::puppet::holder_factory() = [this](const plovik::puppet::holder_recipe_t& recipe) {
      return std::make_unique<timed_holder_t>(recipe, &lengths);
    };
  }

  plovik::Interface::screen_t& screen() { return screen_.screen(); }
  plovik::Interface::implement_t& body() { return screen_.body(); }
  screen_test::screen_harness_t& harness() { return screen_.harness(); }
  std::shared_ptr<plovik::Interface::actor_t> add(plovik::Interface::unit_id_t unit, int32_t actor_kind,
                                                  plovik::Interface::cell_t cell = {2, 3}) {
    return screen_.add(unit, actor_kind, cell);
  }
  // Runs the command now: an instant command on the idle first queue runs
  // inside the push.
  void run(plovik::Interface::interface_t::command_t command) {
    ASSERT_TRUE(command);
    plovik::driver::push(screen().driver_a(), std::move(command));
  }

  // Animation lengths in seconds by name, read by every holder made here.
  std::map<std::string, double> lengths;

 private:
  actor_rows::actor_screen_t screen_;
};

}  // namespace operations_test
