// The scenario's script functions, row by row: each name is registered,
// refuses one argument too many and a wrong type with the exact error text,
// and called with plain values runs its operation and pushes its one result
// of the declared kind (or none).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/online/online_account.h"
#include "data/script_variables.h"
#include "framework/graphics/d3d_application.h"
#include "platform/base/registry.h"
#include "script/api/script_api_wiring.h"
#include "script/api/shell_hooks.h"
#include "script/choice_services.h"
#include "script/choices/choice_replay.h"
#include "script/replay/replay_record.h"
#include "script/replay/save_point.h"
#include "script/scenario_state.h"
#include "script/system_layer_services.h"
#include "support/scoped_home.h"
#include "support/script_runner.h"

namespace scenario_rows_test {

// Parameter kinds: s string, n number, b boolean. Results: '-' none,
// 'n' number, 'b' boolean, 's' string, '?' string or nil, 'u' userdata.
struct row_t {
  // Serves as the global looked up in Lua and as the function name expected inside the error text,
  // so it must match the registered spelling exactly.
  const char* name;
  // One letter per argument, in order; the length is the exact argument count, and "" means the
  // function takes none.
  const char* parameters;
  char result;
};

// The rows run in this order in one Lua state with no reset between them, so whatever one call
// leaves behind is still there for the next. A new row must stand being called for real with ''
// for strings, 0 for numbers and false for booleans.
const row_t kRows[] = {
    {"GetVar", "s", 'n'},
    {"GetVarF", "s", 'n'},
    {"_GetVarB1st", "s", 'n'},
    {"_GetVarB2nd", "s", 'n'},
    {"SetVar", "sn", '-'},
    {"SetVarF", "sn", '-'},
    {"_SetVarB", "snn", '-'},
    {"HasVar", "s", 'b'},
    {"EraseVar", "s", '-'},
    {"InitGlobalVar", "", '-'},
    {"GetGlobalVar", "s", 'n'},
    {"SetGlobalVar", "sn", '-'},
    {"HasGlobalVar", "s", 'b'},
    {"_AddMemoryVerName", "s", '-'},
    {"_RedefinitionMemoryVar", "s", '-'},
    {"_include", "s", 'b'},
    {"_text", "s", 'b'},
    {"_font", "nnbbbsnnn", '-'},
    {"_frame", "ssb", '-'},
    {"_name", "s", '-'},
    {"_page", "nnb", '-'},
    {"_setbgcolor", "nnn", '-'},
    {"_effect", "nnnnnnnsnn", '-'},
    {"_l2d_layer", "ssn", '-'},
    {"_l2d_motion", "ssn", '-'},
    {"_l2d_motion_memo", "ss", 's'},
    {"_l2d_express", "ss", '-'},
    {"_l2d_speed", "n", '-'},
    {"_layer", "ssnnnnnnn", '-'},
    {"_wait", "snb", 'n'},
    {"_strict_wait", "nb", '-'},
    {"_patch", "ssnn", '-'},
    {"_sprite", "ssnnsb", '-'},
    {"_rename", "ss", '-'},
    {"_trans", "ssn", '-'},
    {"_l2d_stand", "snnn", '-'},
    {"_l2d_eyes", "bs", '-'},
    {"_l2d_touch", "ssss", '-'},
    {"_l2d_free", "nsss", '-'},
    {"_stand", "snnn", '-'},
    {"_capture", "ssnnn", '-'},
    {"_clear", "s", '-'},
    {"_priority", "sn", '-'},
    {"_haslink", "s", 'b'},
    {"_clearlink", "", '-'},
    {"_setlink", "snsssss", '-'},
    {"_startlink", "bss", '-'},
    {"_face", "s", '-'},
    {"_playmusic", "nnn", '-'},
    {"_stopmusic", "", '-'},
    {"_playsound", "ssnn", '-'},
    {"_stopsound", "s", '-'},
    {"_fadesound", "snn", '-'},
    {"_volume", "nn", '-'},
    {"_getregistry", "s", 'n'},
    {"_setregistry", "sn", '-'},
    {"_random", "nn", 'n'},
    {"_frandom", "nn", 'n'},
    {"_clearlot", "", '-'},
    {"_setlot", "nn", '-'},
    {"_totallot", "", 'n'},
    {"_getlot", "", 'n'},
    {"_playvoice", "sb", 'b'},
    {"_stopvoice", "", '-'},
    {"_getvoicetime", "s", 'n'},
    {"_is_onceplayvoice", "s", 'b'},
    {"_getvoicevolume", "s", 'n'},
    {"_fadevoice", "nn", '-'},
    {"_backvoice", "nbbssssssssss", '-'},
    {"_stopbackvoice", "n", '-'},
    {"_select", "nbnssssssssssssssss", '-'},
    {"_param", "sns", '-'},
    {"_branch", "nssssssssssssssss", '-'},
    {"_save", "ssb", '-'},
    {"_saved_label", "", 'u'},
    {"_abort_save_point", "", '-'},
    {"_curtain", "bn", '-'},
    {"_playmovie", "s", 'b'},
    {"_waitmovie", "", 'b'},
    {"_stopmovie", "", '-'},
    {"_is_exist_label", "ss", 'b'},
    {"_is_exist", "sn", 'b'},
    {"_request_snapshot_for_save", "b", '-'},
    {"_snapshot_for_save", "b", '-'},
    {"_ClientWidth", "", 'n'},
    {"_ClientHeight", "", 'n'},
    {"_ClientWidthBase", "", 'n'},
    {"_ClientHeightBase", "", 'n'},
    {"_VisualWidth", "", 'n'},
    {"_VisualHeight", "", 'n'},
    {"_GetVersion", "", 'n'},
    {"_GetLoginParam", "s", '?'},
    {"_IsEffectSkip", "", 'b'},
    {"_IsHSceneSkip", "", 'b'},
    {"_IsFullScreen", "", 'b'},
    {"_ResetSystemFlag", "n", '-'},
    {"_SetSystemFlag", "nb", 'b'},
    {"_GetSystemFlag", "n", 'b'},
    {"_SetMemory", "s", '-'},
    {"_InitVar", "b", '-'},
    {"_QuitGame", "b", '-'},
    {"_FromStartScript", "", '-'},
    {"_SaveMenu", "b", 'b'},
    {"_LoadMenu", "", 'b'},
    {"_ImportMenu", "", 'b'},
    {"_ExportMenu", "", 'b'},
    {"_SetImportSource", "ss", '-'},
    {"_IsAvailableImport", "", 'b'},
    {"_IsAvailableExport", "", 'b'},
    {"_SaveGameFile", "nn", '-'},
    {"_LoadGameFile", "nn", '-'},
    {"_LoadGameData", "nb", '-'},
    {"_OpenConfig", "", '-'},
    {"_ChangeScreen", "", '-'},
    {"_RecordLog", "ssss", '-'},
    {"_Message", "sbn", '-'},
    {"_SetEnterCursor", "bbb", '-'},
    {"_GetTextFontSizeBase", "", 'n'},
    {"_GetTextHeightBase", "", 'n'},
    {"_GetTextFontSize", "", 'n'},
    {"_GetTextHeight", "", 'n'},
    {"_SetTextDrawTime", "n", '-'},
    {"_SetTextDrawPoint", "nn", '-'},
    {"_SetTextColumn", "n", '-'},
    {"_GetTextColumn", "", 'n'},
    {"_GetMsgLength", "s", 'n'},
    {"_SetMenuPos", "nn", '-'},
    {"_SetMenuColor", "nnnn", '-'},
    {"_SetMenuDefaultFrame", "s", '-'},
    {"_SetCancelLabel", "s", '-'},
    {"_GetCancelLabel", "", '?'},
    {"_IsCancelInput", "", 'b'},
    {"_DispDebugMsg", "s", '-'},
    {"GetTimer", "", 'n'},
    {"_LoadUserIcon", "snnn", 'u'},
    {"_ReleaseUserIcon", "", '-'},
    {"_GetUserIconPath", "", 's'},
    {"_GetUserIconInfo", "", 'u'},
};

// Gives Lua source text, not a value: the result is spliced into a chunk, so the empty string has
// to carry its own quotes. Any letter other than s or n counts as boolean.
std::string plain_value(char kind) { return kind == 's' ? "''" : kind == 'n' ? "0" : "false"; }

// A value of another type than the kind, and the type name Lua gives it.
std::pair<std::string, std::string> wrong_value(char kind) {
  // A table, because Lua converts numbers to strings and a number might pass as one.
  if (kind == 's') return {"{}", "table"};
  // A boolean, because a numeric string would be accepted: '12' passes for a number in the data
  // value test below.
  if (kind == 'n') return {"true", "boolean"};
  // A number rather than nil, since nil is taken as false.
  return {"0", "number"};
}

std::string expected_type(char kind) { return kind == 's' ? "string" : kind == 'n' ? "number" : "boolean"; }

// Builds the whole message, spaces and line ends included, as the tests compare it exactly. The
// index counts from 1. "[no object]" stands for nothing: as the provided type it means the
// argument is missing, as the expected type it means there is one argument too many. So
// ("_SetTextColumn", 1, "nil", "number") reads: argument #1 is 'nil'; 'number' expected.
std::string argument_error(const std::string& name, size_t index, const std::string& provided,
                           const std::string& expected) {
  return "error: error in function '" + name + "'.\n     argument #" + std::to_string(index) + " is '" +
         provided + "'; '" + expected + "' expected.\n";
}

// What the rows reach outside the script library, recorded.
struct calls_t {
  std::vector<uint32_t> sent;
  std::vector<uint32_t> dialogs;
  int display_toggles = 0;
  std::vector<std::string> redefined;  // "<all>" for no name
  // The flag each call passed on, so the order and the conversion of nil can be checked as well as
  // the count.
  std::vector<bool> save_menus;
  int load_menus = 0;
  std::vector<uint32_t> posted;
};
// At namespace scope so that the hooks, lambdas without captures, can write to it. SetUp replaces
// it, so each test counts from zero.
calls_t calls;
// Static storage, because the hook hands out its address rather than a copy. The text matters too:
// it is the very string the handle is later compared with.
char saved_label_field[32] = "stars";

class ScenarioRows : public ::testing::Test {
 protected:
  // The members at the end of the class are built before this runs, so the hooks set here come
  // after register_script_api() and have the last word. They record a call instead of touching a
  // window, a dialog or a save.
  void SetUp() override {
    calls = calls_t{};
    platform::registry_reset();
    shell_hooks_t& shell = ShellHooks();
    shell.send_main_window = [](uint32_t message) { calls.sent.push_back(message); };
    shell.open_settings_dialog = [](uint32_t command) { calls.dialogs.push_back(command); };
    shell.toggle_display_mode = [] { ++calls.display_toggles; };
    save_point_hooks_t& points = SavePointHooks();
    points.post_command = [](uint32_t wparam) { calls.posted.push_back(wparam); };
    // A null name is the request for all variables; it is written as "<all>" because a std::string
    // cannot be built from a null pointer.
    points.redefine_memory_vars = [](const char* name) {
      calls.redefined.push_back(name ? name : "<all>");
      return true;
    };
    points.saved_label_field = [] { return static_cast<const char*>(saved_label_field); };
    scenario_system_layer_t& layer = ScenarioSystemLayer();
    // This menu answers true and the load menu below answers false, so a row that ignored its hook
    // and returned a fixed value for both would be noticed.
    layer.script_save_menu = [](bool switchable) {
      calls.save_menus.push_back(switchable);
      return true;
    };
    layer.script_load_menu = [] {
      ++calls.load_menus;
      return false;
    };
    Scenario() = ScenarioRunState{};
  }
  // The hooks and states are process-wide and would leak into later tests. Application settings,
  // account attributes, screen sizes and data values are not covered here: a test that changes
  // those puts them back itself.
  void TearDown() override {
    ShellHooks() = DefaultShellHooks();
    SavePointHooks() = save_point_hooks_t{};
    ScenarioSystemLayer().script_save_menu = nullptr;
    ScenarioSystemLayer().script_load_menu = nullptr;
    ChoiceReplay() = choice_replay_t{};
    ReplayProgress() = replay_progress_t{};
    Scenario() = ScenarioRunState{};
    platform::registry_reset();
  }

