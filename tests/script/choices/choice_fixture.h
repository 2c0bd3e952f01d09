// The choice menu and the links over the list-menu fixture: the scenario's
// decision state fresh per test, a services double that records sounds and
// backlog entries, and held keys the menu's shortcut check reads.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../../menu/list_menu_fixture.h"
#include "script/choices/choice_replay.h"
#include "script/choices/scenario_link.h"
#include "script/choices/select_menu.h"
#include "script/host/script_vars.h"
#include "script/message/read_history.h"
#include "script/message_window_services.h"
#include "script/scenario_state.h"
#include "script/scene/scene.h"
#include "script/voice_services.h"
#include "support/log_lines.h"
#include "support/temp_folder.h"

namespace choice_test {

// One double implements both service interfaces, so a test finds the sounds and the backlog
// entries of a decision in one object. Calls are appended in order, and tests compare whole
// vectors, so an extra call fails as well as a missing one.
class recording_services_t : public message_window_services_t, public voice_services_t {
 public:
  void PlaySound(const char* name) override { sounds.emplace_back(name); }
  // The views are copied into strings because the text they point at may be gone by the time a
  // test looks at the record.
  void BacklogAddEntry(std::string_view name, std::string_view text) override {
    backlog.emplace_back(std::string(name), std::string(text));
  }
  bool BacklogOpen() override { return backlog_open; }
  std::vector<std::string> sounds;
  std::vector<std::pair<std::string, std::string>> backlog;
  bool backlog_open = false;
};

// All of this is state shared by the whole program and outlives a test. It is put back before and
// after each test, and also between the cases of a loop that runs several decisions in one test.
inline void reset_decisions() {
  ChoiceState() = choice_state_t{};
  LinkState() = link_state_t{};
  ChoiceReplay() = choice_replay_t{};
  Scenario() = ScenarioRunState{};
  LocalScriptVars().clear();
}

class ChoiceFixture : public list_menu_test::list_menu_fixture_t {
 protected:
  void SetUp() override {
    list_menu_fixture_t::SetUp();
    reset_decisions();
    // The placement test relies on this height: a menu row is 1.2 times it, cut to a whole number,
    // so 24.
    MessageFontHeight = 20;
    SceneRect = {0, 0, 1280, 720};
    SetMessageWindowServices(&services);
    SetVoiceServices(&services);
    history_path = (folder / "choices.dat").wstring();
    SetHistoryPaths(nullptr, history_path.c_str());
    held_keys().clear();
    SelectMenuInput() = {[](int32_t key) { return held_keys().count(key) > 0; }, [] { return true; }};
    // A move is only recorded. The position in `at` stays where the test put it, so a second arrow
    // key starts from the same point again.
    LinkInput() = {[] { return pointer_state().active; }, [] { return pointer_state().at; },
                   [](int32_t x, int32_t y) {
                     pointer_state().moves.push_back({x, y});
                   }};
    pointer_state() = {};
    LocalScriptVars().clear();
  }
  void TearDown() override {
    ClearLinks();
    RemoveSceneObjects(nullptr);
    reset_decisions();
    SelectMenuInput() = DefaultSelectMenuInput();
    LinkInput() = DefaultLinkInput();
    // The services are a member of this fixture, so the global pointers must be cleared before the
    // fixture is destroyed.
    SetMessageWindowServices(nullptr);
    SetVoiceServices(nullptr);
    SetHistoryPaths(nullptr, nullptr);
    ForgetHistories();
    list_menu_fixture_t::TearDown();
  }

  // Static, so that the lambdas installed in SetUp can reach it without capturing the fixture. The
  // contents therefore survive a test, which is why SetUp clears them.
  static std::set<int32_t>& held_keys() {
    static std::set<int32_t> keys;
    return keys;
  }
  struct pointer_t {
    bool active = true;
    POINT at{0, 0};
    std::vector<std::pair<int32_t, int32_t>> moves;
  };
  static pointer_t& pointer_state() {
    static pointer_t state;
    return state;
  }

  // A frame without keys (a menu swallows what was held at its opening),
  // press, one frame, release, one frame: the menu hears the key once.
  void tap(uint8_t code) {
    update();
    key(code);
    update();
    key(code, false);
    update();
  }

  std::vector<std::pair<int32_t, int32_t>> recorded() const { return ChoiceReplay().choices; }

  recording_services_t services;
  test_support::temp_folder_t folder{"choice"};
  std::wstring history_path;
};

}  // namespace choice_test
