// A running camp for the options and key configuration menus: an empty
// settings store in a folder of the test's own, battle texts of its choice,
// a key configuration that counts its saves instead of writing a file, a
// battle screen that records its notices and answers its questions, and the
// camp sounds heard.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "battle/key_config.h"
#include "camp/balloons/balloon_viewer.h"
#include "battle/battle_screen.h"
#include "camp_fixture.h"
#include "framework/sound/play_sound_effect.h"
#include "platform/base/registry.h"
#include "support/battle_texts.h"
#include "support/scoped_home.h"
#include "widget/menu/menu.h"

namespace camp_test {

// Keeps its bindings in memory and counts the saves.
struct counted_key_config_t : plovik::battle::key_config_t {
  bool save() override {
    ++saves;
    return true;
  }
  int saves = 0;
};

struct recorded_screen_t : plovik::Interface::interface_t {
  std::shared_ptr<void> open_notice(plovik::core::core_t*, const std::string& text, completion_t done,
                                    double) override {
    notices.push_back(text);
    completions.push_back(std::move(done));
    return std::make_shared<int>(0);
  }
  std::weak_ptr<void> open_query(plovik::core::core_t*, const std::string& question, const std::string&,
                                 answer_t answer, int32_t) override {
    questions.push_back(question);
    answers.push_back(std::move(answer));
    return {};
  }
  void replace_pad_button_names(std::string& text) override { text = "pad:" + text; }

  std::vector<std::string> notices, questions;
  std::vector<completion_t> completions;
  std::vector<answer_t> answers;
};

// One row of a list: its value's low 32 bits and its two texts.
struct row_t {
  int32_t value;
  std::string left, right;
  uint32_t colour;
  friend bool operator==(const row_t&, const row_t&) = default;
};
inline std::ostream& operator<<(std::ostream& os, const row_t& r) {
  return os << "{" << r.value << ", \"" << r.left << "\", \"" << r.right << "\", " << std::hex << r.colour
            << std::dec << "}";
}

class options_fixture_t : public camp_fixture_t {
 protected:
  void SetUp() override {
    camp_fixture_t::SetUp();
    platform::registry_reset();
    saved_settings = AppSettings;
    plovik::battle::key_config_t::install(&config);
    plovik::Interface::install_interface(&screen);
    test_support::set_battle_texts(texts());
    ClearSoundNames();
    system = start();
    ASSERT_NE(system, nullptr);
    command = facility->command.lock();
    ASSERT_NE(command, nullptr);
  }
  void TearDown() override {
    command.reset();
    camp_fixture_t::TearDown();
    plovik::Interface::install_interface(nullptr);
    plovik::battle::key_config_t::install(nullptr);
    plovik::battle::texts().reset();
    AppSettings = saved_settings;
    ClearSoundNames();
    platform::registry_reset();
  }

  static test_support::battle_texts_t texts() {
    return {
        {0,
         {{25, {"none"}},
          {57, {"Back", "back help"}},
          {80, {"Keys", "keys help"}},
          {81, {"Keyboard"}},
          {82, {"Pad"}},
          {83, {"Clear"}},
          {84, {"Defaults"}},
          {85, {"Battle"}},
          {86, {"Options"}},
          {87, {"Skip"}},
          {88, {"Texts"}},
          {90, {"Mark"}},
          {334, {"key for %s"}},
          {335, {"button for %s"}},
          {336, {"%s cannot be used"}},
          {338, {"restore %s?"}},
          {339, {"%s restored"}}}},
        {4, {{1, {"Modifier"}}, {6, {"Menu"}}, {7, {"Radar back"}}, {13, {"Quick 3"}}}},
        {5, {{0x1C, {"Enter"}}, {0x2A, {"Shift"}}, {0x38, {"Alt"}}, {0x39, {"Space"}}, {0xCB, {"Left"}}}},
        {6, {{0, {"A"}}, {1, {"B"}}, {2, {"X"}}}},
    };
  }

  // The sounds heard since the last call.
  static std::vector<std::string> heard() {
    std::vector<std::string> names;
    for (const char* name : {"se001", "se002", "se003"})
      if (!ClaimSoundName(name)) names.push_back(name);
    ClearSoundNames();
    return names;
  }

  // The rows as added, without the list's padding around the texts.
  static std::vector<row_t> rows(widget_t& list) {
    const std::string pad(list.prefix.c_str());
    const auto bare = [&](std::string text) {
      if (text.starts_with(pad)) text.erase(0, pad.size());
      if (text.ends_with(pad)) text.erase(text.size() - pad.size());
      return text;
    };
    std::vector<row_t> out;
    list.for_each_item([&](any::CAny& value, menu2::CMenu2Item& text, menu2::CMenu2Item* right) {
      out.push_back({static_cast<int32_t>(value.int64_value()), bare(text.text),
                     right ? bare(right->text) : std::string(), text.colors[0]});
      return true;
    });
    return out;
  }

  // The texts of the balloon pages the handles keep, in order.
  std::vector<std::string> page_texts(const handles_t& handles) {
    std::vector<std::string> out;
    for (const auto& handle : handles)
      for (const auto& [key, entry] : system->balloon_viewer->pages) {
        if (!handle || entry.owner.lock() != handle) continue;
        for (const auto& part : entry.parts)
          if (auto* text = dynamic_cast<plovik::camp::balloon_viewer_t::text_part_t*>(part.get()))
            out.push_back(text->text.to_std_string());
      }
    return out;
  }
  template <class Menu>
  std::vector<std::string> help_at(Menu& menu, int64_t value) {
    handles_t handles;
    const any::CAny row(value);
    menu.cursor_moved(&row, handles);
    return page_texts(handles);
  }

  // Decides the row carrying `value` as a key or a click would (flag true).
  template <class Menu>
  static void decide(Menu& menu, int64_t value, bool flag = true) {
    plovik::inputter::state_t input;
    input.accept_input = true;
    menu2::CMenu2Item* cell = nullptr;
    menu.widget->for_each_item([&](any::CAny& v, menu2::CMenu2Item& text, menu2::CMenu2Item*) {
      if (v.int64_value() != value) return true;
      cell = &text;
      return false;
    });
    menu2::CMenu2Item spare;
    menu.decide(cell ? *cell : spare, any::CAny(value), input, flag);
  }

  scoped_home_t home;
  app_settings_t saved_settings;
  counted_key_config_t config;
  recorded_screen_t screen;
  system_t* system = nullptr;
  std::shared_ptr<test_menu_t> command;
};

}  // namespace camp_test
