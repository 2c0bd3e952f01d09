/*
 * Connects the title screen to the rest of the program: the default service methods forward to the
 * device, balloon, effect, menu and script code. The title reaches them through accessor
 * functions, each backed by its own slot, so an object set in a slot takes over the calls of that
 * kind. The hover balloon and the folder table are kept here as shared state. Pointer positions
 * are handed over in client coordinates of the main window, and pad, wheel and key input is
 * gathered into one structure per poll.
 */
#include <string>

#include "app/app_globals.h"
#include "app/cursor/cursor.h"
#include "app/device/display_modes.h"
#include "app/frame/main_loop.h"
#include "app/hooks/save_game_hooks.h"
#include "app/window/main_window.h"
#include "app/window/typed_words.h"
#include "core/balloon/balloon.h"
#include "core/layer3d/scene_services.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/input/di_application.h"
#include "framework/sound/play_sound_effect.h"
#include "platform/dinput/dinput_keys.h"
#include "platform/dinput/key_state.h"
#include "platform/win32/menus.h"
#include "platform/win32/system_cursor.h"
#include "platform/win32/window_class.h"
#include "plib/registry.h"
#include "plib/resource_path.h"
#include "plib/service_slot.h"
#include "script/host/script_system.h"
#include "script/host/script_vars.h"
#include "script/scene/scene.h"
#include "system/title_balloon_services.h"
#include "system/title_device_services.h"
#include "system/title_effect_services.h"
#include "system/title_menu_services.h"
#include "system/title_resource_path.h"
#include "system/title_script_services.h"

namespace {

plovik::service_slot_t<title_device_services_t> device_slot;
plovik::service_slot_t<title_balloon_services_t> balloon_slot;
plovik::service_slot_t<title_effect_services_t> effect_slot;
plovik::service_slot_t<title_menu_services_t> menu_slot;
plovik::service_slot_t<title_script_services_t> script_slot;
// The one balloon the title can have at a time. It is owned here: CreateBalloon and DeleteBalloon
// replace and free it.
CBalloon* hover_balloon = nullptr;
// Not owned, so a table set here must stay valid while it is in use.
const resource_folder_row_t* folder_table = nullptr;

// In DirectInput the high bit of a button byte means it is down. A push is down now and up in the
// previous reading: 0x80 after 0 counts, 0x80 after 0x80 is only held.
bool mouse_pushed(const DIApplication& input, int button) {
  return (input.mouse.buttons[button] & 0x80) && !(input.mouse_previous.buttons[button] & 0x80);
}

}  // namespace

const char* TitleResourcePath(int32_t category, const std::string& name) {
  // Chosen on each call, so a table set later applies to the next lookup.
  const resource_folder_row_t* table = folder_table ? folder_table : InstalledResourceFolderTable();
  return GetResourcePath(table, category, name.c_str());
}

void SetTitleFolderTable(const resource_folder_row_t* table) { folder_table = table; }

title_device_services_t& TitleDeviceServices() { return device_slot.get(); }
void SetTitleDeviceServices(title_device_services_t* services) { device_slot.set(services); }
title_balloon_services_t& TitleBalloonServices() { return balloon_slot.get(); }
void SetTitleBalloonServices(title_balloon_services_t* services) { balloon_slot.set(services); }
title_effect_services_t& TitleEffectServices() { return effect_slot.get(); }
void SetTitleEffectServices(title_effect_services_t* services) { effect_slot.set(services); }
title_menu_services_t& TitleMenuServices() { return menu_slot.get(); }
void SetTitleMenuServices(title_menu_services_t* services) { menu_slot.set(services); }
title_script_services_t& TitleScriptServices() { return script_slot.get(); }
void SetTitleScriptServices(title_script_services_t* services) { script_slot.set(services); }

// No source, scale 1, priority 0; no name replaces the scene with "BG".
void title_effect_services_t::CaptureLayer(const char* name) { ::CaptureLayer(name, nullptr, 1.0f, 0); }

void title_effect_services_t::SetUpEffectCamera() {
  // The hook may be unset, and then the call does nothing.
  if (const auto& f = plovik::core::layer3d::services().setup_effect_camera) f();
}

void title_effect_services_t::UpdateEffects(double step) {
  if (const auto& f = plovik::core::layer3d::services().update_effects) f(step);
}

bool title_effect_services_t::EffectPassHasEffects(int32_t pass) {
  const auto& f = plovik::core::layer3d::services().live_effect_count;
  // Without a counter the pass counts as empty.
  return f && f(pass) > 0;
}

void title_effect_services_t::DrawEffectPass(int32_t pass) {
  const plovik::core::layer3d::services_t& s = plovik::core::layer3d::services();
  // The pass is selected first because the draw call takes no pass of its own.
  if (s.set_effect_pass) s.set_effect_pass(pass, -1);
  if (s.draw_effect_slots) s.draw_effect_slots();
}

// The caller receives a reference it must release, which TitleItem does in its destructor. Null
// means the path could not be resolved or the texture could not be loaded.
D3DTexture* title_device_services_t::LoadPicture(const char* name) {
  // Pictures lie in a subfolder of the picture category: "a.png" is looked up as "title\a.png".
  const char* path = TitleResourcePath(int32_t(RESOURCE_FOLDER::PICTURE), std::string("title\\") + name);
  D3DTexture* texture = nullptr;
  if (!path || FAILED(LoadD3DTexture(path, &texture, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED))) return nullptr;
  return texture;
}

void title_device_services_t::PlaySound(const char* name) { PlaySoundEffectNow(name, 100); }

void title_device_services_t::SetCursorKind(int32_t kind) { SetMouseCursorKind(kind); }

