#include "app/startup/startup.h"

#include <algorithm>
#include <string>

#include "app/app_globals.h"
#include "app/device/texture_filters.h"
#include "app/frame/main_loop.h"
#include "app/online/online_account.h"
#include "app/startup/instance_lock.h"
#include "app/startup/startup_settings.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/graphics_settings.h"
#include "framework/input/di_application.h"
#include "framework/movie/ds_movie9.h"
#include "framework/sound/direct_sound.h"
#include "framework/sound/music.h"
#include "platform/base/cp932_decoder.h"
#include "platform/base/debug_output.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/dialog.h"
#include "platform/dsound/early_output.h"
#include "platform/gdiplus/early_fonts.h"
#include "platform/win32/early_gl_driver.h"
#include "platform/win32/system_metrics.h"
#include "plib/archive.h"
#include "plib/log.h"
#include "plib/previous_log.h"
#include "plib/registry.h"
#include "plib/resource_path.h"
#include "plib/system_information.h"

startup_hooks_t StartupHooks{};

namespace {

const char* cp932(const char* utf8, std::string& cache) {
  if (cache.empty()) cache = platform::utf8_to_cp932(utf8);
  return cache.c_str();
}

// A step whose subsystem is not there is noted on the debugger output, so a
// run shows which subsystems it went without.
bool have(const void* hook, const char* name) {
  if (!hook) {
    std::string line = "start-up: ";
    line.append(name).append(" skipped (not available)\r\n");
    OutputDebugStringA(line.c_str());
  }
  return hook != nullptr;
}
#define HOOK(member) have(reinterpret_cast<const void*>(StartupHooks.member), #member)

void write_main_dword(const char* name, DWORD value) { WriteRegistryDword(value, "main", name); }

bool can_read_main(const char* name) {
  DWORD value = 0;
  return ReadRegistryValue(HKEY_CURRENT_USER, "main", name, &value, 0, nullptr) != 0;
}

// Step 3. False when the user cancelled the notice.
bool check_unclean_exit() {
  if (ReadMainSetting("SafetyQuit", 0) == 0) return true;
  if (ReadMainSetting("SafetyPause", 0) != 0) {
    AppSettings.PauseInactive = 1;
    write_main_dword("PauseInactive", 1);
  }
  // The log of that run is about to be emptied: keep it for the notice to name.
  KeepPreviousLog();
  if (!HOOK(unclean_exit_notice)) return true;
  return StartupHooks.unclean_exit_notice() != IDCANCEL;
}

void mount_archives() {
  const std::wstring pattern = ArchiveBaseFolder() + L"\\*.pak";
  MountPakArchives(pattern.c_str());
}

// Step 13: one question on the first run; "AutoUpdate" copies its answer.
void first_run_questions() {
  const setting_t& connect = main_setting::ConnectNetwork;
  const setting_t& update = main_setting::AutoUpdate;
  if (!can_read_main(connect.key)) {
    const int answer = MessageBoxA(nullptr, ConnectNetworkQuestionText(), ConnectNetworkQuestionCaption(),
                                   MB_YESNO | MB_ICONINFORMATION);
    *connect.value = answer == IDYES ? 1 : 0;
    write_main_dword(connect.key, static_cast<DWORD>(*connect.value));
  } else {
    *connect.value = StoredSetting(connect);
  }
  if (!can_read_main(update.key)) {
    *update.value = *connect.value;
    write_main_dword(update.key, static_cast<DWORD>(*update.value));
  } else {
    *update.value = StoredSetting(update);
  }
}

// The stored online account lives in its own owner-only file; an account
// still found in the settings is moved there on the way.
void load_user_account() { LoadStoredAccount(); }

int32_t message_font_height() {
  const double scale = std::min(ScreenWidth / 1280.0, ScreenHeight / 720.0);
  return static_cast<int32_t>(25.0 * scale);
}

// Steps 23 and 24. False when the device could not be made.
bool create_device(HWND window) {
  LogPrintf("\r\n[Direct3D]");
  g_D3DApp->main_window = window;
  PresentParameters.hDeviceWindow = window;
  if (FAILED(g_D3DApp->SetDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL))) {
    MessageBoxA(window, DeviceFailedText(), DeviceFailedCaption(), MB_ICONERROR);
    return false;
  }
  if (!(g_D3DApp->caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP)) MipMap = 0;
  LogVideoMemory();
  g_D3DApp->device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  const D3DPRESENT_PARAMETERS& p = g_D3DApp->presentation;
  const scene_geometry_t scene = ComputeSceneGeometry(p.BackBufferWidth, p.BackBufferHeight);
  SceneRect = scene.rect;
  SceneScale = scene.scale;
  SceneAspect = scene.aspect;
  DeviceReady = 1;
  return true;
}

