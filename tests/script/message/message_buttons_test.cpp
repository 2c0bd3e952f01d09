// The message frame and its bar of eight buttons: which buttons may act, the
// bar's side and hot zone, and, with a small frame sprite on the recording
// device, the frame's anchors, the looks, the slide, the hover sounds, the
// actions and the keyboard walk.
#include "script/message/message_buttons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../framework/graphics/app_fixture.h"
#include "app/app_globals.h"
#include "app/frame/process.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/sprite/sprite.h"
#include "framework/graphics/sprite/sprite_definition.h"
#include "framework/graphics/sprite/sprite_writer.h"
#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "script/backlog/backlog.h"
#include "script/message/message_window.h"
#include "script/scenario_state.h"
#include "script/system_layer_services.h"
#include "script/voice_services.h"
#include "support/archive_writer.h"

namespace message_buttons_test {

// Every condition that lets all eight act.
bar_conditions_t all_free() {
  // The fields not set here keep the defaults of bar_conditions_t. The table's first row, which
  // changes nothing, holds that those defaults together with these seven values let all eight
  // buttons act.
  bar_conditions_t c;
  c.script_on_top = true;
  c.skip_allowed = true;
  c.log_empty = false;
  c.system_menu_may_open = true;
  c.saving_allowed = true;
  c.loading_allowed = true;
  c.quick_slot_filled = true;
  return c;
}

TEST(ButtonBarRules, WhichButtonsMayAct) {
  // One row of the truth table: a change made to a copy of all_free() and the eight answers it
  // must lead to. The lambdas capture nothing, so they convert to the plain function pointer in
  // change.
  struct case_t {
    const char* what;
    void (*change)(bar_conditions_t&);
    std::vector<bool> expected;  // SKIP AUTO LOG MENU SAVE QSAVE LOAD QLOAD
  };
  const std::vector<case_t> cases = {
      {"everything allowed", [](bar_conditions_t&) {}, {1, 1, 1, 1, 1, 1, 1, 1}},
      {"another process on top",
       [](bar_conditions_t& c) { c.script_on_top = false; },
       {0, 0, 0, 0, 0, 0, 0, 0}},
      {"another process on top, skip on",
       [](bar_conditions_t& c) {
         c.script_on_top = false;
         c.skip_mode = true;
       },
       {1, 0, 0, 0, 0, 0, 0, 0}},
      {"another process on top, auto on",
       [](bar_conditions_t& c) {
         c.script_on_top = false;
         c.auto_mode = true;
       },
       {0, 1, 0, 0, 0, 0, 0, 0}},
      {"a scenario menu", [](bar_conditions_t& c) { c.scenario_menu = true; }, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"input blocked", [](bar_conditions_t& c) { c.input_blocked = true; }, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"a top-level menu", [](bar_conditions_t& c) { c.toplevel_menu = true; }, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"an input hold", [](bar_conditions_t& c) { c.input_hold = true; }, {0, 0, 0, 1, 1, 1, 1, 1}},
      {"skipping not allowed", [](bar_conditions_t& c) { c.skip_allowed = false; }, {0, 1, 1, 1, 1, 1, 1, 1}},
      {"the backlog open", [](bar_conditions_t& c) { c.backlog_open = true; }, {0, 0, 1, 1, 1, 1, 1, 1}},
      {"the backlog closing", [](bar_conditions_t& c) { c.backlog_hold = true; }, {1, 1, 0, 1, 1, 1, 1, 1}},
      {"an empty log", [](bar_conditions_t& c) { c.log_empty = true; }, {1, 1, 0, 1, 1, 1, 1, 1}},
      {"an older list menu active",
       [](bar_conditions_t& c) { c.older_menus_inactive = false; },
       {0, 0, 1, 1, 1, 1, 1, 1}},
      {"no system menu",
       [](bar_conditions_t& c) { c.system_menu_may_open = false; },
       {1, 1, 1, 0, 0, 1, 0, 1}},
      {"no saving", [](bar_conditions_t& c) { c.saving_allowed = false; }, {1, 1, 1, 1, 0, 0, 1, 1}},
      {"no loading", [](bar_conditions_t& c) { c.loading_allowed = false; }, {1, 1, 1, 1, 1, 1, 0, 0}},
      {"an empty quick slot",
       [](bar_conditions_t& c) { c.quick_slot_filled = false; },
       {1, 1, 1, 1, 1, 1, 1, 0}},
  };
  for (const case_t& c : cases) {
    // Built afresh for each row, so that one row's change does not reach the next. A row that
    // needs two changes, such as another process on top with skip on, makes both itself.
    bar_conditions_t conditions = all_free();
    c.change(conditions);
    for (int32_t i = 0; i < kBarButtons; ++i)
      EXPECT_EQ(CanButtonActWith(i, conditions), c.expected[i]) << c.what << ", button " << i;
  }
  // Index 8 is one past the last button and must be refused even though every condition allows
  // acting.
  EXPECT_FALSE(CanButtonActWith(kBarButtons, all_free()));
}

TEST(ButtonBarRules, SideAndHotZone) {
  struct case_t {
    RECT bar;
    // Positive for a bar lying flat, 2 below the split and 1 above it; negative for a column, -1
    // in the right half and -2 in the left. An empty rectangle gives 0 and an empty zone.
    int32_t side;
    RECT zone;
  };
  // A 1280 x 720 screen at scale 1 (m = 16, n = 32), the split at y 600.
  const std::vector<case_t> cases = {
      {{900, 690, 1260, 712}, 2, {-16, 674, 1296, 736}},     // at the bottom: the zone reaches past it
      {{900, 560, 1260, 582}, 1, {-16, 544, 1296, 598}},     // above the split
      {{900, 10, 1260, 30}, 1, {-16, -16, 1296, 46}},        // at the top
      {{1240, 100, 1270, 500}, -1, {1224, -16, 1296, 736}},  // a column at the right edge
      {{20, 100, 50, 500}, -2, {-16, -16, 66, 736}},         // a column at the left edge
      {{400, 100, 430, 500}, -2, {384, -16, 446, 736}},     {{0, 0, 0, 0}, 0, {0, 0, 0, 0}},
  };
  // A zone edge lies 16 pixels outside the bar unless that comes near the screen's border, where
  // it moves to 16 beyond the border. A bar ending at y 582 gives 582 + 16 = 598, while one ending
  // at 712 gives 720 + 16 = 736. Along the bar's own direction the zone spans the whole screen.
  for (const case_t& c : cases) {
    const int32_t side = BarSideOf(c.bar, 1280, 600);
    EXPECT_EQ(side, c.side) << c.bar.left << "," << c.bar.top;
    // The side found above is passed on, so a wrong side shows up as a wrong zone too.
    const RECT zone = HotZoneOf(side, c.bar, 1280, 720, 1.0);
    EXPECT_EQ(zone.left, c.zone.left) << side;
    EXPECT_EQ(zone.top, c.zone.top) << side;
    EXPECT_EQ(zone.right, c.zone.right) << side;
    EXPECT_EQ(zone.bottom, c.zone.bottom) << side;
  }
  // Twice the scale doubles the margins.
  EXPECT_EQ(HotZoneOf(2, {900, 690, 1260, 712}, 1280, 720, 2.0).bottom, 752);
}

// Keeps the sound names in the order they were asked for. The tests compare the list as well as
// its last entry, so one sound too many fails as surely as a missing one.
class sound_log_t : public voice_services_t {
 public:
  void PlaySound(const char* name) override { sounds.emplace_back(name); }
  std::vector<std::string> sounds;
};

// SetBarPointerMover is given a plain function with no object behind it, so the points go to a
// variable of the namespace. It outlives a test, which is why SetUp empties it.
std::vector<POINT> moves;
void record_move(POINT to) { moves.push_back(to); }

// A 640 x 100 frame at the window's bottom-left with three anchor points,
// and 40 x 20 buttons side by side from x 300, 2 pixels above its bottom.
std::string frame_sprite() {
  sprite_file_desc_t desc;
  desc.textures = {{"message.bmp", 0}};
  desc.cells.push_back({0, 1, 0, 0, 64, 10, 0, -100});
  // Entry 0 stays empty; the anchors go under 1, the number that the FRAME animation's p1 also
  // carries.
  desc.anchors.resize(2);
  // In order the mark, the name and the text. Their y counts from the window's bottom at 720, so
  // -20 becomes 700, -90 becomes 630 and -70 becomes 650.
  desc.anchors[1] = {SpriteAnchor(600, -20), SpriteAnchor(100, -90), SpriteAnchor(100, -70)};
  desc.animations.push_back({"FRAME", "p1"});
  // The order is that of the button numbers, because b sets the place as well as the name.
  // Swapping two names would put a button's looks at another button's rectangle.
  const char* names[8] = {"SKIP", "AUTO", "LOG", "MENU", "SAVE", "QSAVE", "LOAD", "QLOAD"};
  const char* looks[4] = {"ENABLE", "OVER", "DOWN", "DISABLE"};
  for (int b = 0; b < 8; ++b)
    for (int l = 0; l < 4; ++l) {
      // Number 1 belongs to the frame, so the buttons start at 2 and take four numbers each:
      // AUTO_DOWN (b 1, l 2) is 2 + 4 + 2 = 8 and QLOAD_DISABLE is 2 + 28 + 3 = 33.
      const uint16_t frame = static_cast<uint16_t>(2 + 4 * b + l);
      // The four looks of a button share one place. AUTO covers x 300 + 40 = 340 to 380, QLOAD 580
      // to 620, and y -22 is 698 on the 720 high screen.
      desc.cells.push_back({0, frame, 0, 0, 40, 20, static_cast<int16_t>(300 + 40 * b), -22});
      std::string name = names[b];
      name.append("_").append(looks[l]);
      // The animation names its cell by number, so this must be the same value as the cell's frame
      // above.
      desc.animations.push_back({name, std::string("p").append(std::to_string(frame))});
    }
  const std::vector<uint8_t> bytes = WriteSpriteFile(desc);
  // Copied by range, which keeps the zero bytes of the binary file; a copy from a C string would
  // stop at the first one.
  return std::string(bytes.begin(), bytes.end());
}

// Loads the frame from a pak archive built on the spot, through the same lookup as a real one. The
// bar, the windows, the scenario state and the settings are globals, so SetUp and TearDown both
// put them back to a known state.
class MessageButtonsTest : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override {
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    SetArchiveBaseFolder(nullptr);
    open(1280, 720);
    test_support::pak_writer_t pak;
    pak.add_file("sprite\\message.spr", frame_sprite());
    // The name must match the texture entry in frame_sprite(), which refers to message.bmp.
    pak.add_file("sprite\\message.bmp", d3dapp_test::bmp32(64, 32, d3dapp_test::solid(64, 32, 0xFFFFFFFF)));
    const auto file = home_.path() / "message.pak";
    ASSERT_TRUE(test_support::write_bytes(file.string(), pak.build()));
    ASSERT_TRUE(OpenPakArchive(platform::game_path_from_os(file.string()).c_str(), nullptr));
    saved_settings_ = AppSettings;
    // The scene fills the window at scale 1, so sprite units, screen pixels and the pointer
    // positions in the tests are the same numbers.
    SceneRect = {0, 0, 1280, 720};
    SceneScale = 1.0;
    Scenario() = ScenarioRunState{};
    for (MessageWindow& window : MessageWindows()) ResetState(window);
    ForgetFrameResource();
    ButtonBar() = button_bar_t{};
    DestroyBacklog();
    SetVoiceServices(&services_);
    SetBarPointerMover(record_move);
    moves.clear();
  }
  void TearDown() override {
    // The hooks go first. They point at services_ or, after the system button test, at a local
    // object whose life ended with the test body, so nothing after this may reach them.
    SetBarPointerMover(nullptr);
    SetVoiceServices(nullptr);
    SetSystemLayerServices(nullptr);
    // The parts are released while the bar still holds its sprites; the assignment below drops
    // those pointers.
    ReleaseFrameParts();
    ButtonBar() = button_bar_t{};
    DestroyBacklog();
    CProcess::PopAll();
    for (MessageWindow& window : MessageWindows()) ResetState(window);
    Scenario() = ScenarioRunState{};
    AppSettings = saved_settings_;
    ClearSpriteDefinitions();
    UnmountPakArchives();
    ForgetFrameResource();
    d3dapp_test::app_fixture_t::TearDown();
  }

