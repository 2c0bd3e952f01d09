// A battle to save on a 9 x 9 room loaded as the floor loader does (so the
// battle knows how its floor was made), with a recording screen, the scene
// loader stubbed out, and helpers that store a battle, restore a document
// into a battle made fresh for it, and read the document back.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/mode/battle_mode.h"
#include "battle/populate/floor_objects_fixture.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"
#include "data/game_document.h"
#include "data/game_state.h"
#include "plib/pdl.h"
#include "plib/pdl_rewrite.h"
#include "stratum/scene/scene_hook.h"

namespace battle_save_fixture {

using namespace floor_objects_fixture;
namespace battle = plovik::battle;

constexpr int32_t kRoomSize = 9;

class BattleSaveTest : public FloorObjectsTest {
 protected:
  void SetUp() override {
    FloorObjectsTest::SetUp();
    plovik::stratum::scene_loader() = [](auto&, const auto&, auto&, const plovik::stratum::scene_request_t&) {
      return false;  // the floor stands without its scene
    };
    ASSERT_TRUE(mode_->load_room(kRoomSize, kRoomSize, plovik::string_t("map\\save"), 2, true));
  }
  void TearDown() override {
    restored_.clear();
    plovik::data::result_section().reset();
    FloorObjectsTest::TearDown();
  }

  // ---- Units and floor objects of the saving battle ----

  std::shared_ptr<unit::player_unit_t> add_player(grid_point_t at, int32_t facing = 4) {
    const unit::unit_init_t init =
        unit::unit_init_t::from_args(mode_.get(), mode_->object_counter.get(), record(kPlayerRace), at.x,
                                     at.y, facing, unit::type_word::kPlayer, {1u, 2u, 3u, 4u});
    auto made = std::make_shared<unit::player_unit_t>(init);
    mode_->units[made->id()] = made;
    mode_->player_ref.reset();
    return made;
  }
  std::shared_ptr<unit::enemy_unit_t> add_enemy(grid_point_t at, int32_t facing = 2) {
    unit::unit_init_t init =
        unit::unit_init_t::from_args(mode_.get(), mode_->object_counter.get(), record(kEnemy), at.x, at.y,
                                     facing, unit::type_word::kOrdinary, {5u, 6u, 7u, 8u});
    init.made_new = true;
    init.start_level = 1;
    auto made = std::make_shared<unit::enemy_unit_t>(init);
    mode_->units[made->id()] = made;
    return made;
  }
  std::shared_ptr<unit::valet_unit_t> add_valet(grid_point_t at, uint32_t order) {
    unit::unit_init_t init =
        unit::unit_init_t::from_args(mode_.get(), mode_->object_counter.get(), record(kDoorShy), at.x, at.y,
                                     0, unit::type_word::kValet, {9u, 8u, 7u, 6u});
    init.valet_order = order;
    auto made = std::make_shared<unit::valet_unit_t>(init);
    mode_->units[made->id()] = made;
    mode_->add_valet(made);
    return made;
  }
  // `holder` grapples `held`, as the grapple rule leaves them.
  static void grapple(unit::unit_t& holder, unit::unit_t& held) {
    auto hug = std::make_shared<unit::hug_t>();
    hug->holder_id = holder.id();
    hug->held_id = held.id();
    hug->holder = std::static_pointer_cast<unit::unit_t>(holder.shared_from_this());
    hug->held = std::static_pointer_cast<unit::unit_t>(held.shared_from_this());
    hug->values = {3, -4};
    holder.hug = hug;
    held.hugged_by = hug;
  }

  // ---- Documents ----

  static std::vector<uint8_t> store(battle_t& battle) {
    pdlWriter writer(pdlWriter::object_root);
    EXPECT_TRUE(battle.store(writer));
    return writer.finish();
  }
  // A battle made fresh, as "BTL_RestoreData" makes it, with a recording screen.
  battle_t& fresh_battle() {
    restored_.push_back({make_mode(), new watching_screen_t()});
    restored_.back().battle->screen.reset(restored_.back().screen);
    return *restored_.back().battle;
  }
  watching_screen_t& screen_of_last() { return *restored_.back().screen; }
  static bool restore(battle_t& battle, const std::vector<uint8_t>& document) {
    const pdlValue root = pdl_decode_range(document, false);
    EXPECT_TRUE(root.is_object());
    return battle.restore(root);
  }
  // The document with its member `key` written by `put` (appended when
  // the document has none), or left out when `put` is empty.
  static std::vector<uint8_t> with_member(const std::vector<uint8_t>& document, const std::string& key,
                                          const std::function<void(pdlWriter&)>& put) {
    const pdlValue root = pdl_decode_range(document, false);
    pdlWriter out(pdlWriter::object_root);
    bool written = false;
    for (const char* name : kKeys) {
      if (name == key) {
        written = true;
        if (put) {
          out.put_string(name);
          put(out);
        }
        continue;
      }
      if (const pdlValue* value = root.find(name)) {
        out.put_string(name);
        pdl_rewrite(out, *value);
      }
    }
    if (!written && put) {
      out.put_string(key);
      put(out);
    }
    return out.finish();
  }
  static std::vector<uint8_t> without(const std::vector<uint8_t>& document, const std::string& key) {
    return with_member(document, key, {});
  }

  // The saved battle's keys in the order they are written.
  static constexpr const char* kKeys[] = {"turn",    "general", "gacnd", "alert",  "loss",  "hi",
                                          "radar",   "result",  "lyki",  "lyriki", "seeds", "reloc",
                                          "rlocate", "ritem",   "rtrap", "racq",   "rbomb", "renemy",
                                          "stratum", "marker",  "units", "lowers"};

  struct restored_t {
    std::shared_ptr<battle_t> battle;
    watching_screen_t* screen = nullptr;  // owned by the battle
  };
  std::vector<restored_t> restored_;
};

}  // namespace battle_save_fixture
