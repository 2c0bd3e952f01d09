// The sample's game data as the content compiler wrote it, read back through
// the game's own readers and rows: the writer and the readers agree on every
// table's layout and on the two documents.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "battle/key_config.h"
#include "camp/config/key_binding_edits.h"
#include "camp/config/key_config_menu.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/bt_image.h"
#include "data/data_io.h"
#include "data/inventory.h"
#include "data/item.h"
#include "data/queries.h"
#include "data/records.h"
#include "data/tables.h"
#include "party_rows_fixture.h"
#include "platform/base/text_codec.h"

#ifdef OSTRAWEN_GAME_FOLDER

namespace sample_data_test {

namespace data = plovik::data;

class SampleData : public game_rows_test::GameRowsTest {
 protected:
  // Every table the content compiler made, in place of the fixture's.
  void mount_sample() {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(OSTRAWEN_GAME_FOLDER) / "data")) {
      const std::string name = entry.path().stem().string();
      if (name.rfind("bt", 0) != 0) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      file(name, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    mount();
    data::reset_all();
  }
  static std::string sjis(const char* utf8) { return platform::utf8_to_cp932(utf8); }
};

TEST_F(SampleData, TablesReadBackThroughTheGameReaders) {
  mount_sample();
  const data::unit_record_t spear = data::find_unit_record(0x03000002);
  ASSERT_TRUE(spear);
  EXPECT_EQ(spear.type(), 7);
  EXPECT_EQ(spear.stack_limit_or_weapon_kind(), 0x02);
  EXPECT_EQ(data::unit_item_flags(spear), 0x09u);
  EXPECT_FLOAT_EQ(spear.base(0), 9.0f);
  const data::unit_record_t shizuku = data::find_unit_record(0x00000102);
  ASSERT_TRUE(shizuku);
  EXPECT_EQ(shizuku.valet_min_level(), 3);
  EXPECT_EQ(shizuku.lower_level_cap(), 35);
  EXPECT_EQ(shizuku.higher_level_cap(), 60);
  // Level n needs the n-th row's experience; past the table no level is reached.
  EXPECT_EQ(data::level_exp(2), 10);
  EXPECT_EQ(data::level_exp(5), 100);
  EXPECT_EQ(data::level_exp(60), 17700);
  EXPECT_EQ(data::level_exp(61), INT32_MAX);
  EXPECT_EQ(data::records<data::shop_record_t>(data::table_id::shop).size(), 2u);
  EXPECT_EQ(data::find_exchange_record(1).item(1), 0x04000002);
  EXPECT_EQ(data::find_skill_record(0x10000002).param(0), 20);
  EXPECT_FLOAT_EQ(data::find_grow_record(0x00000202).by_level(0), 3.0);
  const data::image_entry_t icons = data::find_image_entry(1013);
  ASSERT_TRUE(icons);
  EXPECT_EQ(icons.file(), "battle\\bt_icons16");
  EXPECT_FLOAT_EQ(icons.right() - icons.left(), 20.0f) << "the cell the lists read the sheet with";
}

// Each race that names its own figure (category 0x21FFFFFF) has a figure row,
// a trap's an effect figure of an indicator or marker id, and a sprite row's figure
// file is in the game folder: "UNIT\CHnnn" as
// sprite/unit/chnnn.spr, number -1 the floor objects' sprite/battle/item.spr.
TEST_F(SampleData, EveryOwnFigureHasItsRowAndItsSprite) {
  mount_sample();
  int own = 0;
  for (const data::unit_record_t race : data::records<data::unit_record_t>(data::table_id::unit)) {
    if (race.category() != static_cast<int32_t>(0x21FFFFFF)) continue;
    ++own;
    const data::actor_record_t figure = data::find_actor_record(race.id());
    ASSERT_TRUE(figure) << "no figure row for the race 0x" << std::hex << race.id();
    EXPECT_GT(figure.scale(), 0.0f);
    if (figure.figure_kind() == 'E') {
      // The traps stand as their indicator effects (ids 469 to 479) or
      // their field markers (ids 691 to 694).
      const int32_t id = figure.sprite();
      EXPECT_TRUE((id >= 469 && id <= 479) || (id >= 691 && id <= 694)) << "race 0x" << std::hex << race.id();
      continue;
    }
    EXPECT_EQ(figure.figure_kind(), 'S');
    char file[32];
    if (figure.sprite() < 0)
      std::snprintf(file, sizeof file, "sprite/battle/item.spr");
    else
      std::snprintf(file, sizeof file, "sprite/unit/ch%03d.spr", figure.sprite());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(OSTRAWEN_GAME_FOLDER) / file)) << file;
  }
  // The player, three valets, four enemies, three traps and the stairs.
  EXPECT_EQ(own, 12);
}