  // The frame loaded, window 0 shown and the script on top.
  void show_bar() {
    // No pointer is kept here; CProcess::PopAll in TearDown empties the process stack again.
    new CProcess("Script");
    ASSERT_TRUE(LoadMessageFrame());
    MessageWindows()[0].visibility = 2;
    // The looks do not follow the state by themselves. A test that changes the scenario state or
    // the log afterwards has to call RefreshButtons again before it reads a look.
    RefreshButtons();
  }
  static std::string look(int32_t index) { return ButtonBar().sprites[index]->animation_name.c_str(); }

  sound_log_t services_;
  app_settings_t saved_settings_;
};

TEST_F(MessageButtonsTest, TheFrameGivesTheAnchorsAndTheButtons) {
  // Drops what the setup recorded, so that the loop below judges the loading alone.
  platform::d3d9::clear_recorded_calls(device_);
  ASSERT_TRUE(LoadMessageFrame());
  // The bar's rectangle is measured, not drawn.
  for (const platform::d3d9::recorded_call_t& call : platform::d3d9::recorded_calls(device_))
    EXPECT_NE(call.call, platform::d3d9::call_t::draw_primitive_up);
  ASSERT_NE(WindowFrame(0), nullptr);
  const MessageWindow& window = MessageWindows()[0];
  EXPECT_EQ(window.mark_x, 600);
  EXPECT_EQ(window.mark_y, 700);
  EXPECT_EQ(window.text_x, 100);
  EXPECT_EQ(window.text_y, 650);
  EXPECT_EQ(window.name_x, 100);
  // The name is raised by half its text height. With a font height of 25, -27.5 is cut to -27, the
  // integer division gives -13, and the name stands at 630 - 13 = 617. Halving before the cast
  // could differ by a pixel.
  EXPECT_EQ(window.name_y, 630 + static_cast<int32_t>(-1.1 * MessageFontHeight) / 2);
  for (int32_t i = 0; i < kBarButtons; ++i) ASSERT_NE(ButtonBar().sprites[i], nullptr);
  // This test loads the frame without show_bar, so there is no script process and no shown window,
  // and the buttons begin disabled.
  EXPECT_EQ(look(kSkip), "SKIP_DISABLE");
  EXPECT_EQ(look(kQuickLoad), "QLOAD_DISABLE");
  EXPECT_TRUE(LoadMessageFrame()) << "loaded once";

  RECT rect;
  ASSERT_TRUE(GetButtonRect(kAuto, &rect));
  EXPECT_EQ(rect.left, 340);
  EXPECT_EQ(rect.top, 698);
  EXPECT_EQ(rect.right, 380);
  EXPECT_EQ(rect.bottom, 718);
  const RECT bar = GetBarRect();
  EXPECT_EQ(bar.left, 300);
  EXPECT_EQ(bar.right, 620);
  EXPECT_EQ(GetBarSide(), 2);
  EXPECT_EQ(GetBarHotZone().bottom, 736);
}

