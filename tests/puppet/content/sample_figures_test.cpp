// The sample's figures as the content compiler put them in the game folder:
// every sprite figure the figure table names loads, shows its base motions
// in each of the five facings with cells to draw, and has every animation its
// motions play in all five facings; the figures' blob shadow picture loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../../framework/graphics/app_fixture.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/sprite/sprite.h"
#include "framework/graphics/sprite/sprite_definition.h"
#include "platform/base/path_map.h"
#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "puppet/body/implement.h"
#include "puppet/holder/make_holder.h"
#include "puppet/holder/sprite_holder.h"
#include "puppet/table/puppet_table.h"
#include "support/pak_mount.h"

#ifdef OSTRAWEN_GAME_FOLDER

namespace sample_figures_test {

namespace puppet = plovik::puppet;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The game folder's figure table, sprites and pictures, mounted as an archive
// beside the test program: the game's own path rules find them by the names
// the battle screen uses.
class SampleFigures : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override {
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    SetArchiveBaseFolder(nullptr);
    open(640, 480);
    const std::filesystem::path game(OSTRAWEN_GAME_FOLDER);
    std::vector<std::pair<std::string, std::string>> files = {
        {"data\\btPuppet.dat", read_file(game / "data" / "btPuppet.dat")},
        {"bmp\\battle\\shadow.png", read_file(game / "bmp" / "battle" / "shadow.png")}};
    for (const auto& file : std::filesystem::directory_iterator(game / "sprite" / "unit"))
      files.emplace_back("sprite\\unit\\" + file.path().filename().string(), read_file(file.path()));
    ASSERT_TRUE(test_support::mount_pak(home_.path() / "figures.pak", files));
    table_ = puppet::shared_puppet_table();
    ASSERT_NE(table_, nullptr);
  }
  void TearDown() override {
    table_.reset();
    UnmountPakArchives();
    d3dapp_test::app_fixture_t::TearDown();
  }

  // The sprite figures the table names (kind S, not the kind's defaults).
  std::vector<std::pair<puppet::name_t, const puppet::table_entry_t*>> sprite_figures() const {
    std::vector<std::pair<puppet::name_t, const puppet::table_entry_t*>> out;
    if (auto kind = table_->kinds.find('S'); kind != table_->kinds.end())
      for (const auto& [name, entry] : kind->second)
        if (!name.empty()) out.emplace_back(name, &entry);
    return out;
  }

  std::shared_ptr<puppet::puppet_table_t> table_;
};

// The animations the segments of an entry's motions play.
void add_animations(const puppet::table_entry_t& entry, std::set<std::string>& names) {
  for (const auto& [motion, definition] : entry.motions) {
    if (definition->source && definition->source->segments)
      for (const puppet::anime_part_t& part : *definition->source->segments)
        if (part.code & puppet::kSegmentName) names.insert(part.name.c_str());
    for (const auto& [time, part] : definition->segments)
      if (part.code & puppet::kSegmentName) names.insert(part.name.c_str());
  }
}

// The cells of a sprite's current frame.
size_t current_cells(const ISprite& sprite) {
  size_t cells = 0;
  for (const sprite_cell_t& cell : sprite.definition->cells)
    cells += static_cast<int32_t>(cell.frame) == sprite.current_frame;
  return cells;
}

TEST_F(SampleFigures, EveryFigureShowsItsBaseMotionsInEachFacing) {
  const auto figures = sprite_figures();
  ASSERT_FALSE(figures.empty());
  for (const auto& [name, entry] : figures) {
    SCOPED_TRACE(name.c_str());
    // Figures of kind s name their facings with two digits.
    EXPECT_EQ(entry->digit_mode, 1);
    // On disk too the game's name finds the file: a backslash is a folder,
    // and the case of the name does not matter.
    const std::wstring game_path = platform::game_path_from_os(OSTRAWEN_GAME_FOLDER "/sprite") + L"\\" +
                                   std::wstring(name.begin(), name.end()) + L".spr";
    EXPECT_TRUE(platform::resolve_path(game_path).exists);
    puppet::holder_recipe_t recipe;
    recipe.kind = 'S';
    recipe.name = name;
    recipe.digit_mode = entry->digit_mode;
    auto made = puppet::make_holder(recipe);
    auto* holder = dynamic_cast<puppet::sprite_t*>(made.get());
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->sprite, nullptr) << "the sprite did not load";
    ASSERT_NE(holder->sprite->definition->textures[0], nullptr) << "its picture did not load";
    for (const char* motion : {"STAND", "BASIC"}) {
      for (int digit = 0; digit < 5; ++digit) {
        // With the view's yaw at 0, facing (digit + 4) × 45° shows that
        // digit's cells unmirrored.
        holder->facing = static_cast<float>((digit + 4) * M_PI / 4);
        ASSERT_TRUE(holder->play(puppet::name_t(motion), false)) << motion << " facing " << digit;
        EXPECT_EQ(holder->direction_kind, 4) << motion;
        EXPECT_EQ(holder->direction, digit) << motion;
        EXPECT_FALSE(holder->side) << motion;
        EXPECT_EQ(std::string(holder->sprite->animation_name.c_str()),
                  std::string(motion) + "_0" + std::to_string(digit));
        EXPECT_GT(current_cells(*holder->sprite), 0u) << motion << " facing " << digit;
      }
      EXPECT_GT(holder->variant_length(puppet::name_t(motion)), 0.0) << motion;
    }
  }
}

