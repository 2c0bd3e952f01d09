// The DirectSound device over an OpenAL device and context, enumeration and
// the loopback device for tests.
#define AL_ALEXT_PROTOTYPES 1
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <new>
#include <string>
#include <vector>

#include "platform/dsound/backend/openal_objects.h"
#include "platform/dsound/backend/sound_device.h"
#include "platform/dsound/early_output.h"

const GUID IID_IDirectSoundBuffer = {
    0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSoundBuffer8 = {
    0x6825A449, 0x7524, 0x4D82, {0x92, 0x0F, 0x50, 0xE3, 0x6A, 0xB3, 0xAB, 0x1E}};
const GUID DSDEVID_DefaultPlayback = {
    0xDEF00000, 0x9C6D, 0x47ED, {0xAA, 0xF1, 0x4D, 0xDA, 0x8F, 0x2B, 0x5C, 0x03}};

namespace platform::dsound {

namespace {

std::atomic<bool> g_loopback{false};
std::atomic<uint64_t> g_outputs_opened{0};

// How often the service thread of a real device tops up looping buffers, and
// the piece size of loopback rendering between two services.
constexpr auto kServiceInterval = std::chrono::milliseconds(10);
constexpr uint32_t kRenderPiece = 256;
// Enough sources for every one-shot a busy scene can have in flight.
constexpr ALCint kMaxSources = 4096;

// The output devices OpenAL reports (a list of texts ended by an empty one).
std::vector<std::string> output_device_names() {
  const ALCchar* list = nullptr;
  if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT"))
    list = alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER);
  if (!list) list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
  std::vector<std::string> names;
  for (const char* p = list; p && *p; p += std::strlen(p) + 1) names.emplace_back(p);
  return names;
}

// A stable GUID for a device name (FNV-1a spread over the 16 bytes).
GUID guid_of_name(const std::string& name) {
  uint8_t bytes[16];
  uint64_t h1 = 0xCBF29CE484222325ull, h2 = 0x84222325CBF29CE4ull;
  for (unsigned char c : name) {
    h1 = (h1 ^ c) * 0x100000001B3ull;
    h2 = (h2 ^ c) * 0x100000001B3ull + 0x9E37;
  }
  std::memcpy(bytes, &h1, 8);
  std::memcpy(bytes + 8, &h2, 8);
  GUID g;
  std::memcpy(&g, bytes, sizeof g);
  return g;
}

struct context_switch_t {
  // Keeps the caller's current context across a temporary one.
  explicit context_switch_t(ALCcontext* context) : previous_(alcGetCurrentContext()) {
    alcMakeContextCurrent(context);
  }
  ~context_switch_t() { alcMakeContextCurrent(previous_); }
  ALCcontext* previous_;
};

// One OpenAL output with its context, made with the attributes every real
// device uses.
struct output_t {
  std::string name;  // empty: the default output
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;

  void close() {
    if (context) {
      if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
  }
};

ALCcontext* create_context(ALCdevice* device, bool loopback) {
  std::vector<ALCint> attributes = {ALC_STEREO_SOURCES, kMaxSources, ALC_MONO_SOURCES, 0};
  // No head-related filtering and no limiter: samples leave as the buffers
  // and their gains make them.
  if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF"))
    attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
  if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter"))
    attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
  if (loopback) {
    attributes.insert(attributes.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                         ALC_FLOAT_SOFT, ALC_FREQUENCY, static_cast<ALCint>(kLoopbackRate)});
  }
  attributes.push_back(0);
  return alcCreateContext(device, attributes.data());
}

// Opening an output costs tens of milliseconds, and start-up probes the
// output, reads its facts, then opens it for good: an output nobody made a
// buffer on waits here for the next open of the same name instead of being
// closed. Guarded by the layer lock.
struct parked_output_t {
  output_t output;
  ~parked_output_t() { output.close(); }
};
parked_output_t& parked() {
  static parked_output_t slot;
  return slot;
}

// Opens the named output (empty: the default) with its context.
bool open_output(const std::string& name, output_t* out) {
  ALCdevice* device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
  if (!device) return false;
  ++g_outputs_opened;
  ALCcontext* context = create_context(device, false);
  if (!context) {
    alcCloseDevice(device);
    return false;
  }
  *out = {name, device, context};
  return true;
}

// The output being opened on a worker thread, if any. Guarded by the layer
// lock; the worker itself touches only its own result.
struct early_output_t {
  std::future<output_t> pending;
  ~early_output_t() {
    if (pending.valid()) pending.get().close();
  }
};
early_output_t& early() {
  static early_output_t slot;
  return slot;
}

void park_output(output_t output);

// Waits for the worker, if one was started, and parks what it opened.
void collect_early_output() {
  if (!early().pending.valid()) return;
  output_t made = early().pending.get();
  if (made.device) park_output(std::move(made));
}

// The named output (empty: the default), parked or freshly opened.
bool take_output(const std::string& name, output_t* out) {
  collect_early_output();
  output_t& spare = parked().output;
  if (spare.device && spare.name == name) {
    *out = spare;
    spare = {};
    return true;
  }
  spare.close();
  return open_output(name, out);
}

void park_output(output_t output) {
  parked().output.close();
  parked().output = std::move(output);
}

}  // namespace

std::recursive_mutex& layer_lock() {
  static std::recursive_mutex lock;
  return lock;
}

void open_first_output_early() {
  std::lock_guard guard(layer_lock());
  if (g_loopback || early().pending.valid() || parked().output.device) return;
  early().pending = std::async(std::launch::async, [] {
    output_t made;
    const std::vector<std::string> names = output_device_names();
    if (!names.empty() && !open_output(names.front(), &made)) made = {};
    return made;
  });
}

void set_loopback_mode(bool on) { g_loopback = on; }
uint64_t outputs_opened() { return g_outputs_opened; }
bool loopback_mode() { return g_loopback; }

HRESULT device_impl_t::open(const char* name, bool loopback, device_impl_t** out) {
  std::lock_guard guard(layer_lock());
  output_t output{name ? name : ""};
  if (loopback) {
    output.device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!output.device) return DSERR_NODRIVER;
    output.context = create_context(output.device, true);
    if (!output.context) {
      output.close();
      return DSERR_NODRIVER;
    }
  } else if (!take_output(output.name, &output)) {
    return DSERR_NODRIVER;
  }
  auto* impl = new (std::nothrow) device_impl_t();
  if (!impl) {
    output.close();
    return DSERR_OUTOFMEMORY;
  }
  impl->device_ = output.device;
  impl->context_ = output.context;
  impl->name_ = output.name;
  impl->loopback_ = loopback;
  impl->use();
  if (!loopback) impl->thread_ = std::thread([impl] { impl->service_thread(); });
  *out = impl;
  return DS_OK;
}

