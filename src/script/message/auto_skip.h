// Auto and skip modes: whether skipping is in force, the two toggles, the
// page wait, and the AUTO/SKIP indicator played on the click-wait sprite.
#pragma once

#include <cstdint>

class ISprite;

// What the modes read of the player's devices; tests install their own.
struct skip_inputs_t {
  bool (*ctrl_down)();
  bool (*window_active)();    // the main window is the active window
  bool (*skip_key_pushed)();  // key-configuration entry 6 this poll
  bool (*pad_skip_held)();    // the pad's skip button
  bool (*wheel_device)();     // the mouse has a wheel
};
void SetSkipInputs(const skip_inputs_t* inputs);  // null: the devices
const skip_inputs_t& SkipInputs();

// The key of a key-configuration entry, kept once it is known (reading it
// opens the settings store).
int32_t CustomKey(int entry);

bool IsSkipping();
bool IsPageCompletionRequested();
void ToggleSkipMode();
void ToggleAutoMode();
void BeginPageWait();

void ShowModeIndicator();
void HideModeIndicator();
int OnIndicatorFrame(ISprite* sprite, double step, void* user);
int OnIndicatorBeginFinished(ISprite* sprite, double pattern_time, void* user);
int OnIndicatorEndFinished(ISprite* sprite, double pattern_time, void* user);
