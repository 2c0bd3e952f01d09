#include "script/message/auto_skip.h"

#include "app/app_globals.h"
#include "app/window/main_window.h"
#include "framework/graphics/sprite/sprite.h"
#include "framework/input/di_application.h"
#include "platform/dinput/dinput_keys.h"
#include "platform/win32/active_window.h"
#include "plib/registry.h"
#include "script/choice_services.h"
#include "script/message/read_history.h"
#include "script/message_window_services.h"
#include "script/scenario_state.h"

namespace {

constexpr uint32_t kIndicatorFlags = kSpriteDrawnByList | kSpritePlaying | kSpriteLoop;  // 25
constexpr int32_t kPadSkipButton = 2;

bool key_down(uint8_t code) { return g_DIApplication && (g_DIApplication->keys[code] & 0x80); }

const skip_inputs_t device_inputs = {
    [] { return key_down(DIK_LCONTROL) || key_down(DIK_RCONTROL); },
    [] { return g_MainWindow != nullptr && GetActiveWindow() == g_MainWindow; },
    [] {
      if (!g_DIApplication) return false;
      const int32_t key = CustomKey(6);
      return key > 0 && g_DIApplication->IsKeyPushed(static_cast<uint32_t>(key));
    },
    [] { return g_DIApplication && (g_DIApplication->pad_state.js.rgbButtons[kPadSkipButton] & 0x80) != 0; },
    [] { return g_DIApplication && g_DIApplication->wheel_threshold >= 1; },
};
const skip_inputs_t* inputs = &device_inputs;

bool indicator_ready(ISprite* sprite) { return sprite && (sprite->flags & kSpriteDrawnByList); }

const char* mode_name(bool auto_mode) { return auto_mode ? "AUTO" : "SKIP"; }

bool playing(const ISprite* sprite, const char* name) { return sprite->animation_name == name; }

void refresh_indicator() {
  const ScenarioRunState& state = Scenario();
  if (state.auto_mode || state.skip_mode) {
    ShowModeIndicator();
  } else {
    HideModeIndicator();
  }
}

}  // namespace

int32_t CustomKey(int entry) {
  static int32_t known[16] = {};
  if (entry < 0 || entry >= 16) return ReadKeyCustom(entry);
  if (known[entry] == 0) known[entry] = ReadKeyCustom(entry);
  return known[entry];
}

void SetSkipInputs(const skip_inputs_t* installed) { inputs = installed ? installed : &device_inputs; }
const skip_inputs_t& SkipInputs() { return *inputs; }

bool IsSkipping() {
  ScenarioRunState& state = Scenario();
  bool ctrl = inputs->ctrl_down();
  if (state.ctrl_latch) {
    if (ctrl)
      ctrl = false;
    else
      state.ctrl_latch = false;
  }
  const bool active = inputs->window_active();
  if ((!active && AppSettings.PauseInactive) || state.input_locked || state.skip_disabled) return false;
  if (state.skip_request) return true;
  if (ctrl && !state.ctrl_skip_disabled && active) return true;
  if (inputs->skip_key_pushed()) return true;
  return inputs->pad_skip_held();
}

bool IsPageCompletionRequested() {
  const ScenarioRunState& state = Scenario();
  return inputs->window_active() && state.wheel_total < -kWheelStep && state.wheel_cooldown <= 0;
}

void ToggleSkipMode() {
  ScenarioRunState& state = Scenario();
  bool next = false;
  if ((AppSettings.MsgSkipUnseen || !CurrentMessageUnread()) && ChoiceServices().ListMenusInactive()) {
    next = !state.skip_request;
  }
  state.skip_request = next;
  state.auto_mode = false;
  state.skip_mode = next && !state.input_locked && !state.skip_disabled;
  MessageWindowServices().RefreshWindowButtons();
  refresh_indicator();
}

void ToggleAutoMode() {
  ScenarioRunState& state = Scenario();
  const bool next = ChoiceServices().ListMenusInactive() ? !state.auto_mode : false;
  state.auto_mode = next;
  state.skip_request = false;
  if (next && MessageWindowServices().BacklogOpen()) MessageWindowServices().CloseBacklog();
  MessageWindowServices().RefreshWindowButtons();
  refresh_indicator();
}

void BeginPageWait() {
  ScenarioRunState& state = Scenario();
  state.wait_ms = 0;
  state.strict_wait_until = 0;
  if (state.strict_wait_state != 0) state.strict_wait_state = -1;
  state.message_wait = true;
  MessageWindowServices().RefreshWindowButtons();
  refresh_indicator();
  if (state.mark_sprite) state.mark_sprite->flags |= kSpriteDrawnByList;
  state.mark_flags |= 2;
}

void ShowModeIndicator() {
  ScenarioRunState& state = Scenario();
  ISprite* sprite = state.mark_sprite;
  if (!indicator_ready(sprite)) return;
  const std::string loop = mode_name(state.auto_mode);
  const std::string begin = loop + "_BEGIN";
  if (playing(sprite, loop.c_str()) || playing(sprite, begin.c_str())) return;
  sprite->on_advance = OnIndicatorFrame;
  sprite->on_end = OnIndicatorBeginFinished;
  sprite->SetAnimation(begin.c_str(), kIndicatorFlags, 0);
  state.indicator_applied = state.auto_mode;
  state.indicator_mode = state.auto_mode ? 1 : 0;
}

void HideModeIndicator() {
  ScenarioRunState& state = Scenario();
  ISprite* sprite = state.mark_sprite;
  if (!indicator_ready(sprite)) return;
  const std::string end = std::string(mode_name(state.indicator_mode == 1)) + "_END";
  if (playing(sprite, end.c_str()) || playing(sprite, "STANDARD")) return;
  sprite->on_advance = OnIndicatorFrame;
  if (!sprite->animation_name.empty()) {
    sprite->on_end = OnIndicatorEndFinished;
    sprite->SetAnimation(end.c_str(), kIndicatorFlags, 0);
  } else {
    sprite->on_end = nullptr;
    sprite->SetAnimation("STANDARD", kIndicatorFlags, 0);
  }
  state.indicator_applied = state.auto_mode;
}

int OnIndicatorBeginFinished(ISprite* sprite, double, void*) {
  const uint32_t visible = sprite->flags & kSpriteDrawnByList;
  sprite->SetAnimation(mode_name(Scenario().indicator_mode == 1), visible | kSpritePlaying | kSpriteLoop, 0);
  sprite->on_end = nullptr;
  return 1;
}

int OnIndicatorEndFinished(ISprite* sprite, double, void*) {
  const uint32_t visible = sprite->flags & kSpriteDrawnByList;
  sprite->SetAnimation("STANDARD", visible | kSpritePlaying | kSpriteLoop, 0);
  sprite->on_end = nullptr;
  return 1;
}

int OnIndicatorFrame(ISprite*, double, void*) {
  ScenarioRunState& state = Scenario();
  if (state.auto_mode == state.indicator_applied) return 1;
  if (state.auto_mode)
    ShowModeIndicator();
  else
    HideModeIndicator();
  state.indicator_applied = state.auto_mode;
  return 0;
}
