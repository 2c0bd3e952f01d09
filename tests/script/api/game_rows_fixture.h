// A Lua state with the game's script rows, and the game data they touch
// (result, delivery list, variables, characters, dungeon set-up) left
// empty after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data/game_state.h"
#include "data/inventory.h"
#include "data/queries.h"
#include "data/script_variables.h"
#include "script/api/game_functions.h"
#include "support/script_runner.h"

namespace test_support {

class game_rows_test_t : public ::testing::Test {
 protected:
  void TearDown() override {
    namespace data = plovik::data;
    data::result_section().reset();
    data::delivery_section().reset();
    data::ivalue_section().reset();
    data::existing_players().reset();
    data::battle_bytes().clear();
    data::floor_context() = data::floor_context_t{};
  }
  std::string run(const std::string& code) { return script_.run(code); }

  // The rows join every Lua state opened after this.
  bool registered_ = (plovik::script_api::register_game_functions(), true);
  script_runner_t script_;
};

}  // namespace test_support