TEST_F(SampleData, DocumentsKeepTheirMarkersAndVariants) {
  mount_sample();
  EXPECT_EQ(plovik::battle::config_int(163, -1), 50);
  EXPECT_TRUE(plovik::battle::config().verify());
  EXPECT_EQ(plovik::battle::config_int(0, -1), 20);
  EXPECT_EQ(plovik::battle::text(1, 0x00000101).to_std_string(), sjis("ヒナタ"));
  EXPECT_EQ(plovik::battle::text_item(1, 0x03000001, 1).to_std_string(), sjis("樫で削った木の剣"));
  EXPECT_EQ(plovik::battle::text_item(0, 143, 4).to_std_string(), sjis("未識別の%s"));
  EXPECT_EQ(count_lines("btText"), 0u) << "no complaint about the texts";
}

TEST_F(SampleData, TheRowsReachTheSampleValetsAndItems) {
  mount_sample();
  EXPECT_EQ(run("return BTL_AddValet(0x102) and BTL_GetValetLevel(0x102)"), "3");
  EXPECT_EQ(run("BTL_AddValet(0x101) return BTL_GetValetYourikiRankSkill(0x101, 1)"),
            std::to_string(0x10000002));
  EXPECT_EQ(run("return BTL_GetYoukonLimit() .. ':' .. DAT_GetItemLimit()"), "999:20");
  EXPECT_EQ(run("return _DAT_GetSelectItemStackLimit(0x02000002) .. ':' .. "
                "_DAT_GetSelectItemStackInit(0x02000002)"),
            "20:3");
  ASSERT_EQ(run("return _DAT_MakeItem(0x05000001, 1, 0, 0x10)"), "true");
  const std::string name = run("return _DAT_GetSelectItemLongName()");
  EXPECT_NE(name.find(sjis("銀の指輪")), std::string::npos) << platform::cp932_to_utf8(name);
}

TEST_F(SampleData, EveryActionOfTheKeyListsAndEveryDefaultKeyHasItsTexts) {
  mount_sample();
  namespace battle = plovik::battle;
  const battle::key_config_t defaults;
  for (int32_t device : {1, 2}) {
    for (int32_t action : plovik::camp::listed_actions(device)) {
      EXPECT_FALSE(battle::text(4, action).empty()) << "the name of action " << action;
      EXPECT_FALSE(battle::text_item(4, action, 1).empty()) << "the help of action " << action;
      if (plovik::camp::has_binding(defaults, device, action)) {
        EXPECT_FALSE(defaults.key_text(action, device).empty())
            << "device " << device << " action " << action;
      }
    }
  }
  for (int32_t id : {25, 57, 80, 81, 82, 83, 84, 85, 86, 87, 88, 90})
    EXPECT_FALSE(battle::text(0, id).empty()) << id;
  for (int32_t id : {334, 335, 336, 338, 339})
    EXPECT_TRUE(battle::format_conversions_match(battle::text(0, id).c_str(), "s")) << id;
  EXPECT_EQ(count_lines("btText"), 0u);
}

