// The scene fixture made ready for the steering tests: a made controller
// that may act on fresh keys, the rules' step, target-probe and reach entries
// answering what each test sets, units that are marked followers, and a
// camera whose projection the pointer tests invert. Put back after each test.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "battle/reach_records.h"
#include "battle/scene/scene_fixture.h"
#include "support/test_unit.h"
#include "core/input/pointer_manager.h"
#include "core/view/camera_snapshot.h"
#include "stratum/grid/coordinates.h"

namespace steering_fixture {

using namespace scene_fixture;
using command_t = main_t::command_t;
using facing_t = main_t::facing_t;

// Binding roles.
enum role_t : size_t {
  kModifierKey = 0,
  kActionKey = 1,
  kStandKey = 2,
  kDiagonalKey = 3,
  kTurnKey = 4,
  kTurnTargetKey = 5
};

// A unit whose slot 43 (marked follower) answers what the test sets.
class marked_unit_t : public unit_test_support::test_unit_t {
 public:
  using test_unit_t::test_unit_t;
  bool follow_marked() override { return marked; }
  bool marked = false;
};

// The rules' answers.
struct steer_rules_t {
  // step_direction: the direction itself unless set here (-1 refuses).
  std::map<int32_t, int32_t> steps;
  std::vector<int32_t> step_calls;
  // probe_target: the target of (kind, direction).
  std::map<std::pair<int32_t, int32_t>, plovik::battle::object_ptr> targets;
  // area_reach / shaped_reach: this area, counted; the shaped width seen.
  std::shared_ptr<plovik::battle::logic::target_area_t> reach;
  int32_t area_reach_calls = 0;
  int32_t shaped_reach_calls = 0;
  int32_t shaped_width = -1;
};

class SteeringTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    saved_rules_ = battle::rules_table();
    saved_camera_ = plovik::graphic::camera_snapshot;
    plovik::input::pointer_manager().reset();
    main_t::walk_start_time() = 0;
    battle::rules_table_t& r = battle::rules_table();
    r.step_direction = [this](battle::unit::unit_t&, int32_t dir, float) {
      steer_.step_calls.push_back(dir);
      auto it = steer_.steps.find(dir);
      return it == steer_.steps.end() ? dir : it->second;
    };
    r.probe_target = [this](battle::act::order_list_t&, battle::unit::unit_t&, int32_t kind,
                            const battle::logic::vision_t&, int32_t dir) {
      auto it = steer_.targets.find({kind, dir});
      return it == steer_.targets.end() ? battle::object_ptr{} : it->second;
    };
    r.area_reach = [this](battle::unit::unit_t&, battle::cell_t, const battle::logic::vision_t&) {
      ++steer_.area_reach_calls;
      return steer_.reach;
    };
    r.shaped_reach = [this](battle::cell_t, int32_t, int32_t width, const battle::logic::vision_t&,
                            battle::unit::unit_t&) {
      ++steer_.shaped_reach_calls;
      steer_.shaped_width = width;
      return steer_.reach;
    };
    main_t& m = make_controller();
    if (!m.key_config) m.key_config = &keys_;
    m.can_act = 1;
    m.input_enabled = 1;
  }
  void TearDown() override {
    main_t::walk_start_time() = 0;
    plovik::input::pointer_manager().reset();
    plovik::graphic::camera_snapshot = saved_camera_;
    battle::rules_table() = saved_rules_;
    SceneTest::TearDown();
  }

  // A poll with the keys of the roles down.
  poll_t roles(std::initializer_list<role_t> held) {
    poll_t p;
    for (role_t r : held) p.key(keys_.bindings[r].key);
    return p;
  }
  // The controller's modes read over the next poll, then the record.
  control_t read(const poll_t& poll) {
    control_t c = control_of(devices_script_.next(poll));
    main().read_turn_mode(c);
    main().read_diagonal_lock(c);
    return c;
  }
  command_t command(const poll_t& poll = {}) {
    control_t c = read(poll);
    return main().command_input(c);
  }
  facing_t facing(const poll_t& poll = {}) {
    control_t c = read(poll);
    return main().facing_input(c);
  }
  // A direction held long enough to walk: seen once, then held on.
  command_t walk(int32_t dir, const poll_t& poll = {}) {
    set_direction(0, dir, 2);
    command(poll);
    wait(0.1);
    set_direction(0, dir, -1);
    return command(poll);
  }

  // The cursor as update_cursor would leave it over a cell.
  void point_at(grid_point_t cell, int32_t dir, float screen_x = 100.0f) {
    main_t& m = main();
    if (!m.cursor) m.cursor = std::make_unique<battle::floor_cursor_t>();
    m.cursor->cell_x = cell.x;
    m.cursor->cell_z = cell.y;
    m.cursor->dir = dir;
    m.cursor->angle = 0.0f;
    m.cursor->inside = 1;
    m.cursor->screen_x = screen_x;
    m.cursor->screen_y = 100.0f;
  }

  // A unit of the enemy record standing at the cell.
  std::shared_ptr<marked_unit_t> put_marked(grid_point_t at, bool marked) {
    const battle::unit::unit_init_t init = battle::unit::unit_init_t::from_args(
        mode_.get(), mode_->object_counter.get(), data::find_unit_record(kEnemy), at.x, at.y, 0, 0,
        {1u, 2u, 3u, 4u});
    auto made = std::make_shared<marked_unit_t>(init);
    made->move_to(at.x, at.y);
    made->marked = marked;
    mode_->units[made->id()] = made;
    return made;
  }

  static grid_point_t beside(int32_t dx, int32_t dy) { return {kPlayerCell.x + dx, kPlayerCell.y + dy}; }

  steer_rules_t steer_;

 private:
  battle::rules_table_t saved_rules_;
  plovik::graphic::camera_snapshot_t saved_camera_;
};

}  // namespace steering_fixture
