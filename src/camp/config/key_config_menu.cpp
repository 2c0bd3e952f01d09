#include "camp/config/key_config_menu.h"

#include <string>
#include <vector>

#include "app/app_globals.h"
#include "battle/key_config.h"
#include "camp/balloons/balloon_viewer.h"
#include "battle/battle_screen.h"
#include "camp/config/config_menu.h"
#include "camp/config/key_binding_edits.h"
#include "camp/config/key_reception.h"
#include "data/battle/btText.h"
#include "framework/input/di_application.h"
#include "framework/sound/play_sound_effect.h"
#include "plib/pre_shared.h"
#include "widget/menu/menu.h"

namespace plovik::camp {

namespace {

constexpr uint32_t kCaptionColour = 0xFF00FFFFu;
constexpr uint32_t kRowColour = 0xFFFFFFFFu;
constexpr int32_t kListTextSize = 20;
constexpr int32_t kActionRows = 15;
constexpr int32_t kActionWidth = 380;

constexpr int32_t kDeviceCaption = 80;
constexpr int32_t kRestoreText = 84;
constexpr int32_t kUnboundText = 25;
constexpr int32_t kBackText = 57;
constexpr int32_t kRestoreQuestion = 338;
constexpr int32_t kRestoredNotice = 339;
constexpr int32_t kDeviceBackRow = -1;

// The action table in display order; the direction keys and the third
// group are keyboard only.
constexpr int32_t kActions[] = {2, 3,  51, 50, 53, 52,  54,  57,  56,  55,  1,   4,   5,   6,   7,  8,
                                9, 10, 11, 12, 13, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
bool keyboard_only(int32_t action) { return (action >= 50 && action <= 57) || action >= 100; }

std::string label(int32_t id) { return battle::text(0, id).to_std_string(); }
int32_t device_text(int32_t device) { return device == battle::kKeyboardDevice ? 81 : 82; }

// Pad key names as the connected pad calls its buttons.
bool pad_open() { return g_DIApplication && (g_DIApplication->device_flags & DIAPP_PAD) != 0; }

std::shared_ptr<void> help(system_t& system, int32_t id) {
  return system.balloon_viewer ? system.balloon_viewer->help(id) : nullptr;
}

}  // namespace

std::vector<int32_t> listed_actions(int32_t device) {
  std::vector<int32_t> actions;
  for (int32_t action : kActions)
    if (device == battle::kKeyboardDevice || !keyboard_only(action)) actions.push_back(action);
  return actions;
}

std::shared_ptr<void> action_help(system_t& system, int32_t action) {
  if (!system.balloon_viewer) return nullptr;
  return system.balloon_viewer->text(battle::text(4, action), battle::text_item(4, action, 1), true);
}

// ---- Base ----

key_config_base_t::key_config_base_t(const std::shared_ptr<key_config_base_t>& self, system_t& system,
                                     const chain_t& chain)
    : menu_node_t(self, system, chain),
      config(&battle::key_config_t::instance()),
      balloon(show_balloon(system)) {}

key_config_base_t::~key_config_base_t() { balloon.reset(); }

// ---- Device menu ----

key_config_menu_t::key_config_menu_t(const std::shared_ptr<key_config_menu_t>& self, system_t& system,
                                     const chain_t& chain)
    : key_config_base_t(self, system, chain), position(options_position(*this)) {
  build();
}

void key_config_menu_t::build() {
  make_list(kListTextSize, position, [](widget_t& w) {
    w.set_caption(label(kDeviceCaption), kCaptionColour);
    w.add_item(label(81), any::CAny(static_cast<int64_t>(battle::kKeyboardDevice)), kRowColour, 0);
    w.add_item(label(82), any::CAny(static_cast<int64_t>(battle::kPadDevice)), kRowColour, 0);
    w.add_item(label(kBackText), any::CAny(static_cast<int64_t>(kDeviceBackRow)), kRowColour, 0);
  });
}

void key_config_menu_t::decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input,
                               bool) {
  const int32_t device = row_id(value, kDeviceBackRow);
  if (device != battle::kKeyboardDevice && device != battle::kPadDevice) {
    PlaySoundEffect("se002", 100, 0.0);
    close(input, kEndThis);
    return;
  }
  system_t& owner = *system;
  const bool opened = open_child(input, [&](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
    return pre_shared::make_pre_shared<kc_targets_menu_t>(device, owner, chain);
  });
  if (opened) mark_opened(item);
  PlaySoundEffect(opened ? "se001" : "se003", 100, 0.0);
}

void key_config_menu_t::cursor_moved(const any::CAny* value, handles_t& handles) {
  switch (value ? row_id(*value, kDeviceBackRow) : 0) {
    case kDeviceBackRow:
      handles.push_back(help(*system, kBackText));
      break;
    case battle::kKeyboardDevice:
      handles.push_back(help(*system, 81));
      break;
    case battle::kPadDevice:
      handles.push_back(help(*system, 82));
      break;
    default:
      break;
  }
}

// ---- Action list ----

kc_targets_menu_t::kc_targets_menu_t(const std::shared_ptr<kc_targets_menu_t>& self, int32_t device,
                                     system_t& system, const chain_t& chain)
    : key_config_base_t(self, system, chain), device(device), position(options_position(*this)) {
  build();
}

void kc_targets_menu_t::build() {
  make_menu(kListTextSize, position, kActionRows, kActionWidth, true, [this](widget_t& w) {
    w.set_header_pair(label(device_text(device)), std::string());
    const battle::key_text_table_t names;
    for (int32_t action : listed_actions(device)) {
      std::string binding = names.text(device, action).to_std_string();
      if (binding.empty()) {
        binding = label(kUnboundText);
      } else if (device == battle::kPadDevice && pad_open()) {
        Interface::replace_pad_button_names(binding);
      }
      w.add_item_pair(battle::text(4, action).to_std_string(), binding,
                      any::CAny(static_cast<int64_t>(action)), kRowColour);
    }
    w.add_item_pair(label(kRestoreText), std::string(), any::CAny(kRestoreRow), kRowColour);
    w.add_item_pair(label(kBackText), std::string(), any::CAny(static_cast<int64_t>(0)), kRowColour);
  });
}

void kc_targets_menu_t::decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input,
                               bool) {
  const int32_t action = row_id(value, 0);
  if (action == static_cast<int32_t>(kRestoreRow)) {
    restore_defaults();
    return;
  }
  if (action == 0) {
    PlaySoundEffect("se002", 100, 0.0);
    close(input, kEndThis);
    return;
  }
  system_t& owner = *system;
  const int32_t on = device;
  const bool opened = open_child(input, [&](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
    return pre_shared::make_pre_shared<kc_reception_node_t>(owner, chain, on, action);
  });
  if (opened) mark_opened(item);
  PlaySoundEffect(opened ? "se001" : "se003", 100, 0.0);
}

