// The radar keys of the floor's controller: the step the keys and the middle
// pointer button ask for, and the cycle through the radar's display modes.
#include <cstdint>

#include "battle/battle_screen.h"
#include "battle/key_config.h"
#include "battle/link_call.h"
#include "battle/radar_widget.h"
#include "battle/scene/device_frame.h"
#include "battle/scene/main.h"
#include "battle/scene/scene_hooks.h"
#include "data/script_variables.h"

namespace plovik::battle {

namespace radar_keys_local {

// Bindings of the key configuration.
constexpr size_t kRadarBackBinding = 7;
constexpr size_t kRadarForwardBinding = 8;
// The middle pointer button steps the radar forward.
constexpr int kRadarButton = 2;
// The radar mode a missing or zero variable stands for.
constexpr int32_t kDefaultRadarMode = 2;

int32_t next_mode(int32_t mode, bool backward) {
  switch (mode) {
    case 1:
      return backward ? 3 : 2;
    case 2:
      return backward ? 1 : 3;
    case 3:
      return backward ? 2 : 1;
    default:
      return mode;
  }
}

}  // namespace radar_keys_local
using namespace radar_keys_local;

int32_t main_t::radar_step_input(control_t& control) {
  if (!can_act || !input_enabled || !control.fresh_keys || !control.devices) return 0;
  const device_frame_t& frame = *control.devices;
  int32_t step = 0;
  if (key_config) {
    const data::KEYCFG::devices_t devices = binding_devices(frame);
    if (key_config->bindings[kRadarForwardBinding].pressed(frame, devices)) ++step;
    if (key_config->bindings[kRadarBackBinding].pressed(frame, devices)) --step;
  }
  if (frame.button_pressed(kRadarButton)) ++step;
  return step;
}

void main_t::cycle_radar_mode(control_t& control, int32_t step) {
  if (step == 0) return;
  const int32_t stored = data::get_ivalue(data::kBattleSetting);
  const int32_t mode = stored == 0 ? kDefaultRadarMode : stored;
  const int32_t next = next_mode(mode, step < 1);
  if (next != stored) data::set_ivalue(data::kBattleSetting, next);
  Interface::radar_widget_t* radar = screen ? screen->radar() : nullptr;
  // Without a widget nothing shows the change: no sound, nothing consumed.
  if (!radar) return;
  radar->set_mode(next);
  if (radar->mode() == mode) return;
  play_sound("se001");
  control.fresh_keys = false;
  refresh(control);
  call_if(scene_hooks().autosave, *this);
  command_ran() = false;
}

}  // namespace plovik::battle
