/*
 * Creates a DirectSound device and plays PCM buffers on it, keeping the wrapped buffers in a
 * doubly linked list owned by one process-wide object. Listed buffers are created or duplicated
 * under the owner's lock and pass through Wrap, which links them; the destructor of a buffer
 * unlinks it again, whether a reference count, a timer or the device's teardown caused it. Fades
 * and one-shot playback run on window timers whose callbacks carry only an id, so they look the
 * buffer up in the list and a late tick for a buffer that is gone does nothing. CreateDirectSound
 * must succeed before the callbacks can find a device.
 */
#include "framework/sound/direct_sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "framework/sound/wave_data.h"
#include "platform/base/interlocked.h"
#include "platform/base/local_heap.h"
#include "platform/dsound/driver_facts.h"
#include "platform/win32/timers.h"
#include "plib/log.h"
#include "plib/module_info.h"

std::vector<sound_device_record_t> SoundDeviceList;

namespace {

std::unique_ptr<DirectSound> g_direct_sound;

// The interval at which a one-shot sound is polled for its end, so a finished buffer can linger
// for about this long.
constexpr DWORD kPlayOnceTimerMs = 1000;
constexpr int32_t kFadeSteps = 100;
// Counts the terminator: the longest accepted path has 259 characters.
constexpr size_t kMaxWavePath = 260;

void log_failure(const char* operation, HRESULT hr) { LogPrintf("%s: %s", operation, DSErrorName(hr)); }

void log_failure(const char* operation, HRESULT hr, const char* what) {
  LogPrintf("%s: %s \"%s\"", operation, DSErrorName(hr), what ? what : "(NULL)");
}

// What the enumeration callback gathers.
struct enumeration_t {
  bool found = false;
  GUID guid{};
};

// Enumeration callback: TRUE moves on to the next device, FALSE ends the enumeration. A device
// counts as usable only if it can really be opened, hence the trial creation that is released at
// once.
BOOL enumerate_device(GUID* guid, const char* description, const char* module, void* context) {
  auto* e = static_cast<enumeration_t*>(context);
  if (!guid) return TRUE;  // the primary sound driver stands for another entry
  IDirectSound8* probe = nullptr;
  if (FAILED(DirectSoundCreate8(guid, &probe, nullptr))) return TRUE;
  probe->Release();

  sound_device_record_t record;
  platform::dsound::driver_facts_t facts;
  // Stays all zero when the driver facts can't be read, so the record and the log then show
  // version 0.
  uint16_t version[4] = {};
  if (platform::dsound::get_driver_facts(module, &facts)) {
    record.driver_name = facts.name;
    record.file_name = facts.file_name;
    record.hardware_id = facts.hardware_id;
    std::copy(std::begin(facts.version), std::end(facts.version), version);
  } else {
    record.driver_name = description ? description : "";
    record.file_name = module ? module : "";
  }
  // Packs two 16-bit parts into each word: version 5.12 gives 5 << 16 | 12 = 0x0005000C.
  record.version_high = uint32_t{version[0]} << 16 | version[1];
  record.version_low = uint32_t{version[2]} << 16 | version[3];
  e->found = true;
  e->guid = *guid;
  LogPrintf("Sound Driver Name: %s", record.driver_name.c_str());
  if (!record.file_name.empty()) LogPrintf("Driver File Name: %s", record.file_name.c_str());
  if (!record.hardware_id.empty()) LogPrintf("Hardware ID: %s", record.hardware_id.c_str());
  LogPrintf("Driver Version: %d.%02d.%02d.%04d", version[0], version[1], version[2], version[3]);
  SoundDeviceList.push_back(std::move(record));
  return FALSE;  // the first usable device is the one
}

}  // namespace

// ---- DSSound ----

ULONG DSSound::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

// The count is kept in a local because the object no longer exists after the delete.
ULONG DSSound::Release() {
  LONG left = InterlockedDecrement(&refs_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left < 0 ? 0 : left);
}

// Runs with the owner's lock possibly already held by this thread (the timer procedures and
// ReleaseAllBuffers hold it), so the lock must allow re-entry. The owner must still be alive,
// since its lock, window and list are used here.
DSSound::~DSSound() {
  critical_section_t::scoped_t guard(owner_->lock_);
  if (buffer_) {
    buffer_->Stop();
    buffer_->Release();
    buffer_ = nullptr;
  }
  KillTimer(owner_->window_, TimerId());
  owner_->Unlink(this);
}

