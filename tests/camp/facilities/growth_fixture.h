// A camp for the youkon menus: the options fixture's recorded battle screen
// and sounds, a valet of our own in the valet map with the pool, the money
// and the youkon configuration the test sets, and the youkon table's calls
// recorded in place of the figures.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "../options_fixture.h"
#include "camp/facilities/youkon_menus.h"
#include "data/battle/btConfig.h"
#include "data/game_state.h"
#include "data/script_variables.h"
#include "data/valet.h"
#include "data/youkon.h"
#include "plib/pre_shared.h"

namespace camp_test {

// Serves both as the key in the valet map and as the key of the name "Kuro" in the texts.
constexpr int32_t kKuro = 0x00000321;

class growth_fixture_t : public options_fixture_t {
 protected:
  // One recorded call for a youkon figure. with_values keeps a null pointer apart from four real
  // zeros, since both leave the array all zero.
  struct figure_call_t {
    int32_t valet, index;
    std::array<int32_t, 4> values;
    bool with_values;
    int32_t change;
    friend bool operator==(const figure_call_t&, const figure_call_t&) = default;
  };

  // The data is reset before the base fixture builds on it; texts and configuration follow the
  // base. A derived fixture that replaces either must do so after this call.
  void SetUp() override {
    plovik::data::reset_all();
    options_fixture_t::SetUp();
    test_support::set_battle_texts(growth_texts());
    set_config(999, 50, 10);
    // The recorder captures this, so it must not outlive the fixture; TearDown removes it first.
    plovik::camp::youkon_figure() = [this](plovik::camp::system_t&, int32_t valet, int32_t index,
                                           const int32_t* values, int32_t change) {
      std::array<int32_t, 4> copied{};
      // Copies the four numbers at once, so the record doesn't depend on how long the caller keeps
      // its array. A non-null pointer must reach at least four values.
      if (values) copied = {values[0], values[1], values[2], values[3]};
      figures.push_back({valet, index, copied, values != nullptr, change});
      // Answers a non-null object holding the index, so callers get something to keep without a
      // figure being drawn.
      return std::make_shared<int>(index);
    };
  }
  void TearDown() override {
    plovik::camp::youkon_figure() = nullptr;
    options_fixture_t::TearDown();
    plovik::battle::reset_config();
    plovik::data::reset_all();
  }

  // Texts under 0 are the numbered screen texts, those under 1 are names by id. Where an entry has
  // two strings, the second is its help text. Returned by value, so a derived fixture can add to
  // its copy.
  static test_support::battle_texts_t growth_texts() {
    return {{0,
             {{23, {"+5"}},
              {24, {"-5"}},
              {57, {"Back", "back help"}},
              {72, {"Youkon"}},
              {73, {"OK"}},
              {74, {"Return", "return help"}},
              {75, {"Distribute", "distribute help"}},
              {154, {"Too little money"}},
              {175, {"No valets"}},
              {204, {"Whose youkon?"}},
              {207, {"Give youkon to %s?"}},
              {208, {"Take youkon back from %s?"}},
              {209, {"%s gained youkon"}},
              {210, {"%s returned all youkon"}},
              {213, {"No youkon to return"}},
              {214, {"The pool is short"}},
              {215, {"The cap is reached"}},
              {216, {"Nothing pending here"}},
              {217, {"Nothing to take"}},
              {218, {"Nothing pending"}},
              {246, {"Fire"}},
              {247, {"Wind"}},
              {248, {"Earth"}}}},
            {1, {{kKuro, {"Kuro"}}}}};
  }

  // Pool limit (162), a valet's cap (163) and the money per point (164).
  static void set_config(int32_t pool_limit, int32_t cap, int32_t cost) {
    auto& config = plovik::battle::config();
    // Replaces the whole table with 210 zeros, indices 0 to 209, before filling three. Other
    // values set earlier are lost, so they must be set after this call.
    config.values = std::make_unique<std::vector<any::CAny>>(210, any::CAny(0));
    (*config.values)[162] = any::CAny(pool_limit);
    (*config.values)[163] = any::CAny(cap);
    (*config.values)[164] = any::CAny(cost);
  }

  // Writes the id, level and youkon only; a test that needs other fields must set them itself.
  static void put_valet(std::array<int32_t, 4> youkon, int32_t id = kKuro) {
    auto& valet = plovik::data::valet_section().for_write()[id];
    valet.unit_id = id;
    valet.level = 5;
    valet.youkon = youkon;
  }
  // Sets the party's pool and the money together; a test that changes one has to pass the other
  // again.
  static void set_purse(int32_t pool, int32_t money) {
    plovik::data::set_ivalue(plovik::data::kPartyYoukon, pool);
    plovik::data::set_ivalue(plovik::data::kMoney, money);
  }
  static std::array<int32_t, 4> youkon_of(int32_t id = kKuro) { return plovik::data::valet_youkon_values(id); }
  static int32_t pool() { return plovik::data::get_ivalue(plovik::data::kPartyYoukon); }
  static int32_t money() { return plovik::data::get_ivalue(plovik::data::kMoney); }

  // The camp sounds heard since the last call, in a fixed order.
  static std::vector<std::string> sounds() {
    // The order comes from this list, not from the playing, and a repeated sound counts once:
    // se004, se001, se001 gives se001, se004.
    std::vector<std::string> names;
    for (const char* name : {"se001", "se002", "se003", "se004", "se087", "ef098"})
      if (!ClaimSoundName(name)) names.push_back(name);
    // Also drops sounds outside the six names, which thus go unreported.
    ClearSoundNames();
    return names;
  }

  // Opens a menu of type T below the command menu.
  template <class T, class... Args>
  std::shared_ptr<T> open_below_command(Args... args) {
    // Filled from inside the factory to keep the type T, and still null if open_child never calls
    // it.
    std::shared_ptr<T> made;
    plovik::inputter::state_t input;
    input.accept_input = true;
    command->open_child(input, [&](const chain_t& chain) {
      made = plovik::pre_shared::make_pre_shared<T>(*system, chain, args...);
      return made;
    });
    return made;
  }

  // Grows in call order. Googletest builds a new fixture for each test, so it starts empty, but a
  // test with several steps must clear it itself.
  std::vector<figure_call_t> figures;
};

}  // namespace camp_test
