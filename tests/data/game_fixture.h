// A small master-data set for the game-state tests: items of every type with
// the flag bits the rules read, two characters, conditions, two floors with
// level ranges and drop rows for the append properties, and a configuration.
// Tests change the rows before mount_game(); the game state is reset around
// every test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <variant>
#include <vector>

#include "data/battle/btConfig.h"
#include "data/game_state.h"
#include "support/data_fixture.h"
#include "plib/pdl.h"

namespace game_test {

using data_test::fld0;
using data_test::record_t;

// Items.
constexpr int32_t kPotion = 0x02000001;      // type 6, stack 3, always identified
constexpr int32_t kHerb = 0x02000002;        // type 10, stack 99, always identified
constexpr int32_t kScroll = 0x02000003;      // type 11, stack 5, identified by chance
constexpr int32_t kOdd = 0x02000004;         // type 6, stack 0 (counts as 1), always identified
constexpr int32_t kSword = 0x03000001;       // weapon, category 0x01, one slot, always identified
constexpr int32_t kAxe = 0x03000002;         // weapon, category 0x02, two slots, always identified
constexpr int32_t kCursed = 0x03000003;      // weapon, category 0x01, sealing kind
constexpr int32_t kRare = 0x03000004;        // weapon, category 0x01, one slot, always a property, by chance
constexpr int32_t kShield = 0x04000001;      // protector, two slots, identified by chance
constexpr int32_t kArmor = 0x04000002;       // protector, one slot, always identified
constexpr int32_t kRing = 0x05000001;        // accessory, always identified
constexpr int32_t kCursedRing = 0x05000002;  // accessory, sealing kind
constexpr int32_t kMissing = 0x02000099;     // no record
// Characters: weapon category masks at +20.
constexpr int32_t kHero = 0x00000001;   // mask 0x01
constexpr int32_t kValet = 0x00000002;  // mask 0x03
constexpr int32_t kBrute = 0x00000003;  // mask 0x04
// Floors: level 10, weapon levels 3..7, protector levels 5..5.
constexpr int32_t kFloor = 0x0A000001;       // second key 0x25000002
constexpr int32_t kPlainFloor = 0x0A000002;  // second key 0x25000001: never seals
// Conditions.
constexpr int32_t kPoison = 0x24100001;
constexpr int32_t kSleep = 0x24100002;

// A btUnit record.
inline record_t unit_row(int32_t id, int32_t type, int32_t word24, uint32_t flags, float power = 0.0f,
                         int32_t word20 = 0) {
  using L = plovik::data::unit_layout;
  record_t r(L{}, id);
  r.set(L::type, type).set(L::weapon_mask_or_price, word20).set(L::stack_limit_or_weapon_kind, word24);
  r.set(L::base, power).set(L::item_flags, flags);
  return r;
}
// A btFloor record.
inline record_t floor_row(int32_t serial, int32_t level, int32_t second_key, int16_t wmin, int16_t wmax,
                          int16_t pmin, int16_t pmax) {
  using L = plovik::data::floor_layout;
  record_t r(L{}, serial);
  r.set(L::level, level).set(L::second_key, second_key);
  r.set(L::weapon_min, wmin).set(L::weapon_max, wmax).set(L::protector_min, pmin).set(L::protector_max, pmax);
  return r;
}
// A drop record with one rate segment over levels 1..99 (percent, constant).
inline record_t drop_row(int32_t id, int16_t percent) {
  using L = plovik::data::dropped_layout;
  record_t r(L{}, id);
  r.set(L::first_level, 1).set(L::last_level, 99).set(L::step, 1);
  r.set(L::segment_from_level, 1).set(L::segment_to_level, 99);
  r.set(L::segment_from_percent, percent).set(L::segment_to_percent, percent);
  return r;
}
// A btPassive row.
inline record_t passive_row(int32_t id, int32_t value, int32_t kind, int32_t target, uint8_t flags = 0,
                            int32_t required_skill = 0) {
  using L = plovik::data::passive_layout;
  record_t r(L{}, id);
  r.set(L::key, value).set(L::required_skill, required_skill).set(L::kind, kind).set(L::target, target);
  r.set(L::flags, flags);
  return r;
}
inline record_t condition_row(int32_t id, uint8_t flags42) {
  return record_t(plovik::data::condition_layout{}, id).set(plovik::data::condition_layout::flags42, flags42);
}

using config_value_t = std::variant<int32_t, double>;

// The configuration document: the marker at marker ids, the values set, 0
// elsewhere. A getter's own default applies only past the document's end, so
// the fixture writes the game's defaults explicitly (kDefaultConfig).
inline std::string config_document(const std::map<size_t, config_value_t>& values, size_t size = 210) {
  pdlWriter w(pdlWriter::array_root);
  for (size_t i = 0; i < size; ++i) {
    auto it = values.find(i);
    bool marker = false;
    for (uint32_t id : plovik::battle::kConfigMarkerIds) marker |= id == i;
    if (it != values.end()) {
      if (const int32_t* v = std::get_if<int32_t>(&it->second))
        w.put_int(*v);
      else
        w.put_double(std::get<double>(it->second));
    } else if (marker) {
      w.put_uint(plovik::battle::kConfigMarker);
    } else {
      w.put_int(0);
    }
  }
  return data_test::doc_bytes(w.finish());
}

// The defaults the game's getters name, for the ids these tests read.
inline std::map<size_t, config_value_t> default_config() {
  return {{0, 15},   {1, 50},   {2, 1},     {6, 99},   {7, 99},   {9, 99},    {36, 0.0}, {37, 0.0},
          {78, 1.0}, {79, 0.0}, {80, 99.0}, {81, 0.0}, {97, 1.0}, {162, 999}, {163, 50}};
}

class GameTest : public data_test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    plovik::data::game_state_hooks() = {};
    plovik::data::reset_all();
    units = {
        unit_row(kHero, 0, 0, 0, 0.0f, 0x01),
        unit_row(kValet, 0, 0, 0, 0.0f, 0x03),
        unit_row(kBrute, 0, 0, 0, 0.0f, 0x04),
        unit_row(kPotion, 6, 3, 0x01),
        unit_row(kHerb, 10, 99, 0x01),
        unit_row(kScroll, 11, 5, 0),
        unit_row(kOdd, 6, 0, 0x01),
        unit_row(kSword, 7, 0x01, 0x01, 1.0f),
        unit_row(kAxe, 7, 0x02, 0x01 | 0x08, 2.0f),
        unit_row(kCursed, 7, 0x01, 0x04, 0.0f),
        unit_row(kRare, 7, 0x01, 0x200, 0.0f),
        unit_row(kShield, 8, 0, 0x08, 0.0f),
        unit_row(kArmor, 8, 0, 0x01, 0.0f),
        unit_row(kRing, 9, 0, 0x01),
        unit_row(kCursedRing, 9, 0, 0x04),
    };
    floors = {floor_row(kFloor, 10, 0x25000002, 3, 7, 5, 5),
              floor_row(kPlainFloor, 10, 0x25000001, 3, 7, 5, 5)};
    conditions = {condition_row(kPoison, 0x40), condition_row(kSleep, 0x20)};
    passives = {passive_row(kPoison, 1, 40, 0), passive_row(kSleep, 1, 41, 0)};
    config = default_config();
  }
  void TearDown() override {
    plovik::data::game_state_hooks() = {};
    plovik::data::reset_all();
    DataTest::TearDown();
  }

  // Writes the tables and the configuration and mounts them.
  void mount_game() {
    file("btUnit", fld0(units));
    file("btFloor", fld0(floors));
    file("btDropped", fld0(drops));
    file("btPassive", fld0(passives));
    file("btCondition", fld0(conditions));
    file("btConfig", config_document(config));
    mount();
    plovik::data::reset_all();
  }

  // Pretends a battle floor runs (or not) for the identification roll.
  static void set_battle_floor(bool running) {
    plovik::data::game_state_hooks().battle_floor_running =
        running ? +[] { return true; } : static_cast<bool (*)()>(nullptr);
  }

  std::vector<record_t> units, floors, drops, passives, conditions;
  std::map<size_t, config_value_t> config;
};

}  // namespace game_test