// Turns the string's allocation exception into a result code, so callers need no handler.
HRESULT DSSound::SetName(const char* name) {
  name_.clear();
  if (!name) return S_OK;
  try {
    name_ = name;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// Stores the requested volume unclamped and limits only what the buffer receives. With a request
// of -500 and a master of -1000 the buffer gets -1000, while GetVolume still reports -500.
HRESULT DSSound::SetVolume(LONG volume) {
  if (volume == volume_) return S_OK;
  volume_ = volume;
  LONG applied = std::min({volume, remembered_master_, owner_->master_volume_});
  return buffer_->SetVolume(std::clamp<LONG>(applied, DSBVOLUME_MIN, DSBVOLUME_MAX));
}

// The division truncates, so the steps alone may fall short of the target; the last tick sets it
// exactly. From 0 to -1050 over 1000 ms the step is -10 every 10 ms: 99 ticks reach -990, the
// 100th sets -1050. The buffer has one timer id, shared with one-shot playback, so starting either
// timer replaces the other.
UINT_PTR DSSound::FadeVolume(LONG target, DWORD duration_ms) {
  fade_steps_ = kFadeSteps;
  fade_step_ = (target - volume_) / kFadeSteps;
  fade_target_ = target;
  return SetTimer(owner_->window_, TimerId(), duration_ms / kFadeSteps, FadeProcedure);
}

// Success leaves disposal to the timer procedure. On failure no timer is started, so the buffer is
// given up here, and the caller must not touch it after a failed result unless it holds another
// reference.
HRESULT DSSound::PlayOnce(void (*procedure)(HWND, UINT, UINT_PTR, DWORD), const char* operation,
                          bool release) {
  HRESULT hr = buffer_->Play(0, 0, 0);
  if (SUCCEEDED(hr)) {
    SetTimer(owner_->window_, TimerId(), kPlayOnceTimerMs, procedure);
    return hr;
  }
  log_failure(operation, hr);
  if (release) {
    Release();
  } else {
    delete this;
  }
  return hr;
}

HRESULT DSSound::PlayAndDelete() { return PlayOnce(DeleteProcedure, "DSSound::PlayAndDelete", false); }

HRESULT DSSound::PlayAndRelease() { return PlayOnce(ReleaseProcedure, "DSSound::PlayAndRelease", true); }

void DSSound::FadeProcedure(HWND, UINT, UINT_PTR id, DWORD) {
  DirectSound* ds = GetDirectSound();
  if (!ds) return;
  critical_section_t::scoped_t guard(ds->lock_);
  DSSound* b = ds->FindByTimer(id);
  if (!b) return;
  // The last tick lands on the target and stops the timer. A distance under 100 gives a step of 0,
  // so the volume holds still until this tick.
  if (--b->fade_steps_ <= 0) {
    if (b->volume_ != b->fade_target_) b->SetVolume(b->fade_target_);
    KillTimer(ds->window_, id);
  } else if (b->fade_step_ != 0) {
    b->SetVolume(b->volume_ + b->fade_step_);
  }
}

void DSSound::DeleteProcedure(HWND, UINT, UINT_PTR id, DWORD) {
  DirectSound* ds = GetDirectSound();
  if (!ds) return;
  critical_section_t::scoped_t guard(ds->lock_);
  DSSound* b = ds->FindByTimer(id);
  DWORD status = 0;
  // While the sound plays, or when its status can't be read, the buffer is left for the next tick.
  // The destructor kills the timer.
  if (b && SUCCEEDED(b->buffer_->GetStatus(&status)) && !(status & DSBSTATUS_PLAYING)) delete b;
}

void DSSound::ReleaseProcedure(HWND, UINT, UINT_PTR id, DWORD) {
  DirectSound* ds = GetDirectSound();
  if (!ds) return;
  critical_section_t::scoped_t guard(ds->lock_);
  DSSound* b = ds->FindByTimer(id);
  DWORD status = 0;
  if (b && SUCCEEDED(b->buffer_->GetStatus(&status)) && !(status & DSBSTATUS_PLAYING)) {
    // The timer goes first: if others still hold references the buffer survives, and another tick
    // would drop a reference that isn't the timer's.
    KillTimer(ds->window_, id);
    b->Release();
  }
}

HRESULT DSSound::GetPlayPosition(DWORD* position) {
  DWORD play = 0;
  HRESULT hr = buffer_->GetCurrentPosition(&play, nullptr);
  if (FAILED(hr)) {
    log_failure("DSSound::GetCurrentPosition", hr);
  } else if (position) {
    *position = play;
  }
  return S_OK;
}

namespace {
// The buffer's format and size, for the PCM measures.
HRESULT pcm_facts(IDirectSoundBuffer8* buffer, WAVEFORMATEX* format, DWORD* bytes) {
  if (!buffer) return DSERR_INVALIDCALL;
  DWORD written = 0;
  HRESULT hr = buffer->GetFormat(format, sizeof(WAVEFORMATEX), &written);
  if (FAILED(hr)) return hr;
  // Rejecting a zero byte rate here lets the callers divide by it without a check.
  if (format->wFormatTag != WAVE_FORMAT_PCM || format->nAvgBytesPerSec == 0) return DSERR_BADFORMAT;
  DSBCAPS caps{};
  caps.dwSize = sizeof caps;
  hr = buffer->GetCaps(&caps);
  if (FAILED(hr)) return hr;
  *bytes = caps.dwBufferBytes;
  return S_OK;
}
}  // namespace

// For example, 88,200 bytes at 176,400 bytes per second last 0.5 s. On failure the output is left
// unwritten.
HRESULT DSSound::GetDuration(double* seconds) {
  WAVEFORMATEX format{};
  DWORD bytes = 0;
  HRESULT hr = pcm_facts(buffer_, &format, &bytes);
  if (FAILED(hr)) return hr;
  *seconds = static_cast<double>(bytes) / format.nAvgBytesPerSec;
  return S_OK;
}

HRESULT DSSound::GetRemainingTime(double* seconds) {
  WAVEFORMATEX format{};
  DWORD bytes = 0;
  HRESULT hr = pcm_facts(buffer_, &format, &bytes);
  if (FAILED(hr)) return hr;
  DWORD status = 0;
  hr = buffer_->GetStatus(&status);
  if (FAILED(hr)) return hr;
  if (!(status & DSBSTATUS_PLAYING)) return GetDuration(seconds);
  if (status & DSBSTATUS_LOOPING) {
    *seconds = std::numeric_limits<double>::infinity();
    return S_OK;
  }
  // Stays 0 if the cursor query fails, which reports the full duration as remaining.
  DWORD position = 0;
  GetPlayPosition(&position);
  double left = (static_cast<double>(bytes) - position) / format.nAvgBytesPerSec;
  *seconds = left < 0.0 ? 0.0 : left;
  return S_OK;
}

// Averages the absolute samples in a window of up to 50 ms on either side of the cursor. At
// 176,400 bytes per second w is 8820, so a cursor at 100,000 reads 17,640 bytes from 91,180. Near
// the start or end of the buffer the window is cut short rather than wrapped.
HRESULT DSSound::GetPlayLevel(DWORD* level) {
  DWORD cursor = std::numeric_limits<DWORD>::max();
  HRESULT hr = buffer_->GetCurrentPosition(&cursor, nullptr);
  if (FAILED(hr)) {
    log_failure("DSSound::GetCurrentPosition", hr);
    cursor = std::numeric_limits<DWORD>::max();
  }
  WAVEFORMATEX format{};
  DWORD bytes = 0;
  hr = pcm_facts(buffer_, &format, &bytes);
  if (FAILED(hr)) return hr;
  const DWORD block = format.nBlockAlign ? format.nBlockAlign : 1;
  // The product needs 64 bits, as a large byte rate times 50 can exceed a DWORD; the result is
  // rounded down to whole sample frames.
  DWORD w = static_cast<DWORD>(uint64_t{format.nAvgBytesPerSec} * 50 / 1000) / block * block;
  if (w < block) w = block;
  // A failed cursor query also ends here, because the cursor then holds the largest DWORD.
  if (cursor >= bytes) return E_OUTOFMEMORY;
  if (cursor >= bytes - std::min(bytes, block)) {
    *level = 0;
    return S_OK;
  }
  const DWORD start = cursor > w ? cursor - w : 0;
  // Clipped to the end of the buffer, so the lock doesn't wrap and the first region holds all the
  // bytes read below. Rounding to whole blocks keeps the divisor at the end exact.
  DWORD length = std::min<DWORD>(2 * w, bytes - start) / block * block;
  if (length == 0) {
    *level = 0;
    return S_OK;
  }
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  hr = buffer_->Lock(start, length, &p1, &n1, &p2, &n2, 0);
  if (FAILED(hr)) return hr;
  if (n1 + n2 < length) {
    buffer_->Unlock(p1, n1, p2, n2);
    return E_OUTOFMEMORY;
  }
  uint64_t sum = 0;
  const auto* s = static_cast<const uint8_t*>(p1);
  if (format.wBitsPerSample == 16) {
    for (DWORD i = 0; i + 1 < length; i += 2) {
      auto v = static_cast<int16_t>(static_cast<uint16_t>(s[i] | s[i + 1] << 8));
      // Widened before negation because -32,768 has no positive 16-bit counterpart.
      sum += static_cast<uint64_t>(v < 0 ? -static_cast<int32_t>(v) : v);
    }
  } else {
    // 8-bit PCM is unsigned with silence at 128; the factor 256 brings it to the 16-bit scale, so
    // a sample of 0 counts as 32,768.
    for (DWORD i = 0; i < length; ++i)
      sum += static_cast<uint64_t>(std::abs(static_cast<int32_t>(s[i]) - 128)) * 256;
  }
  buffer_->Unlock(p1, n1, p2, n2);
  const uint64_t channels = format.nChannels ? format.nChannels : 1;
  *level = static_cast<DWORD>(sum / channels / (length / block));
  return S_OK;
}

// ---- DirectSound ----

DirectSound::~DirectSound() {
  // Buffers go first, while the lock, the window and the device they depend on still exist.
  ReleaseAllBuffers();
  if (primary_) primary_->Release();
  if (device_) device_->Release();
}

HRESULT DirectSound::Initialize(HWND window) {
  window_ = window;
  // Creating the device again must not pile up records from the earlier enumeration.
  SoundDeviceList.clear();
  CallSetDllDirectory("");
  enumeration_t found;
  DirectSoundEnumerateA(enumerate_device, &found);
  device_guid_ = found.guid;
  HRESULT hr = DirectSoundCreate8(found.found ? &device_guid_ : nullptr, &device_, nullptr);
  // Priority level is what permits the SetFormat call on the primary buffer below.
  if (SUCCEEDED(hr)) hr = device_->SetCooperativeLevel(window, DSSCL_PRIORITY);
  if (SUCCEEDED(hr)) {
    // A primary buffer is described without size or format; its format is set afterwards.
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    hr = device_->CreateSoundBuffer(&desc, &primary_, nullptr);
  }
  if (SUCCEEDED(hr)) {
    // The derived fields must agree: 2 channels of 16 bits make 4 bytes per block, and 44,100
    // blocks make 176,400 bytes per second.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    hr = primary_->SetFormat(&format);
  }
  if (FAILED(hr)) log_failure("DirectSound::Initialize", hr);
  return hr;
}

// Takes no lock itself: the caller holds it, as for Unlink and FindByTimer.
void DirectSound::Link(DSSound* b) {
  b->prev_ = nullptr;
  b->next_ = head_;
  if (head_) head_->prev_ = b;
  head_ = b;
  ++count_;
}

void DirectSound::Unlink(DSSound* b) {
  // A sole element has no neighbours and is recognised by being the head. Anything not linked is
  // ignored, so the count isn't lowered twice.
  bool linked = b->prev_ || b->next_ || head_ == b;
  if (!linked) return;
  if (b->prev_) b->prev_->next_ = b->next_;
  if (b->next_) b->next_->prev_ = b->prev_;
  if (head_ == b) head_ = b->next_;
  b->prev_ = b->next_ = nullptr;
  --count_;
}

DSSound* DirectSound::FindByTimer(UINT_PTR timer_id) {
  for (DSSound* b = head_; b; b = b->next_)
    if (b->TimerId() == timer_id) return b;
  return nullptr;
}

// The loop ends because each destructor unlinks its buffer and so advances the head. Outstanding
// references are not consulted, so pointers held elsewhere dangle afterwards.
void DirectSound::ReleaseAllBuffers() {
  critical_section_t::scoped_t guard(lock_);
  while (head_) delete head_;
}

// Each buffer's own volume is kept, so raising the master brings it back: a buffer at -500 drops
// to -1000 under a master of -1000 and returns to -500 under 0.
void DirectSound::SetMasterVolume(LONG volume) {
  master_volume_ = volume;
  critical_section_t::scoped_t guard(lock_);
  for (DSSound* b = head_; b; b = b->next_) {
    if (b->remembered_master_ == volume) continue;
    b->remembered_master_ = volume;
    b->buffer_->SetVolume(std::clamp<LONG>(std::min(b->volume_, volume), DSBVOLUME_MIN, DSBVOLUME_MAX));
  }
}

DSSound* DirectSound::FindBuffer(const char* name) {
  if (!name) return nullptr;
  critical_section_t::scoped_t guard(lock_);
  for (DSSound* b = head_; b; b = b->next_)
    if (b->name_ == name) return b;
  return nullptr;
}

// Compares addresses only and never dereferences the argument before it is found, so a caller can
// ask about a pointer whose buffer may already be gone.
bool DirectSound::TouchBuffer(DSSound* buffer) {
  critical_section_t::scoped_t guard(lock_);
  for (DSSound* b = head_; b; b = b->next_) {
    if (b != buffer) continue;
    Unlink(b);
    Link(b);
    // Must leave the loop here: relinking has changed the next pointer that the loop would follow.
    return true;
  }
  return false;
}

// Takes over the caller's reference to `raw` on success and failure alike. The caller holds the
// lock, which also protects the id counter and the list.
HRESULT DirectSound::Wrap(IDirectSoundBuffer* raw, DWORD flags, DSSound** out) {
  IDirectSoundBuffer8* buffer = nullptr;
  HRESULT hr = raw->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&buffer));
  raw->Release();
  if (FAILED(hr)) {
    log_failure("DirectSound::CreateBuffer", hr);
    return hr;
  }
  auto* sound = new (std::nothrow) DSSound();
  if (!sound) {
    buffer->Release();
    return E_OUTOFMEMORY;
  }
  sound->buffer_ = buffer;
  sound->owner_ = this;
  sound->flags_ = flags;
  sound->id_ = next_id_++;
  Link(sound);
  // A new buffer's stored volume is 0, so the master alone decides what is heard; a later
  // SetVolume(0) can therefore return early.
  buffer->SetVolume(std::clamp<LONG>(master_volume_, DSBVOLUME_MIN, DSBVOLUME_MAX));
  *out = sound;
  return S_OK;
}

