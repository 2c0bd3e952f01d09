// Top-level menus on the recording device: a menu double that logs its
// messages and decides, a listener that logs what it is told, and the
// registry, the listeners and the process stack left empty after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/frame/process.h"
#include "menu/menu.h"
#include "menu2/toolkit_fixture.h"
#include "system/toplevel/toplevel_layer.h"
#include "system/toplevel/toplevel_listeners.h"
#include "system/toplevel/toplevel_menu.h"

namespace toplevel_test {

// What a listener heard: (opened, interrupted) and whom it was for.
struct heard_t {
  bool opened;
  bool interrupted;
  int who;
  bool operator==(const heard_t&) const = default;
};

inline std::vector<heard_t>& heard() {
  static std::vector<heard_t> log;
  return log;
}

// Listener keys: small numbers standing for cores, never dereferenced.
inline plovik::core::core_t* core(int n) { return reinterpret_cast<plovik::core::core_t*>(intptr_t{n}); }
inline int who(plovik::core::core_t* c) { return static_cast<int>(reinterpret_cast<intptr_t>(c)); }

inline void record(bool opened, bool interrupted, plovik::core::core_t* c, int value) {
  EXPECT_EQ(value, 0);
  heard().push_back({opened, interrupted, who(c)});
}

struct test_menu_t : toplevel_menu_ex {
  test_menu_t(bool system_menu, toplevel_kind_t kind, std::string name, std::vector<std::string>* log)
      : toplevel_menu_ex(system_menu, kind), name(std::move(name)), log(log) {}
  bool on_message(HWND, UINT message, WPARAM, LPARAM lparam) override {
    if (message == kToplevelTick) step = *reinterpret_cast<const double*>(lparam);
    if (log) log->push_back(name + ":" + std::to_string(message));
    if (on_tick && message == kToplevelTick) on_tick(*this);
    return takes.count(message) == 0;
  }
  void on_decide(menu2::CMenu2&, bool decided, const menu2::cell_t*) override {
    if (log) log->push_back(name + (decided ? ":decided" : ":cancelled"));
  }
  std::string name;
  std::vector<std::string>* log;
  std::set<UINT> takes;
  double step = -1.0;
  std::function<void(test_menu_t&)> on_tick;
};

class toplevel_fixture_t : public toolkit_test::toolkit_fixture_t {
 protected:
  void SetUp() override {
    toolkit_fixture_t::SetUp();
    open_device();
    const int32_t zero[16] = {};
    CMenu::SetLayoutRecord(zero);
    heard().clear();
    clear_toplevel_listeners();
    ASSERT_EQ(toplevel_menu_count(), 0u);
    ASSERT_EQ(CProcess::Count(), 0u);
  }
  void TearDown() override {
    close_all_toplevel_menus();
    clear_toplevel_listeners();
    EXPECT_EQ(find_toplevel(), nullptr) << "the layer outlived its menus";
    toolkit_fixture_t::TearDown();
  }

  // A menu made and registered; the registry owns it.
  std::weak_ptr<test_menu_t> open(const std::string& name, bool system_menu = true,
                                  toplevel_kind_t kind = toplevel_kind_t::other) {
    auto menu = std::make_shared<test_menu_t>(system_menu, kind, name, &messages);
    register_toplevel_menu(menu);
    return menu;
  }

  static std::vector<std::string> registered() {
    std::vector<std::string> names;
    for (const auto& menu : toplevel_menus()) names.push_back(static_cast<test_menu_t&>(*menu).name);
    return names;
  }

  std::vector<std::string> messages;
};

}  // namespace toplevel_test
