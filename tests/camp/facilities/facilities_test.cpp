/*
 * Exercises the camp's facilities on a recorded screen: which commands each one lists, what it
 * leaves in the script variables when it ends, which class a camp kind opens and how the shortcut
 * list comes up. The facilities are built directly or through the makers, then either listed
 * against a floor_io_t or taken through run and finish. Permissions, script variables and sounds
 * live in the fixture, so cases in a loop share them and each round sets or clears what it depends
 * on.
 */
#include "camp/facilities/facilities.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "../facility_fixture.h"
#include "camp/config/shortcuts_menu.h"
#include "camp/menus/command_menu.h"

namespace facilities_test {

using namespace camp_test;

constexpr unsigned long kWhite = camp::kCommandWhite;
constexpr unsigned long kYellow = camp::kCommandYellow;

// One row as list_commands reports it. The defaulted comparison covers all three members, so a row
// with the right id but the wrong colour still fails.
struct listed_t {
  int32_t id;
  bool enabled;
  unsigned long colour;
  friend bool operator==(const listed_t&, const listed_t&) = default;
};
// Lets googletest print rows in a failed comparison. The stream goes back to decimal after the
// colour, because a vector's rows share one stream and the next id, say 47, would otherwise come
// out as 2f.
std::ostream& operator<<(std::ostream& os, const listed_t& r) {
  return os << "{" << r.id << ", " << r.enabled << ", " << std::hex << r.colour << std::dec << "}";
}

// Collects the rows in the order the callback receives them, so comparing the result with a table
// checks order and count as well as content.
std::vector<listed_t> listed(camp::command_facilitator_t& facility, camp::io_t& io, bool several_valets) {
  std::vector<listed_t> out;
  facility.list_commands(io, several_valets, [&](int32_t id, bool enabled, unsigned long colour) {
    out.push_back({id, enabled, colour});
  });
  return out;
}

class Facilities : public facility_fixture_t {};

TEST_F(Facilities, EachFacilityListsItsCommandsWithTheGreyRulesInAndOutOfBattle) {
  struct case_t {
    const char* name;
    // A factory and not a finished object, so that the facility is built inside the loop, after
    // that case's permissions are in place.
    std::function<std::shared_ptr<camp::command_facilitator_t>()> make;
    bool battle, restricted, several_valets, may_save, may_load, underfoot_item;
    std::vector<listed_t> rows;
  };
  // The inner lambda copies from_battle, since the outer call has returned by the time the factory
  // runs.
  auto camp_at = [](bool from_battle) { return [=] { return std::make_shared<camp::camp_t>(from_battle); }; };
  // A greyed command stays in the list with enabled false and its colour unchanged, as 55 and 54
  // show when saving and loading are forbidden. The two battle cases differ in four inputs at
  // once: 49 becomes enabled, 51 and 78 go grey, 95 stands where 71 stood and 56 where 55 stood. A
  // failure in the second one therefore doesn't tell by itself which input caused it.
  const std::vector<case_t> cases = {
      {"camp, save and load allowed",
       camp_at(false),
       false,
       false,
       false,
       true,
       true,
       false,
       {{47, true, kWhite}, {71, true, kWhite}, {86, true, kWhite}, {55, true, kWhite}, {54, true, kWhite}}},
      {"camp, save and load forbidden",
       camp_at(false),
       false,
       false,
       false,
       false,
       false,
       false,
       {{47, true, kWhite},
        {71, true, kWhite},
        {86, true, kWhite},
        {55, false, kWhite},
        {54, false, kWhite}}},
      {"battle, nothing underfoot",
       camp_at(true),
       true,
       false,
       false,
       true,
       true,
       false,
       {{47, true, kWhite},
        {49, false, kWhite},
        {50, true, kWhite},
        {51, true, kWhite},
        {78, true, kWhite},
        {71, true, kWhite},
        {86, true, kWhite},
        {55, true, kWhite}}},
      {"battle, restricted floor, item underfoot, no saving",
       camp_at(true),
       true,
       true,
       true,
       false,
       true,
       true,
       {{47, true, kWhite},
        {49, true, kWhite},
        {50, true, kWhite},
        {51, false, kWhite},
        {78, false, kWhite},
        {95, false, kWhite},
        {86, true, kWhite},
        {56, true, kWhite}}},
      {"shop, money",
       [] { return std::make_shared<camp::shop_t>(std::vector<int32_t>{}, 0); },
       false,
       false,
       false,
       true,
       true,
       false,
       {{59, true, kYellow}, {60, true, kYellow}, {48, true, kWhite}, {57, true, kWhite}}},
      {"shop, exchange",
       [] { return std::make_shared<camp::shop_t>(std::vector<int32_t>{}, 2); },
       false,
       false,
       false,
       true,
       true,
       false,
       {{66, true, kYellow}, {48, true, kWhite}, {57, true, kWhite}}},
      {"refinery",
       [] { return std::make_shared<camp::refinery_t>(); },
       false,
       false,
       false,
       true,
       true,
       false,
       {{58, true, kYellow}, {60, true, kYellow}, {48, true, kWhite}, {57, true, kWhite}}},
      {"storage",
       [] { return std::make_shared<camp::storage_t>(); },
       false,
       false,
       false,
       true,
       true,
       false,
       {{61, true, kYellow}, {62, true, kYellow}, {48, true, kWhite}, {57, true, kWhite}}},
      {"delivery",
       [] { return std::make_shared<camp::delivery_t>(); },
       false,
       false,
       false,
       true,
       true,
       false,
       {{63, true, kYellow}, {48, true, kWhite}, {57, true, kWhite}}},
      {"barn",
       [] { return std::make_shared<camp::barn_t>(); },
       false,
       false,
       false,
       true,
       true,
       false,
       {{67, true, kYellow},
        {72, true, kYellow},
        {79, true, kYellow},
        {68, true, kYellow},
        {57, true, kWhite}}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    floor_io_t io;
    io.battle = c.battle;
    io.restricted = c.restricted;
    // A single id is enough to make something lie underfoot; otherwise the lists stay as
    // floor_io_t starts them.
    if (c.underfoot_item) io.lying.object_skills = {7};
    // Both permissions belong to the fixture and outlast a round, so every case writes them, even
    // where its facility lists no save or load command.
    may_save = c.may_save;
    may_load = c.may_load;
    auto facility = c.make();
    EXPECT_EQ(listed(*facility, io, c.several_valets), c.rows);
  }
}

TEST_F(Facilities, TheCampKeepsWhatLiesUnderfootUntilCleared) {
  camp::camp_t camp(true);
  EXPECT_EQ(camp.underfoot_lists(), nullptr);
  floor_io_t io;
  io.battle = true;
  io.lying.object_skills = {0x30000001};
  // Called for its side effect: listing the commands is what makes the camp take over the lists
  // from io, so the rows are dropped here.
  listed(camp, io, false);
  ASSERT_NE(camp.underfoot_lists(), nullptr);
  EXPECT_EQ(camp.underfoot_lists()->object_skills, std::vector<int32_t>{0x30000001});
  camp.clear_underfoot();
  EXPECT_EQ(camp.underfoot_lists(), nullptr);
}

TEST_F(Facilities, FacilitiesOpenedByTheScriptHandTheirResultBackWhenTheCampEnds) {
  struct case_t {
    const char* name;
    std::function<std::shared_ptr<camp::facilitator_t>()> make;
    // Empty means that no variable may be written at all, which differs from a written 0.
    std::optional<int32_t> result;
  };
  auto shop = [](bool bought, bool sold) {
    return [=] {
      // The flags are set by hand in place of a real purchase or sale, so only the step from flags
      // to result is tested.
      auto made = std::make_shared<camp::shop_t>(std::vector<int32_t>{}, 0);
      made->bought = bought;
      made->sold = sold;
      return made;
    };
  };
  auto refinery = [](bool refined) {
    return [=] {
      auto made = std::make_shared<camp::refinery_t>();
      made->refined = refined;
      return made;
    };
  };
  // The shop's result adds 1 for bought and 2 for sold, so both give 3. Doing nothing still writes
  // 0, while the camp of the floor writes nothing.
  const std::vector<case_t> cases = {
      {"camp left", [] { return std::make_shared<camp::camp_t>(false); }, 0},
      {"camp of the floor", [] { return std::make_shared<camp::camp_t>(true); }, std::nullopt},
      {"shop, nothing", shop(false, false), 0},
      {"shop, bought", shop(true, false), 1},
      {"shop, sold", shop(false, true), 2},
      {"shop, both", shop(true, true), 3},
      {"refinery, nothing", refinery(false), 0},
      {"refinery, refined", refinery(true), 1},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // A Result left by the previous case would fail the check made before finish.
    vars.clear();
    auto facility = c.make();
    ASSERT_NE(run(facility), nullptr);
    EXPECT_TRUE(vars.empty());  // written at the end, not before
    finish(facility);
    // Comparing the whole map also rules out any variable besides Result.
    if (c.result)
      EXPECT_EQ(vars, (std::map<std::string, int32_t>{{"Result", *c.result}}));
    else
      EXPECT_TRUE(vars.empty());
  }
}

TEST_F(Facilities, TheScriptsCampKindsOpenTheirFacilities) {
  // Kinds 2 and 6 both open shop_t. The loop compares classes only, so it can't tell these two
  // shops apart by what they trade in.
  const std::vector<std::pair<int32_t, const std::type_info*>> kinds = {
      {1, &typeid(camp::camp_t)},    {2, &typeid(camp::shop_t)},     {3, &typeid(camp::refinery_t)},
      {4, &typeid(camp::storage_t)}, {5, &typeid(camp::delivery_t)}, {6, &typeid(camp::shop_t)},
      {7, &typeid(camp::barn_t)},
  };
  for (const auto& [kind, type] : kinds) {
    SCOPED_TRACE(kind);
    // Gives up the process of the round before, so that the facility found running below belongs
    // to this kind.
    camp::release_process_body();
    ASSERT_TRUE(camp::open_facility(kind, {}));
    camp::system_t* running = camp::running_system();
    ASSERT_NE(running, nullptr);
    // typeid of the dereferenced pointer names the object's exact class; a class derived from the
    // expected one would fail.
    EXPECT_EQ(typeid(*running->facilitator), *type);
    EXPECT_NE(running->status_viewer, nullptr);
    EXPECT_NE(running->money_viewer, nullptr);
    // Stops the test on an empty stack, where back() would be undefined. The entries are weak,
    // hence the lock before the cast.
    ASSERT_FALSE(camp::camp_menu_stack().empty());
    EXPECT_NE(std::dynamic_pointer_cast<camp::command_menu_t>(camp::camp_menu_stack().back().lock()),
              nullptr);
  }
  camp::release_process_body();
  EXPECT_EQ(std::dynamic_pointer_cast<camp::shop_t>(camp::facility_makers().shop({}, 2))->currency_kind,
            camp::kCurrencyKotodama);
  // 8 is one past the last kind in the table and must be refused by the return value.
  EXPECT_FALSE(camp::open_facility(8, {}));
}

TEST_F(Facilities, TheShortcutFacilityOpensTheShortcutListOrRefuses) {
  auto facility = std::make_shared<camp::shortcut_t>(false, 4);
  EXPECT_FALSE(facility->from_script);
  // An opener that answers false stands for a list that can't open; the refusal must then be heard
  // as se003.
  camp::shortcut_list_opener() = [](camp::system_t&, int32_t) { return false; };
  // Empties the record of sounds, so the next call reports only what run plays.
  heard();
  run(facility);
  EXPECT_EQ(heard(), std::vector<std::string>{"se003"});

  // Starts at a value no case passes, so an opener that is never called can't look like success.
  int32_t argument = -1;
  camp::shortcut_list_opener() = [&](camp::system_t&, int32_t given) {
    argument = given;
    return true;
  };
  run(std::make_shared<camp::shortcut_t>(true, 9));
  EXPECT_EQ(argument, 9);
  EXPECT_EQ(heard(), std::vector<std::string>{});

  // The camp's own opener: the shortcut list as the first menu, on the slot given.
  camp::register_facilities();
  // Slot 3 must arrive as the list's pending row, and without the refusal sound.
  run(std::make_shared<camp::shortcut_t>(false, 3));
  ASSERT_FALSE(camp::camp_menu_stack().empty());
  auto list = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::camp_menu_stack().back().lock());
  ASSERT_NE(list, nullptr);
  EXPECT_NE(dynamic_cast<camp::shortcuts_menu_t::plugin_t*>(list->plugin.get()), nullptr);
  EXPECT_EQ(list->widget->pending_row, 3);
  EXPECT_EQ(heard(), std::vector<std::string>{});
  // Gives up the test's own share in the list, as the menu stack holds only weak references.
  list.reset();

  // It lists no commands, so no command menu can stand on it.
  ASSERT_NE(system, nullptr);
  // The constructor itself must throw, so no half-made command menu is left behind. The empty
  // chain means that no parent menu is involved.
  EXPECT_THROW(plovik::pre_shared::make_pre_shared<camp::command_menu_t>(*system, camp::chain_t{}),
               std::invalid_argument);
}

}  // namespace