TEST_F(MessageButtonsTest, NoFrameMeansNoButtons) {
  // A frame name of * asks for no frame at all, while the name further down is missing from the
  // archive. Both must fail alike and leave neither a frame nor a button sprite behind.
  MessageWindows()[0].frame_name = "*";
  EXPECT_FALSE(LoadMessageFrame());
  EXPECT_EQ(WindowFrame(0), nullptr);
  for (ISprite* sprite : ButtonBar().sprites) EXPECT_EQ(sprite, nullptr);

  MessageWindows()[0].frame_name = "nothing_here";
  EXPECT_FALSE(LoadMessageFrame());
  EXPECT_EQ(WindowFrame(0), nullptr);
  // Nothing to draw, nothing to act on.
  EXPECT_FALSE(DrawWindowFrame(0, 0));
  // Has no result to check: the call must simply cope with eight null sprites.
  DrawButtons(0);
  EXPECT_EQ(UpdateButtonHover({320, 708}, true, true), kNoButton);
}

TEST_F(MessageButtonsTest, TheBarSlidesOutAndInOverAFifthOfASecond) {
  show_bar();
  AppSettings.MsgBtnAutoHide = 1;
  // The bar's top is 698, so the hot zone runs from y 682 to 736: 700 lies inside it and 300
  // outside.
  const POINT away{640, 300}, near{640, 700};
  // Three steps make 0.15 of the 0.2 seconds, leaving 1 - 0.75 = 0.25. The sum of steps carries
  // rounding, hence the tolerance, but the fourth step must end at exactly 0.
  for (int i = 0; i < 3; ++i) UpdateBarSlide(away, 0.05);
  EXPECT_NEAR(ButtonBar().slide, 0.25, 1e-9);
  UpdateBarSlide(away, 0.05);
  EXPECT_DOUBLE_EQ(ButtonBar().slide, 0.0);
  EXPECT_FLOAT_EQ(ButtonBar().sprites[0]->y, 740.0f) << "a whole bar's height below";
  EXPECT_EQ(UpdateButtonHover({320, 708}, true, true), kNoButton) << "hidden buttons are not hovered";
  UpdateBarSlide(near, 0.1);
  // Half the time gives half the height: 720 + 20 x (1 - 0.5) = 730.
  EXPECT_FLOAT_EQ(ButtonBar().sprites[0]->y, 730.0f);
  UpdateBarSlide(near, 0.1);
  EXPECT_DOUBLE_EQ(ButtonBar().slide, 1.0);
  EXPECT_FLOAT_EQ(ButtonBar().sprites[0]->y, 720.0f);

  AppSettings.MsgBtnAutoHide = 0;
  // With hiding off the bar jumps to fully shown even though the pointer is away. At the sliding
  // speed, 0.01 seconds would have added only 0.05 to the 0.3.
  ButtonBar().slide = 0.3;
  UpdateBarSlide(away, 0.01);
  EXPECT_DOUBLE_EQ(ButtonBar().slide, 1.0);
}

