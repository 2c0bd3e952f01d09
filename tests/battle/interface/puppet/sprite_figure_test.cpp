// The stand-alone sprite figure: which records and files give one, the motion
// it plays, where it stands in the window, its opacity's rounding, its draw
// and the floating kind's bob.
#include "battle/interface/puppet/sprite_figure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../../framework/graphics/app_fixture.h"
#include "core/core.h"
#include "data/records.h"
#include "data/tables.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/sprite/sprite.h"
#include "framework/graphics/sprite/sprite_definition.h"
#include "framework/graphics/sprite/sprite_writer.h"
#include "platform/d3d9/device_extras.h"
#include "platform/d3dx9/d3dx9math.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "support/data_fixture.h"
#include "support/pak_mount.h"
#include "support/scoped_home.h"
#include "support/screen_harness.h"

namespace sprite_figure_test {

using L = plovik::data::actor_layout;
using plovik::Interface::load_sprite_figure;
using plovik::Interface::puppet_t;
using plovik::Interface::sprite_figure_t;

// Races whose figures hold: all three motions, running and plain, plain only,
// none (frames 3 and 5 only); a model; a floating sprite standing off its
// point; a sprite whose file is missing.
constexpr int32_t kAll = 21, kRunning = 22, kPlain = 23, kBare = 24, kModel = 25, kFloating = 26,
                  kNoFile = 27, kNoRow = 99;

// Builds the bytes of a sprite file with one texture, two cells and one animation per name. The
// cells are frames 5 and 3, the higher one listed first, so the lowest frame number is not simply
// the first in the file. Every animation starts on 5, so the current frame tells a playing figure
// from one that found no motion.
std::string sprite_file(const std::vector<std::string>& motions) {
  sprite_file_desc_t desc;
  desc.magic = "SPA4";
  desc.textures.push_back({"fig.bmp", 0});
  desc.cells.push_back({0, 5, 0, 0, 8, 8, -4, -8});
  desc.cells.push_back({0, 3, 0, 0, 8, 8, -4, -8});
  for (const std::string& name : motions) desc.animations.push_back({name, "s100,p5,3"});
  const std::vector<uint8_t> bytes = WriteSpriteFile(desc);
  return std::string(bytes.begin(), bytes.end());
}

// The row comes back by value and can be chained further; a later set replaces the field, as the
// floating row does with its scale. Race and sprite number are separate, so two races can share a
// file.
data_test::record_t sprite_row(int32_t race, int32_t number) {
  return data_test::record_t(L{}, race).set(L::figure_kind, 'S').set(L::sprite, number).set(L::scale, 1.0f);
}

class SpriteFigure : public ::testing::Test {
 protected:
  void SetUp() override {
    SetArchiveBaseFolder(nullptr);
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    // Drops what an earlier test left in the tables, so that the lookups read the pak mounted
    // below.
    plovik::data::reset_all_tables();
    const std::vector<data_test::record_t> rows = {
        sprite_row(kAll, 21),
        sprite_row(kRunning, 22),
        sprite_row(kPlain, 23),
        sprite_row(kBare, 24),
        data_test::record_t(L{}, kModel).set(L::figure_kind, 'M').set(L::name, "crate").set(L::scale, 1.0f),
        sprite_row(kFloating, 21)
            .set(L::scale, 2.0f)
            .set(L::x_offset, 10.0f)
            .set(L::y_offset, -20.0f)
            .set(L::flags, plovik::data::actor_flag::kFloating),
        sprite_row(kNoFile, 98),
    };
    const std::filesystem::path game = home_.path() / "game";
    std::filesystem::create_directories(game);
    ASSERT_TRUE(test_support::mount_pak(
        game / "figures.pak",
        {{"data\\btActor.dat", data_test::fld0(rows)},
         {"sprite\\unit\\ch021.spr", sprite_file({"BASIC_1", "RUN_1", "STAND_1"})},
         {"sprite\\unit\\ch022.spr", sprite_file({"BASIC_1", "RUN_1", "STAND_0"})},
         {"sprite\\unit\\ch023.spr", sprite_file({"BASIC_1", "RUN_0"})},
         {"sprite\\unit\\ch024.spr", sprite_file({"WALK_1"})},
         {"sprite\\unit\\fig.bmp", d3dapp_test::bmp32(8, 8, d3dapp_test::solid(8, 8, 0xFF00FF00))}}));
    // The scene's place and scale are globals shared by every test in the process, so TearDown has
    // to put them back.
    saved_rect_ = SceneRect;
    saved_scale_ = SceneScale;
    // A 1280 x 720 screen at half size, 100 pixels in and 20 down.
    SceneRect = RECT{100, 20, 740, 380};
    SceneScale = 0.5;
  }
  void TearDown() override {
    SceneRect = saved_rect_;
    SceneScale = saved_scale_;
    // The core goes before the tables and archives, so that nothing it still owns outlives them.
    harness_.reset();
    plovik::data::reset_all_tables();
    UnmountPakArchives();
    CloseArchiveEvents();
  }

