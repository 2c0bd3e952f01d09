// The streaming music player: the window's message handling and the worker
// thread that keeps the stream buffer filled.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "framework/sound/music_state.h"
#include "framework/sound/volume.h"
#include "framework/sound/wave_stream.h"
#include "platform/win32/timers.h"
#include "plib/archive.h"
#include "plib/log.h"

namespace music_detail {

namespace {

constexpr uint32_t kWaitOnPlayMs = 1000;
constexpr uint32_t kWaitOnStopMs = 4000;
constexpr UINT kDestroyMessage = 0x0002;  // WM_DESTROY

LONG volume_of_level(int32_t level) { return LinearToVolume(level / 10000.0); }

// The ceiling limits what is heard, not the stored level: level 8,000 under a ceiling of 0 plays
// at 0, while 8,000 stays on record.
int32_t audible_level(int32_t level) { return std::min(level, MusicLevels().ceiling.load()); }

// The loop part of an intro: the character before the last "." goes up by
// one ("...a.wav" becomes "...b.wav").
std::string loop_path_of(const std::string& path) {
  std::string loop = path;
  size_t dot = loop.rfind('.');
  // A path with no dot, or whose last dot comes first, is returned unchanged.
  if (dot != std::string::npos && dot > 0) ++loop[dot - 1];
  return loop;
}

// What one worker reads and writes.
class streamer_t {
 public:
  // Lives on the worker thread's stack; the worker object it points to must outlive it, which
  // joining the thread before freeing the worker ensures.
  explicit streamer_t(stream_worker_t* worker) : worker_(worker) {}
  void run();

 private:
  bool start();
  void poll();
  void fill(uint8_t* out, uint32_t size);
  bool wait_poll();
  void finish();

