// The state the music players share (private to the music files).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/sound/direct_sound.h"
#include "framework/sound/music.h"
#include "platform/win32/window.h"

namespace music_detail {

using procedure_t = LRESULT (*)(UINT message, WPARAM wparam, LPARAM lparam);

// One streamed music: its worker thread and what only that worker touches.
struct stream_worker_t {
  std::thread thread;
  std::atomic<bool> keep_running{true};
  std::string path;
  int32_t mode = kMusicPlayOnce;
  std::mutex done_lock;
  std::condition_variable done_signal;  // also wakes the worker's poll wait
  bool done = false;

  // Asks the worker to stop and waits up to `milliseconds`; true when it
  // ended (and was joined).
  bool stop_and_wait(uint32_t milliseconds);
  // A worker still running at the end is stopped and waited for.
  ~stream_worker_t() { stop_and_wait(UINT32_MAX); }
};

struct music_state_t {
  // The window: its identity for timers and its procedure.
  std::unique_ptr<HWND__> window;
  procedure_t procedure = nullptr;
  int32_t device_kind = 0;
  bool enabled = false;

  // Fade (main thread only).
  float fade_step = 0.0f;
  float fade_value = 0.0f;

  std::atomic<int32_t> play_mode{kMusicPlayOnce};
  std::atomic<bool> running{false};
  std::atomic<bool> paused{false};
  std::atomic<uint32_t> start_time{0};
  std::string requested_path;

  // Shared with the worker: the running music's path and the stream buffer,
  // under `lock`.
  std::mutex lock;
  std::string running_path;
  DSSound* stream = nullptr;
  bool looping_play = false;
  stream_worker_t* stream_owner = nullptr;  // the worker `stream` belongs to

  std::unique_ptr<stream_worker_t> worker;             // the current one
  std::vector<std::unique_ptr<stream_worker_t>> late;  // stopped, not yet ended
  std::atomic<uint32_t> poll_interval{100};
  std::atomic<uint64_t> polls{0};

  // CD player.
  std::string cd_root;  // empty: no audio CD known
  int32_t cd_tracks = 0;
  int32_t cd_track = 0;
  int32_t cd_request = 0;
  bool cd_loop = false;
};

music_state_t& state();
uint32_t now_ms();

LRESULT streaming_procedure(UINT message, WPARAM wparam, LPARAM lparam);
LRESULT cd_procedure(UINT message, WPARAM wparam, LPARAM lparam);
bool create_streaming();
bool create_cd();

}  // namespace music_detail