HRESULT DirectSound::CreateBuffer(DSSound** out, DWORD flags, const WAVEFORMATEX* format, const void* data,
                                  DWORD size) {
  *out = nullptr;
  if (!device_) return E_FAIL;
  critical_section_t::scoped_t guard(lock_);
  WAVEFORMATEX f = *format;
  f.cbSize = 0;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = flags | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME;
  desc.dwBufferBytes = size;
  desc.lpwfxFormat = &f;
  IDirectSoundBuffer* raw = nullptr;
  HRESULT hr = device_->CreateSoundBuffer(&desc, &raw, nullptr);
  // A second attempt without global focus, for devices that refuse the flag.
  if (FAILED(hr)) {
    desc.dwFlags = (flags | DSBCAPS_CTRLVOLUME) & ~DSBCAPS_GLOBALFOCUS;
    hr = device_->CreateSoundBuffer(&desc, &raw, nullptr);
  }
  if (FAILED(hr)) {
    log_failure("DirectSound::CreateBuffer", hr);
    return hr;
  }
  if (data) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    if (SUCCEEDED(raw->Lock(0, size, &p1, &n1, &p2, &n2, 0))) {
      std::memcpy(p1, data, n1);
      // The second region is filled only if the lock was split, continuing where the first one
      // stopped.
      if (n2) std::memcpy(p2, static_cast<const uint8_t*>(data) + n1, n2);
      raw->Unlock(p1, n1, p2, n2);
    }
  }
  return Wrap(raw, flags, out);
}

