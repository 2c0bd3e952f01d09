// The battle screen's sound fade-out: sounds handed over here are turned down
// by a tenth of their linear level every 100 ms of a window-less timer instead
// of being cut, and let go once silent or ended. The list and its timer are
// process-wide and live on the main thread (the timer fires from the main
// loop's pump), so nothing is locked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/win_types.h"

namespace plovik::Interface {

// One started sound as the fade sees it: a face over a sound buffer, so the
// same fade runs over the sound device and over a test's stand-in. Dropping
// the last reference stops and frees the buffer.
class fading_sound_t {
 public:
  virtual ~fading_sound_t() = default;
  virtual bool playing() = 0;
  // Hundredths of a decibel: -10,000 silent, 0 full.
  virtual int32_t volume() = 0;
  // Stores the volume and applies it within the buffer's and the device's
  // caps.
  virtual void set_volume(int32_t volume) = 0;
  virtual void stop() = 0;
};
using sound_list_t = std::vector<std::unique_ptr<fading_sound_t>>;

// Plays a sound effect and hands back the buffers it started (none when
// nothing played). The sound layer's play by default; tests replace it.
using collecting_player_t = std::function<sound_list_t(const char* name, float volume)>;
collecting_player_t& collecting_player();

constexpr uint32_t kFadeInterval = 100;  // milliseconds between steps
constexpr double kFadeStep = 0.1;        // linear level taken off per step
constexpr double kDecibelScale = 3320.0;

// A volume as a linear level in [0, 1] (0 below -9,999, 1 from 0 up), and a
// level back as a volume in [-10,000, 0], truncated.
double fade_level(int32_t volume);
int32_t fade_volume(double level);

// Takes the list over and makes sure the timer runs. Nothing once the fade
// has been ended or the application is closing.
void start_sound_fade(sound_list_t&& list);
// One step over everything listed; the timer stops with the list empty.
void fade_timer_proc(HWND window, UINT message, UINT_PTR id, DWORD time);

struct sound_fade_t {
  std::vector<sound_list_t> lists;
  UINT_PTR timer = 0;  // 0: none runs
  uint8_t enabled = 1;
};
sound_fade_t& sound_fade();
// The process-exit clean-up, registered on first use: turns the fade off,
// kills its timer and lets go of what it still holds.
void end_sound_fade();

}  // namespace plovik::Interface
