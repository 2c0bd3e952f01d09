// The controller fixture with what the menu keys, views and floor marks
// read: a screen whose radar widget is a recording double (with or without
// a floor map), the after-command save counted, and the rules' attack probe
// and reach laid out as the test sets them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/reach_records.h"
#include "data/script_variables.h"
#include "radar_double.h"
#include "scene_fixture.h"
#include "stratum/grid/directions.h"
#include "stratum/grid/stratum.h"

namespace keys_fixture {

using namespace scene_fixture;
using battle_test::radar_double_t;

// The recording screen with that widget.
class radar_screen_t : public watching_screen_t {
 public:
  radar_widget_t* radar() override { return widget; }
  radar_double_t* widget = nullptr;
};

class KeysTest : public SceneTest {
 protected:
  void SetUp() override {
    saved_rules_ = battle::rules_table();
    SceneTest::SetUp();
    // The controller is made by each test, after this screen is in place.
    auto* screen = new radar_screen_t();
    screen->widget = &radar_;
    screen_ = screen;
    mode_->screen.reset(screen_);
    record_hooks();
    battle::scene_hooks().autosave = [this](main_t&) { ++autosaves_; };
    battle::rules_table_t& r = battle::rules_table();
    r.probe_target = [this](battle::act::order_list_t&, battle::unit::unit_t&, int32_t kind,
                            const battle::logic::vision_t&, int32_t direction) {
      probes_.push_back({kind, direction});
      return direction == target_direction_ ? std::static_pointer_cast<battle::unit::object_t>(player_)
                                            : battle::object_ptr{};
    };
    r.lay_out_reach = [this](const battle::logic::range_t&, battle::unit::unit_t&, int32_t facing) {
      layouts_.push_back(facing);
      return reach_cells(facing);
    };
  }

  void TearDown() override {
    SceneTest::TearDown();
    battle::rules_table() = saved_rules_;
  }

  // Two cells in front of the player in the facing.
  static std::vector<battle::cell_t> reach_cells(int32_t facing) {
    const grid_point_t step = plovik::stratum::dir_offset(facing);
    return {{kPlayerCell.x + step.x, kPlayerCell.y + step.y},
            {kPlayerCell.x + 2 * step.x, kPlayerCell.y + 2 * step.y}};
  }
  plovik::stratum::implement_t& floor() { return *mode_->stratum->implementation(); }

  // The sounds played so far, by name and volume.
  size_t se001() const {
    size_t n = 0;
    for (const auto& r : screen_->records) n += r.name == "play_se" && r.arguments == "\"se001\", 1";
    return n;
  }

  struct probe_t {
    int32_t kind;
    int32_t direction;
    bool operator==(const probe_t&) const = default;
  };
  radar_double_t radar_;
  size_t autosaves_ = 0;
  std::vector<probe_t> probes_;
  std::vector<int32_t> layouts_;
  // The direction the probe finds a target in; -1 none.
  int32_t target_direction_ = -1;

 private:
  battle::rules_table_t saved_rules_;
};

}  // namespace keys_fixture