void kc_targets_menu_t::cursor_moved(const any::CAny* value, handles_t& handles) {
  const int32_t id = value ? row_id(*value, 0) : 0;
  if (id == static_cast<int32_t>(kRestoreRow)) {
    handles.push_back(help(*system, kRestoreText));
  } else if (id != 0) {
    handles.push_back(action_help(*system, id));
  } else {
    handles.push_back(help(*system, kBackText));
  }
}

void kc_targets_menu_t::restore_defaults() {
  PlaySoundEffect("se001", 100, 0.0);
  // The restore help stays in the balloon until the procedure ends.
  std::shared_ptr<void> page = help(*system, kRestoreText);
  const std::weak_ptr<node_t> weak = lock_self();
  const string_t name = battle::text(0, device_text(device));
  const auto settle = [weak] {
    auto self = std::static_pointer_cast<kc_targets_menu_t>(weak.lock());
    if (self) self->refresh_cursor();
  };
  const string_t question = battle::format_text(battle::text(0, kRestoreQuestion), "s", name.c_str());
  Interface::open_query(system, question.to_std_string(), [=](bool yes) {
    auto self = std::static_pointer_cast<kc_targets_menu_t>(weak.lock());
    if (!self || !self->system_alive()) return;
    if (!yes) {
      settle();
      return;
    }
    const battle::key_config_t defaults;
    if (!copy_default_bindings(*self->config, self->device, defaults)) {
      PlaySoundEffect("se003", 100, 0.0);
      return;
    }
    self->config->save();
    self->rebuild();
    const string_t notice = battle::format_text(battle::text(0, kRestoredNotice), "s", name.c_str());
    self->notice = Interface::open_notice(self->system, notice.to_std_string(), [page, settle] { settle(); });
  });
}

}  // namespace plovik::camp
