#include "camp/config/key_reception.h"

#include <array>
#include <string>

#include "app/app_globals.h"
#include "battle/key_config.h"
#include "camp/balloons/balloon_viewer.h"
#include "battle/battle_screen.h"
#include "camp/config/config_menu.h"
#include "camp/config/key_binding_edits.h"
#include "core/input/key_codes.h"
#include "data/battle/btText.h"
#include "framework/input/di_application.h"
#include "framework/sound/play_sound_effect.h"
#include "menu2/menu2_pointer.h"
#include "menu2/widgets.h"
#include "widget/menu/menu.h"

namespace plovik::camp {

namespace {

constexpr uint32_t kCaptionColour = 0xFF00FFFFu;
constexpr uint32_t kRowColour = 0xFFFFFFFFu;
constexpr uint32_t kDisabledColour = 0xFF808080u;
constexpr int32_t kKeyboardCaption = 334;
constexpr int32_t kPadCaption = 335;
constexpr int32_t kRefusedNotice = 336;
constexpr uint8_t kEscape = 1;
constexpr int32_t kPadButtons = 32;

bool newly_pressed(uint8_t now, uint8_t before) { return (now & 0x80) != 0 && (before & 0x80) == 0; }
bool direction(int32_t action) { return action >= 50 && action <= 57; }
bool pad_open() { return g_DIApplication && (g_DIApplication->device_flags & DIAPP_PAD) != 0; }

}  // namespace

kc_reception_node_t::kc_reception_node_t(const std::shared_ptr<kc_reception_node_t>& self, system_t& system,
                                         const chain_t& chain, int32_t device, int32_t action)
    : key_config_base_t(self, system, chain), device(device), action(action) {
  if (system.balloon_viewer) help_page = action_help(system, action);
  order = kInputOrder;
  inputter::touch_order();
  // Held weakly by the core: the registration ends with the node.
  system.inputters->add(std::shared_ptr<inputter::node_t>(self, static_cast<inputter::node_t*>(this)));
  build();
}

kc_reception_node_t::~kc_reception_node_t() = default;

void kc_reception_node_t::build() {
  const bool bound = has_binding(*config, device, action);
  make_centred([&](widget_t& w) {
    const string_t caption = battle::format_text(
        battle::text(0, device == battle::kKeyboardDevice ? kKeyboardCaption : kPadCaption), "s",
        battle::text(4, action).c_str());
    w.set_caption(caption.to_std_string(), kCaptionColour);
    w.add_item(battle::text(0, kClearRow).to_std_string(),
               any::CAny(static_cast<int64_t>(bound ? kClearRow : -kClearRow)),
               bound ? kRowColour : kDisabledColour, 0);
    w.add_item(battle::text(0, kBackRow).to_std_string(), any::CAny(static_cast<int64_t>(kBackRow)),
               kRowColour, 0);
    w.set_cursor_row(1);
  });
  if (widget && device == battle::kKeyboardDevice) {
    // While keys are being captured the list takes none; the mouse still works.
    widget->user_filter = [](inputter::state_t&, menu2::CMenu2&, int32_t& code, bool&, bool last) {
      if (last) return false;
      code = -1;
      return true;
    };
  }
  // A click still held from the action list does not count here.
  if (g_DIApplication) g_DIApplication->UpdateMouseButtons();
  ready = true;
}

void kc_reception_node_t::decide(menu2::CMenu2Item&, const any::CAny& value, inputter::state_t& input,
                                 bool flag) {
  if (device == battle::kKeyboardDevice && !flag) return;
  switch (row_id(value, 0)) {
    case kBackRow:
      PlaySoundEffect("se002", 100, 0.0);
      close(input, kEndThis);
      return;
    case kClearRow:
      if (clear_binding(*config, device, action)) {
        config->save();
        PlaySoundEffect("se001", 100, 0.0);
        close(input, kEndThis);
        return;
      }
      break;
    default:
      break;
  }
  PlaySoundEffect("se003", 100, 0.0);
}

void kc_reception_node_t::cursor_moved(const any::CAny* value, handles_t& handles) {
  if (!ready || !value) return;
  if (AppSettings.CursorAutoMove && PointerGlideTarget.set()) return;
  int32_t id = row_id(*value, 0);
  if (id < 0) id = -id;
  if (id == kBackRow && !first_help_pending) {
    handles.push_back(system->balloon_viewer ? system->balloon_viewer->help(kBackRow) : nullptr);
  } else if (id == kClearRow) {
    first_help_pending = false;
    handles.push_back(system->balloon_viewer ? system->balloon_viewer->help(kClearRow) : nullptr);
  }
}

void kc_reception_node_t::input(inputter::state_t& state) {
  if (!state.accept_input || !widget || !system_alive()) return;
  if (!menu2::GetRootWidgets().IsFront(widget->menu.get())) return;
  if (!g_DIApplication) return;
  if (device == battle::kKeyboardDevice) {
    std::array<uint8_t, 256> now{}, before{};
    {
      critical_section_t::scoped_t guard(InputLock());
      std::copy(std::begin(g_DIApplication->keys), std::end(g_DIApplication->keys), now.begin());
      std::copy(std::begin(g_DIApplication->keys_previous), std::end(g_DIApplication->keys_previous),
                before.begin());
    }
    receive_keys(state, now.data(), before.data());
  } else if (device == battle::kPadDevice) {
    std::array<uint8_t, kPadButtons> now{}, before{};
    {
      critical_section_t::scoped_t guard(InputLock());
      std::copy_n(g_DIApplication->pad_state.js.rgbButtons, kPadButtons, now.begin());
      std::copy_n(g_DIApplication->pad_previous.js.rgbButtons, kPadButtons, before.begin());
    }
    receive_buttons(state, now.data(), before.data());
  }
}

bool kc_reception_node_t::receive_keys(inputter::state_t& state, const uint8_t* now, const uint8_t* before) {
  for (int32_t code = 1; code <= 255; ++code) {
    if (!newly_pressed(now[code], before[code])) continue;
    if (code == kEscape) {
      PlaySoundEffect("se002", 100, 0.0);
      close(state, kEndThis);
      return true;
    }
    const uint8_t raw = static_cast<uint8_t>(code);
    const uint8_t key = direction(action) ? raw : NormalizeKeyCode(raw);
    const battle::key_config_t::check_t check = config->check_key(action, key);
    if (!check.allowed) {
      refuse(battle::text(5, code).to_std_string());
      continue;
    }
    if (take(state, key, check.codes)) return true;
  }
  return false;
}

bool kc_reception_node_t::receive_buttons(inputter::state_t& state, const uint8_t* now,
                                          const uint8_t* before) {
  for (int32_t button = 0; button < kPadButtons; ++button) {
    if (!newly_pressed(now[button], before[button])) continue;
    const battle::key_config_t::check_t check = config->check_button(action, button);
    if (!check.allowed) {
      std::string name = battle::text(6, button).to_std_string();
      if (pad_open()) Interface::replace_pad_button_names(name);
      refuse(name);
      continue;
    }
    if (take(state, button, check.codes)) return true;
  }
  return false;
}

bool kc_reception_node_t::take(inputter::state_t& state, int32_t value, const std::vector<int32_t>& others) {
  if (assign_binding(*config, device, action, value)) {
    for (int32_t other : others) clear_binding(*config, device, other);
    if (assign_binding(*config, device, action, value)) {
      config->save();
      PlaySoundEffect("se001", 100, 0.0);
      close(state, kEndThis);
      return true;
    }
  }
  PlaySoundEffect("se003", 100, 0.0);
  return false;
}

void kc_reception_node_t::refuse(const std::string& key_name) {
  const string_t text = battle::format_text(battle::text(0, kRefusedNotice), "s", key_name.c_str());
  notice = Interface::open_notice(system, text.to_std_string());
  PlaySoundEffect("se003", 100, 0.0);
}

}  // namespace plovik::camp
