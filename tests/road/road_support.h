// The sample game run in-process through the program's own start-up and
// frame loop on the offscreen driver, with a fixed frame step (its sound
// played into memory a step at a time), a reader who chooses はじめから on
// the title and advances pages when asked, and a hook that sees each frame
// after its drawing, before it is shown. The main window
// gets the focus as the first frame stands, as a desktop gives it; from then
// on the keyboard and mouse of player_input.h reach it as a person's do.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "../platform/gl_driver_pin.h"
#include "app/app_globals.h"
#include "app/frame/main_loop.h"
#include "app/frame/process.h"
#include "app/startup/startup.h"
#include "app/window/main_window.h"
#include "battle/camp_link.h"
#include "battle/scene/main.h"
#include "camp/camp_entry.h"
#include "framework/sound/direct_sound.h"
#include "platform/base/registry.h"
#include "platform/dialog/dialog.h"
#include "platform/dsound/backend/sound_device.h"
#include "platform/win32/messages.h"
#include "platform/win32/window_class.h"
#include "player_input.h"
#include "plib/log.h"
#include "plib/xorshift.h"
#include "script/scenario_process.h"
#include "script/scenario_state.h"
#include "script/sound/voice_playback.h"
#include "support/scoped_home.h"
#include "system/save/save_slots.h"
#include "system/sysmenu/messagebox.h"
#include "system/title_device_services.h"
#include "system/title_process.h"
#include "system/title_state.h"

void register_app();
void register_core();
void register_menu();
void register_menu2();
void register_field();
void register_effect();
void register_effect_catalogue();
void register_battle();
void register_battle_logic();
void register_battle_interface();
void register_battle_act();
void register_script();
void register_script_api();
void register_system();

namespace sample_road {

constexpr uint32_t kStepsPerSecond = 60;
constexpr double kStep = 1.0 / kStepsPerSecond;

// The reader's advance key and the wheel's movement in the next frame.
inline bool advance = false;
inline int wheel = 0;

inline scenario_input_t reader() {
  scenario_input_t in;
  in.advance_key = advance;
  advance = false;
  in.wheel = wheel;
  wheel = 0;
  return in;
}

// The title reads the pointer from here: the offscreen driver has no pointer
// to move.
class title_pointer_t : public title_device_services_t {
 public:
  POINT CursorPos() override { return pointer; }
  void SetCursorPos(POINT client) override { pointer = client; }
  POINT pointer{0, 0};
};
inline title_pointer_t title_services;

// The title entry the reader chooses, by its result: 1 はじめから, 3 つづきから,
// 4 終了.
inline int32_t title_choice = 1;

// Once the title has stood a while with nothing above it, the reader clicks
// the chosen entry (once each time the title comes up or a box over it goes).
// A third of a second: past the title's busy time after it comes up (a tenth
// of a second), and over forty frames fewer to draw at each of the roads'
// many visits to the title than the whole second it was.
constexpr int kTitleStandFrames = 20;
inline void choose_start_on_title() {
  static int title_frames = 0;
  if (!CProcess::IsTop("Title") || !CurrentTitleState() || toplevel_menu_count() != 0) {
    title_frames = 0;
    return;
  }
  if (++title_frames != kTitleStandFrames) return;
  for (const auto& item : CurrentTitleState()->items) {
    if (item->result != title_choice) continue;
    title_services.pointer = {(item->destination.left + item->destination.right) / 2,
                              (item->destination.top + item->destination.bottom) / 2};
    for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})
      CProcess::Top()->WindowMessage(g_MainWindow, message, 0, 0);
    return;
  }
}

// The frame loop's clock steps once a frame; the floor's controller reads the
// same time, so its latch windows count frames, not the machine's speed.
inline double fixed_now = 100;
inline constexpr uint32_t kRoadSeed = 20261217;
inline double fixed_clock() {
  fixed_now += kStep;
  return fixed_now;
}
inline double fixed_time() { return fixed_now; }

// Sound plays into memory, one frame step of it after each frame's drawing,
// as the frame loop's clock steps: a voice lasts as many frames on every
// machine as its length in steps, instead of seconds of real time through
// which the frames would spin, more of them the faster the machine.
constexpr uint32_t kSoundFramesPerStep = platform::dsound::kLoopbackRate / kStepsPerSecond;
static_assert(kSoundFramesPerStep * kStepsPerSecond == platform::dsound::kLoopbackRate);
inline void play_step_of_sound() {
  static std::vector<float> samples(size_t{kSoundFramesPerStep} * platform::dsound::kLoopbackChannels);
  if (const DirectSound* sound = GetDirectSound(); sound && sound->Device())
    platform::dsound::render_loopback(sound->Device(), samples.data(), kSoundFramesPerStep);
}

