// The floor controller's fixture with what its floor events read: traps of
// each class (with an action skill, an effect, removal or reveal after the
// event), stackable items, the passives of kinds 13 and 70, the battle texts
// of the events and a configuration chosen per test.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../data/game_fixture.h"
#include "battle/scene/event_collector.h"
#include "battle/unit/unit_fixture.h"
#include "data/inventory.h"
#include "data/passive_set.h"
#include "scene_fixture.h"
#include "support/battle_texts.h"

namespace events_fixture {

using namespace scene_fixture;

// Trap records: kind 3 unless named otherwise; class (+20), action skill
// (+24), effect (+28) and byte +71 as the name says.
constexpr int32_t kPlainTrap = 0x01000601;      // class 0, nothing else
constexpr int32_t kActionTrap = 0x01000602;     // class 0, action skill kTrapAction
constexpr int32_t kSkillTrap = 0x01000603;      // class 1
constexpr int32_t kExitTrap = 0x01000604;       // class 2
constexpr int32_t kShownExitTrap = 0x01000605;  // class 3
constexpr int32_t kZoneTrap = 0x01000606;       // kind 4, class 0, action skill kTrapAction
constexpr int32_t kRemovedTrap = 0x01000607;    // class 0, +71 bit 0x02
constexpr int32_t kInactiveTrap = 0x01000608;   // class 0, +71 bit 0x08
constexpr int32_t kTrapAction = 0x10000700;
constexpr int32_t kTrapMotion = 0x23000007;  // the motion kTrapAction shows
// A stackable item (kind 6).
constexpr int32_t kHerb = 0x01000506;

// Passives granted through the player's own set: kind 13 with a value, kind 70 naming the herb.
constexpr int32_t kBendNone = 0x24300001;   // kind 13, 0.0
constexpr int32_t kBendDown = 0x24300002;   // kind 13, -1.0
constexpr int32_t kBendUp = 0x24300003;     // kind 13, 1.0
constexpr int32_t kBendMore = 0x24300004;   // kind 13, 3.0
constexpr int32_t kHerbTakes = 0x24300005;  // kind 70, the herb
constexpr int32_t kHeldPassive = 0x24000007;

constexpr int32_t kRescue = static_cast<int32_t>(0x80000008u);
constexpr int32_t kExitNext = static_cast<int32_t>(0x80000001u);

inline data_test::record_t trap_row(int32_t id, int32_t kind, int32_t trap_class, int32_t action = 0,
                                    int32_t effect = 0, uint8_t byte71 = 0) {
  using L = plovik::data::unit_layout;
  data_test::record_t r = place_row(id, kind, 1, 0, byte71);
  r.set(L::weapon_mask_or_price, trap_class)
      .set(L::stack_limit_or_weapon_kind, action)
      .set(L::initial_stack, effect);
  return r;
}

class EventsTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    if (HasFatalFailure()) return;
    add_unit_rows({trap_row(kPlainTrap, 3, 0), trap_row(kActionTrap, 3, 0, kTrapAction),
                   trap_row(kSkillTrap, 3, 1), trap_row(kExitTrap, 3, 2), trap_row(kShownExitTrap, 3, 3),
                   trap_row(kZoneTrap, 4, 0, kTrapAction), trap_row(kRemovedTrap, 3, 0, 0, 0, 0x02),
                   trap_row(kInactiveTrap, 3, 0, 0, 0, 0x08),
                   place_row(kHerb, 6).set(data::unit_layout::stack_limit_or_weapon_kind, 9)});
    using unit_fixture::passive_row;
    file("btPassive", data_test::fld0(std::vector<data_test::record_t>{
                          passive_row(kBendNone, 13, 0, 0.0f), passive_row(kBendDown, 13, 0, -1.0f),
                          passive_row(kBendUp, 13, 0, 1.0f), passive_row(kBendMore, 13, 0, 3.0f),
                          passive_row(kHerbTakes, 70, kHerb)}));
    file("btSkill", data_test::fld0(std::vector<data_test::record_t>{
                        unit_fixture::skill_row(unit_fixture::kSkillA, 0),
                        unit_fixture::skill_row(kTrapAction, 0).set(data::skill_layout::value8, kTrapMotion)}));
    configure({});
    data::bag_for_write().reset(15);
    battle::presentation_table().present_action = [this](plovik::Interface::interface_t&, int32_t motion,
                                                         battle::unit::unit_t& unit) {
      actions_.push_back(unit.id());
      if (on_action_) on_action_();
      return screen_->wait_time(motion == kTrapMotion ? 0.25 : 0.0);
    };
  }
  void TearDown() override {
    data::bag_for_write().reset(15);
    SceneTest::TearDown();
  }

  // The configuration's values; the tables are mounted again, so the player
  // is made anew over the new records and the texts put back.
  void configure(std::map<size_t, game_test::config_value_t> values) {
    set_config(std::move(values));
    remove_player();
    player_ = put_player_unit(kPlayerCell);
    test_support::set_battle_texts({
        {0,
         {{15, {"(no body)"}},
          {34, {"NextTitle"}},
          {35, {""}},
          {38, {"RescueTitle"}},
          {39, {"RescueBody"}},
          {42, {"Leave by %s?"}},
          {43, {"ShownBody"}},
          {183, {"CannotMove"}},
          {184, {"HeldFast"}}}},
        {1, {{kHerb, {"Herb"}}, {kPlainTrap, {"Pit"}}, {kShownExitTrap, {"Stairs"}}}},
        {2,
         {{15, {"got <item>"}},
          {143, {"found <item>"}},
          {145, {"trap <trap>", "snap <trap>"}},
          {146, {"zone <trap>"}},
          {149, {"saved by <item>"}},
          {150, {"quiet <trap>"}},
          {175, {"exit?"}},
          {215, {"rescue?"}},
          {158, {"<unit> is bound"}},
          {159, {"<unit> is asleep"}}}},
    });
  }

  void grant(int32_t id) {
    data::add_condition(player_->own_passives_mut(), id, 0, 5.0);
    player_->refresh();
  }

  // A floor object of the record on the cell (a trap's code when given).
  std::shared_ptr<battle::unit::lower_t> lay(int32_t race, grid_point_t at, int32_t code = 0) {
    auto made = put_object(race, at);
    if (code != 0) std::static_pointer_cast<battle::unit::ltrap_t>(made)->no = code;
    return made;
  }
  static area_t cell_area(grid_point_t at) { return {at.x, at.y, at.x + 1, at.y + 1}; }

  // The player walked over `cells` (oldest first) and stands on its cell;
  // the sequence starts over.
  void walked_over(std::initializer_list<grid_point_t> cells) {
    main().visited_cells.clear();
    for (grid_point_t at : cells) main().visited_cells.push_back({cell_area(at), 1});
    main().after_step = 0;
    main().after_queue.reset();
    mode_->step_state = -1;
  }

  // Runs a trap's event outside the sequence, with the messages played as the sequence plays them.
  main_t::event_result_t spring(battle::unit::lower_t& trap) {
    battle::event_collector_t messages(*mode_, *screen_);
    auto result = main().trap_event(static_cast<battle::unit::ltrap_t&>(trap), *player_, messages, true);
    messages.play_after(result.node);
    messages.append_wait(result.node);
    return result;
  }

  // The arguments of every record of that name, in order.
  std::vector<std::string> calls(const std::string& name) const { return screen_->calls(name); }
  bool logged(const std::string& part) const {
    for (const std::string& line : calls("log_unless"))
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  int32_t herbs() const {
    int32_t n = 0;
    for (const data::item_t& item : data::bag()) n += item.id == kHerb ? item.count() : 0;
    return n;
  }
  void carry_herbs(int32_t count) {
    data::item_t herb(kHerb, 2);
    herb.set_count(count);
    data::bag_for_write().insert(herb);
  }

  std::vector<uint32_t> actions_;
  std::function<void()> on_action_;
};

}  // namespace events_fixture
