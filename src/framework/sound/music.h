// Background music: a hidden "MUSIC" message target created once after the
// sound device. With "MusicDevice" 1 it is the streaming player, which plays
// a wave file (optionally an intro, then a loop file) through one 262,144-byte
// buffer refilled by a worker thread; with 2 it is the CD player. Both answer
// the same messages, and the rest of the program drives music only through
// the functions below, on the main thread. Music levels are linear, 0 to
// 10,000 (full).
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/base/win_types.h"
#include "plib/setting.h"

// Messages of the music window.
constexpr UINT WM_MUSIC_PLAY = 1024;  // wparam: play mode; lparam: path (streaming) or track (CD)
constexpr UINT WM_MUSIC_STOP = 1025;
constexpr UINT WM_MUSIC_PAUSE = 1026;    // wparam: 1 pause, 0 resume
constexpr UINT WM_MUSIC_LEVEL = 1027;    // wparam: level 0..10,000
constexpr UINT WM_MUSIC_ELAPSED = 1028;  // result: ms since the start
constexpr UINT_PTR kMusicFadeTimer = 2;

// Play modes of the streaming player.
constexpr int32_t kMusicPlayOnce = 0;
constexpr int32_t kMusicLoop = 1;
constexpr int32_t kMusicIntroThenLoop = 2;

// Device kinds ("MusicDevice").
constexpr int32_t kMusicStreaming = 1;
constexpr int32_t kMusicCd = 2;

// The "MusicDevice" setting as the settings page holds it; the music window
// reads the stored value when it is made.
extern int32_t MusicDevice;
namespace main_setting {
inline constexpr setting_t MusicDevice{"MusicDevice", &::MusicDevice, kMusicStreaming, 0, kMusicCd};
}  // namespace main_setting

// Stream buffer size and the least refill.
constexpr uint32_t kMusicBufferBytes = 262144;
constexpr uint32_t kMusicRefillBytes = 32768;

// The levels the rest of the program reads and sets.
struct music_levels_t {
  std::atomic<int32_t> current{10000};
  std::atomic<int32_t> target{10000};   // where a fade ends; restored after a stop
  std::atomic<int32_t> ceiling{10000};  // lowered by the screen disguise to silence music
};
music_levels_t& MusicLevels();

// Destroys an existing music window, reads "MusicDevice" and creates the
// window of that kind (none for another value). True when it exists.
bool CreateMusicWindow(HWND owner);
// Stops the music and destroys the window.
void DestroyMusicWindow();
// The music window (null when there is none) and its kind.
HWND GetMusicWindow();
int32_t GetMusicDeviceKind();
// Delivers a message to the music window; 0 when there is none.
LRESULT SendMusicMessage(UINT message, WPARAM wparam, LPARAM lparam);

// Starts music paused (the caller sets the level, then resumes): a path for
// the streaming player, the track index for the CD player.
void PlayMusic(int32_t track, const char* path, int32_t mode);
void StopMusic();
void PauseMusic(BOOL pause);
// Moves the level to `target` over `duration_ms` in 50 ms ticks.
void FadeMusic(DWORD duration_ms, int32_t target);

// For tests: the streaming worker's poll interval (100 ms by default), and a
// count of its polls, so a test can wait for a poll after rendering.
void SetMusicPollInterval(DWORD milliseconds);
uint64_t MusicPollCount();
// True while a streamed music is active (set by its worker once it plays or
// waits paused).
bool MusicRunning();
