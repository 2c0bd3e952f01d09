// A camp over the recording device: a test facility whose first menu is the
// command menu, test menus that open children and answer decisions with a
// chosen close action, a battle link whose game-state interface the test
// chooses, and processes to stand on the stack.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../menu2/menu2_fixture.h"
#include "app/frame/process.h"
#include "battle/camp_link.h"
#include "camp/camp_entry.h"
#include "camp/camp_services.h"
#include "camp/facilities/facilitator.h"
#include "camp/menus/menu_node.h"
#include "camp/system.h"
#include "core/process/process_body.h"
#include "data/data_io.h"
#include "plib/pre_shared.h"
#include "widget/menu/menu.h"

namespace camp_test {

using plovik::camp::chain_t;
using plovik::camp::handles_t;
using plovik::camp::menu_node_t;
using plovik::camp::system_t;
using plovik::camp::widget_t;

// A list of `rows` rows whose values are their indices; deciding a row
// performs `next_code`.
class test_menu_t : public menu_node_t {
 public:
  // The rows and the command flag are set before build(), which reads the row count. The call
  // reaches this class's own build, so a new menu starts with builds at 1, and setting fail_build
  // can only affect later builds.
  test_menu_t(const std::shared_ptr<test_menu_t>& self, system_t& system, const chain_t& chain, int rows,
              bool command = false, bool two_columns = false)
      : menu_node_t(self, system, chain), rows(rows), two_columns(two_columns) {
    is_command_menu = command;
    build();
  }

  // A failing build is still counted, but returns without making a menu.
  void build() override {
    ++builds;
    if (fail_build) return;
    make_menu(20, {100, 100}, 5, 200, two_columns, [this](widget_t& w) {
      for (int i = 0; i < rows; ++i) w.add_item("row" + std::to_string(i), any::CAny(i));
    });
  }
  void decide(menu2::CMenu2Item&, const any::CAny& value, plovik::inputter::state_t& input, bool) override {
    // Logged before close, so the decision is on record whatever next_code does to the menu.
    decided.push_back(static_cast<int>(value.int64_value()));
    close(input, next_code);
  }
  void cursor_moved(const any::CAny* value, handles_t& handles) override {
    // A null value, meaning no row to show, is logged as -1.
    shown.push_back(value ? static_cast<int>(value->int64_value()) : -1);
    auto handle = std::make_shared<int>(value ? static_cast<int>(value->int64_value()) : -1);
    // Only a weak copy is kept; ownership goes to the handles list, so a test can see from
    // last_handle when the menu lets its row viewer go.
    last_handle = handle;
    handles.push_back(handle);
  }

  int rows;
  bool two_columns;
  bool fail_build = false;
  int builds = 0;
  int next_code = 0;
  std::vector<int> decided;
  std::vector<int> shown;
  std::weak_ptr<void> last_handle;
};

struct test_facility_t : plovik::camp::command_facilitator_t {
  void open(system_t& system) override {
    // The throw stands for a first menu that cannot be made; command then stays empty.
    if (fail) throw std::runtime_error("no first menu");
    command = plovik::pre_shared::make_pre_shared<test_menu_t>(system, chain_t{}, 3, true);
  }
  void list_commands(plovik::camp::io_t&, bool, const add_fn&) override {}
  ~test_facility_t() override {
    // The count goes through a pointer because it is read after the facility itself is gone.
    if (released) ++*released;
  }

  bool fail = false;
  int* released = nullptr;
  // Weak, so that holding the facility does not keep its first menu alive.
  std::weak_ptr<test_menu_t> command;
};

// A game-state interface that says a battle runs.
struct battle_io_t : plovik::data::io_t {
  bool in_battle() override { return true; }
};

// The two answers are independent, which lets a test have a battle that runs but gives no
// interface.
struct battle_link_t : plovik::battle::camp_link_t {
  bool battle_running() override { return running; }
  std::shared_ptr<plovik::camp::io_t> camp_io() override { return io; }
  bool running = false;
  std::shared_ptr<plovik::camp::io_t> io;
};

struct test_process_t : CProcess {
  explicit test_process_t(const char* name) : CProcess(name) {}
  bool Update(double step) override {
    // The step is recorded before the callback, so an update that throws still shows up in
    // updates.
    updates.push_back(step);
    if (on_update) on_update();
    return true;
  }
  std::vector<double> updates;
  std::function<void()> on_update;
};

class camp_fixture_t : public menu2_test::menu2_fixture_t {
 protected:
  void SetUp() override {
    menu2_fixture_t::SetUp();
    open_device();
    auto& h = plovik::core::host();
    h.pause_inactive = [] { return false; };
    h.toplevel_menu_count = [] { return size_t{0}; };
    h.poll_devices = [] {};
    // Installed by address; TearDown takes it out again before the fixture and its link are
    // destroyed.
    plovik::battle::install_camp_link(&link);
  }

  void TearDown() override {
    // The camp ends first, while the processes, services and link it may still use exist. An
    // advancer refers to a process underneath, so the processes are destroyed only afterwards.
    plovik::camp::release_process_body();
    plovik::camp::camp_menu_stack().clear();
    processes.clear();
    plovik::camp::services() = plovik::camp::services_t();
    plovik::camp::facility_makers() = plovik::camp::facility_makers_t();
    plovik::battle::install_camp_link(nullptr);
    menu2_fixture_t::TearDown();
  }

  test_process_t* push_process(const char* name) {
    // Constructing the process puts it on top of the process stack and destroying it takes it off.
    // The fixture owns it, so the returned pointer is good only until its entry in processes is
    // removed.
    processes.push_back(std::make_unique<test_process_t>(name));
    return processes.back().get();
  }

  // Starts a camp for a new test facility; the running system.
  system_t* start(bool keep_scenario = false, bool from_script = true) {
    facility = std::make_shared<test_facility_t>();
    facility->released = &facilities_released;
    // Both flags are set before the run, since the camp chooses the process to keep running while
    // it starts.
    facility->keep_scenario = keep_scenario;
    facility->from_script = from_script;
    if (!plovik::camp::run_facility(facility)) return nullptr;
    return plovik::camp::running_system();
  }

  // Opens a child of `parent` with `rows` rows.
  std::shared_ptr<test_menu_t> child_of(test_menu_t& parent, int rows = 4) {
    std::shared_ptr<test_menu_t> made;
    plovik::inputter::state_t input;
    input.accept_input = true;
    // The factory's result is also copied to made, which stays null if the factory is not called.
    // The returned pointer is an extra owner: a test must drop it before it can see the menu
    // expire.
    parent.open_child(input, [&](const chain_t& chain) {
      made = plovik::pre_shared::make_pre_shared<test_menu_t>(*parent.system, chain, rows);
      return made;
    });
    return made;
  }

  battle_link_t link;
  std::shared_ptr<test_facility_t> facility;
  int facilities_released = 0;
  std::vector<std::unique_ptr<test_process_t>> processes;
};

}  // namespace camp_test
