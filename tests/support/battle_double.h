// A battle system and battle services that record what reaches them, and a
// scope that installs them as the current floor's battle (or none).
//
// The doubles are made and destroyed only in battle_double.cpp: their
// out-of-line destructors keep the tables of every mocked call there, so a
// test compiles the machinery of just the calls it expects.
#pragma once

#include <gmock/gmock.h>

#include "battle/battle_holder.h"
#include "battle/battle_services.h"

namespace test_support {

class battle_system_double_t : public plovik::battle::system_t {
 public:
  battle_system_double_t();
  ~battle_system_double_t() override;

  MOCK_METHOD(int32_t, count_enemies, (), (override));
  MOCK_METHOD(bool, is_stay_enemy, (), (override));
  MOCK_METHOD(bool, is_boss_alive, (), (override));
  MOCK_METHOD(std::optional<plovik::battle::unit_place_t>, player_place, (), (override));
  MOCK_METHOD(bool, load_stratum, (bool), (override));
  MOCK_METHOD(bool, load_raw_stratum, (int32_t, const char*, bool), (override));
  MOCK_METHOD(int32_t, get_opposite_dir, (int32_t, int32_t, int32_t), (override));
  MOCK_METHOD(bool, set_player, (int32_t, int32_t, int32_t, int32_t), (override));
  MOCK_METHOD(bool, add_any_unit, (int32_t, int32_t, int32_t, int32_t, int32_t, int32_t), (override));
  MOCK_METHOD(bool, add_select_item, (int32_t, int32_t), (override));
  MOCK_METHOD(bool, add_initial_enemy, (int32_t, int32_t), (override));
  MOCK_METHOD(bool, add_initial_stop, (), (override));
  MOCK_METHOD(void, add_initial_stop_sp, (int32_t), (override));
  MOCK_METHOD(bool, add_initial_trap, (bool, bool), (override));
  MOCK_METHOD(bool, add_initial_item, (bool), (override));
  MOCK_METHOD(int32_t, add_reward_item, (int32_t, int32_t, int32_t, int32_t, float), (override));
  MOCK_METHOD(void, popup_kotodama, (int32_t, bool), (override));
  MOCK_METHOD(int32_t, popup_youkon, (int32_t, bool), (override));
  MOCK_METHOD(bool, look_player, (float), (override));
  MOCK_METHOD(bool, look_boss, (int32_t, (const std::array<float, 9>&)), (override));
  MOCK_METHOD(void, preload, (int32_t), (override));
  MOCK_METHOD(void, refresh_mp, (), (override));
  MOCK_METHOD(bool, rot_items, (), (override));
  MOCK_METHOD(void, start, (), (override));
  MOCK_METHOD(void, run, (), (override));
  MOCK_METHOD(bool, switch_active_player, (int32_t), (override));
};

class battle_services_double_t : public plovik::battle::services_t {
 public:
  battle_services_double_t();
  ~battle_services_double_t() override;

  MOCK_METHOD(int32_t, init_floor, (int32_t, int32_t, int32_t, bool), (override));
  MOCK_METHOD(bool, next_floor, (bool, bool, bool), (override));
  MOCK_METHOD(const char*, get_floor_name, (int32_t), (override));
  MOCK_METHOD(const char*, get_floor_name_ex, (int32_t), (override));
  MOCK_METHOD(int32_t, find_entry_floor_serial, (int32_t), (override));
  MOCK_METHOD(int32_t, find_boss_floor_serial, (int32_t), (override));
  MOCK_METHOD(int32_t, get_terrain, (int32_t), (override));
  MOCK_METHOD(int32_t, get_floor_no, (int32_t), (override));
  MOCK_METHOD(int32_t, get_floor_level, (int32_t), (override));
  MOCK_METHOD(bool, is_accel_hungry, (int32_t), (override));
  MOCK_METHOD(bool, initialize, (bool, bool), (override));
  MOCK_METHOD(void, mark_initialized, (), (override));
  MOCK_METHOD(bool, restore_data, (), (override));
  MOCK_METHOD(void, raise_process, (plovik::battle::battle_process_t&), (override));
  MOCK_METHOD(const char*, key_text, (int32_t, int32_t), (override));
  MOCK_METHOD(bool, is_operation_guide, (), (override));
  MOCK_METHOD(void, set_operation_guide, (bool, float, double), (override));
  MOCK_METHOD(const char*, control_text, (int32_t, int32_t, bool, int32_t), (override));
};

// Installs the services double for the scope and, with a floor, a battle
// process owning a system double. Leaves no battle and the default services.
class scoped_battle_t {
 public:
  explicit scoped_battle_t(bool with_floor);
  ~scoped_battle_t();
  scoped_battle_t(const scoped_battle_t&) = delete;
  scoped_battle_t& operator=(const scoped_battle_t&) = delete;

  ::testing::NiceMock<battle_services_double_t> services;
  // Owned by the battle process; null without a floor.
  ::testing::StrictMock<battle_system_double_t>* system = nullptr;
};

}  // namespace test_support