// What the camp's lists and panels show of the sample's items: each kind its
// own icon (code 0 is the empty cell the lists align rows with), every good
// of the shop named, and the status panel naming what the player wears.
TEST_F(SampleData, ItemsShowTheirKindsIconAndTheirNames) {
  mount_sample();
  struct case_t {
    int32_t id;
    int32_t icon;
  };
  const case_t cases[] = {{0x02000001, 0x04}, {0x02000002, 0x05}, {0x02000003, 0x06},
                          {0x03000001, 0x01}, {0x04000001, 0x02}, {0x05000001, 0x03}};
  for (const case_t& c : cases) {
    EXPECT_EQ(GetImageTableValue(c.id), c.icon) << std::hex << c.id;
    data::item_t item(c.id, 0);
    char code[8];
    std::snprintf(code, sizeof code, "{%02x}", static_cast<unsigned>(c.icon));
    EXPECT_EQ(item.short_text(true, true).to_std_string().rfind(code, 0), 0u) << std::hex << c.id;
  }
  // The shop makes its goods as new pieces, identified or not by their
  // records: none may show as an unknown item.
  for (const data::shop_record_t& record : data::records<data::shop_record_t>(data::table_id::shop)) {
    for (int slot = 0; slot < 4; ++slot) {
      if (record.item(slot) == 0) continue;
      data::item_t good(data::find_unit_record(record.item(slot)), 0);
      EXPECT_TRUE(good.is_identified()) << std::hex << record.item(slot);
      EXPECT_EQ(good.short_text(false, false).to_std_string().find(sjis("？？？")), std::string::npos)
          << std::hex << record.item(slot);
    }
  }
  // The refinery and the build-up submenu share their step text: it must
  // read right for a companion too, not only for a weapon.
  const std::string step = plovik::battle::text(0, 162).to_std_string();
  EXPECT_TRUE(plovik::battle::format_conversions_match(step, "i")) << platform::cp932_to_utf8(step);
  EXPECT_EQ(step.find(sjis("鍛")), std::string::npos) << platform::cp932_to_utf8(step);
}

TEST_F(SampleData, TheStatusPanelNamesWhatThePlayerWears) {
  mount_sample();
  ASSERT_EQ(run("BTL_EnterPlayer(0x0A) _BTL_SetActivePlayer(0x0A) "
                "local held = DAT_GetItemCount() "
                "for _, id in ipairs({0x03000001, 0x05000001}) do "
                "  if not (_DAT_MakeItem(id, 1, 0, 0x10) and DAT_CanAddItem() == 0 and DAT_AddItem()) then "
                "    return 'not added' end "
                "end "
                "for i = 1, 2 do "
                "  if not (DAT_SelectItem(held + i) and DAT_CanEquip(0x0A) == 0) then return 'not worn' end "
                "  DAT_Equip(0x0A) "
                "end "
                "DAT_UnselectItem() return 'worn'"),
            "worn");
  data::io_t io;
  plovik::camp::status_display_t shown;
  io.player_status(shown, nullptr, 0, 0);
  EXPECT_EQ(shown.weapon.to_std_string(), sjis("木の剣"));
  EXPECT_TRUE(shown.protector.empty());
  EXPECT_EQ(shown.accessory.to_std_string(), sjis("銀の指輪"));

  // The refinery's preview of the sword two levels up: its name, then the gain.
  const data::item_t* sword = nullptr;
  for (const data::item_t& entry : data::bag())
    if (entry.id == 0x03000001) sword = &entry;
  ASSERT_NE(sword, nullptr);
  data::item_t raised = *sword;
  raised.set_level(sword->level() + 2);
  io.player_status(shown, &raised, 1, 0x6AB5FF);
  const std::string weapon = shown.weapon.to_std_string();
  EXPECT_EQ(weapon.rfind(sjis("木の剣"), 0), 0u) << platform::cp932_to_utf8(weapon);
  EXPECT_NE(weapon.find("+2"), std::string::npos) << platform::cp932_to_utf8(weapon);
}

}  // namespace sample_data_test

#endif
