// A camp running one of the real facilities: battle texts for the commands
// and their explanations, system flags and script variables the test sets,
// and a game state whose floor the test lays out.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "camp/facilities/facilities.h"
#include "camp/menus/command_menu.h"
#include "options_fixture.h"

namespace camp_test {

namespace camp = plovik::camp;

// The game state of a floor: what lies underfoot, the floor's restriction
// and the valets, as the test sets them.
struct floor_io_t : plovik::data::io_t {
  bool in_battle() override { return battle; }
  bool floor_flag() override { return restricted; }
  void underfoot(camp::underfoot_t& out) override { out = lying; }
  int32_t battle_valet_count() override { return valets; }

  bool battle = false;
  bool restricted = false;
  int32_t valets = 0;
  camp::underfoot_t lying;
};

class facility_fixture_t : public options_fixture_t {
 protected:
  void SetUp() override {
    options_fixture_t::SetUp();
    test_support::set_battle_texts({
        {0,
         {{44, {"Yes, quit"}},
          {45, {"Suspend?"}},
          {46, {"Suspended"}},
          {47, {"Items"}},
          {54, {"Load"}},
          {55, {"Save", "save help"}},
          {57, {"Back"}},
          {71, {"Party"}},
          {80, {"Keys"}},
          {85, {"Battle"}},
          {86, {"Options"}}}},
        {3, {{47, {"no items"}}, {55, {"saving is forbidden"}}}},
    });
    camp::register_facilities();
    camp::services().system_flag = [this](int32_t flag) { return flag == 0 ? may_load : may_save; };
    camp::services().set_script_var = [this](const char* name, int32_t value) { vars[name] = value; };
  }

  // Runs `facility` as the camp; its command menu, if it made one.
  std::shared_ptr<camp::command_menu_t> run(const std::shared_ptr<camp::facilitator_t>& facility) {
    command.reset();
    camp::release_process_body();
    if (!camp::run_facility(facility)) return nullptr;
    system = camp::running_system();
    if (!system || camp::camp_menu_stack().empty()) return nullptr;
    return std::dynamic_pointer_cast<camp::command_menu_t>(camp::camp_menu_stack().back().lock());
  }
  // Ends the camp and lets its facility go.
  template <class F>
  void finish(std::shared_ptr<F>& facility) {
    camp::release_process_body();
    facility.reset();
  }

  bool may_load = true;
  bool may_save = true;
  std::map<std::string, int32_t> vars;
};

}  // namespace camp_test