// Returns the plain interface without Wrap: the caller owns the reference, and neither the master
// volume nor ReleaseAllBuffers reaches this buffer.
HRESULT DirectSound::CreateSourceBuffer(IDirectSoundBuffer** out, const WAVEFORMATEX* format,
                                        const void* data, DWORD size) {
  *out = nullptr;
  if (!device_) return E_FAIL;
  WAVEFORMATEX f = *format;
  f.cbSize = 0;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY | DSBCAPS_GLOBALFOCUS;
  desc.dwBufferBytes = size;
  desc.lpwfxFormat = &f;
  IDirectSoundBuffer* raw = nullptr;
  HRESULT hr = device_->CreateSoundBuffer(&desc, &raw, nullptr);
  if (FAILED(hr)) {
    log_failure("DirectSound::CreateBuffer", hr);
    return hr;
  }
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  if (data && SUCCEEDED(raw->Lock(0, size, &p1, &n1, &p2, &n2, 0))) {
    std::memcpy(p1, data, n1);
    raw->Unlock(p1, n1, p2, n2);
  }
  *out = raw;
  return S_OK;
}

HRESULT DirectSound::DuplicateBuffer(DSSound** out, IDirectSoundBuffer* original) {
  *out = nullptr;
  if (!device_ || !original) return E_FAIL;
  critical_section_t::scoped_t guard(lock_);
  IDirectSoundBuffer* raw = nullptr;
  HRESULT hr = device_->DuplicateSoundBuffer(original, &raw);
  if (FAILED(hr)) {
    log_failure("DirectSound::DuplicateBuffer", hr);
    return hr;
  }
  // A duplicate takes its flags from the buffer itself, as the caller passes none.
  DSBCAPS caps{};
  caps.dwSize = sizeof caps;
  raw->GetCaps(&caps);
  return Wrap(raw, caps.dwFlags, out);
}

