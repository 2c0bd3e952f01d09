// The sound device of the framework: one DirectSound object with the list of
// every live buffer, buffer creation from PCM and from sound files, one-shot
// playback that frees itself, volume fades on window timers and the report
// of the sound driver in the log. Without a device every operation does
// nothing and reports failure, so the game runs silently.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/dsound/dsound.h"
#include "plib/critical_section.h"

class DirectSound;

// One secondary buffer. Reference-counted: the creator holds one reference;
// the last Release disposes it. Disposal also happens through the one-shot
// timers and DirectSound::ReleaseAllBuffers, whoever holds it.
class DSSound {
 public:
  DSSound(const DSSound&) = delete;
  DSSound& operator=(const DSSound&) = delete;

  ULONG AddRef();
  ULONG Release();

  // An owned copy of the text (none for null). E_OUTOFMEMORY when it cannot
  // be made; the old name is dropped either way.
  HRESULT SetName(const char* name);
  const char* GetName() const { return name_.empty() ? nullptr : name_.c_str(); }

  // Stores the volume and gives the buffer the smallest of it, the master
  // last applied to this buffer and the device's master. The same volume
  // again does nothing.
  HRESULT SetVolume(LONG volume);
  LONG GetVolume() const { return volume_; }
  // Moves the volume to `target` in 100 steps over `duration_ms` on the
  // buffer's timer. Returns the timer's result.
  UINT_PTR FadeVolume(LONG target, DWORD duration_ms);

  // Plays once from the current position; a timer frees the buffer once it
  // has finished (Delete: whoever holds it; Release: drops one reference).
  HRESULT PlayAndDelete();
  HRESULT PlayAndRelease();

  // The play cursor in bytes; always S_OK (a failed query is logged and
  // leaves `position` untouched).
  HRESULT GetPlayPosition(DWORD* position);
  // Buffer bytes / average bytes per second (PCM only).
  HRESULT GetDuration(double* seconds);
  // The duration when stopped, +infinity when looping, else what is left.
  HRESULT GetRemainingTime(double* seconds);
  // Mean absolute sample value over 1/10 s around the play cursor (0..32,768).
  HRESULT GetPlayLevel(DWORD* level);

  IDirectSoundBuffer8* Buffer() const { return buffer_; }
  DirectSound* Owner() const { return owner_; }
  DWORD Id() const { return id_; }
  DWORD Flags() const { return flags_; }
  UINT_PTR TimerId() const { return 9000 + static_cast<UINT_PTR>(id_); }

  // Owners that follow a level group: 1 sound effects, 2 voices (0 none),
  // with their own percentage.
  int32_t kind = 0;
  int32_t volume_percent = 0;

 private:
  friend class DirectSound;
  DSSound() = default;
  ~DSSound();

  // Timer procedures; each finds its buffer by the timer id.
  static void FadeProcedure(HWND window, UINT message, UINT_PTR id, DWORD time);
  static void DeleteProcedure(HWND window, UINT message, UINT_PTR id, DWORD time);
  static void ReleaseProcedure(HWND window, UINT message, UINT_PTR id, DWORD time);
  HRESULT PlayOnce(void (*procedure)(HWND, UINT, UINT_PTR, DWORD), const char* operation, bool release);

  LONG refs_ = 1;
  std::string name_;
  LONG volume_ = 0;
  LONG remembered_master_ = 0;
  DWORD id_ = 0;
  DWORD flags_ = 0;
  DirectSound* owner_ = nullptr;
  IDirectSoundBuffer8* buffer_ = nullptr;
  int32_t fade_steps_ = 0;
  LONG fade_step_ = 0;
  LONG fade_target_ = 0;
  // The buffer list (most recently touched first).
  DSSound* prev_ = nullptr;
  DSSound* next_ = nullptr;
};

// Owns one reference to a buffer.
struct ds_sound_release_t {
  void operator()(DSSound* sound) const {
    if (sound) sound->Release();
  }
};
using ds_sound_ptr = std::unique_ptr<DSSound, ds_sound_release_t>;
// Buffers a caller collects as they start (each element holds a reference).
using ds_sound_list_t = std::vector<ds_sound_ptr>;

