// The road of the trial's scene on an offscreen GL device: the sample script
// fades the day in under its first page, brings the night in through the
// wipe rule and moves its star; the scene is read back at region centres.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../framework/graphics/app_fixture.h"
#include "../script/scenario_fixture.h"
#include "../script/script_fixture.h"
#include "app/app_globals.h"
#include "app/startup/startup.h"
#include "core/process/script_host.h"
#include "framework/input/di_application.h"
#include "menu/menu.h"
#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "script/api/script_api_wiring.h"
#include "script/choice_services.h"
#include "script/choices/scenario_link.h"
#include "script/host/script_vars.h"
#include "script/message/message_window_view.h"
#include "script/scenario_process.h"
#include "script/scene/scene.h"
#include "script/scene/scene_commands.h"
#include "script/script_wiring.h"
#include "support/archive_writer.h"

#ifdef OSTRAWEN_GAME_FOLDER

namespace scene_road_test {

// One press of the advance key. end_page sets it, and scripted_input hands it over once and clears
// it. It stands outside the fixture because the input source is a plain function that has no
// fixture to look into.
bool advance = false;
scenario_input_t scripted_input() {
  scenario_input_t in;
  in.advance_key = advance;
  // Cleared as it is read, so one set counts as one press and does not run on through the
  // following pages.
  advance = false;
  return in;
}

// Reads in binary, so the picture bytes arrive unchanged. A file that does not open gives an empty
// string, and the failure shows only later, where the picture or sprite is used.
std::string read_game_file(const char* name) {
  std::ifstream in(std::filesystem::path(OSTRAWEN_GAME_FOLDER) / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the scene without the program's own start-up: the fixture builds window, device and script
// host itself, and a test steps time with frames and draws only when it calls draw. Much of the
// state is global, so SetUp resets it and TearDown gives it back.
class SceneRoad : public ScriptHostFixture {
 protected:
  static void SetUpTestSuite() {
    // The last argument 0 leaves a driver already chosen in the environment as it is. This has to
    // come before SetUp makes the first window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    pin_gl_driver();
  }
  void SetUp() override {
    ScriptHostFixture::SetUp();
    for (const char* name : {"_global", "trial"}) {
      std::filesystem::copy_file(
          std::filesystem::path(OSTRAWEN_GAME_FOLDER) / "script" / (std::string(name) + ".scb"),
          folder_ / (std::string(name) + ".scb"));
    }
    // The pictures and the star as the content compiler made them.
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    SetArchiveBaseFolder(nullptr);
    // The archive's names use backslashes, while the same files are read from disk with forward
    // slashes.
    test_support::pak_writer_t pak;
    pak.add_file("bmp\\visual\\trial_day.png", read_game_file("bmp/visual/trial_day.png"));
    pak.add_file("bmp\\visual\\trial_night.png", read_game_file("bmp/visual/trial_night.png"));
    pak.add_file("bmp\\trans\\wipe.png", read_game_file("bmp/trans/wipe.png"));
    pak.add_file("sprite\\STAR.spr", read_game_file("sprite/STAR.spr"));
    pak.add_file("sprite\\star.png", read_game_file("sprite/star.png"));
    for (const char* name : {"s_aki_01", "s_aki_02l", "s_aki_02r"})
      pak.add_file(std::string("bmp\\stand\\") + name + ".png",
                   read_game_file((std::string("bmp/stand/") + name + ".png").c_str()));
    const auto file = home_.path() / "scene.pak";
    ASSERT_TRUE(test_support::write_bytes(file.string(), pak.build()));
    ASSERT_TRUE(OpenPakArchive(platform::game_path_from_os(file.string()).c_str(), nullptr));

    window_.reset(platform::win32::CreateGLWindow("scene road", 1280, 720));
    ASSERT_NE(window_.get(), nullptr);
    ASSERT_TRUE(CreateD3DApplication());
    g_D3DApp->main_window = window_.get();
    // The size is fixed because the pixel positions, the row width in at and the expected layer
    // positions all count on 1280 by 720.
    PresentParameters = DefaultPresentParameters();
    PresentParameters.BackBufferWidth = 1280;
    PresentParameters.BackBufferHeight = 720;
    ASSERT_EQ(g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL), D3D_OK);
    // The scene fills the back buffer at scale 1, so a scene coordinate is also a pixel
    // coordinate.
    SceneRect = {0, 0, 1280, 720};
    SceneScale = 1.0;

    // Taken before the two registrations, so that TearDown can put back the hooks as they stood
    // before them.
    saved_ = StartupHooks;
    register_script();
    register_script_api();
    AppSettings = app_settings_t{};
    Scenario() = ScenarioRunState{};
    Snapshot() = SaveSnapshot{};
    for (MessageWindow& window : MessageWindows()) ResetState(window);
    SetMessageFontMaker(scenario_test::make_fixed_font);
    // The sink is a member of the fixture, so TearDown must take the pointer back before the
    // fixture goes.
    SetMessageGlyphSink(&sink_);
    SetScenarioInputSource(scripted_input);
    SetHistoryPaths((std::filesystem::path(getenv("TMPDIR")) / "reads.dat").wstring().c_str(),
                    (std::filesystem::path(getenv("TMPDIR")) / "choices.dat").wstring().c_str());
  }
  void TearDown() override {
    SetScenarioInputSource(nullptr);
    SetMessageGlyphSink(nullptr);
    SetMessageFontMaker(nullptr);
    SetHistoryPaths(nullptr, nullptr);
    ForgetHistories();
    for (MessageWindow& window : MessageWindows()) ResetState(window);
    Scenario() = ScenarioRunState{};
    Snapshot() = SaveSnapshot{};
    // Called through the hook while this test's hooks still stand; two lines down they give way to
    // the saved ones.
    StartupHooks.free_script_host();
    OpenScriptBindingsHook = nullptr;
    StartupHooks = saved_;
    plovik::core::reset_script_host();
    SceneCommands() = scene_command_state_t{};
    ScriptHostFixture::TearDown();
    DestroyD3DApplication();
    // With the device gone no texture or plane may be left on the global lists; one that is left
    // was not released by the scene.
    EXPECT_TRUE(D3DTextureList().empty());
    EXPECT_TRUE(D3DPlaneList().empty());
    // The window goes after the device that was made on it.
    window_.reset();
    UnmountPakArchives();
    PresentParameters = DefaultPresentParameters();
  }

  // Each frame is a sixtieth of a second of process time, so 60 frames are one second. Nothing is
  // drawn here.
  void frames(int count) {
    for (int frame = 0; frame < count; ++frame) CProcess::Top()->Update(1.0 / 60);
  }
  // Frames until a page waits, then the two advances that end it.
  void end_page() {
    // The limit of 400 frames, under seven seconds, turns a scene that never reaches its page into
    // a failed check instead of an endless loop.
    for (int frame = 0; frame < 400 && !Scenario().message_wait; ++frame) frames(1);
    ASSERT_TRUE(Scenario().message_wait);
    // The first advance shows the page whole and the second ends it. Each needs a frame of its
    // own, since the flag holds only one press.
    for (int i = 0; i < 2; ++i) {
      advance = true;
      frames(1);
    }
  }
  // Draws the scene as it stands, without moving time on, and reads the back buffer without
  // presenting it.
  std::vector<D3DCOLOR> draw() {
    IDirect3DDevice9* device = g_D3DApp->device;
    device->BeginScene();
    DrawScene(1.0f);
    device->EndScene();
    return test_support::ReadBackBuffer(device, nullptr);
  }
  // The pixels lie row by row: (640, 180) is index 180 * 1280 + 640 = 231040.
  static D3DCOLOR at(const std::vector<D3DCOLOR>& pixels, int x, int y) {
    return pixels[static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)];
  }

  scoped_home_t home_;
  platform::win32::unique_window_t window_;
  startup_hooks_t saved_;
  scenario_test::recording_sink_t sink_;
};

// Each picture has a sky above and a field below, sampled at y 180 and 540, the middles of the two
// halves.
constexpr D3DCOLOR kDaySky = 0xFF6EAAEBu, kDayField = 0xFF46A050u;
constexpr D3DCOLOR kNightSky = 0xFF141E5Au, kNightField = 0xFF46286Eu;

TEST_F(SceneRoad, DayFadesInThenNightWipesInAndTheStarCrosses) {
  StartupHooks.exec_start_script(path_of("trial").c_str(), "start");
  frames(1);
  ASSERT_NE(FindLayer("day"), nullptr) << log();
  EXPECT_EQ(FindSceneObject("BG")->priority, 0);
  EXPECT_EQ(FindSceneObject("day")->priority, 1);

  // Half a second into the one-second fade: the day at about half over black.
  frames(29);
  // 1 + 29 frames make the half second. Half of 6E AA EB is 37 55 75.8 in hex, as 235 halves to
  // 117.5, so the neighbouring colour one level up is accepted too.
  const auto half = draw();
  EXPECT_TRUE(d3dapp_test::near_rgb(at(half, 640, 180), 0xFF375575u) ||
              d3dapp_test::near_rgb(at(half, 640, 180), 0xFF385676u))
      << std::hex << at(half, 640, 180);
  // 70 frames in all, past the 60 of the fade, so the day must show its full colours.
  frames(40);
  const auto day = draw();
  EXPECT_TRUE(d3dapp_test::near_rgb(at(day, 640, 180), kDaySky));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(day, 640, 540), kDayField));

  end_page();
  end_page();
  // The night's two-second wipe, at its middle: the bright right of the rule
  // has turned, the dark left not yet.
  ASSERT_NE(FindLayer("night"), nullptr) << log();
  EXPECT_NE(FindSceneObject("night")->rule_texture, nullptr);
  // One second of the two. The samples at x 160 and 1120 lie an eighth of the width from either
  // side, far from the moving edge, so a frame more or less does not change them.
  frames(60);
  const auto middle = draw();
  EXPECT_TRUE(d3dapp_test::near_rgb(at(middle, 160, 180), kDaySky)) << std::hex << at(middle, 160, 180);
  EXPECT_TRUE(d3dapp_test::near_rgb(at(middle, 1120, 180), kNightSky)) << std::hex << at(middle, 1120, 180);
  EXPECT_TRUE(d3dapp_test::near_rgb(at(middle, 1120, 540), kNightField));

  // The wipe ends, the day goes, the star sets out.
  frames(70);
  // 60 + 70 frames are more than the 120 of the wipe, so the covered day layer is gone by now.
  EXPECT_EQ(FindLayer("day"), nullptr);
  CSprite* star = FindSprite("star");
  ASSERT_NE(star, nullptr) << log();
  const float start = star->x;
  frames(30);
  EXPECT_GT(star->x, start);
  const auto night = draw();
  EXPECT_TRUE(d3dapp_test::near_rgb(at(night, 160, 180), kNightSky));
  end_page();
  // Once the page has ended the star stands at its end point, 0.9 * 1280 = 1152.
  EXPECT_FLOAT_EQ(star->x, 0.9f * 1280);
  EXPECT_EQ(log().find("LuaScript"), std::string::npos) << log();

  // The engine core's captures reach the scene through the host.
  EXPECT_TRUE(plovik::core::script_host().capture_layer("EffTest"));
  ASSERT_NE(FindLayer("EffTest"), nullptr);
  EXPECT_EQ(FindLayer("EffTest")->width, 1280);
}