device_impl_t::~device_impl_t() {
  if (thread_.joinable()) {
    {
      std::lock_guard guard(wake_lock_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  std::lock_guard guard(layer_lock());
  output_t output{name_, device_, context_};
  if (!loopback_ && !made_buffers_) {
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    park_output(std::move(output));
  } else {
    output.close();
  }
}

void device_impl_t::use() const {
  if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

HRESULT device_impl_t::QueryInterface(REFIID, void** out) {
  if (out) *out = nullptr;
  return DSERR_NOINTERFACE;
}

ULONG device_impl_t::AddRef() { return ++refs_; }

ULONG device_impl_t::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT device_impl_t::SetCooperativeLevel(HWND, DWORD level) {
  if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  std::lock_guard guard(layer_lock());
  level_ = level;
  return DS_OK;
}

HRESULT device_impl_t::CreateSoundBuffer(const DSBUFFERDESC* desc, LPDIRECTSOUNDBUFFER* out, void* outer) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (!desc || desc->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
  std::lock_guard guard(layer_lock());
  if (level_ == 0) return DSERR_PRIOLEVELNEEDED;
  made_buffers_ = true;
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    auto* primary = new (std::nothrow) primary_buffer_t(this, desc->dwFlags);
    if (!primary) return DSERR_OUTOFMEMORY;
    *out = primary;
    return DS_OK;
  }
  if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
  const WAVEFORMATEX& format = *desc->lpwfxFormat;
  if (!playable_format(format)) return DSERR_BADFORMAT;
  if (format.nAvgBytesPerSec != format.nSamplesPerSec * format.nBlockAlign) return DSERR_INVALIDPARAM;
  if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
      desc->dwBufferBytes < format.nBlockAlign)
    return DSERR_INVALIDPARAM;
  std::shared_ptr<storage_t> storage;
  try {
    storage = std::make_shared<storage_t>();
    storage->bytes.assign(desc->dwBufferBytes, format.wBitsPerSample == 8 ? 0x80 : 0);
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  storage->format = format;
  storage->format.cbSize = 0;
  storage->frames = desc->dwBufferBytes / format.nBlockAlign;
  auto* buffer = new (std::nothrow) buffer_impl_t(this, std::move(storage), desc->dwFlags);
  if (!buffer) return DSERR_OUTOFMEMORY;
  *out = buffer;
  return DS_OK;
}

HRESULT device_impl_t::DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  auto* source = dynamic_cast<buffer_impl_t*>(original);
  // The primary buffer and buffers of other devices cannot be duplicated.
  if (!source || source->device() != this) return DSERR_INVALIDCALL;
  std::lock_guard guard(layer_lock());
  made_buffers_ = true;
  auto* buffer = new (std::nothrow) buffer_impl_t(this, source->storage(), source->flags());
  if (!buffer) return DSERR_OUTOFMEMORY;
  *out = buffer;
  return DS_OK;
}

void device_impl_t::add_playing(buffer_impl_t* buffer) {
  if (std::find(playing_.begin(), playing_.end(), buffer) == playing_.end()) playing_.push_back(buffer);
}

void device_impl_t::remove_playing(buffer_impl_t* buffer) {
  auto it = std::find(playing_.begin(), playing_.end(), buffer);
  if (it != playing_.end()) playing_.erase(it);
}

void device_impl_t::service() {
  std::lock_guard guard(layer_lock());
  use();
  // poll() may remove the buffer it is called for, so walk a copy.
  std::vector<buffer_impl_t*> buffers = playing_;
  for (buffer_impl_t* b : buffers) b->poll();
}

void device_impl_t::service_thread() {
  std::unique_lock wait_guard(wake_lock_);
  while (!stopping_) {
    wait_guard.unlock();
    service();
    wait_guard.lock();
    wake_.wait_for(wait_guard, kServiceInterval, [this] { return stopping_; });
  }
}

bool device_impl_t::render(float* out, uint32_t frames) {
  if (!loopback_) return false;
  while (frames > 0) {
    uint32_t n = frames < kRenderPiece ? frames : kRenderPiece;
    std::lock_guard guard(layer_lock());
    service();
    alcRenderSamplesSOFT(device_, out, static_cast<ALCsizei>(n));
    out += static_cast<size_t>(n) * kLoopbackChannels;
    frames -= n;
  }
  return true;
}

bool render_loopback(IDirectSound8* device, float* out, uint32_t frames) {
  auto* impl = dynamic_cast<device_impl_t*>(device);
  return impl && impl->render(out, frames);
}

size_t playing_buffer_count(IDirectSound8* device) {
  auto* impl = dynamic_cast<device_impl_t*>(device);
  if (!impl) return 0;
  std::lock_guard guard(layer_lock());
  return impl->playing_count();
}

bool get_driver_facts(const char* module, driver_facts_t* facts) {
  if (!facts) return false;
  std::lock_guard guard(layer_lock());
  output_t output;
  if (!take_output(module ? module : "", &output)) return false;
  ALCdevice* device = output.device;
  {
    context_switch_t scope(output.context);
    const char* renderer = alGetString(AL_RENDERER);
    const char* version = alGetString(AL_VERSION);
    facts->name = renderer ? renderer : "";
    const char* device_name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    if (device_name && *device_name) facts->name += std::string(" (") + device_name + ")";
    facts->file_name = module ? module : "";
    facts->hardware_id.clear();
    // "1.1 ALSOFT 1.19.1": the implementation's own version follows the name.
    std::fill(std::begin(facts->version), std::end(facts->version), 0);
    const char* v = version ? std::strstr(version, "ALSOFT ") : nullptr;
    if (v) {
      v += 7;
      for (int part = 0; part < 4 && *v >= '0' && *v <= '9'; ++part) {
        unsigned n = 0;
        while (*v >= '0' && *v <= '9') n = n * 10 + static_cast<unsigned>(*v++ - '0');
        facts->version[part] = static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n);
        if (*v != '.') break;
        ++v;
      }
    }
  }
  // The output is opened next: it waits parked.
  park_output(std::move(output));
  return true;
}

}  // namespace platform::dsound

using platform::dsound::device_impl_t;

HRESULT DirectSoundCreate8(const GUID* device, LPDIRECTSOUND8* out, void* outer) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  bool loopback = platform::dsound::loopback_mode();
  std::string name;
  bool named = device && !(*device == DSDEVID_DefaultPlayback) && !loopback;
  if (named) {
    bool found = false;
    for (const std::string& n : platform::dsound::output_device_names()) {
      if (platform::dsound::guid_of_name(n) == *device) {
        name = n;
        found = true;
        break;
      }
    }
    if (!found) return DSERR_NODRIVER;
  }
  device_impl_t* impl = nullptr;
  HRESULT hr = device_impl_t::open(named ? name.c_str() : nullptr, loopback, &impl);
  if (FAILED(hr)) return hr;
  *out = impl;
  return DS_OK;
}

HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context) {
  if (!callback) return DSERR_INVALIDPARAM;
  if (!callback(nullptr, "Primary Sound Driver", "", context)) return DS_OK;
  for (const std::string& name : platform::dsound::output_device_names()) {
    GUID guid = platform::dsound::guid_of_name(name);
    if (!callback(&guid, name.c_str(), name.c_str(), context)) break;
  }
  return DS_OK;
}
