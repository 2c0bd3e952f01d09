// The music window and the functions that drive it.
#include <cmath>
#include <cstring>

#include "framework/sound/music_state.h"
#include "platform/win32/timers.h"
#include "plib/registry.h"

namespace music_detail {

music_state_t& state() {
  static music_state_t s;
  return s;
}

// Milliseconds in 32 bits; unsigned subtraction of two readings stays right across one wraparound.
uint32_t now_ms() {
  // A start time of 0 means unset, so the clock never reads 0.
  auto t = static_cast<uint32_t>(platform::timer_clock_ms());
  return t ? t : 1;
}

}  // namespace music_detail

using music_detail::state;

namespace {

constexpr UINT kDestroyMessage = 0x0002;  // WM_DESTROY
constexpr UINT kFadeTickMs = 50;

// Passes each tick to the current player as a timer message, so each kind applies its own fade
// rule.
void fade_tick(HWND, UINT, UINT_PTR id, DWORD) { SendMusicMessage(WM_TIMER, id, 0); }

}  // namespace

music_levels_t& MusicLevels() {
  static music_levels_t levels;
  return levels;
}

HWND GetMusicWindow() { return state().window.get(); }

int32_t GetMusicDeviceKind() { return state().window ? state().device_kind : 0; }

// A direct call on the caller's thread, not a queued message: the work is done when it returns,
// and a stop may block here for seconds.
LRESULT SendMusicMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  auto& s = state();
  if (!s.window || !s.procedure) return 0;
  return s.procedure(message, wparam, lparam);
}

int32_t MusicDevice = main_setting::MusicDevice.initial;

bool CreateMusicWindow(HWND) {
  auto& s = state();
  if (s.window) DestroyMusicWindow();
  const int32_t kind = StoredSetting(main_setting::MusicDevice);
  bool created = false;
  // Only an identity for timers and for the "exists" checks; no system window is made.
  s.window = std::make_unique<HWND__>();
  if (kind == kMusicStreaming) {
    s.procedure = music_detail::streaming_procedure;
    created = music_detail::create_streaming();
  } else if (kind == kMusicCd) {
    s.procedure = music_detail::cd_procedure;
    created = music_detail::create_cd();
  }
  if (!created) {
    s.window.reset();
    s.procedure = nullptr;
    return false;
  }
  s.device_kind = kind;
  return true;
}

void DestroyMusicWindow() {
  auto& s = state();
  if (!s.window) return;
  // Stopping, killing the timer and the destroy message all need the window or its procedure, so
  // both are cleared only afterwards.
  StopMusic();
  KillTimer(s.window.get(), kMusicFadeTimer);
  SendMusicMessage(kDestroyMessage, 0, 0);
  s.window.reset();
  s.procedure = nullptr;
  s.enabled = false;
  s.device_kind = 0;
}

void PlayMusic(int32_t track, const char* path, int32_t mode) {
  auto& s = state();
  s.requested_path = path ? path : "";
  // Keeps at most 259 characters, which with the terminator makes 260.
  if (s.requested_path.size() >= 260) s.requested_path.resize(259);
  if (s.fade_step != 0.0f) StopMusic();
  // Must come after StopMusic(), whose stop message can clear the flag, and before the play
  // message, so that the worker finds it set and starts silent.
  s.paused = true;
  if (s.window) KillTimer(s.window.get(), kMusicFadeTimer);
  if (s.device_kind == kMusicCd) {
    // Tracks count from 0 here and from 1 in the CD player, which refuses 0.
    SendMusicMessage(WM_MUSIC_PLAY, static_cast<WPARAM>(mode), track + 1);
  } else {
    SendMusicMessage(WM_MUSIC_PLAY, static_cast<WPARAM>(mode),
                     reinterpret_cast<LPARAM>(s.requested_path.c_str()));
  }
}

void StopMusic() {
  auto& s = state();
  s.fade_step = 0.0f;
  if (s.window) KillTimer(s.window.get(), kMusicFadeTimer);
  SendMusicMessage(WM_MUSIC_STOP, 0, 0);
  // A fade broken off partway jumps to its end level: stopped at 3,000 on the way to 8,000, the
  // level becomes 8,000.
  SendMusicMessage(WM_MUSIC_LEVEL, static_cast<WPARAM>(MusicLevels().target.load()), 0);
}

void PauseMusic(BOOL pause) { SendMusicMessage(WM_MUSIC_PAUSE, static_cast<WPARAM>(pause), 0); }

void FadeMusic(DWORD duration_ms, int32_t target) {
  auto& s = state();
  if (!s.window || !s.enabled) return;
  DWORD ticks = duration_ms / kFadeTickMs;
  // Below 50 ms the division gives 0, so one tick is forced to avoid dividing by zero. From 10,000
  // to 4,000 in 500 ms is 10 ticks of -600.
  if (ticks < 1) ticks = 1;
  const int32_t current = MusicLevels().current;
  s.fade_step = static_cast<float>(target - current) / static_cast<float>(ticks);
  s.fade_value = static_cast<float>(current);
  MusicLevels().target = target;
  SetTimer(s.window.get(), kMusicFadeTimer, kFadeTickMs, fade_tick);
}

// An interval of 0 becomes 1 ms, so the worker does not spin without sleeping.
void SetMusicPollInterval(DWORD milliseconds) { state().poll_interval = milliseconds ? milliseconds : 1; }

uint64_t MusicPollCount() { return state().polls; }

bool MusicRunning() { return state().running; }