  stream_worker_t* worker_;
  DSSound* buffer_ = nullptr;
  std::unique_ptr<wave_stream_t> current_ = std::make_unique<wave_stream_t>();
  std::unique_ptr<wave_stream_t> loop_ = std::make_unique<wave_stream_t>();
  // The loop file is open and has data, but the intro has not yet run out.
  bool loop_waiting_ = false;
  bool ended_ = false;  // a once-only music has run out: zeros follow
  // False when the whole music fits in the buffer, which then needs no refills.
  bool streaming_ = false;
  uint32_t written_ = 0;  // bytes of the current file already in the buffer
  // Offset in the ring buffer where the next refill begins.
  uint32_t write_position_ = 0;
  // Last known play position, used again when a position query fails.
  DWORD cursor_ = 0;
};

// Opens the music, creates the buffer and publishes it to the message handlers. On false nothing
// has been published, and finish() clears up whatever was opened.
bool streamer_t::start() {
  DirectSound* ds = GetDirectSound();
  if (!ds || !current_->open(worker_->path.c_str())) return false;
  const uint32_t data_size = current_->data_size();
  if (data_size == 0) return false;
  const int32_t mode = worker_->mode;
  // A 100,000-byte file played alone gets a buffer of just that size, and looping it is left to
  // DirectSound. An intro takes the full buffer whatever its length, since the loop file must
  // follow it there.
  const uint32_t size =
      mode == kMusicIntroThenLoop ? kMusicBufferBytes : std::min(data_size, kMusicBufferBytes);
  streaming_ = data_size >= kMusicBufferBytes || mode == kMusicIntroThenLoop;
  // A file longer than the buffer needs looping playback even when played once, because the buffer
  // is reused as a ring.
  const bool looping = mode == kMusicLoop || mode == kMusicIntroThenLoop || data_size > size;

  // The buffer starts with the first `size` bytes of the music.
  std::vector<uint8_t> first(size, current_->info().format.wBitsPerSample == 8 ? 0x80 : 0);
  written_ = current_->read(first.data(), std::min(size, data_size));
  DSSound* sound = nullptr;
  if (FAILED(ds->CreateBuffer(&sound, DSBCAPS_CTRLVOLUME, &current_->info().format, first.data(), size))) {
    LogPrintf("%s: %s \"%s\"", "DirectSound::CreateWaveBuffer", DSErrorName(E_FAIL), worker_->path.c_str());
    return false;
  }
  buffer_ = sound;
  // A full buffer wraps the next write to 0. After a 100,000-byte intro, writing goes on at
  // 100,000, over the silence placed there.
  write_position_ = written_ == kMusicBufferBytes ? 0 : written_;
  // The ceiling holds from the first sample (a level message may have come
  // before this buffer existed).
  buffer_->SetVolume(volume_of_level(audible_level(MusicLevels().current)));

  if (mode == kMusicIntroThenLoop) {
    const std::string loop = loop_path_of(worker_->path);
    if (FileExists(loop.c_str()) && loop_->open(loop.c_str())) loop_waiting_ = loop_->data_size() > 0;
  }

  auto& s = state();
  // The pause handler takes the same lock. Either it finds the published stream and acts on it, or
  // its new flag is seen here, so a resume during loading is not lost.
  std::lock_guard guard(s.lock);
  // A stop came while the file was loading. The buffer stays unpublished and silent, and run()
  // goes straight on to finish(), which releases it.
  if (!worker_->keep_running) return true;
  s.stream = buffer_;
  s.stream_owner = worker_;
  s.looping_play = looping;
  if (!s.paused) {
    buffer_->Buffer()->Play(0, 0, looping ? DSBPLAY_LOOPING : 0);
    s.start_time = now_ms();
  }
  s.running = true;
  s.running_path = worker_->path;
  return true;
}

// Writes exactly `size` bytes, crossing the end of the file as often as needed. With a
// 300,000-byte looped file and 262,144 bytes already written, a 40,000-byte request takes the last
// 37,856 bytes, seeks to the start and takes 2,144 more.
void streamer_t::fill(uint8_t* out, uint32_t size) {
  const uint8_t silence = current_->info().format.wBitsPerSample == 8 ? 0x80 : 0;
  while (size > 0) {
    if (ended_ || !current_->is_open() || current_->data_size() == 0) {
      std::memset(out, silence, size);
      return;
    }
    const uint32_t left = current_->data_size() - written_;
    const uint32_t n = std::min(left, size);
    const uint32_t got = current_->read(out, n);
    if (got < n) std::memset(out + got, silence, n - got);  // a short read plays as silence
    // Counts the bytes asked for, not those read, so a short read still moves towards the end of
    // the file and the loop cannot stall.
    written_ += n;
    out += n;
    size -= n;
    if (size == 0 && written_ < current_->data_size()) return;
    // The file is used up: what follows depends on the mode.
    written_ = 0;
    if (worker_->mode == kMusicPlayOnce) {
      ended_ = true;
    } else if (worker_->mode == kMusicIntroThenLoop && loop_waiting_) {
      current_->close();
      // From here the loop file is the current one. With loop_waiting_ cleared, its own end takes
      // the branch below and repeats it; an intro without a loop file repeats itself in the same
      // way.
      std::swap(current_, loop_);
      loop_waiting_ = false;
      current_->seek(0);
    } else {
      current_->seek(0);
    }
  }
}

void streamer_t::poll() {
  DirectSound* ds = GetDirectSound();
  if (!ds || !ds->TouchBuffer(buffer_)) {
    // Disposed behind our back (the device went away): nothing to release.
    std::lock_guard guard(state().lock);
    if (state().stream == buffer_) state().stream = nullptr;
    // Cleared so that finish() does not stop or release a buffer that is already gone.
    buffer_ = nullptr;
    worker_->keep_running = false;
    return;
  }
  IDirectSoundBuffer8* b = buffer_->Buffer();
  DWORD status = 0;
  b->GetStatus(&status);
  DWORD cursor = cursor_;
  HRESULT hr = b->GetCurrentPosition(&cursor, nullptr);
  if (FAILED(hr)) {
    LogPrintf("%s: %s", "DSSound::GetCurrentPosition", DSErrorName(hr));
    cursor = cursor_;
  }
  const bool playing = (status & DSBSTATUS_PLAYING) != 0;
  if (!playing) cursor = 0;
  cursor_ = cursor;
  if (!streaming_ || !playing) return;
  // Bytes already played since the last write, measured round the ring: writing at 200,000 with
  // the cursor at 50,000 gives 112,144. Equal positions give 0, read as no room, so polls must
  // come more often than one full lap of the buffer.
  const uint32_t free = (cursor + kMusicBufferBytes - write_position_) % kMusicBufferBytes;
  if (free < kMusicRefillBytes) return;
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  // A range past the end of the buffer comes back in two parts: 112,144 bytes from 200,000 are
  // 62,144 up to the end and 50,000 from the start. A failed lock ends this music.
  if (FAILED(b->Lock(write_position_, free, &p1, &n1, &p2, &n2, 0))) {
    worker_->keep_running = false;
    return;
  }
  fill(static_cast<uint8_t*>(p1), n1);
  if (p2 && n2) fill(static_cast<uint8_t*>(p2), n2);
  b->Unlock(p1, n1, p2, n2);
  // The refill ran right up to the play cursor, so the next one starts there.
  write_position_ = cursor;
}

// Sleeps for one poll interval, or less if a stop is signalled; false means the worker must end.
bool streamer_t::wait_poll() {
  std::unique_lock guard(worker_->done_lock);
  worker_->done_signal.wait_for(guard, std::chrono::milliseconds(state().poll_interval.load()),
                                [this] { return !worker_->keep_running; });
  return worker_->keep_running;
}

void streamer_t::finish() {
  current_->close();
  loop_->close();
  auto& s = state();
  {
    std::lock_guard guard(s.lock);
    // A late worker may finish after its successor has published a stream, and must then leave the
    // shared fields alone.
    if (s.stream_owner == worker_) {
      s.stream = nullptr;
      s.stream_owner = nullptr;
      s.running = false;
    }
  }
  // Released only after the shared pointer is cleared under the lock; otherwise a level or pause
  // message could use a freed buffer.
  if (buffer_) {
    buffer_->Buffer()->Stop();
    buffer_->Release();
    buffer_ = nullptr;
  }
}

void streamer_t::run() {
  if (start()) {
    while (wait_poll()) {
      poll();
      ++state().polls;
    }
  }
  finish();
}

}  // namespace

bool stream_worker_t::stop_and_wait(uint32_t milliseconds) {
  // Set before the lock is taken and the signal sent, so a worker about to sleep either sees the
  // flag or receives the signal.
  keep_running = false;
  if (!thread.joinable()) return true;
  std::unique_lock guard(done_lock);
  done_signal.notify_all();
  // On a timeout the thread stays joinable and the call can be repeated. A wait of 0 only checks
  // whether the worker has ended.
  if (!done_signal.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return done; }))
    return false;
  guard.unlock();
  if (thread.joinable()) thread.join();
  return true;
}

