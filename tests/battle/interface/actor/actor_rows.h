// "btActor" rows for tests of the battle screen's figures, a battle screen
// over a mounted table of them on a floor of 10 x 8 cells, and figure holders
// that only record what is asked of them (no pictures are loaded).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "battle/interface/actor/actor.h"
#include "battle/interface/screen/implement.h"
#include "data/records.h"
#include "data/tables.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"
#include "puppet/holder/holder.h"
#include "puppet/holder/make_holder.h"
#include "stratum/grid/grid_size.h"
#include "support/data_fixture.h"
#include "support/pak_mount.h"
#include "support/scoped_home.h"
#include "support/screen_harness.h"

namespace actor_rows {

using L = plovik::data::actor_layout;
namespace flag = plovik::data::actor_flag;

// The rows, ascending by id.
constexpr int32_t kSprite = 101;    // 'S' number 7: idle motion, shadow, anchor
constexpr int32_t kItem = 102;      // 'S' number -1: the item sprite
constexpr int32_t kCrate = 103;     // 'M' under "OBJ", a text footer (flag bit 4)
constexpr int32_t kSlime = 104;     // 'M' under "ENEMY", with its extent
constexpr int32_t kWisp = 105;      // 'E' effect 77, floating (flag bit 2)
constexpr int32_t kWanderer = 106;  // 'S' number 12, random facing (flag bit 3)
constexpr int32_t kEscaping = 107;  // 'M' whose name leaves its folder
constexpr int32_t kMissing = 999;   // no row
constexpr float kSpriteScale = 2.0f;
constexpr float kAnchorHeight = 3.0f;
constexpr float kAnchorDepth = 0.5f;

inline std::vector<data_test::record_t> rows() {
  using data_test::record_t;
  std::vector<record_t> out;
  out.push_back(record_t(L{}, kSprite)
                    .set(L::figure_kind, 'S')
                    .set(L::sprite, 7)
                    .set(L::idle_motion, "wait")
                    .set(L::scale, kSpriteScale)
                    .set(L::shadow_radius, 1.5f)
                    .set(L::anchor_height, kAnchorHeight)
                    .set(L::anchor_depth, kAnchorDepth)
                    .set(L::base_bias, 0.25f)
                    .set(L::width_factor, std::nanf(""))
                    .set(L::height_factor, std::nanf("")));
  out.push_back(record_t(L{}, kItem).set(L::figure_kind, 'S').set(L::sprite, -1).set(L::scale, 1.0f));
  out.push_back(record_t(L{}, kCrate)
                    .set(L::figure_kind, 'M')
                    .set(L::name, "crate")
                    .set(L::folder_switch, -1)
                    .set(L::scale, 1.0f)
                    .set(L::flags, flag::kTextFooter));
  out.push_back(record_t(L{}, kSlime)
                    .set(L::figure_kind, 'M')
                    .set(L::name, "Slime")
                    .set(L::scale, 0.5f)
                    .set(L::shadow_radius, 2.0f)
                    .set(L::anchor_depth, 1.0f)
                    .set(L::width_factor, 0.5f)
                    .set(L::height_factor, 4.0f));
  out.push_back(record_t(L{}, kWisp)
                    .set(L::figure_kind, 'E')
                    .set(L::sprite, 77)
                    .set(L::folder_switch, 3)
                    .set(L::effect_param, 9)
                    .set(L::scale, 1.5f)
                    .set(L::flags, flag::kFloating));
  out.push_back(record_t(L{}, kWanderer)
                    .set(L::figure_kind, 'S')
                    .set(L::sprite, 12)
                    .set(L::scale, 1.0f)
                    .set(L::flags, flag::kRandomFacing));
  out.push_back(
      record_t(L{}, kEscaping).set(L::figure_kind, 'M').set(L::name, "..\\..\\save").set(L::scale, 1.0f));
  return out;
}

// A holder that draws nothing and keeps what its figure asked of it.
class logged_holder_t : public plovik::puppet::holder_t {
 public:
  explicit logged_holder_t(plovik::puppet::holder_recipe_t recipe) : recipe(std::move(recipe)) {}
  void retain_data(plovik::puppet::retained_t& list) override { list.push_back(data); }
  void snap() override { ++snaps; }
  double variant_length(const plovik::puppet::name_t&) override { return 0; }
  double anime_length(const plovik::puppet::name_t&) override { return 0; }
  bool play(const plovik::puppet::name_t&, bool) override { return true; }
  bool play_at(const plovik::puppet::name_t&, double) override { return true; }
  bool play_times(const plovik::puppet::name_t&, double, int32_t) override { return true; }
  void stop() override { ++stops; }
  void advance(double) override {}
  void pose(const plovik::render::pass_t*, const D3DXVECTOR3&, const float[2], float, D3DCOLOR) override {}
  void render(const plovik::render::pass_t&, int32_t, const plovik::puppet::render_param_t*) override {}