void open_input_devices(HWND window) {
  LogPrintf("\r\n[DirectInput]");
  SetInputWindow(window);
  if (SUCCEEDED(CreateDIApplication()) && g_DIApplication) {
    g_DIApplication->SetMouseDevice();
    g_DIApplication->SetKeyboardDevice();
  }
  PadActive = 0;
  PadEnable = StoredSetting(main_setting::PadEnable);
  PadState = StoredSetting(main_setting::PadState);
  if (g_DIApplication && PadEnable) PadActive = OpenConfiguredPad() ? 1 : 0;
}

// Everything from the first step to the loop's end. Returns how it ended;
// the caller runs the teardown except after a cancelled notice.
startup_result_t start_and_run() {
  // 1. COM for the main thread: nothing to initialise here.
  // The code-page table is built meanwhile (the settings and paths read
  // first are plain ASCII and do without it).
  platform::prepare_cp932_decoding_early();
  DesktopWidth = GetSystemMetrics(SM_CXSCREEN);
  DesktopHeight = GetSystemMetrics(SM_CYSCREEN);
  if (DesktopWidth <= 0 || DesktopHeight <= 0) {
    DesktopWidth = 1280;
    DesktopHeight = 720;
  }
  InstallFolderTables();  // 2
  // A copy already running is found before anything of its own (the log,
  // the unclean-exit mark) is touched; it has been asked to come forward.
  if (AnotherInstanceRunning()) return startup_result_t::second_instance;
  // The GL driver loads meanwhile; the main window (step 19) waits for it.
  platform::win32::load_gl_driver_early();
  if (!check_unclean_exit()) return startup_result_t::notice_cancelled;  // 3
  // The sound output and the font configuration load meanwhile; step 22
  // and the first font wait for them.
  platform::dsound::open_first_output_early();
  platform::gdiplus::load_font_configuration_early();
  RecreateLogFile();                                                      // 4
  mount_archives();                                                       // 5
  CollectSystemInformation();                                             // 6
  WriteLogHeader();                                                       // 7
  if (!CreateD3DApplication()) return startup_result_t::direct3d_failed;  // 8
  ReadStartupSettings();                                                  // 9
  ApplyVolumeSettings();                                                  // 10
  MovieEvrAllowed = UseEnhancedVideoRenderer();                           // 11
  if (HOOK(load_cursor_table)) StartupHooks.load_cursor_table();          // 12
  first_run_questions();                                                  // 13
  load_user_account();                                                    // 14
  if (AppSettings.ConnectNetwork && AppSettings.AutoUpdate && HOOK(run_update_check) &&
      StartupHooks.run_update_check()) {
    return startup_result_t::update_started;  // 15
  }
  // 16. The control host of the launcher's web page needs no set-up here.
  if (HOOK(run_launcher) && StartupHooks.run_launcher() == IDCANCEL)
    return startup_result_t::launcher_cancelled;
  MessageFontHeight = message_font_height();  // 17
  write_main_dword("SafetyQuit", 1);          // 18

  HWND window = HOOK(create_main_window) ? StartupHooks.create_main_window() : nullptr;  // 19
  if (!window) return startup_result_t::no_main_window;
  if (HOOK(apply_window_mode)) StartupHooks.apply_window_mode(0);  // 20
  if (HOOK(restore_window_position)) StartupHooks.restore_window_position();
  // 21. Desktop composition cannot be switched off on this system; the
  // "DwmComposition" setting is kept for the settings page only.

  LogPrintf("\r\n[DirectSound]");  // 22
  CreateDirectSound(window);
  CreateMusicWindow(window);

  if (!create_device(window)) return startup_result_t::device_failed;  // 23, 24
  open_input_devices(window);                                          // 25, 26
  // The message font (step 17) is chosen from the installed faces, which
  // the font configuration's worker reads meanwhile: taken here, after the
  // window and the device, it no longer waits for that worker.
  if (HOOK(load_message_font)) StartupHooks.load_message_font();
  if (HOOK(start_gdiplus) && !StartupHooks.start_gdiplus()) return startup_result_t::gdiplus_failed;  // 27
  if (HOOK(set_default_menu_frame)) StartupHooks.set_default_menu_frame();
  if (HOOK(set_list_menu_font_height)) StartupHooks.set_list_menu_font_height(MessageFontHeight);  // 28
  if (HOOK(set_cursor_kind)) StartupHooks.set_cursor_kind(0);                                      // 29
  ReadTextureFilterSettings();
  ApplyUserTextureFilterSettings();
  if (HOOK(create_portrait_manager)) StartupHooks.create_portrait_manager();  // 30
  if (HOOK(init_save_system)) StartupHooks.init_save_system();                // 31
  if (HOOK(reset_script_system)) StartupHooks.reset_script_system(1, 0);
  if (HOOK(load_voice_switches)) StartupHooks.load_voice_switches();
  if (HOOK(exec_start_script)) {  // 32
    const char* path = GetResourcePath(RESOURCE_FOLDER::SCRIPT_BINARY, "trial");
    StartupHooks.exec_start_script(path, "top");
  }

  MainLoopRunning = 1;  // 33
  HOOK(translate_accelerator);
  RunMessageLoop(StartupHooks.translate_accelerator);
  MainLoopRunning = 0;
  write_main_dword("SafetyQuit", 0);  // 34
  return startup_result_t::quit;
}

}  // namespace