TEST_F(SceneRoad, APortraitStepsAsideAChoiceLeadsToItsPageAndAStarIsChosen) {
  // The test plays the keyboard by writing the key tables of this object, which the menus reach
  // through the global pointer.
  DIApplication input;
  g_DIApplication = &input;
  StartupHooks.exec_start_script(path_of("trial").c_str(), "start");
  for (int page = 0; page < 3; ++page) end_page();
  // Waits for the fourth page without ending it, so the portrait can be checked at the centre,
  // 640, before it moves.
  for (int frame = 0; frame < 400 && !Scenario().message_wait; ++frame) frames(1);
  CLayer* aki = FindLayer("s_aki_01");
  ASSERT_NE(aki, nullptr) << log();
  EXPECT_FLOAT_EQ(aki->x, 640.0f);
  end_page();
  // One second for the step aside, which ends at 320, a quarter of the width.
  for (int frame = 0; frame < 60; ++frame) frames(1);
  EXPECT_FLOAT_EQ(aki->x, 320.0f) << "position 4";
  end_page();
  end_page();  // the portrait model's page (the model has its own road test)

  // The menu of four; Down once, then Enter, as the player would.
  for (int frame = 0; frame < 60 && !CMenu::Active(); ++frame) frames(1);
  CMenu* menu = CMenu::Active();
  ASSERT_NE(menu, nullptr) << log();
  ASSERT_EQ(menu->rows.size(), 4u);
  // One key press as two menu updates, down and then up. The tables are copied after each, so the
  // press differs from the previous state for one update only, and the same key could be pressed
  // again afterwards.
  auto menu_frame = [&](uint8_t key) {
    input.keys[key] = 0x80;
    CMenu::UpdateAll(1.0 / 60);
    std::copy(std::begin(input.keys), std::end(input.keys), std::begin(input.keys_previous));
    input.keys[key] = 0;
    CMenu::UpdateAll(1.0 / 60);
    std::copy(std::begin(input.keys), std::end(input.keys), std::begin(input.keys_previous));
  };
  // An update without keys first, so that Down does not fall on the menu's first update here.
  CMenu::UpdateAll(1.0 / 60);
  menu_frame(kMenuKeyDown);
  menu_frame(kMenuKeyEnter);
  EXPECT_TRUE(CMenu::List().empty());
  // Rows count from 0, so one Down from the first row gives 1, the second place.
  EXPECT_EQ(GetScriptVar("Result"), 1);
  EXPECT_EQ(GetScriptVar("Code"), 1);
  for (int frame = 0; frame < 400 && !Scenario().message_wait; ++frame) frames(1);
  frames(120);  // every glyph of the page revealed
  std::string shown;
  // The sink holds separate glyphs, so they are joined before a sentence can be looked for. The
  // other place's line must be absent, which shows that only the chosen branch ran.
  for (const auto& glyph : sink_.drawn) shown += glyph.text;
  EXPECT_NE(shown.find("山へ登ろう。"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("海へ行こう。"), std::string::npos);
  end_page();
  end_page();  // the page that names the slot the scene saves to

  // Two stars wait for a click; the right one is taken.
  for (int frame = 0; frame < 60 && ChoiceServices().LinkCount() < 2; ++frame) frames(1);
  ASSERT_EQ(ChoiceServices().LinkCount(), 2) << log();
  EXPECT_EQ(Scenario().wait_count, 1);
  // Links count from 0 as well, so 1 is the second star. The choice is made directly, without a
  // pointer click.
  ChooseLink(1);
  EXPECT_EQ(GetScriptVar("Code"), 2);
  // A further page can wait only if the choice released the scene from its wait on the stars.
  for (int frame = 0; frame < 400 && !Scenario().message_wait; ++frame) frames(1);
  EXPECT_TRUE(Scenario().message_wait) << log();
  EXPECT_EQ(log().find("LuaScript"), std::string::npos) << log();
  // The input object is local to this test, so the global must not go on pointing at it.
  g_DIApplication = nullptr;
}

}  // namespace scene_road_test

#endif
