// A battle mode object on a headless engine host over tables written by the
// test (a game folder of its own), with the script integers and the battle's
// process handle emptied around each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/data_fixture.h"
#include "battle/battle_holder.h"
#include "battle/mode/battle_mode.h"
#include "battle/scenario_link.h"
#include "core/core_host.h"
#include "core/input/core_registry.h"
#include "core/layer3d/scene_services.h"
#include "data/backuped_resource.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/script_variables.h"
#include "framework/input/di_application.h"
#include "plib/pre_shared.h"
#include "stratum/scene/scene_hook.h"

namespace battle_test {

using mode_t = plovik::battle::system_t::implement_t;

// A floor or difficulty row as the tables hold them.
inline data_test::record_t floor_row(int32_t serial, uint8_t flags, int16_t x, int16_t z,
                                     const char* folder) {
  using L = plovik::data::floor_layout;
  data_test::record_t r(L{}, serial);
  r.set(L::flags, flags).set(L::first_size, x).set(L::second_size, z).set(L::folder, folder);
  return r;
}
inline data_test::record_t difficulty_row(int32_t id, uint8_t flag_byte) {
  using L = plovik::data::difficulty_layout;
  data_test::record_t r(L{}, id);
  r.set(L::flag_byte, flag_byte);
  return r;
}

// A model that only has to exist.
struct stub_model_t : plovik::core::layer3d::model_t {
  plovik::core::layer3d::animated_t* object() override { return nullptr; }
};

class BattleModeTest : public data_test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    plovik::core::reset_host();
    previous_devices_ = g_DIApplication;
    g_DIApplication = &devices_;
    plovik::input::core_registry().reset();
    plovik::data::ivalue_section().reset();
    previous_loader_ = plovik::stratum::scene_loader();
  }
  void TearDown() override {
    plovik::battle::battle_holder.reset();
    plovik::battle::scenario_table() = {};
    plovik::data::backup_script_state = nullptr;
    plovik::stratum::scene_loader() = previous_loader_;
    plovik::data::ivalue_section().reset();
    plovik::data::set_status(nullptr);
    plovik::data::set_dungeon(nullptr);
    plovik::input::core_registry().reset();
    g_DIApplication = previous_devices_;
    plovik::core::reset_host();
    DataTest::TearDown();
  }

  static std::shared_ptr<mode_t> make_mode(bool cancel_to_leave = false, bool mp_rose = false) {
    return plovik::pre_shared::make_pre_shared<mode_t>(cancel_to_leave, mp_rose);
  }
  // Script integers 6 to 11.
  static void set_variables(const int32_t (&values)[6]) {
    for (size_t i = 0; i < 6; ++i) plovik::data::set_ivalue(6 + i, values[i]);
  }

 private:
  DIApplication devices_;
  DIApplication* previous_devices_ = nullptr;
  plovik::stratum::scene_loader_t previous_loader_ = nullptr;
};

}  // namespace battle_test