// A page's voice ("SH_...") is playing.
inline bool voice_playing() {
  for (const ds_sound_ptr& voice : VoiceList())
    if (voice && voice->GetName() && std::string(voice->GetName()).rfind("SH_", 0) == 0 &&
        SoundIsPlaying(voice.get()))
      return true;
  return false;
}

// The player closes the window and answers "yes" to the quit question.
inline bool closing = false;
// Frames drawn since the road asked the game to close.
inline int closing_frames = 0;
// A game that has not quit this many frames after the close is stopped: the
// road fails instead of running on without end.
constexpr int kCloseGrace = 1200;
inline void close_game() {
  closing = true;
  PostMessageA(g_MainWindow, WM_CLOSE, 0, 0);
}
inline void answer_quit_question() {
  if (!closing) return;
  for (const auto& menu : toplevel_menus())
    if (menu->kind() == toplevel_kind_t::end_messagebox) {
      // Held: finishing takes the box out of the registry being walked.
      const std::shared_ptr<toplevel_menu_t> box = menu;
      static_cast<messagebox_t&>(*box).finish(kAnswerYes);
      return;
    }
}

inline LRESULT plain_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(window, message, wparam, lparam);
}
// The window is the offscreen driver's screen size (800 x 600), so each frame
// is shown one to one rather than scaled up by the software GL driver.
inline HWND plain_main_window() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = plain_procedure;
  wc.lpszClassName = "ostrawen_9_road";
  RegisterClassExA(&wc);
  return CreateWindowExA(0, "ostrawen_9_road", "ostrawen_9", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                         CW_USEDEFAULT, 800, 600, nullptr, nullptr, nullptr, nullptr);
}

inline void (*frame_hook)() = nullptr;
inline void (*fps_overlay)() = nullptr;
inline bool focused = false;
inline void after_drawing() {
  play_step_of_sound();
  if (fps_overlay) fps_overlay();
  if (!focused && g_MainWindow) {
    focused = true;
    player::focus();
    player::rest_pointer();
  }
  choose_start_on_title();
  answer_quit_question();
  if (closing && ++closing_frames == kCloseGrace) {
    ADD_FAILURE() << "the game did not quit within " << kCloseGrace << " frames of the road closing it";
    PostQuitMessage(1);
  }
  frame_hook();
}

// Runs the game until it quits; `each_frame` runs after each frame's
// drawing (it closes the game when it has seen enough).
inline startup_result_t run_sample_game(void (*each_frame)()) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  scoped_home_t home;
  platform::registry_reset();
  ResetLogFilePath();
  ResetAppGlobals();
  ResetFrameState();
  platform::dialog::UseDisplay(false);
  platform::win32::ResetWindowSystem();
  ResetMainWindowState();
  // The page count and the other run state start afresh in each run.
  Scenario() = ScenarioRunState{};
  // The slots the last run scanned were in its own home, gone now: this
  // run's save folder is scanned afresh.
  ResetSaveSlotState();
  advance = false;
  wheel = 0;
  closing = false;
  closing_frames = 0;
  focused = false;
  player::reset();
  title_choice = 1;

  for (void (*register_subsystem)() :
       {register_app, register_core, register_menu, register_menu2, register_field, register_battle,
        register_battle_logic, register_battle_interface, register_battle_act, register_effect,
        register_effect_catalogue, register_script, register_script_api, register_system})
    register_subsystem();
  if (!StartupHooks.create_main_window) StartupHooks.create_main_window = plain_main_window;
  EXPECT_NE(StartupHooks.exec_start_script, nullptr);
  pin_gl_driver();
  platform::dsound::set_loopback_mode(true);
  // Every road draws the same floors, encounters and choices on every run.
  replay_random_seeds(kRoadSeed);
  FrameServices.read_clock = fixed_clock;
  plovik::battle::main_t::set_clock(fixed_time);
  frame_hook = each_frame;
  fps_overlay = FrameServices.fps_overlay_draw;
  FrameServices.fps_overlay_draw = after_drawing;
  SetScenarioInputSource(reader);
  SetTitleDeviceServices(&title_services);

  const startup_result_t result = RunProgram();
  platform::dsound::set_loopback_mode(false);
  SetScenarioInputSource(nullptr);
  SetTitleDeviceServices(nullptr);
  FrameServices = DefaultFrameServices();
  plovik::battle::main_t::set_clock(nullptr);
  // The roads that drive the camp register it for their run only: a camp
  // left registered would open over the next run's scene, whose road never
  // leaves it.
  plovik::camp::facility_makers() = plovik::camp::facility_makers_t();
  plovik::battle::camp_table() = plovik::battle::camp_table_t();
  platform::registry_reset();
  ResetLogFilePath();
  ResetAppGlobals();
  return result;
}

}  // namespace sample_road