TEST_F(MessageButtonsTest, PointingPlaysTheHoverSoundExceptOnAHeldMode) {
  show_bar();
  EXPECT_EQ(UpdateButtonHover({360, 708}, true, false), kAuto);
  EXPECT_EQ(look(kAuto), "AUTO_OVER");
  EXPECT_EQ(services_.sounds, std::vector<std::string>{"se004"});
  EXPECT_EQ(UpdateButtonHover({360, 708}, true, false), kAuto);
  EXPECT_EQ(services_.sounds.size(), 1u) << "no sound while it stays";
  // A button that cannot act is not hovered.
  EXPECT_EQ(UpdateButtonHover({580, 708}, true, false), kNoButton);
  EXPECT_EQ(look(kAuto), "AUTO_ENABLE");

  services_.sounds.clear();
  // While skipping is on, the button keeps its DOWN look under the pointer and stays silent,
  // though it is still reported as hovered.
  Scenario().skip_mode = true;
  RefreshButtons();
  EXPECT_EQ(UpdateButtonHover({320, 708}, true, false), kSkip);
  EXPECT_EQ(look(kSkip), "SKIP_DOWN");
  EXPECT_TRUE(services_.sounds.empty());
}

TEST_F(MessageButtonsTest, TheLogButtonOpensAndClosesTheBacklog) {
  show_bar();
  EXPECT_FALSE(OpenBacklog()) << "an empty log";
  EXPECT_FALSE(GetBacklog().window);
  EXPECT_EQ(look(kLog), "LOG_DISABLE");
  EXPECT_FALSE(ActButton(kLog, true));
  // Two refused attempts, one through OpenBacklog and one through the button, leave a single
  // refusal sound.
  EXPECT_EQ(services_.sounds, std::vector<std::string>{"se003"});

  services_.sounds.clear();
  GetBacklog().AddEntry("a line", "", "", "");
  RefreshButtons();
  EXPECT_EQ(look(kLog), "LOG_ENABLE");
  EXPECT_TRUE(OpenBacklog());
  EXPECT_TRUE(GetBacklog().IsWindowOpen());
  // The same call closes an open backlog. It returns true both times, so the result tells that it
  // acted, not that the window is open.
  EXPECT_TRUE(OpenBacklog());
  EXPECT_FALSE(GetBacklog().IsWindowOpen());
  EXPECT_EQ(services_.sounds, (std::vector<std::string>{"se001", "se002"}));
}