bool title_device_services_t::FramesSuspended() { return FrameSuspended != 0; }

// Windows reports the pointer in screen coordinates, while item rectangles are compared in client
// coordinates of the main window.
POINT title_device_services_t::CursorPos() {
  POINT point{};
  GetCursorPos(&point);
  ScreenToClient(g_MainWindow, &point);
  return point;
}

// The reverse of CursorPos, so a position read there can be written back unchanged. The global
// qualifier picks the Windows function; without it the name would mean this method.
void title_device_services_t::SetCursorPos(POINT client) {
  ClientToScreen(g_MainWindow, &client);
  ::SetCursorPos(int(client.x), int(client.y));
}

// Posting returns at once; the key press is handled later from the message queue, like one from
// the keyboard.
void title_device_services_t::PostToWindow(UINT message, WPARAM wparam, LPARAM lparam) {
  PostMessageA(g_MainWindow, message, wparam, lparam);
}

// "ロード(&L)", the first popup of "ファイル(&F)", brought up to date with the
// saved slots and centred at the pointer; frames stay suspended and the
// device cursor hidden while it is up. A chosen item goes to the window as
// WM_COMMAND, as from the menu bar.
void title_menu_services_t::ShowLoadPopup(HWND window) {
  HMENU load = GetSubMenu(GetSubMenu(g_MainMenu, 0), 0);
  if (!load) return;
  const auto refresh_slot_items = SaveGameHooks().refresh_save_item_texts;
  // Done before the popup appears so that it shows the current slot texts.
  if (refresh_slot_items) refresh_slot_items(g_MainMenu);
  POINT at{};
  GetCursorPos(&at);
  EnableDialogBox(true);
  // Does not return until the popup is closed, so the surrounding EnableDialogBox calls span the
  // whole time it is up.
  TrackPopupMenu(load, TPM_CENTERALIGN | TPM_VCENTERALIGN, int(at.x), int(at.y), 0,
                 window ? window : g_MainWindow, nullptr);
  EnableDialogBox(false);
}

bool title_device_services_t::FastForward() {
  // The high bit means the key is down now. This test needs no DirectInput object, so Control
  // works even without one.
  if (GetAsyncKeyState(VK_CONTROL) & 0x8000) return true;
  const DIApplication* input = g_DIApplication;
  if (!input) return false;
  const int32_t key = ReadKeyCustom(6);
  // The configured key is used only from 1 to 255, the range of a key table with 0 left out as no
  // key.
  if (key > 0 && key < 256 && input->IsKeyPushed(uint32_t(key))) return true;
  // Index 2 is the pad's third button, which counts for as long as it is held.
  return (input->pad_state.js.rgbButtons[2] & 0x80) != 0;
}

bool title_device_services_t::TypedWord(const char* word) { return TypedTextEndsWith(word); }

title_pad_poll_t title_device_services_t::PollPad() {
  title_pad_poll_t poll;
  const DIApplication* input = g_DIApplication;
  // Without an input object the structure goes back with its default values.
  if (!input) return poll;
  poll.pad_present = (input->device_flags & DIAPP_PAD) != 0;
  poll.x = input->pad_state.stick_x;
  poll.y = input->pad_state.stick_y;
  poll.threshold = input->stick_threshold;
  poll.first_delay = input->repeat_delay;
  poll.repeat_interval = input->repeat_interval;
  // Passed on regardless of the wheel setting; TitlePadInput asks WheelEnabled before using it.
  poll.wheel = input->mouse.wheel;
  for (uint32_t b = 0; b < 8; ++b) poll.pad_pushed[b] = input->IsButtonPushed(b);
  poll.numpad_enter = input->IsKeyPushed(DIK_NUMPADENTER);
  poll.backspace = input->IsKeyPushed(DIK_BACK);
  poll.space = input->IsKeyPushed(DIK_SPACE);
  // DirectInput numbers the left, right and middle buttons 0 to 2, so the side buttons are 3 and
  // 4.
  poll.side_button[0] = mouse_pushed(*input, 3);
  poll.side_button[1] = mouse_pushed(*input, 4);
  return poll;
}

bool title_device_services_t::WheelEnabled() { return WheelEnable != 0; }

int32_t title_balloon_services_t::BalloonTimeMs() { return AppSettings.BalloonTime; }

void title_balloon_services_t::CreateBalloon(int32_t x, int32_t y, const char* text) {
  // Frees the balloon already shown, whose pointer would otherwise be lost.
  DeleteBalloon();
  hover_balloon = CBalloon::CreateText(x, y, text);
}

void title_balloon_services_t::DeleteBalloon() {
  if (hover_balloon) {
    delete hover_balloon;
    // Clearing the pointer lets DeleteBalloon be called again with no balloon, as many title
    // operations do, and makes BalloonExists report false.
    hover_balloon = nullptr;
  }
}

bool title_balloon_services_t::BalloonExists() { return hover_balloon != nullptr; }

void title_balloon_services_t::DrawBalloon() {
  if (hover_balloon) hover_balloon->Draw();
}

// Item clicks and memory menu choices share this one script variable, so the latest write wins.
void title_script_services_t::SetResult(int32_t value) { SetScriptVar("Result", value); }

bool title_script_services_t::CallScriptLabel(const char* script, const char* label) {
  const char* path = ResolveScriptPath(script);
  // A script name that resolves to no path gives false and nothing is called.
  return path && ::CallScriptLabel(path, label);
}

bool title_script_services_t::ScriptHasLabel(const char* script, const char* label) {
  // The host function takes the label first and the script second, the reverse of this method.
  // With no script host no label exists, so CallVisual gives up.
  return g_ScriptHost && Script_is_exist_label(label, script);
}