HRESULT DirectSound::CreateWaveBuffer(const char* path, DSSound** out, DWORD flags, DWORD size, float gain) {
  *out = nullptr;
  if (!path || std::strlen(path) >= kMaxWavePath) {
    log_failure("DirectSound::CreateWaveBuffer", E_FAIL, path);
    return E_FAIL;
  }
  char copy[kMaxWavePath];
  std::strcpy(copy, path);
  WAVEFORMATEX format{};
  void* data = nullptr;
  DWORD loaded = LoadWaveData(copy, &format, &data, size, gain);
  // Owns the loaded block from here on, so every return frees it; CreateBuffer has copied the
  // bytes by then.
  local_block_t<uint8_t> owned(static_cast<uint8_t*>(data));
  HRESULT hr = E_FAIL;
  if (loaded && size > loaded) {
    // A buffer larger than the sound: silence after it.
    local_block_t<uint8_t> larger(static_cast<uint8_t*>(LocalAlloc(LMEM_FIXED, size)));
    if (larger) {
      std::memcpy(larger.get(), owned.get(), loaded);
      // Silence is 0x80 in unsigned 8-bit PCM and 0 otherwise. With 600 bytes loaded and a size of
      // 1000, the last 400 bytes are filled.
      std::memset(larger.get() + loaded, format.wBitsPerSample == 8 ? 0x80 : 0, size - loaded);
      owned = std::move(larger);
      loaded = size;
    } else {
      // Zero skips the creation below, so the out-of-memory result is what gets logged and
      // returned.
      loaded = 0;
      hr = E_OUTOFMEMORY;
    }
  }
  if (loaded) hr = CreateBuffer(out, flags, &format, owned.get(), loaded);
  if (FAILED(hr)) log_failure("DirectSound::CreateWaveBuffer", hr, copy);
  return hr;
}

HRESULT DirectSound::PlayWaveOnce(LONG volume, const char* path, DWORD flags, float gain) {
  if (!device_) return E_FAIL;
  DSSound* sound = nullptr;
  HRESULT hr = CreateWaveBuffer(path, &sound, flags, 0, gain);
  if (FAILED(hr)) return hr;
  sound->SetVolume(volume);
  // The sound must not be used after this call: it belongs to the timer, or is already deleted if
  // playback failed.
  return sound->PlayAndDelete();
}

// ---- the process-wide device ----

DirectSound* GetDirectSound() { return g_direct_sound.get(); }

// The old device is destroyed before the new one is opened, so the two never coexist. The new one
// becomes visible only once fully initialised; on failure its destructor releases whatever had
// been created.
HRESULT CreateDirectSound(HWND window) {
  g_direct_sound.reset();
  auto device = std::unique_ptr<DirectSound>(new (std::nothrow) DirectSound());
  if (!device) return E_OUTOFMEMORY;
  HRESULT hr = device->Initialize(window);
  if (FAILED(hr)) return hr;
  g_direct_sound = std::move(device);
  return hr;
}

void DestroyDirectSound() { g_direct_sound.reset(); }
