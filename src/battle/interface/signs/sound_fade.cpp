/*
 * Fades handed-over sounds to silence on one shared timer. start_sound_fade queues a list and
 * starts the timer if none runs; each tick turns every queued sound down a step, drops the
 * finished ones and kills the timer when nothing is left. Volumes pass through a linear level and
 * back so that the steps are even in level rather than in decibels. At process exit end_sound_fade
 * closes the queue for good.
 */
#include "battle/interface/signs/sound_fade.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "app/app_globals.h"
#include "framework/sound/direct_sound.h"
#include "framework/sound/sound_cache.h"
#include "platform/win32/timers.h"
#include "plib/saturate.h"

namespace plovik::Interface {

namespace {

// A buffer of the sound device. The device disposes every buffer it still
// lists when it goes, whoever holds it, so a buffer is touched (and its
// reference given back) only while the device that made it still lists it.
class device_sound_t final : public fading_sound_t {
 public:
  explicit device_sound_t(ds_sound_ptr sound) : owner_(GetDirectSound()), sound_(std::move(sound)) {}
  ~device_sound_t() override {
    // Releasing gives up the pointer without freeing it, since the device has already disposed the
    // buffer and a second free would follow otherwise.
    if (!listed()) static_cast<void>(sound_.release());
  }
  device_sound_t(const device_sound_t&) = delete;
  device_sound_t& operator=(const device_sound_t&) = delete;

  bool playing() override {
    DWORD status = 0;
    return listed() && sound_->Buffer() && SUCCEEDED(sound_->Buffer()->GetStatus(&status)) &&
           (status & DSBSTATUS_PLAYING) != 0;
  }
  int32_t volume() override { return listed() ? sound_->GetVolume() : DSBVOLUME_MIN; }
  void set_volume(int32_t volume) override {
    if (listed()) sound_->SetVolume(volume);
  }
  void stop() override {
    if (listed() && sound_->Buffer()) sound_->Buffer()->Stop();
  }

 private:
  bool listed() const {
    DirectSound* device = GetDirectSound();
    // The stored owner is compared before the lookup, so a buffer from an earlier device is not
    // searched for in its successor.
    return sound_ && device && device == owner_ && device->TouchBuffer(sound_.get());
  }

  DirectSound* owner_;
  ds_sound_ptr sound_;
};

// False when the sound is done with: ended, or turned down to nothing (then
// stopped).
bool turn_down(fading_sound_t& sound) {
  if (!sound.playing()) return false;
  // A full sound reads 1.0, drops to 0.9 and is set to 3320 * log10(0.9), about -151; the next
  // step starts from that stored volume.
  const double level = fade_level(sound.volume()) - kFadeStep;
  if (level <= 0.0) {
    sound.stop();
    return false;
  }
  const int32_t volume = fade_volume(level);
  if (volume != sound.volume()) sound.set_volume(volume);
  return true;
}

}  // namespace

// Returned by reference so that the player can be replaced; the default wraps each buffer that
// play_se reports as started.
collecting_player_t& collecting_player() {
  static collecting_player_t play = [](const char* name, float volume) {
    ds_sound_list_t started;
    sound::play_se(name, volume, 0.0f, &started);
    sound_list_t list;
    list.reserve(started.size());
    for (ds_sound_ptr& buffer : started) list.push_back(std::make_unique<device_sound_t>(std::move(buffer)));
    return list;
  };
  return play;
}

double fade_level(int32_t volume) {
  if (volume < -9999) return 0.0;
  if (volume >= 0) return 1.0;
  // A volume of -1000 gives 10 to the -0.301, about 0.5, and -3320 gives 0.1.
  return std::clamp(std::pow(10.0, volume / kDecibelScale), 0.0, 1.0);
}

int32_t fade_volume(double level) {
  if (level >= 1.0) return 0;
  return std::clamp(saturate_int32(kDecibelScale * std::log10(level)), -10000, 0);
}

sound_fade_t& sound_fade() {
  static sound_fade_t fade;
  return fade;
}

void start_sound_fade(sound_list_t&& list) {
  // Fetched before the exit handler is registered: statics and handlers are undone in reverse
  // order, so the fade still exists when end_sound_fade runs.
  sound_fade_t& fade = sound_fade();
  // Leaves the list with the caller, who must then drop it.
  if (!fade.enabled || AppClosing) return;
  // The timer queue is made first, so that it outlives the clean-up.
  [[maybe_unused]] static const bool registered = [] {
    platform::timer_count();
    return std::atexit(end_sound_fade) == 0;
  }();
  if (list.empty()) return;
  fade.lists.push_back(std::move(list));
  // One timer serves all lists, so a list added between ticks may get its first step in under 100
  // ms.
  if (!fade.timer) fade.timer = SetTimer(nullptr, 0, kFadeInterval, fade_timer_proc);
}

void fade_timer_proc(HWND, UINT, UINT_PTR, DWORD) {
  sound_fade_t& fade = sound_fade();
  // The predicate does the work: erase_if calls it once per sound, so each is turned down one step
  // per tick, and erasing gives the buffer back.
  for (sound_list_t& list : fade.lists)
    std::erase_if(list,
                  [](const std::unique_ptr<fading_sound_t>& sound) { return !sound || !turn_down(*sound); });
  std::erase_if(fade.lists, [](const sound_list_t& list) { return list.empty(); });
  if (fade.lists.empty() && fade.timer) {
    KillTimer(nullptr, fade.timer);
    // Zero lets the next start_sound_fade set a new timer.
    fade.timer = 0;
  }
}

void end_sound_fade() {
  sound_fade_t& fade = sound_fade();
  // Switched off first, so that signs destroyed later in the exit cannot queue sounds or start a
  // timer again.
  fade.enabled = 0;
  if (fade.timer) KillTimer(nullptr, fade.timer);
  fade.timer = 0;
  fade.lists.clear();
}

}  // namespace plovik::Interface