TEST_F(SampleFigures, EveryAnimationTheTablePlaysHasItsFiveFacings) {
  std::set<std::string> defaults;
  if (auto kind = table_->kinds.find('S'); kind != table_->kinds.end())
    if (auto entry = kind->second.find(puppet::name_t("")); entry != kind->second.end())
      add_animations(entry->second, defaults);
  EXPECT_TRUE(defaults.count("STAND") && defaults.count("ATTACK0") && defaults.count("DEAD"));
  for (const auto& [name, entry] : sprite_figures()) {
    SCOPED_TRACE(name.c_str());
    std::set<std::string> animations = defaults;
    add_animations(*entry, animations);
    std::unique_ptr<ISprite> sprite(CreateSprite(name.c_str(), 1));
    ASSERT_NE(sprite, nullptr);
    for (const std::string& animation : animations)
      for (int digit = 0; digit < 5; ++digit) {
        const std::string variant = animation + "_0" + std::to_string(digit);
        const sprite_animation_t* found = sprite->GetAnimation(variant.c_str());
        ASSERT_NE(found, nullptr) << variant;
        EXPECT_GT(found->duration_ms, 0u) << variant;
        // Every frame it passes through has cells.
        ASSERT_TRUE(sprite->StartAnimation(found, kSpritePlaying, 0));
        for (uint32_t step = 0; step <= found->frame_count; ++step) {
          EXPECT_GT(current_cells(*sprite), 0u) << variant << " at step " << step;
          sprite->Advance(found->duration_ms / 1000.0 / std::max(found->frame_count, 1u));
        }
      }
  }
}

TEST_F(SampleFigures, EveryMotionOfTheTablePlaysOnItsFigures) {
  std::set<std::string> defaults;
  if (auto kind = table_->kinds.find('S'); kind != table_->kinds.end())
    if (auto entry = kind->second.find(puppet::name_t("")); entry != kind->second.end())
      for (const auto& [motion, definition] : entry->second.motions) defaults.insert(motion.c_str());
  for (const auto& [name, entry] : sprite_figures()) {
    SCOPED_TRACE(name.c_str());
    auto body = std::make_shared<puppet::implement_t>(nullptr, 'S', name, 1.0f, false);
    // Standing is what a figure does when nothing is asked of it.
    ASSERT_NE(body->motion.running, nullptr);
    auto* holder = dynamic_cast<puppet::sprite_t*>(body->holder.get());
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->sprite, nullptr);
    EXPECT_EQ(std::string(holder->sprite->animation_name.c_str()).rfind("STAND_0", 0), 0u);

    std::set<std::string> motions = defaults;
    for (const auto& [motion, definition] : entry->motions) motions.insert(motion.c_str());
    for (const std::string& motion : motions) {
      EXPECT_TRUE(body->play_direct(puppet::name_t(motion.c_str()), false, 0)) << motion;
      body->step_motion(0.05);
    }
    // The attack's marks lie inside it, in order: the blow lands, the targets
    // react, the user is free no later than the motion ends.
    const puppet::motion_timing* attack = body->timing_of(puppet::name_t("ATTACK0"));
    ASSERT_NE(attack, nullptr);
    EXPECT_TRUE(attack->marked);
    EXPECT_GT(attack->time_l, 0.0);
    EXPECT_LE(attack->time_l, attack->time_h);
    EXPECT_LE(attack->time_h, attack->time_d);
    EXPECT_LE(attack->time_d, attack->total);
    EXPECT_TRUE(std::isfinite(attack->total));
    // The recoil is marked, so the screen plays it for its own length.
    const puppet::motion_timing* damage = body->timing_of(puppet::name_t("DAMAGE"));
    ASSERT_NE(damage, nullptr);
    EXPECT_TRUE(damage->marked);
    EXPECT_GT(damage->total, damage->time_h);
    // Death ends on a held frame, in a time the screen can wait for.
    const double dead = body->motion_length(puppet::name_t("DEAD"));
    EXPECT_GT(dead, 0.0);
    EXPECT_TRUE(std::isfinite(dead));
  }
}

TEST_F(SampleFigures, TheBlobShadowIsASoftDisc) {
  D3DTexture* texture = nullptr;
  ASSERT_EQ(LoadD3DTexture(GetResourcePath(RESOURCE_FOLDER::PICTURE, "battle\\shadow"), &texture, 0,
                           D3DFMT_UNKNOWN, D3DPOOL_MANAGED),
            S_OK);
  ASSERT_NE(texture, nullptr);
  EXPECT_NE(texture->texture, nullptr);
  EXPECT_EQ(texture->used_width, 64);
  EXPECT_EQ(texture->used_height, 64);
  // Dark in the middle, fading to nothing at the rim and beyond.
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->texture2d()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  const auto alpha = [&locked](int x, int y) {
    return static_cast<const uint8_t*>(locked.pBits)[y * locked.Pitch + x * 4 + 3];
  };
  EXPECT_GT(alpha(32, 32), 240);
  EXPECT_GT(alpha(32, 16), 60);
  EXPECT_LT(alpha(32, 16), alpha(32, 32));
  EXPECT_LT(alpha(32, 3), alpha(32, 16));
  EXPECT_EQ(alpha(0, 0), 0);
  texture->texture2d()->UnlockRect(0);
  texture->Release();
}

}  // namespace sample_figures_test

#endif  // OSTRAWEN_GAME_FOLDER