namespace {

// Stops the current worker within the time allowed. A worker that has not
// ended by then keeps its own buffer and is joined later: it is never killed.
bool stop_worker(uint32_t milliseconds) {
  auto& s = state();
  // Stragglers that have ended meanwhile are joined now.
  std::erase_if(s.late, [](std::unique_ptr<stream_worker_t>& w) { return w->stop_and_wait(0); });
  if (!s.worker) return true;
  s.running = false;
  if (s.worker->stop_and_wait(milliseconds)) {
    s.worker.reset();
    return true;
  }
  // With the current slot now empty, a later play request can start while this worker is still
  // winding down.
  s.late.push_back(std::move(s.worker));
  return false;
}

// Expects stop_worker() to have emptied the current slot: replacing a live worker would run its
// destructor, which waits for the thread without a practical limit.
bool start_worker(const std::string& path, int32_t mode) {
  auto& s = state();
  auto worker = std::make_unique<stream_worker_t>();
  worker->path = path;
  worker->mode = mode;
  stream_worker_t* w = worker.get();
  try {
    // The raw pointer stays valid when the owner moves into the state, as the object itself does
    // not move. Path and mode are set before the thread starts, so they need no lock.
    worker->thread = std::thread([w] {
      streamer_t(w).run();
      std::lock_guard guard(w->done_lock);
      // Set only after the streamer is destroyed, so whoever sees it knows that the buffer and
      // files have been let go.
      w->done = true;
      w->done_signal.notify_all();
    });
  } catch (const std::system_error&) {
    LogPrintf("%s: %s", "MusicWindow::Play", "thread creation failed");
    return false;
  }
  s.worker = std::move(worker);
  return true;
}

bool same_path(const std::string& a, const std::string& b) {
  // Ignores case for the letters A to Z only; "/" and "\" count as different.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

bool create_streaming() {
  if (!GetDirectSound()) return false;
  auto& s = state();
  s.enabled = true;
  s.running = false;
  MusicLevels().target = 10000;
  MusicLevels().current = 10000;
  return true;
}

LRESULT streaming_procedure(UINT message, WPARAM wparam, LPARAM lparam) {
  auto& s = state();
  switch (message) {
    case WM_MUSIC_PLAY: {
      if (!s.enabled) return 0;
      const char* requested = reinterpret_cast<const char*>(lparam);
      std::string path = requested ? requested : "";
      {
        std::lock_guard guard(s.lock);
        // Asking for the music that is already running leaves it at its present position.
        if (s.running && same_path(path, s.running_path)) return 0;
      }
      // If the old worker outlasts the wait, this request is dropped rather than queued.
      if (s.worker && !stop_worker(kWaitOnPlayMs)) return 0;
      s.play_mode = static_cast<int32_t>(wparam);
      start_worker(path, static_cast<int32_t>(wparam));
      return 0;
    }
    case WM_MUSIC_STOP:
      stop_worker(kWaitOnStopMs);
      s.running = false;
      s.paused = false;
      s.start_time = 0;
      return 0;
    case WM_MUSIC_PAUSE: {
      const bool pause = wparam != 0;
      std::lock_guard guard(s.lock);
      if (s.running && pause != s.paused && s.stream) {
        if (pause) {
          s.stream->Buffer()->Stop();
        } else {
          s.stream->Buffer()->Play(0, 0, s.looping_play ? DSBPLAY_LOOPING : 0);
        }
      }
      // Recorded even when no stream exists yet; start() reads it to decide whether to play at
      // once.
      s.paused = pause;
      if (s.start_time == 0) s.start_time = now_ms();
      return 0;
    }
    case WM_MUSIC_LEVEL: {
      const auto level = static_cast<int32_t>(wparam);
      MusicLevels().current = level;
      std::lock_guard guard(s.lock);
      if (s.stream) s.stream->SetVolume(volume_of_level(audible_level(level)));
      return 0;
    }
    case WM_MUSIC_ELAPSED:
      if (!s.running || s.paused || s.start_time == 0) return 0;
      return static_cast<LRESULT>(now_ms() - s.start_time);
    case WM_TIMER: {
      s.fade_value += s.fade_step;
      auto level = static_cast<int32_t>(s.fade_value);
      const int32_t target = MusicLevels().target;
      if (s.fade_step < 0.0f) {
        // Holds the level at the target when a step overshoots. This also guarantees an exact
        // match, which the test below needs to end the fade despite float rounding.
        level = std::max(level, target);
      } else {
        level = std::min(level, target);
      }
      SendMusicMessage(WM_MUSIC_LEVEL, static_cast<WPARAM>(level), 0);
      if (level == target) {
        s.fade_step = 0.0f;
        KillTimer(s.window.get(), kMusicFadeTimer);
      }
      return 0;
    }
    case kDestroyMessage:
      // A worker that outlasts this wait moves to the late list, which is then waited for in full.
      stop_worker(kWaitOnPlayMs);
      s.running = false;
      // At the end every worker must have ended: wait for the late ones.
      for (auto& w : s.late) w->stop_and_wait(UINT32_MAX);
      s.late.clear();
      return 0;
    default:
      return 0;
  }
}

}  // namespace music_detail