size_t StartupHookStates(startup_hook_state_t* out, size_t capacity) {
  const startup_hooks_t& h = StartupHooks;
  const startup_hook_state_t states[] = {
      {"unclean_exit_notice", h.unclean_exit_notice != nullptr},
      {"load_cursor_table", h.load_cursor_table != nullptr},
      {"run_update_check", h.run_update_check != nullptr},
      {"run_launcher", h.run_launcher != nullptr},
      {"load_message_font", h.load_message_font != nullptr},
      {"create_main_window", h.create_main_window != nullptr},
      {"apply_window_mode", h.apply_window_mode != nullptr},
      {"restore_window_position", h.restore_window_position != nullptr},
      {"start_gdiplus", h.start_gdiplus != nullptr},
      {"set_default_menu_frame", h.set_default_menu_frame != nullptr},
      {"set_list_menu_font_height", h.set_list_menu_font_height != nullptr},
      {"set_cursor_kind", h.set_cursor_kind != nullptr},
      {"create_portrait_manager", h.create_portrait_manager != nullptr},
      {"init_save_system", h.init_save_system != nullptr},
      {"reset_script_system", h.reset_script_system != nullptr},
      {"load_voice_switches", h.load_voice_switches != nullptr},
      {"exec_start_script", h.exec_start_script != nullptr},
      {"translate_accelerator", h.translate_accelerator != nullptr},
      {"reset_game", h.reset_game != nullptr},
      {"free_script_host", h.free_script_host != nullptr},
      {"dispose_portrait_manager", h.dispose_portrait_manager != nullptr},
      {"release_mouse_cursor", h.release_mouse_cursor != nullptr},
      {"release_fonts", h.release_fonts != nullptr},
      {"shutdown_gdiplus", h.shutdown_gdiplus != nullptr},
      {"destroy_main_window", h.destroy_main_window != nullptr},
  };
  const size_t count = std::size(states);
  for (size_t i = 0; i < count && i < capacity; ++i) out[i] = states[i];
  return count;
}

const char* StartupResultName(startup_result_t result) {
  switch (result) {
    case startup_result_t::quit:
      return "quit";
    case startup_result_t::notice_cancelled:
      return "notice cancelled";
    case startup_result_t::direct3d_failed:
      return "Direct3D interface failed";
    case startup_result_t::update_started:
      return "update started";
    case startup_result_t::launcher_cancelled:
      return "launcher cancelled";
    case startup_result_t::no_main_window:
      return "no main window";
    case startup_result_t::device_failed:
      return "Direct3D device failed";
    case startup_result_t::gdiplus_failed:
      return "glyph renderer failed";
    case startup_result_t::second_instance:
      return "another copy is running";
  }
  return "unknown";
}

int ExitCodeFor(startup_result_t result) {
  switch (result) {
    case startup_result_t::direct3d_failed:
    case startup_result_t::no_main_window:
    case startup_result_t::device_failed:
    case startup_result_t::gdiplus_failed:
      return 1;
    default:
      return 0;
  }
}

startup_result_t RunProgram() {
  const startup_result_t result = start_and_run();
  platform::win32::finish_gl_driver_early();
  // Nothing was started that a teardown would end.
  if (result == startup_result_t::notice_cancelled || result == startup_result_t::second_instance)
    return result;
  if (result != startup_result_t::quit) {
    std::string line = "start-up ended: ";
    line.append(StartupResultName(result)).append("\r\n");
    OutputDebugStringA(line.c_str());
  }
  Teardown();
  return result;
}

int WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*command_line*/, int /*show*/) {
  RunProgram();
  return 0;
}

const char* ConnectNetworkQuestionText() {
  static std::string cache;
  return cp932(
      "起動時にインターネットで最新の情報を受け取ることが出来ます。\r\n"
      "インターネットに接続するように設定しますか？",
      cache);
}

const char* ConnectNetworkQuestionCaption() {
  static std::string cache;
  return cp932("確認", cache);
}

const char* DeviceFailedText() {
  static std::string cache;
  return cp932(
      "Direct3Dの初期化に失敗しました。ビデオカードのドライバを更新するか、\r\n"
      "起動設定を変えてもだめな場合は動作基準を満たしていない可能性があります。",
      cache);
}

const char* DeviceFailedCaption() {
  static std::string cache;
  return cp932("エラー", cache);
}