TEST_F(MessageButtonsTest, TheSystemButtonsGoThroughTheScenarioServices) {
  // One object takes both roles, so sounds and commands are gathered in one place.
  class system_t : public sound_log_t, public system_layer_services_t {
   public:
    // Returns the state after the flip, which the button passes on: the first press gives true,
    // the second false.
    bool ToggleSystemMenu() override { return opened = !opened; }
    bool SaveCommand(int32_t command) override {
      commands.push_back(command);
      return true;
    }
    bool opened = false;
    std::vector<int32_t> commands;
  } system;
  SetVoiceServices(&system);
  SetSystemLayerServices(&system);
  EXPECT_TRUE(ActButton(kMenu, true));
  EXPECT_FALSE(ActButton(kMenu, true));
  EXPECT_TRUE(ActButton(kQuickSave, true));
  EXPECT_TRUE(ActButton(kQuickLoad, true));
  // Both sounds come from the two menu presses; the quick save and quick load add none of their
  // own here.
  EXPECT_EQ(system.sounds, (std::vector<std::string>{"se001", "se003"}));
  EXPECT_EQ(system.commands, (std::vector<int32_t>{40400, 40200}));
}

TEST_F(MessageButtonsTest, TheKeyboardWalksTheBar) {
  show_bar();
  Scenario().message_wait = true;
  // The position is passed in each time, because record_move only notes where the pointer would
  // go. Command 205 steps right, 203 steps left, 28 acts and 1 leaves the bar.
  const auto key = [](POINT at, uint16_t command) {
    HandleBarKeys(at, 1.0 / 60, false, 0);  // released first: each press fires at once
    return HandleBarKeys(at, 1.0 / 60, false, command);
  };
  // Right with no button pointed at: the nearest one.
  EXPECT_TRUE(key({10, 700}, 205));
  ASSERT_EQ(moves.size(), 1u);
  // The centre of SKIP: 300 + 20 and 698 + 10.
  EXPECT_EQ(moves[0].x, 320);
  EXPECT_EQ(moves[0].y, 708);
  // Right from it: the next along the bar.
  EXPECT_TRUE(key({320, 708}, 205));
  EXPECT_EQ(moves.back().x, 360);
  EXPECT_TRUE(key({360, 708}, 203));
  EXPECT_EQ(moves.back().x, 320);
  // Cancel leaves the bar, above it.
  EXPECT_TRUE(key({360, 708}, 1));
  EXPECT_EQ(moves.back().x, 360);
  // 698 - 24 = 674 also lies above the hot zone, which begins at 698 - 16 = 682.
  EXPECT_EQ(moves.back().y, 698 - 24);
  // (The walk's hover plays the pointing sound of each button it reaches.)
  ASSERT_FALSE(services_.sounds.empty());
  EXPECT_EQ(services_.sounds.back(), "se002");
  // Enter on a button that cannot act is refused.
  services_.sounds.clear();
  // True means the key was used up, not that the button acted: x 600 is on QLOAD, which is
  // disabled here.
  EXPECT_TRUE(key({600, 708}, 28));
  EXPECT_EQ(services_.sounds, std::vector<std::string>{"se003"});
  // Enter on SKIP turns the skip mode on.
  services_.sounds.clear();
  EXPECT_TRUE(key({320, 708}, 28));
  // The key raises a request; the test looks at skip_request and not at skip_mode.
  EXPECT_TRUE(Scenario().skip_request);
  ASSERT_FALSE(services_.sounds.empty());
  EXPECT_EQ(services_.sounds.back(), "se001");
  // Nothing happens while no message waits.
  Scenario().message_wait = false;
  // Cleared along with the wait, so that the request made above does not carry over into the last
  // check.
  Scenario().skip_request = false;
  EXPECT_FALSE(key({320, 708}, 28));
}

}  // namespace message_buttons_test
