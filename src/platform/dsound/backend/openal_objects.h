// The DirectSound objects of this layer and their OpenAL state (private to
// the layer).
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dsound/backend/pcm_stereo.h"
#include "platform/dsound/dsound.h"

namespace platform::dsound {

// Every OpenAL call of the layer and every object's state is guarded by one
// lock: buffers are driven from the main thread, the music thread and the
// service thread, and OpenAL's current context is process-wide.
std::recursive_mutex& layer_lock();

class buffer_impl_t;

// A buffer's bytes, shared by a buffer and its duplicates, with the OpenAL
// buffers made from them for one-shot plays (one per pan, reused while the
// bytes do not change).
struct storage_t {
  WAVEFORMATEX format{};
  std::vector<uint8_t> bytes;
  uint32_t frames = 0;      // whole frames in `bytes`
  uint32_t generation = 0;  // counts the changes made through Unlock

  struct upload_t {
    uint32_t generation;
    LONG pan;
    ALuint id;
    int users;
  };
  std::vector<upload_t> uploads;

  storage_t() = default;
  storage_t(const storage_t&) = delete;
  storage_t& operator=(const storage_t&) = delete;
  ~storage_t();

  // An OpenAL buffer holding the whole storage at a pan (0 when it cannot be
  // made); pair every success with release_upload.
  ALuint acquire_upload(LONG pan, std::vector<int16_t>& scratch);
  void release_upload(ALuint id);
  void prune_uploads();
};

class device_impl_t final : public IDirectSound8 {
 public:
  // Opens a named output device (null: the default) or the loopback device.
  static HRESULT open(const char* name, bool loopback, device_impl_t** out);

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, LPDIRECTSOUNDBUFFER* out, void* outer) override;
  HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* out) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override;

  // Makes the device's context current (the layer lock must be held).
  void use() const;
  bool is_loopback() const { return loopback_; }
  DWORD cooperative_level() const { return level_; }

  // Buffers holding a source are visited by service(): looping ones get their
  // queue topped up, finished ones give their source back.
  void add_playing(buffer_impl_t* buffer);
  void remove_playing(buffer_impl_t* buffer);
  void service();
  size_t playing_count() const { return playing_.size(); }

  bool render(float* out, uint32_t frames);

 private:
  device_impl_t() = default;
  ~device_impl_t();
  void service_thread();

  std::atomic<ULONG> refs_{1};
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  bool loopback_ = false;
  // Whether a buffer was ever made here: an untouched device's context can
  // be handed to the next open of the same output unchanged.
  bool made_buffers_ = false;
  std::string name_;
  DWORD level_ = 0;
  std::vector<buffer_impl_t*> playing_;

  std::thread thread_;
  std::mutex wake_lock_;
  std::condition_variable wake_;
  bool stopping_ = false;
};

class buffer_impl_t final : public IDirectSoundBuffer8 {
 public:
  buffer_impl_t(device_impl_t* device, std::shared_ptr<storage_t> storage, DWORD flags);

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetCaps(DSBCAPS* caps) override;
  HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override;
  HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, DWORD* written) override;
  HRESULT GetVolume(LONG* volume) override;
  HRESULT GetPan(LONG* pan) override;
  HRESULT GetFrequency(DWORD* frequency) override;
  HRESULT GetStatus(DWORD* status) override;
  HRESULT Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2, DWORD* bytes2,
               DWORD flags) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD position) override;
  HRESULT SetFormat(LPCWAVEFORMATEX format) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetPan(LONG pan) override;
  HRESULT SetFrequency(DWORD frequency) override;
  HRESULT Stop() override;
  HRESULT Unlock(void* ptr1, DWORD bytes1, void* ptr2, DWORD bytes2) override;
  HRESULT Restore() override;

  const std::shared_ptr<storage_t>& storage() const { return storage_; }
  DWORD flags() const { return flags_; }
  const device_impl_t* device() const { return device_; }
  // Looks at the source: tops up a looping queue, notices the end of a play.
  // Returns false once the buffer no longer plays.
  bool poll();

 private:
  ~buffer_impl_t() override;

  enum class mode_t { stopped, one_shot, queued };
  struct segment_t {
    uint32_t start;
    uint32_t frames;
    ALuint id;
  };

  // Plays from a frame; a non-looping play uses the whole upload unless
  // `queued` asks for the queue (the bytes or the pan changed mid-play).
  HRESULT start(uint32_t frame, bool looping, bool queued = false);
  void halt();
  void release_source();
  uint32_t cursor_frame();
  void fill_queue();
  void apply_gain_and_pitch();

  std::atomic<ULONG> refs_{1};
  device_impl_t* device_;
  std::shared_ptr<storage_t> storage_;
  DWORD flags_;
  LONG volume_ = 0;
  LONG pan_ = 0;
  DWORD frequency_ = DSBFREQUENCY_ORIGINAL;

  mode_t mode_ = mode_t::stopped;
  bool looping_ = false;
  uint32_t position_ = 0;  // frame to start from while stopped
  ALuint source_ = 0;
  ALuint upload_ = 0;  // the one-shot buffer attached to the source
  std::deque<segment_t> queue_;
  std::vector<ALuint> spare_;
  uint32_t next_frame_ = 0;
  bool queue_ended_ = false;  // a non-looping queue reached the end of the bytes
  std::vector<int16_t> scratch_;

  // A copy of the last locked bytes, so that an Unlock that changed nothing
  // (a caller only reading) does not disturb a one-shot play.
  std::vector<uint8_t> lock_copy_;
  DWORD lock_offset_ = 0;
  DWORD lock_bytes_ = 0;
  int locks_ = 0;
};

// The primary buffer: its format and a play flag; it holds no samples.
class primary_buffer_t final : public IDirectSoundBuffer8 {
 public:
  primary_buffer_t(device_impl_t* device, DWORD flags);

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetCaps(DSBCAPS* caps) override;
  HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override;
  HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, DWORD* written) override;
  HRESULT GetVolume(LONG* volume) override;
  HRESULT GetPan(LONG* pan) override;
  HRESULT GetFrequency(DWORD* frequency) override;
  HRESULT GetStatus(DWORD* status) override;
  HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override { return DSERR_PRIOLEVELNEEDED; }
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT SetFormat(LPCWAVEFORMATEX format) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetPan(LONG pan) override;
  HRESULT SetFrequency(DWORD) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT Stop() override;
  HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT Restore() override { return DS_OK; }

 private:
  ~primary_buffer_t() override;

  std::atomic<ULONG> refs_{1};
  device_impl_t* device_;
  DWORD flags_;
  WAVEFORMATEX format_{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
  LONG volume_ = 0;
  LONG pan_ = 0;
  bool playing_ = false;
};

}  // namespace platform::dsound