  plovik::puppet::holder_recipe_t recipe;
  std::shared_ptr<int> data = std::make_shared<int>(0);
  int snaps = 0;
  int stops = 0;
};

inline logged_holder_t& holder_of(const plovik::puppet::puppet_t& figure) {
  auto* holder = dynamic_cast<logged_holder_t*>(figure.body->holder.get());
  if (!holder) throw std::logic_error("the figure's holder was not made by the test factory");
  return *holder;
}
inline logged_holder_t& holder_of(const plovik::Interface::actor_t& actor) {
  return holder_of(*actor.puppet);
}

// A battle screen whose figures come from the rows above (or the rows a test
// gives) on a floor of 10 x 8 cells, their holders logged; everything is put
// back when it ends.
class actor_screen_t {
 public:
  explicit actor_screen_t(const std::vector<data_test::record_t>& table = rows()) {
    saved_size_ = plovik::stratum::grid_size();
    plovik::stratum::set_grid_size(10, 8);
    plovik::puppet::holder_factory() = [](const plovik::puppet::holder_recipe_t& recipe) {
      return std::make_unique<logged_holder_t>(recipe);
    };
    const std::filesystem::path game = home_.path() / "game";
    std::filesystem::create_directories(game);
    SetArchiveBaseFolder(nullptr);
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    plovik::data::reset_all_tables();
    EXPECT_TRUE(
        test_support::mount_pak(game / "actors.pak", {{"data\\btActor.dat", data_test::fld0(table)}}));
  }
  ~actor_screen_t() {
    harness_.reset();
    plovik::data::reset_all_tables();
    UnmountPakArchives();
    CloseArchiveEvents();
    plovik::puppet::holder_factory() = nullptr;
    plovik::stratum::set_grid_size(saved_size_.width, saved_size_.height);
  }
  actor_screen_t(const actor_screen_t&) = delete;
  actor_screen_t& operator=(const actor_screen_t&) = delete;

  screen_test::screen_harness_t& harness() { return *harness_; }
  plovik::Interface::screen_t& screen() { return harness_->screen(); }
  plovik::Interface::implement_t& body() { return harness_->body(); }

  // The unit's actor made at once from an initialiser of the battle's kind.
  std::shared_ptr<plovik::Interface::actor_t> add(plovik::Interface::unit_id_t unit, int32_t actor_kind,
                                                  plovik::Interface::cell_t cell = {2, 3},
                                                  int32_t direction = 8, int32_t size = 1) {
    plovik::Interface::unit_actor_init_t init(unit, actor_kind, 7, cell, false, 50.0);
    init.direction = direction;
    init.size = size;
    return body().add_actor(&init);
  }

 private:
  scoped_home_t home_;
  plovik::stratum::grid_size_t saved_size_;
  // Released before the table goes.
  std::unique_ptr<screen_test::screen_harness_t> harness_ = std::make_unique<screen_test::screen_harness_t>();
};

}  // namespace actor_rows
