// Enemies for the unit tests: made new at a start level or restored from
// "npc" bytes, over the units' master data plus a race that never carries a
// random item and a configuration written by the test.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "../../data/game_fixture.h"
#include "battle/unit/enemy_unit.h"
#include "data/battle/btConfig.h"
#include "plib/pdl.h"
#include "unit_fixture.h"

namespace enemy_fixture {

using namespace unit_fixture;
namespace unit = plovik::battle::unit;
namespace data = plovik::data;

constexpr uint32_t kOrdinary = unit::type_word::kOrdinary;
constexpr uint32_t kBoss = unit::type_word::kBoss;
constexpr int32_t kPlainRace = race_of_kind(1);
constexpr int32_t kConsumable = race_of_kind(6);  // an item of type 6
constexpr int32_t kWeapon = race_of_kind(7);      // an item of type 7: equipment
constexpr int32_t kNoItemRace = 0x01000100;       // +70 bit 0x80: never a random item

class EnemyTest : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    std::vector<record_t> units;
    for (int32_t kind : kUnitKinds) units.push_back(unit_row(kind));
    record_t no_item = unit_row(1);
    no_item.set(data::unit_layout::id, kNoItemRace).set(data::unit_layout::flags, uint8_t{0x80}, 2);
    units.push_back(no_item);
    file("btUnit", fld0(units));
    set_config({});
  }

  // The configuration: the values given, 0 elsewhere but for the defaults
  // of the ids the enemy reads (pinch 0.1 to 0.4, speed 2).
  void set_config(std::map<size_t, game_test::config_value_t> values) {
    values.try_emplace(26, 0.1);
    values.try_emplace(27, 0.4);
    values.try_emplace(24, 0.2);
    values.try_emplace(75, 2);
    values.try_emplace(97, 1.0);
    file("btConfig", game_test::config_document(values));
    mount();
    data::reset_all_tables();
    plovik::battle::reset_config();
  }

  unit::unit_init_t init_for(int32_t race, uint32_t type) {
    return unit::unit_init_t::from_args(mode_.get(), mode_->object_counter.get(),
                                        data::find_unit_record(race), 2, 3, 4, type, {1u, 2u, 3u, 4u});
  }
  std::shared_ptr<unit::enemy_unit_t> make_enemy(int32_t race = kPlainRace, uint32_t type = kOrdinary,
                                                 int32_t start_level = 1) {
    unit::unit_init_t init = init_for(race, type);
    init.made_new = true;
    init.start_level = start_level;
    return std::make_shared<unit::enemy_unit_t>(init);
  }
  std::shared_ptr<unit::enemy_unit_t> restore_enemy(std::vector<uint8_t> bytes, int32_t race = kPlainRace,
                                                    uint32_t type = kOrdinary) {
    unit::unit_init_t init = init_for(race, type);
    init.made_new = false;
    init.start_level = INT32_MIN;
    init.enemy_bytes = std::move(bytes);
    return std::make_shared<unit::enemy_unit_t>(init);
  }

  // The "npc" bytes the enemy saves.
  static std::vector<uint8_t> saved_npc(unit::enemy_unit_t& enemy) {
    pdlWriter w(pdlWriter::object_root);
    enemy.save(w);
    const std::vector<uint8_t> document = w.finish();
    const pdlValue root = pdl_decode_range(document, false);
    const pdlValue* npc = root.find("npc");
    EXPECT_NE(npc, nullptr);
    if (!npc) return {};
    const pdl_binary_t block = pdl_get_binary(*npc);
    EXPECT_TRUE(block.ok);
    return std::vector<uint8_t>(block.begin, block.end);
  }
};

}  // namespace enemy_fixture