  // Members are built in the order of declaration: the home first, then the registration, then the
  // Lua state, and they are destroyed in reverse. Reordering them would open the state before the
  // functions are registered.
  scoped_home_t home;
  // The whole registration, as the program wires it, before the state opens.
  bool wired_ = (register_script_api(), true);
  test_support::script_runner_t lua;
};

// For the row SetVar, "sn", the calls are SetVar('', 0, {}), then SetVar({}, 0) and SetVar('',
// true), then SetVar(''), and last the valid SetVar('', 0), which must give "0 nil".
TEST_F(ScenarioRows, EveryRowHasItsShape) {
  for (const row_t& row : kRows) {
    // Adds the function name to every failure in this pass of the loop; without it a failed line
    // would not tell which row it belongs to.
    SCOPED_TRACE(row.name);
    const std::string name = row.name;
    const std::string parameters = row.parameters;
    // An assertion, not an expectation: a missing name ends the test here, and the rows after it
    // go unchecked.
    ASSERT_EQ(lua.run("return type(" + name + ")"), "function");
    std::vector<std::string> values;
    for (char kind : parameters) values.push_back(plain_value(kind));
    // Writes the call as Lua source, so the values "''" and "0" for SetVar become SetVar('', 0).
    auto call = [&](const std::vector<std::string>& arguments) {
      std::string text = name + "(";
      for (size_t i = 0; i < arguments.size(); ++i) text += (i ? ", " : "") + arguments[i];
      return text + ")";
    };

    // One argument too many.
    std::vector<std::string> extra = values;
    // The surplus value is a table, so its type in the message is known; it is reported one place
    // past the last parameter, which is place 1 for a function without any.
    extra.push_back("{}");
    EXPECT_EQ(lua.run(call(extra)), argument_error(name, values.size() + 1, "table", "[no object]"));

    // A wrong type in each place, and a missing last argument.
    for (size_t i = 0; i < parameters.size(); ++i) {
      // A fresh copy each time, so exactly one argument is wrong and the reported index can mean
      // no other.
      std::vector<std::string> wrong = values;
      const auto [value, type] = wrong_value(parameters[i]);
      wrong[i] = value;
      EXPECT_EQ(lua.run(call(wrong)), argument_error(name, i + 1, type, expected_type(parameters[i])))
          << "argument " << i + 1;
    }
    // Functions without parameters have nothing to leave out, and end() - 1 is not valid on an
    // empty vector.
    if (!parameters.empty()) {
      std::vector<std::string> missing(values.begin(), values.end() - 1);
      // Missing is not the same as nil: _QuitGame(nil) runs, while _QuitGame() is refused with
      // "[no object]".
      EXPECT_EQ(lua.run(call(missing)),
                argument_error(name, values.size(), "[no object]", expected_type(parameters.back())));
    }

    // The call itself: how many results, and of which type.
    const std::string shape = lua.run(
        "local function shape(...) return select('#', ...) .. ' ' .. type((...)) end "
        "return shape(" +
        call(values) + ")");
    // The shape is the result count, then the type of the first result. The extra parentheses in
    // type((...)) turn an empty list into nil, as type() without an argument would raise an error.
    // The count therefore tells a function that pushes nothing, "0 nil", from one that pushes nil,
    // "1 nil".
    switch (row.result) {
      case '-':
        EXPECT_EQ(shape, "0 nil");
        break;
      case 'n':
        EXPECT_EQ(shape, "1 number");
        break;
      case 'b':
        EXPECT_EQ(shape, "1 boolean");
        break;
      case 's':
        EXPECT_EQ(shape, "1 string");
        break;
      case 'u':
        EXPECT_EQ(shape, "1 userdata");
        break;
      case '?':
        EXPECT_TRUE(shape == "1 string" || shape == "1 nil") << shape;
        break;
      default:
        // A mistyped result letter in the table fails here instead of letting the row pass
        // unchecked.
        ADD_FAILURE() << "result kind " << row.result;
    }
  }
}

TEST_F(ScenarioRows, NilCountsOnlyForStringsAndBooleans) {
  EXPECT_EQ(lua.run("_SetTextColumn(nil)"), argument_error("_SetTextColumn", 1, "nil", "number"));
  EXPECT_EQ(lua.run("_stopbackvoice()"), argument_error("_stopbackvoice", 1, "[no object]", "number"));
  // This text shows merely that no error was raised; the recorded message on the next line proves
  // that the operation ran.
  EXPECT_EQ(lua.run("_QuitGame(nil)"), "nil");
  EXPECT_EQ(calls.sent, std::vector<uint32_t>{16u}) << "nil is false: the ordinary close (WM_CLOSE)";
}

TEST_F(ScenarioRows, ShellRowsReachTheWindowAndTheDialog) {
  lua.run("_QuitGame(true) _QuitGame(false) _OpenConfig() _ChangeScreen()");
  // Order counts: true sends 1034 and false sends 16. The settings command goes through its own
  // hook and must not appear in this list.
  EXPECT_EQ(calls.sent, (std::vector<uint32_t>{1034u, 16u}));
  EXPECT_EQ(calls.dialogs, std::vector<uint32_t>{41012u});
  EXPECT_EQ(calls.display_toggles, 1);
}

TEST_F(ScenarioRows, SaveAndLoadMenusAndMemoryVariables) {
  EXPECT_EQ(lua.run("return _SaveMenu(true)"), "true");
  // Nil reaches the hook as false, yet the answer is true, because the row returns what the hook
  // says and not its own argument.
  EXPECT_EQ(lua.run("return _SaveMenu(nil)"), "true");
  EXPECT_EQ(lua.run("return _LoadMenu()"), "false");
  EXPECT_EQ(calls.save_menus, (std::vector<bool>{true, false}));
  EXPECT_EQ(calls.load_menus, 1);
  // Both '*all' and nil arrive at the hook as a null name, hence two "<all>" entries after "seen".
  lua.run("_RedefinitionMemoryVar('seen') _RedefinitionMemoryVar('*all') _RedefinitionMemoryVar(nil)");
  EXPECT_EQ(calls.redefined, (std::vector<std::string>{"seen", "<all>", "<all>"}));
  EXPECT_EQ(lua.run("return _RedefinitionMemoryVar({})"),
            argument_error("_RedefinitionMemoryVar", 1, "table", "string"));
  // Without a save system the menus do not open.
  ScenarioSystemLayer().script_save_menu = nullptr;
  // With the hook set to null the row answers false by itself, where the same row answered true
  // above.
  EXPECT_EQ(lua.run("return _SaveMenu(false)"), "false");
}

TEST_F(ScenarioRows, ImportAndExportAnswerFalseAndChangeNothing) {
  for (const char* code : {"return _ImportMenu()", "return _ExportMenu()", "return _IsAvailableImport()",
                           "return _IsAvailableExport()"})
    EXPECT_EQ(lua.run(code), "false") << code;
  EXPECT_EQ(lua.run("return _SetImportSource('a', nil)"), "nil");
  // None of the four functions may fall back on the save and load menus or post a command.
  EXPECT_TRUE(calls.save_menus.empty() && calls.load_menus == 0 && calls.posted.empty());
}

TEST_F(ScenarioRows, SavedLabelIsOneHandleNeverAString) {
  EXPECT_EQ(lua.run("return type(_saved_label())"), "userdata");
  // Two calls must push the identical value, so a script can compare handles; rawequal leaves out
  // any metamethod.
  EXPECT_EQ(lua.run("return rawequal(_saved_label(), _saved_label())"), "true");
  // The field does hold "stars", but Lua values of different types are not equal, so a script
  // cannot test the label by its text.
  EXPECT_EQ(lua.run("local l = _saved_label() return l == 'stars'"), "false");
}

TEST_F(ScenarioRows, AbortSavePointEndsAFastForwardOnly) {
  // The page counter stands at 2 and the target at 7. While replaying, the call lifts the counter
  // to the target, 2 to 7, but a counter already past it, 9, stays.
  ReplayProgress().target_pages = 7;
  Scenario().replay_pages = 2;
  lua.run("_abort_save_point()");
  EXPECT_EQ(Scenario().replay_pages, 2) << "not replaying: nothing";
  ChoiceReplay().replaying = true;
  lua.run("_abort_save_point()");
  EXPECT_EQ(Scenario().replay_pages, 7);
  Scenario().replay_pages = 9;
  lua.run("_abort_save_point()");
  EXPECT_EQ(Scenario().replay_pages, 9) << "never goes back";
}

TEST_F(ScenarioRows, TextPositionColumnsAndEnterCursor) {
  lua.run("_SetTextColumn(0) _SetTextDrawPoint(-20000, 5) _SetTextDrawTime(0.25)");
  // Column count 0 selects the default of 28, while 40 below is kept as given.
  EXPECT_EQ(Scenario().text_columns, 28);
  // An x of -20000 is stored as INT32_MAX, whereas -10000 further down is still an ordinary
  // position.
  EXPECT_EQ(Scenario().text_pos_x, INT32_MAX);
  EXPECT_EQ(Scenario().text_pos_y, 5);
  // 0.25 has an exact binary form, so comparing for equality is sound here.
  EXPECT_EQ(Scenario().char_time_override, 0.25);
  lua.run("_SetTextColumn(40) _SetTextDrawPoint(-10000, 0)");
  EXPECT_EQ(Scenario().text_columns, 40);
  EXPECT_EQ(Scenario().text_pos_x, -10000);
  lua.run("_SetEnterCursor(false, true, nil)");
  EXPECT_FALSE(Scenario().windows_shown);
  EXPECT_TRUE(Scenario().mark_follows_text);
  EXPECT_FALSE(Scenario().mark_hidden);
  lua.run("_FromStartScript()");
  // The call leaves a request in the scenario state, which TearDown clears with the rest.
  EXPECT_TRUE(Scenario().restart_requested);
}

TEST_F(ScenarioRows, ScreenAndTextMetrics) {
  EXPECT_EQ(lua.run("return _ClientWidthBase() .. 'x' .. _ClientHeightBase()"), "1280x720");
  EXPECT_EQ(lua.run("return _GetVersion()"), "256") << "version 1.0.0";
  // Base font 1.1 x the message font; line height 1.45 x that; without a
  // font of its own the window reports the base.
  EXPECT_EQ(lua.run("return _GetTextFontSize() == _GetTextFontSizeBase()"), "true");
  EXPECT_EQ(lua.run("return _GetTextHeight() == _GetTextHeightBase()"), "true");
  // The height is rounded down: a base size of 22 would give 31.9 and so 31. Computing it in Lua
  // keeps the test free of any particular font size.
  EXPECT_EQ(lua.run("return _GetTextHeightBase() == math.floor(1.45 * _GetTextFontSizeBase())"), "true");
}

// The back buffer in force and the 16:9 scene inside it.
TEST_F(ScenarioRows, ClientAndVisualSizesFollowTheBackBuffer) {
  // These globals outlive the test, so they are saved here and put back at the end. The checks
  // between are expectations, as a failed assertion would return before the restoring lines.
  const RECT saved_rect = SceneRect;
  const int32_t saved_width = ScreenWidth, saved_height = ScreenHeight;
  const struct {
    int32_t width, height;
    const char* visual;  // "_VisualWidth x _VisualHeight"
  } cases[] = {
      {1280, 720, "1280x720"},
      {1024, 768, "1024x576"},  // relatively taller: as wide as the buffer
      {1920, 800, "1422x800"},  // relatively wider: as high as the buffer
  };
  // The scene is the largest 16:9 area that fits: 1024 wide gives 1024 * 9 / 16 = 576 high, and
  // 800 high gives 800 * 16 / 9 = 1422.2, cut to 1422 wide.
  for (const auto& c : cases) {
    ScreenWidth = c.width;
    ScreenHeight = c.height;
    // Recomputed from the same width and height, since setting the screen size alone would leave
    // the rectangle of the previous case. The base size must stay 1280x720 throughout.
    SceneRect = ComputeSceneGeometry(static_cast<UINT>(c.width), static_cast<UINT>(c.height)).rect;
    EXPECT_EQ(lua.run("return _ClientWidth() .. 'x' .. _ClientHeight()"),
              std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(lua.run("return _VisualWidth() .. 'x' .. _VisualHeight()"), c.visual) << c.width;
    EXPECT_EQ(lua.run("return _ClientWidthBase() .. 'x' .. _ClientHeightBase()"), "1280x720");
  }
  SceneRect = saved_rect;
  ScreenWidth = saved_width;
  ScreenHeight = saved_height;
}

// A movie that plays is waited for unless movies are skipped.
TEST_F(ScenarioRows, WaitMovieFollowsThePlayerAndTheSkipSetting) {
  // The movie reports that it is playing at every call, so the answer of _waitmovie can change
  // with the skip setting alone.
  struct movie_services_t : choice_services_t {
    bool MoviePlaying() override { return true; }
    void StopMovie() override { ++stops; }
    int stops = 0;
  } movie;
  SetChoiceServices(&movie);
  EXPECT_EQ(lua.run("return _waitmovie()"), "true");
  AppSettings.MovieSkip = 1;
  EXPECT_EQ(lua.run("return _waitmovie()"), "false");
  // Put back by hand, as TearDown does not touch the settings.
  AppSettings.MovieSkip = 0;
  lua.run("_stopmovie()");
  // The services object is local to this test, so the pointer to it must be withdrawn before the
  // function ends.
  SetChoiceServices(nullptr);
  // One stop in total also shows that _waitmovie did not stop the movie itself, not even with
  // skipping on.
  EXPECT_EQ(movie.stops, 1);
}

TEST_F(ScenarioRows, EffectSkipFollowsSkippingAndTheEffectSetting) {
  EXPECT_EQ(lua.run("return _IsEffectSkip()"), "false");
  Scenario().skip_mode = true;
  EXPECT_EQ(lua.run("return _IsEffectSkip()"), "true");
}

TEST_F(ScenarioRows, RegistryValuesLiveUnderMain) {
  // Nil is a usable name: the 9 stored under it is read back under it, apart from 'Counter'.
  lua.run("_setregistry('Counter', -2) _setregistry(nil, 9)");
  EXPECT_EQ(lua.run("return _getregistry('counter')"), "-2") << "names are case-blind";
  EXPECT_EQ(lua.run("return _getregistry(nil)"), "9");
  // An absent value reads as 0, so this function cannot tell it from a stored 0.
  EXPECT_EQ(lua.run("return _getregistry('absent')"), "0");
}

TEST_F(ScenarioRows, LoginParametersAreLookedUp) {
  // The order matters. The lookup ignores case, so 'RANK' finds "gold" first; nil then continues
  // the same search after that pair and finds "silver", and the next nil runs off the end.
  AccountAttributes = {{"", "empty"}, {"rank", "gold"}, {"Rank", "silver"}};
  // Before any name was given nil finds nothing, not even an unnamed pair;
  // the search is process-wide, so this runs in a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style starts the program anew and runs this test up to here, so the child has
  // the attributes set but no earlier search. The result comes back as the exit code, 0 for "nil".
  EXPECT_EXIT(std::exit(lua.run("return _GetLoginParam(nil)") == "nil" ? 0 : 1), ::testing::ExitedWithCode(0),
              "");
  EXPECT_EQ(lua.run("return _GetLoginParam('RANK')"), "gold");
  EXPECT_EQ(lua.run("return _GetLoginParam(nil)"), "silver");
  EXPECT_EQ(lua.run("return _GetLoginParam(nil)"), "nil");
  EXPECT_EQ(lua.run("return _GetLoginParam('none')"), "nil");
  // The list is process-wide and would otherwise be seen by later tests.
  AccountAttributes.clear();
}

TEST_F(ScenarioRows, IncludeWithoutAScriptHostFails) {
  // Failure is a plain false, not a script error, for a named script and for nil alike.
  EXPECT_EQ(lua.run("return _include('trial')"), "false");
  EXPECT_EQ(lua.run("return _include(nil)"), "false");
}

TEST_F(ScenarioRows, DataValuesAreSignedUnsignedAndIndexedUnsigned) {
  plovik::data::set_ivalue(3, 0);
  lua.run("DAT_SetSigned(3, 300)");
  EXPECT_EQ(plovik::data::get_ivalue(3), 300) << "the money";
  EXPECT_EQ(lua.run("return DAT_GetSigned(3)"), "300");
  lua.run("DAT_SetSigned(3, -1)");
  // Both views share the same 32 bits: -1 reads as 2^32 - 1 = 4294967295, and 4294967294 written
  // unsigned reads back as -2.
  EXPECT_EQ(lua.run("return DAT_GetUnsigned(3)"), "4294967295");
  lua.run("DAT_SetUnsigned(3, 4294967294)");
  EXPECT_EQ(lua.run("return DAT_GetSigned(3)"), "-2");
  EXPECT_EQ(lua.run("return DAT_GetSigned(-1)"), "0") << "beyond the store";
  // Index -1 taken as unsigned is far past the end; the write is dropped without an error and the
  // read gives 0.
  EXPECT_EQ(lua.run("DAT_SetSigned(-1, 5) return DAT_GetSigned(-1)"), "0");
  // Numeric strings are converted, both as the value and as the index.
  EXPECT_EQ(lua.run("DAT_SetSigned(3, '12') return DAT_GetSigned('3')"), "12");
  EXPECT_EQ(lua.run("DAT_SetSigned(3)"), argument_error("DAT_SetSigned", 2, "[no object]", "number"));
  // The store is not reset by TearDown, so the slot goes back to the 0 it was given at the start.
  plovik::data::set_ivalue(3, 0);
}

}  // namespace scenario_rows_test