  // The default place is in logical 1280 x 720 pixels, not window pixels; 0.4 is the caller's
  // scale, multiplied with the row's own.
  std::shared_ptr<puppet_t> load(int32_t race, double opacity = 1.0, float x = 1184.0f, float y = 684.0f) {
    return load_sprite_figure(&harness_->core(), race, D3DXVECTOR2(x, y), 0.4, opacity);
  }
  // The cast is to a reference, so a puppet of another kind throws instead of being misread. The
  // sprite belongs to the puppet: keep the puppet alive while using the result.
  static const ISprite& sprite_of(const std::shared_ptr<puppet_t>& puppet) {
    return dynamic_cast<const sprite_figure_t&>(*puppet).sprite();
  }
  // Counts the draw calls recorded since the last clear, so a test clears the record first to
  // count only its own.
  size_t draws() {
    size_t n = 0;
    for (const auto& c : platform::d3d9::recorded_calls(harness_->device()))
      if (c.call == platform::d3d9::call_t::draw_primitive_up) ++n;
    return n;
  }

  // Members are built in this order and destroyed in reverse, so the scoped home is in place
  // before the harness starts and lasts until it is gone.
  scoped_home_t home_;
  std::unique_ptr<screen_test::screen_harness_t> harness_ = std::make_unique<screen_test::screen_harness_t>();
  RECT saved_rect_{};
  double saved_scale_ = 0;
};

TEST_F(SpriteFigure, OnlyASpriteRowWithItsFileGivesAFigure) {
  // Three ways to get nothing: a row of the model kind, no row at all, and a sprite row whose
  // number 98 has no file in the pak.
  for (int32_t race : {kModel, kNoRow, kNoFile}) EXPECT_EQ(load(race), nullptr) << race;
  EXPECT_EQ(load_sprite_figure(nullptr, kAll, D3DXVECTOR2(0, 0), 1.0, 1.0), nullptr) << "no core";
  EXPECT_NE(load(kAll), nullptr);
}

TEST_F(SpriteFigure, ItStandsRunsOrTakesThePlainStanceElseShowsItsFirstFrame) {
  const struct {
    int32_t race;
    // The preference is STAND_1, then RUN_1, then BASIC_1. It does not follow the order in the
    // file, where BASIC_1 comes first. The STAND_0 and RUN_0 entries of the second and third files
    // are passed over, and WALK_1 alone gives no motion.
    const char* motion;  // empty: none plays
  } cases[] = {{kAll, "STAND_1"}, {kRunning, "RUN_1"}, {kPlain, "BASIC_1"}, {kBare, ""}};
  for (const auto& c : cases) {
    const std::shared_ptr<puppet_t> figure = load(c.race);
    ASSERT_NE(figure, nullptr) << c.race;
    const ISprite& sprite = sprite_of(figure);
    EXPECT_EQ(std::string(sprite.animation_name.c_str()), c.motion) << c.race;
    if (*c.motion) {
      EXPECT_EQ(sprite.flags, 0x18u) << "playing, looping, drawn by the figure only";
      EXPECT_EQ(sprite.current_frame, 5) << c.race;
    } else {
      EXPECT_EQ(sprite.current_frame, 3) << "the lowest frame number";
    }
  }
}

TEST_F(SpriteFigure, ItStandsInTheGameAreaAtTheRecordsOffsetAndScale) {
  const std::shared_ptr<puppet_t> plain = load(kAll);
  const ISprite& a = sprite_of(plain);
  // Scale: 1.0 x 0.4 x 0.5; place: 1184 x 0.5 + 100, 684 x 0.5 + 20.
  EXPECT_FLOAT_EQ(a.scale_x, 0.2f);
  EXPECT_EQ(a.scale_y, a.scale_x);
  EXPECT_EQ(a.scale_z, a.scale_x);
  EXPECT_FLOAT_EQ(a.x, 692.0f);
  EXPECT_FLOAT_EQ(a.y, 362.0f);
  EXPECT_EQ(a.rotation, 0.0f);
  // Scale 2.0 x 0.4 x 0.5 = 0.4; the offset (10, -20) counts at that scale.
  const std::shared_ptr<puppet_t> offset = load(kFloating);
  const ISprite& b = sprite_of(offset);
  EXPECT_FLOAT_EQ(b.scale_x, 0.4f);
  // The unshifted place is (692, 362) as above; the offset adds 10 x 0.4 = 4 to x and -20 x 0.4 =
  // -8 to y.
  EXPECT_FLOAT_EQ(b.x, 696.0f);
  EXPECT_FLOAT_EQ(b.y, 354.0f);
}

TEST_F(SpriteFigure, OpacityIsTruncatedWhenMadeAndRoundedWhenSet) {
  // 0.999 x 255 = 254.7 gives 254 when made but 255 when set, and 0.5 x 255 = 127.5 gives 127 and
  // 128. Values outside 0 to 1 are clamped and NaN counts as 0.
  const struct {
    double opacity;
    uint32_t made;
    uint32_t set;
  } cases[] = {{1.0, 255, 255}, {0.999, 254, 255}, {0.5, 127, 128}, {0.001, 0, 0},
               {0.0, 0, 0},     {-0.5, 0, 0},      {2.0, 255, 255}, {std::nan(""), 0, 0}};
  for (const auto& c : cases) {
    const std::shared_ptr<puppet_t> figure = load(kAll, c.opacity);
    // Opacity is the top byte; the colour below it stays white. The shift binds tighter than the
    // |.
    EXPECT_EQ(sprite_of(figure).color, c.made << 24 | 0x00FFFFFFu) << c.opacity;
    figure->set_opacity(c.opacity);
    EXPECT_EQ(sprite_of(figure).color, c.set << 24 | 0x00FFFFFFu) << c.opacity;
  }
}

TEST_F(SpriteFigure, ItDrawsWhileVisibleAndLeavesTheCoreWithItsHandle) {
  std::shared_ptr<puppet_t> figure = load(kAll, 0.0);
  // Loading the figure may record calls too, so the record is emptied just before the first draw.
  platform::d3d9::clear_recorded_calls(harness_->device());
  figure->draw();
  // At opacity 0 the draw is skipped altogether, not issued with a zero alpha.
  EXPECT_EQ(draws(), 0u) << "fully transparent";
  figure->set_opacity(0.5);
  figure->draw();
  EXPECT_GT(draws(), 0u);

  // The core draws it with the screen's topmost panels, while it lives.
  auto listed = [this] {
    int n = 0;
    // The same priority at both ends limits the walk to that one layer.
    harness_->core().draws->for_each_in(sprite_figure_t::kPriority, sprite_figure_t::kPriority,
                                        [&n](plovik::draw::node_t&) { ++n; });
    return n;
  };
  EXPECT_EQ(listed(), 1);
  // This was the only owning handle: the core's draw list does not keep a figure alive.
  figure.reset();
  EXPECT_EQ(listed(), 0);
}

TEST_F(SpriteFigure, AFloatingFigureBobsOnLiveFramesOnly) {
  const std::shared_ptr<puppet_t> floating = load(kFloating);
  // Both figures live on the same core and get the same frames, so the floating flag is what sets
  // them apart.
  const std::shared_ptr<puppet_t> standing = load(kAll);
  const ISprite& f = sprite_of(floating);
  harness_->step(0.25);
  // Phase 2 x 0.25; five logical pixels at half size.
  EXPECT_FLOAT_EQ(f.y, static_cast<float>(354.0f + std::cos(0.5) * 5 * 0.5));
  EXPECT_FLOAT_EQ(f.x, 696.0f);
  harness_->step(0.25, false);
  EXPECT_FLOAT_EQ(f.y, static_cast<float>(354.0f + std::cos(0.5) * 5 * 0.5)) << "not on a stopped frame";
  // The stopped quarter second did not count: the phase goes on from 0.5 to 0.5 + 2 x 0.5 = 1.5,
  // not 2.0. The bob is an offset from the resting 354, not added to the last y.
  harness_->step(0.5);
  EXPECT_FLOAT_EQ(f.y, static_cast<float>(354.0f + std::cos(1.5) * 5 * 0.5));
  EXPECT_FLOAT_EQ(sprite_of(standing).y, 362.0f) << "a figure that does not float stands still";
}

}  // namespace sprite_figure_test
