// The scene fixture for the floor's start, the cockpit, the valet panels, the
// turn warnings and the camera calls: its screen also keeps the light records
// and the valet panel records it gets, the tables have five valet races, and
// the party, the valets, the follow-up record, the floor context, the screen
// size and the camp link are put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "battle/camp_link.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/valet_unit.h"
#include "battle/valet_cockpit.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/queries.h"
#include "data/valet.h"
#include "platform/d3d9/d3d9types.h"
#include "scene_fixture.h"

namespace floor_start_fixture {

using namespace scene_fixture;
namespace Interface = plovik::Interface;

constexpr int32_t kValets[] = {0x01000801, 0x01000802, 0x01000803, 0x01000804, 0x01000805};
// The default level (+38) of the valet rows.
constexpr int16_t kValetDefaultLevel = 7;

class start_screen_t : public watching_screen_t {
 public:
  command_t light(std::shared_ptr<void> owner, const D3DLIGHT9& record, double rise, double fall) override {
    lights.push_back(record);
    return watching_screen_t::light(std::move(owner), record, rise, fall);
  }
  void add_valet_cockpit(const std::shared_ptr<valet_cockpit_t>& record) override {
    panels.push_back(*record);
    watching_screen_t::add_valet_cockpit(record);
  }

  std::vector<D3DLIGHT9> lights;
  std::vector<Interface::valet_cockpit_t> panels;
};

class FloorStartTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    std::vector<record_t> units;
    for (int32_t kind : unit_fixture::kUnitKinds) units.push_back(unit_fixture::unit_row(kind));
    for (const record_t& row : place_rows()) units.push_back(row);
    for (int32_t valet : kValets)
      units.push_back(place_row(valet, 1).set(data::unit_layout::default_level, kValetDefaultLevel));
    file("btUnit", fld0(units));
    mount();
    data::reset_all_tables();
    screen_ = new start_screen_t();
    start_screen_ = static_cast<start_screen_t*>(screen_);
    mode_->screen.reset(screen_);
    // The player made anew over the mounted records.
    remove_player();
    player_ = put_player_unit(kPlayerCell);
    saved_width_ = ScreenWidth;
    saved_height_ = ScreenHeight;
  }
  void TearDown() override {
    ScreenWidth = saved_width_;
    ScreenHeight = saved_height_;
    battle::install_camp_link(nullptr);
    battle::scenario_table() = {};
    battle::battle_holder.reset();
    data::party_for_write().clear();
    for (int32_t valet : kValets) data::erase_valet(valet);
    data::set_dung2(nullptr);
    data::floor_context() = {};
    SceneTest::TearDown();
  }

  // A valet of the id standing on the floor at `at`, registered as the battle registers its valets.
  std::shared_ptr<battle::unit::valet_unit_t> put_valet(int32_t id, grid_point_t at) {
    const battle::unit::unit_init_t init = battle::unit::unit_init_t::from_args(
        mode_.get(), mode_->object_counter.get(), data::find_unit_record(id), at.x, at.y, 4,
        battle::unit::type_word::kValet, {5u, 6u, 7u, 8u});
    auto made = std::make_shared<battle::unit::valet_unit_t>(init);
    mode_->add_valet(made);
    mode_->renumber_valets();
    mode_->units[made->id()] = made;
    return made;
  }

  // The names of the screen's records from `from` on.
  std::vector<std::string> names_from(size_t from) const {
    std::vector<std::string> out;
    for (size_t i = from; i < screen_->records.size(); ++i) out.push_back(screen_->records[i].name);
    return out;
  }
  // The arguments of the first record of that name ("" when absent).
  std::string arguments(const std::string& name) const {
    const auto* r = find(name);
    return r ? r->arguments : std::string("(absent)");
  }

  start_screen_t* start_screen_ = nullptr;

 private:
  int32_t saved_width_ = 0;
  int32_t saved_height_ = 0;
};

}  // namespace floor_start_fixture
