// The scenario engine set up without a device: fonts of fixed width (a
// full-width character is one line height wide), a sink that records what is
// drawn, inputs the test sets, and the run state and windows fresh per test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_globals.h"
#include "platform/base/debug_output.h"
#include "platform/base/text_codec.h"
#include "script/choice_services.h"
#include "script/message/auto_skip.h"
#include "script/message/message_window.h"
#include "script/message/message_window_view.h"
#include "script/message/read_history.h"
#include "script/message_window_services.h"
#include "script/scenario_state.h"
#include "script/scene_services.h"
#include "script/system_layer_services.h"
#include "script/text/text_layout.h"
#include "script/voice_services.h"

namespace scenario_test {

// Gives layouts that can be worked out by hand. At a height of 25 a double-byte character is 25
// wide and a half-width one 12, because the halving is done in whole numbers. Drawing does nothing
// here; tests read the text from the glyph sink instead.
class fixed_font_t final : public layout_font_t {
 public:
  explicit fixed_font_t(const MessageFontDesc& desc) : layout_font_t(desc) {}
  // Steps by whole characters, so the second byte of a pair is never measured alone. At height 25,
  // one double-byte character and one letter give 25 + 12 = 37.
  int32_t TextWidth(std::string_view text) override {
    // Half-width bytes are half a cell, a double-byte character a cell.
    int32_t width = 0;
    for (size_t i = 0; i < text.size();) {
      const size_t n = CharLength(text, i);
      width += n == 2 ? cell() : cell() / 2;
      i += n;
    }
    return width;
  }
  int32_t CellHeight() const override { return cell(); }
  int32_t BaselineOffset() const override { return 3; }
  bool Proportional() const override { return false; }
  void Draw(int32_t, int32_t, std::string_view, D3DCOLOR, D3DCOLOR*, D3DCOLOR*, uint32_t) override {}
  int32_t cell() const { return desc().log_font.lfHeight; }
};

// Shared by all files that include this header and not reset by the fixture, so a test has to
// compare it with the count it started from.
inline int fonts_made = 0;
inline font_ref_t make_fixed_font(const MessageFontDesc& desc) {
  ++fonts_made;
  return std::make_shared<fixed_font_t>(desc);
}

struct drawn_t {
  int32_t x, y;
  D3DCOLOR colour;
  int32_t font_height;
  std::string text;  // UTF-8
};

// Clearing is counted but does not empty `drawn`, which keeps growing over the whole test.
class recording_sink_t final : public glyph_sink_t {
 public:
  void DrawGlyphs(int32_t x, int32_t y, layout_font_t& font, D3DCOLOR colour, D3DCOLOR*,
                  std::string_view text) override {
    drawn.push_back({x, y, colour, font.CellHeight(), platform::cp932_to_utf8(text)});
  }
  void ClearText() override { ++clears; }
  std::vector<drawn_t> drawn;
  int clears = 0;
};

// The values are static because the table is made of lambdas without captures, which can't reach
// an object. They outlive a test, so the fixture sets them back in SetUp.
struct fake_inputs_t {
  static inline bool ctrl = false;
  static inline bool active = true;
  static inline bool skip_key = false;
  static inline bool pad_skip = false;
  static constexpr skip_inputs_t table = {[] { return ctrl; }, [] { return active; }, [] { return skip_key; },
                                          [] { return pad_skip; }, [] { return true; }};
};

// Test literals are UTF-8 while the script commands take code page 932; text in the sink is
// converted the other way.
inline std::string sjis(const char* utf8) { return platform::utf8_to_cp932(utf8); }

// Derived fixtures call this SetUp first and this TearDown last, because it resets the globals
// that they then fill.
class ScenarioFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    AppSettings = app_settings_t{};
    MessageFontHeight = 25;
    Scenario() = ScenarioRunState{};
    for (MessageWindow& window : MessageWindows()) ResetState(window);
    SetMessageFontMaker(make_fixed_font);
    SetMessageGlyphSink(&sink);
    fake_inputs_t::ctrl = fake_inputs_t::skip_key = fake_inputs_t::pad_skip = false;
    fake_inputs_t::active = true;
    SetSkipInputs(&fake_inputs_t::table);
    ForgetHistories();
    Snapshot() = SaveSnapshot{};
    // The hook holds a pointer to this fixture, so TearDown has to remove it before the object
    // dies.
    platform::set_debug_output_hook([this](std::string_view text) { log += text; });
  }
  void TearDown() override {
    for (MessageWindow& window : MessageWindows()) ResetState(window);
    ClearFontCache();
    Scenario() = ScenarioRunState{};
    SetMessageFontMaker(nullptr);
    SetMessageGlyphSink(nullptr);
    SetSkipInputs(nullptr);
    // SetUp doesn't set these services; a derived fixture may point them at its own members, so
    // they are cleared for it here.
    SetMessageWindowServices(nullptr);
    SetSystemLayerServices(nullptr);
    SetVoiceServices(nullptr);
    SetChoiceServices(nullptr);
    SetSceneServices(nullptr);
    SetHistoryPaths(nullptr, nullptr);
    ForgetHistories();
    Snapshot() = SaveSnapshot{};
    AppSettings = app_settings_t{};
    platform::set_debug_output_hook(nullptr);
  }

  recording_sink_t sink;
  std::string log;
};

}  // namespace scenario_test