// A sound device found at start-up, as the settings dialog's system page
// shows the first one.
struct sound_device_record_t {
  std::string driver_name;
  std::string file_name;      // the driver's file, when known from its version block
  std::string hardware_id;    // when known from the device's own properties
  uint32_t version_high = 0;  // major << 16 | minor
  uint32_t version_low = 0;   // build << 16 | revision
};
extern std::vector<sound_device_record_t> SoundDeviceList;

class DirectSound {
 public:
  DirectSound() = default;
  ~DirectSound();
  DirectSound(const DirectSound&) = delete;
  DirectSound& operator=(const DirectSound&) = delete;

  // Chooses the device (the first usable one the platform reports), logs its
  // driver, creates it with priority level on the window and sets the
  // primary buffer to 44,100 Hz 16-bit stereo. Failures are logged.
  HRESULT Initialize(HWND window);
  // Disposes every buffer still in the list, whoever holds it.
  void ReleaseAllBuffers();
  void SetMasterVolume(LONG volume);
  LONG GetMasterVolume() const { return master_volume_; }
  // The first buffer named exactly `name`; no reference is added.
  DSSound* FindBuffer(const char* name);
  // True (and the buffer moves to the front) while the buffer is in the list.
  bool TouchBuffer(DSSound* buffer);
  // Calls `visit` for every live buffer under the lock (the sound page
  // re-applies a level group's volume this way).
  template <class F>
  void ForEachBuffer(F visit) {
    critical_section_t::scoped_t guard(lock_);
    for (DSSound* b = head_; b; b = b->next_) visit(b);
  }
  size_t BufferCount() const { return count_; }

  // A secondary buffer of `size` bytes with the creator's flags plus volume
  // control (and global focus), holding `data` when given.
  HRESULT CreateBuffer(DSSound** out, DWORD flags, const WAVEFORMATEX* format, const void* data, DWORD size);
  // A buffer outside the list that only holds PCM for others to share (the
  // sound-effect cache keeps one per decoded sound), with volume, pan and
  // frequency control.
  HRESULT CreateSourceBuffer(IDirectSoundBuffer** out, const WAVEFORMATEX* format, const void* data,
                             DWORD size);
  // A listed buffer that shares the bytes of `original`: nothing is copied
  // per play.
  HRESULT DuplicateBuffer(DSSound** out, IDirectSoundBuffer* original);
  // A buffer holding a sound file (of at least `size` bytes; with a size
  // only its first `size` bytes are read).
  HRESULT CreateWaveBuffer(const char* path, DSSound** out, DWORD flags, DWORD size, float gain);
  // Plays a file once at a volume; the buffer frees itself.
  HRESULT PlayWaveOnce(LONG volume, const char* path, DWORD flags, float gain);

  IDirectSound8* Device() const { return device_; }
  HWND Window() const { return window_; }
  critical_section_t& Lock() { return lock_; }

 private:
  friend class DSSound;
  void Link(DSSound* buffer);
  void Unlink(DSSound* buffer);
  DSSound* FindByTimer(UINT_PTR timer_id);
  HRESULT Wrap(IDirectSoundBuffer* raw, DWORD flags, DSSound** out);

  critical_section_t lock_;
  IDirectSound8* device_ = nullptr;
  IDirectSoundBuffer* primary_ = nullptr;
  HWND window_ = nullptr;
  GUID device_guid_{};
  DSSound* head_ = nullptr;
  size_t count_ = 0;
  DWORD next_id_ = 0;
  LONG master_volume_ = 0;
};

// The process-wide device; null when there is none.
DirectSound* GetDirectSound();
// Disposes an existing device, creates a new one and initialises it on the
// main window; on failure the global device stays empty.
HRESULT CreateDirectSound(HWND window);
// Program end: every buffer, then the primary buffer and the device.
void DestroyDirectSound();
