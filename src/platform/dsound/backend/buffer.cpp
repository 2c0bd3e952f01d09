// Secondary and primary sound buffers.
#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/dsound/backend/openal_objects.h"

namespace platform::dsound {

namespace {

// Queued plays are fed in pieces of 1/50 s and kept 1/10 s ahead of the
// play cursor: small enough that data written just behind the cursor is
// heard on the next lap, large enough that a 10 ms service keeps up.
constexpr uint32_t kSegmentsPerSecond = 50;
constexpr uint32_t kSegmentsAhead = 5;
// Spare OpenAL buffers kept for a queue beyond those in flight.
constexpr size_t kMaxSpare = 8;
// Idle one-shot uploads kept per storage (different pans).
constexpr size_t kMaxIdleUploads = 2;
// Locks up to this size are compared at Unlock; larger ones count as writes.
constexpr DWORD kMaxLockCopy = 256 * 1024;

// Frames in one queue piece: 882 at 44100 Hz, so five pieces hold 4410 frames or 100 ms. The floor
// of one keeps fill_queue moving for rates below 50 Hz.
uint32_t segment_frames(const WAVEFORMATEX& format) {
  uint32_t n = format.nSamplesPerSec / kSegmentsPerSecond;
  return n ? n : 1;
}

// Fills one OpenAL buffer. alBufferData copies, so bytes written to the storage later are not
// heard from it. 16-bit stereo at unity gain that does not run past the end goes in directly;
// anything else is converted in scratch first. False means no memory or an OpenAL error.
bool upload(ALuint id, const storage_t& s, uint32_t first, uint32_t frames, LONG pan,
            std::vector<int16_t>& scratch) {
  const pan_gains_t gains = gains_of_pan(pan);
  const WAVEFORMATEX& f = s.format;
  const ALsizei bytes = static_cast<ALsizei>(static_cast<size_t>(frames) * 4);
  const auto rate = static_cast<ALsizei>(f.nSamplesPerSec);
  if (f.nChannels == 2 && f.wBitsPerSample == 16 && gains.unity() && first + frames <= s.frames) {
    alBufferData(id, AL_FORMAT_STEREO16, s.bytes.data() + static_cast<size_t>(first) * 4, bytes, rate);
  } else {
    try {
      scratch.resize(static_cast<size_t>(frames) * 2);
    } catch (const std::bad_alloc&) {
      return false;
    }
    to_stereo16(s.bytes.data(), f, s.frames, first, frames, gains, scratch.data());
    alBufferData(id, AL_FORMAT_STEREO16, scratch.data(), bytes, rate);
  }
  return alGetError() == AL_NO_ERROR;
}

}  // namespace

// ---- storage ----

storage_t::~storage_t() {
  // OpenAL refuses to delete a buffer still attached to a source, so sources have to be released
  // before the storage goes.
  for (const upload_t& u : uploads) alDeleteBuffers(1, &u.id);
}

// Finds or makes an upload of the whole storage for one pan. It is shared only while its
// generation matches, so changed bytes get a new one. The caller counts as a user until
// release_upload; 0 means failure and holds nothing.
ALuint storage_t::acquire_upload(LONG pan, std::vector<int16_t>& scratch) {
  for (upload_t& u : uploads) {
    if (u.generation == generation && u.pan == pan) {
      ++u.users;
      return u.id;
    }
  }
  alGetError();
  ALuint id = 0;
  alGenBuffers(1, &id);
  if (alGetError() != AL_NO_ERROR) return 0;
  if (!upload(id, *this, 0, frames, pan, scratch)) {
    alDeleteBuffers(1, &id);
    return 0;
  }
  uploads.push_back({generation, pan, id, 1});
  prune_uploads();
  return id;
}

void storage_t::release_upload(ALuint id) {
  for (upload_t& u : uploads) {
    if (u.id == id && u.users > 0) --u.users;
  }
  prune_uploads();
}

void storage_t::prune_uploads() {
  // Stale uploads go as soon as no source holds them; among current ones
  // the most recent few idle ones stay for the next play.
  size_t idle = 0;
  // Going from newest to oldest keeps the newest idle uploads, and erasing at i does not shift the
  // entries still to visit. With A, B, C, D all current and only B in use, D and C stay, B is
  // passed over and A is deleted.
  for (size_t i = uploads.size(); i-- > 0;) {
    upload_t& u = uploads[i];
    if (u.users > 0) continue;
    if (u.generation == generation && idle < kMaxIdleUploads) {
      ++idle;
      continue;
    }
    alDeleteBuffers(1, &u.id);
    uploads.erase(uploads.begin() + static_cast<ptrdiff_t>(i));
  }
}

// ---- secondary buffer ----

buffer_impl_t::buffer_impl_t(device_impl_t* device, std::shared_ptr<storage_t> storage, DWORD flags)
    : device_(device), storage_(std::move(storage)), flags_(flags) {
  device_->AddRef();
}

buffer_impl_t::~buffer_impl_t() {
  {
    std::lock_guard guard(layer_lock());
    device_->use();
    // Comes first: it moves queued ids to spare_ and hands back the upload, and the steps below
    // then delete what is left.
    halt();
    for (ALuint id : spare_) alDeleteBuffers(1, &id);
    spare_.clear();
    storage_.reset();  // its OpenAL buffers go while the context is current
  }
  // Outside the lock: the last reference ends the device's service thread.
  device_->Release();
}

HRESULT buffer_impl_t::QueryInterface(REFIID iid, void** out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (iid == IID_IDirectSoundBuffer8 || iid == IID_IDirectSoundBuffer) {
    AddRef();
    *out = static_cast<IDirectSoundBuffer8*>(this);
    return DS_OK;
  }
  return DSERR_NOINTERFACE;
}

ULONG buffer_impl_t::AddRef() { return ++refs_; }

ULONG buffer_impl_t::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT buffer_impl_t::GetCaps(DSBCAPS* caps) {
  if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
  caps->dwFlags = flags_ | DSBCAPS_LOCSOFTWARE;
  caps->dwBufferBytes = static_cast<DWORD>(storage_->bytes.size());
  caps->dwUnlockTransferRate = 0;
  caps->dwPlayCpuOverhead = 0;
  return DS_OK;
}

HRESULT buffer_impl_t::GetFormat(LPWAVEFORMATEX format, DWORD size, DWORD* written) {
  // With no destination the call only reports the size needed; with one, a smaller size gets the
  // format cut short.
  if (!format) {
    if (!written) return DSERR_INVALIDPARAM;
    *written = sizeof(WAVEFORMATEX);
    return DS_OK;
  }
  DWORD n = std::min<DWORD>(size, sizeof(WAVEFORMATEX));
  std::memcpy(format, &storage_->format, n);
  if (written) *written = n;
  return DS_OK;
}

HRESULT buffer_impl_t::GetVolume(LONG* volume) {
  if (!volume) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  *volume = volume_;
  return DS_OK;
}

HRESULT buffer_impl_t::GetPan(LONG* pan) {
  if (!pan) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  *pan = pan_;
  return DS_OK;
}

HRESULT buffer_impl_t::GetFrequency(DWORD* frequency) {
  if (!frequency) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  *frequency = frequency_ == DSBFREQUENCY_ORIGINAL ? storage_->format.nSamplesPerSec : frequency_;
  return DS_OK;
}

HRESULT buffer_impl_t::SetVolume(LONG volume) {
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  std::lock_guard guard(layer_lock());
  volume_ = volume;
  if (source_) {
    device_->use();
    apply_gain_and_pitch();
  }
  return DS_OK;
}

HRESULT buffer_impl_t::SetFrequency(DWORD frequency) {
  if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
    return DSERR_INVALIDPARAM;
  std::lock_guard guard(layer_lock());
  frequency_ = frequency;
  if (source_) {
    device_->use();
    apply_gain_and_pitch();
  }
  return DS_OK;
}

HRESULT buffer_impl_t::SetPan(LONG pan) {
  if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  std::lock_guard guard(layer_lock());
  if (pan == pan_) return DS_OK;
  pan_ = pan;
  // The pan lives in the samples given to OpenAL: a one-shot upload holds the
  // old one, so the rest of the play continues through the queue.
  if (mode_ == mode_t::one_shot) {
    device_->use();
    // poll comes first, because a play that has just ended must not be started again. A queued
    // play needs no restart: fill_queue uses the new pan for the pieces it adds from now on.
    if (poll()) start(cursor_frame(), looping_, true);
  }
  return DS_OK;
}

// Frequency is done as pitch without touching the samples: 22050 set on a 44100 Hz buffer gives
// 0.5. source_ must exist.
void buffer_impl_t::apply_gain_and_pitch() {
  alSourcef(source_, AL_GAIN, gain_of_volume(volume_));
  float pitch = 1.0f;
  if (frequency_ != DSBFREQUENCY_ORIGINAL)
    pitch = static_cast<float>(frequency_) / static_cast<float>(storage_->format.nSamplesPerSec);
  alSourcef(source_, AL_PITCH, pitch);
}

HRESULT buffer_impl_t::GetStatus(DWORD* status) {
  if (!status) return DSERR_INVALIDPARAM;
  std::lock_guard guard(layer_lock());
  device_->use();
  *status = 0;
  // Asking for the status also does work: poll refills the queue and resets a play that has ended.
  if (poll()) *status = DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0);
  return DS_OK;
}

HRESULT buffer_impl_t::GetCurrentPosition(DWORD* play, DWORD* write) {
  if (!play && !write) return DSERR_INVALIDPARAM;
  // Lock calls this with the lock already held, so layer_lock() has to be recursive.
  std::lock_guard guard(layer_lock());
  device_->use();
  const uint32_t block = storage_->format.nBlockAlign;
  uint32_t play_frame = poll() ? cursor_frame() : position_;
  uint32_t write_frame = play_frame;
  // The frames from the play cursor up to next_frame_ are already copied into OpenAL, so a write
  // is heard on this lap only from there on. With 4-byte frames, play at 1000 and next_frame_ at
  // 5410 give 4000 and 21640. A one-shot play reports both cursors alike.
  if (mode_ == mode_t::queued && !queue_ended_) write_frame = next_frame_;
  if (play) *play = play_frame * block;
  if (write) *write = write_frame * block;
  return DS_OK;
}

HRESULT buffer_impl_t::SetCurrentPosition(DWORD position) {
  std::lock_guard guard(layer_lock());
  if (position >= storage_->bytes.size()) return DSERR_INVALIDPARAM;
  device_->use();
  // Rounds down to a whole frame: byte 1003 with 4-byte frames is frame 250.
  uint32_t frame = position / storage_->format.nBlockAlign;
  if (poll()) return start(frame, looping_);
  position_ = frame;
  return DS_OK;
}

HRESULT buffer_impl_t::SetFormat(LPCWAVEFORMATEX) { return DSERR_INVALIDCALL; }

HRESULT buffer_impl_t::Restore() { return DS_OK; }

// Hands out pointers straight into the storage. A range past the end wraps into a second part: 300
// bytes at offset 900 of 1000 give 100 at the end and 200 at the start. The copy taken below lets
// Unlock tell whether anything was written.
HRESULT buffer_impl_t::Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2, DWORD* bytes2,
                            DWORD flags) {
  if (!ptr1 || !bytes1) return DSERR_INVALIDPARAM;
  std::lock_guard guard(layer_lock());
  const DWORD size = static_cast<DWORD>(storage_->bytes.size());
  if (flags & DSBLOCK_FROMWRITECURSOR) {
    DWORD write = 0;
    GetCurrentPosition(nullptr, &write);
    offset = write;
  }
  if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
  if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
  DWORD first = std::min(bytes, size - offset);
  DWORD second = bytes - first;
  if (second && (!ptr2 || !bytes2)) return DSERR_INVALIDPARAM;
  uint8_t* base = storage_->bytes.data();
  *ptr1 = base + offset;
  *bytes1 = first;
  if (ptr2) *ptr2 = second ? base : nullptr;
  if (bytes2) *bytes2 = second;
  // There is room for one copy: a second lock while one is open, or a large one, sets lock_bytes_
  // to 0, and Unlock then assumes a write.
  if (locks_++ == 0 && bytes <= kMaxLockCopy) {
    try {
      lock_copy_.resize(bytes);
      std::memcpy(lock_copy_.data(), base + offset, first);
      if (second) std::memcpy(lock_copy_.data() + first, base, second);
      lock_offset_ = offset;
      lock_bytes_ = bytes;
    } catch (const std::bad_alloc&) {
      lock_bytes_ = 0;
    }
  } else {
    lock_bytes_ = 0;
  }
  return DS_OK;
}

HRESULT buffer_impl_t::Unlock(void* ptr1, DWORD bytes1, void* ptr2, DWORD bytes2) {
  std::lock_guard guard(layer_lock());
  uint8_t* base = storage_->bytes.data();
  const size_t size = storage_->bytes.size();
  // A null part passes, as ptr2 is null when nothing wrapped. The test subtracts instead of
  // adding, so a large length cannot overflow.
  auto inside = [&](void* p, DWORD n) {
    if (!p) return true;
    auto at = reinterpret_cast<uintptr_t>(p), begin = reinterpret_cast<uintptr_t>(base);
    return at >= begin && at - begin <= size && n <= size - (at - begin);
  };
  if (!inside(ptr1, bytes1) || !inside(ptr2, bytes2)) return DSERR_INVALIDPARAM;
  if (locks_ > 0) --locks_;
  bool changed = true;
  if (lock_bytes_ && ptr1 == base + lock_offset_ && bytes1 + bytes2 <= lock_bytes_) {
    changed = std::memcmp(lock_copy_.data(), ptr1, bytes1) != 0 ||
              (bytes2 && std::memcmp(lock_copy_.data() + bytes1, ptr2, bytes2) != 0);
  }
  lock_bytes_ = 0;
  if (!changed) return DS_OK;
  // Makes the existing uploads stale: acquire_upload no longer matches them, and pruning drops
  // those without users. Pieces already queued in OpenAL keep the old bytes.
  ++storage_->generation;
  device_->use();
  storage_->prune_uploads();
  // A one-shot play holds the bytes as they were; continue it from the
  // queue so that the new ones are heard.
  if (mode_ == mode_t::one_shot && poll()) return start(cursor_frame(), looping_, true);
  return DS_OK;
}

// Goes on from position_, which Stop and SetCurrentPosition set and a finished play resets to 0. A
// changed looping flag restarts at the current frame, because one-shot and queued plays are set up
// differently.
HRESULT buffer_impl_t::Play(DWORD, DWORD, DWORD flags) {
  std::lock_guard guard(layer_lock());
  device_->use();
  bool looping = (flags & DSBPLAY_LOOPING) != 0;
  if (poll()) {
    if (looping == looping_) return DS_OK;  // already playing: only the flag can change
    return start(cursor_frame(), looping);
  }
  return start(position_, looping);
}

HRESULT buffer_impl_t::Stop() {
  std::lock_guard guard(layer_lock());
  device_->use();
  // Read before halt, which deletes the source that knows the cursor. If the play had already
  // ended, poll has left position_ at 0.
  if (poll()) position_ = cursor_frame();
  halt();
  return DS_OK;
}

// Begins each play with a new source. Without looping, the whole storage is attached as one upload
// and the offset picks the frame; looping or `queued` feeds pieces instead. Callers read
// cursor_frame before the call, since halt removes the old source.
HRESULT buffer_impl_t::start(uint32_t frame, bool looping, bool queued) {
  halt();
  storage_t& s = *storage_;
  if (frame >= s.frames) frame = 0;
  position_ = frame;
  looping_ = looping;
  alGetError();
  alGenSources(1, &source_);
  if (alGetError() != AL_NO_ERROR) {
    source_ = 0;
    return DSERR_OUTOFMEMORY;
  }
  // Every upload is already the output's two channels: no spreading.
  alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
  apply_gain_and_pitch();
  if (!looping && !queued) {
    upload_ = s.acquire_upload(pan_, scratch_);
    if (!upload_) {
      release_source();
      return DSERR_OUTOFMEMORY;
    }
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(upload_));
    alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
    mode_ = mode_t::one_shot;
  } else {
    next_frame_ = frame;
    queue_ended_ = false;
    mode_ = mode_t::queued;
    fill_queue();
    if (queue_.empty()) {
      release_source();
      return DSERR_OUTOFMEMORY;
    }
  }
  alSourcePlay(source_);
  device_->add_playing(this);
  return DS_OK;
}

// Tops the queue up to five pieces and keeps in next_frame_ where to go on. A 2000-frame storage
// at 44100 Hz without looping gets pieces of 882, 882 and 236, then ends; looping, the third piece
// starts at 1764, wraps, and leaves next_frame_ at 646.
void buffer_impl_t::fill_queue() {
  storage_t& s = *storage_;
  const uint32_t piece = segment_frames(s.format);
  uint32_t ahead = 0;
  for (const segment_t& seg : queue_) ahead += seg.frames;
  while (ahead < piece * kSegmentsAhead && !queue_ended_) {
    uint32_t n = piece;
    // Without looping the queue ends with the bytes.
    if (!looping_ && n > s.frames - next_frame_) n = s.frames - next_frame_;
    ALuint id = 0;
    if (!spare_.empty()) {
      id = spare_.back();
      spare_.pop_back();
    } else {
      alGetError();
      alGenBuffers(1, &id);
      if (alGetError() != AL_NO_ERROR) return;
    }
    if (!upload(id, s, next_frame_, n, pan_, scratch_)) {
      alDeleteBuffers(1, &id);
      return;
    }
    alSourceQueueBuffers(source_, 1, &id);
    queue_.push_back({next_frame_, n, id});
    ahead += n;
    next_frame_ = (next_frame_ + n) % s.frames;
    // Pieces are cut at the end without looping, so 0 can only mean that the last frame has been
    // queued.
    if (!looping_ && next_frame_ == 0) queue_ended_ = true;
  }
}

// Brings the state up to date and tells whether the buffer still plays. It needs the lock and the
// current context, and must run regularly during a queued play, since it takes back played pieces
// and queues new ones. An ended play is halted with position_ at 0.
bool buffer_impl_t::poll() {
  if (mode_ == mode_t::stopped) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (mode_ == mode_t::one_shot) {
    if (state == AL_PLAYING) return true;
    halt();
    position_ = 0;  // a finished buffer starts again from its beginning
    return false;
  }
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  // queue_ mirrors the order of the source's own queue, so its front is the buffer OpenAL gives
  // back. An id can be refilled only after it is unqueued.
  for (; processed > 0 && !queue_.empty(); --processed) {
    ALuint id = queue_.front().id;
    alSourceUnqueueBuffers(source_, 1, &id);
    queue_.pop_front();
    if (spare_.size() < kMaxSpare)
      spare_.push_back(id);
    else
      alDeleteBuffers(1, &id);
  }
  fill_queue();
  if (queue_.empty()) {
    halt();
    position_ = 0;
    return false;
  }
  // Starved (the feeding came late): carry on with what is queued now.
  if (state != AL_PLAYING) alSourcePlay(source_);
  return true;
}

// Maps OpenAL's sample offset back to a frame of the storage. In a 2000-frame loop whose oldest
// piece starts at 1764 with 882 frames, offset 300 is frame 2064, which wraps to 64. Without a
// source the stored position counts.
uint32_t buffer_impl_t::cursor_frame() {
  if (!source_) return position_;
  ALint offset = 0;
  alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
  if (offset < 0) offset = 0;
  auto off = static_cast<uint32_t>(offset);
  const uint32_t frames = storage_->frames;
  if (mode_ == mode_t::one_shot) return off < frames ? off : 0;
  // The offset counts from the oldest buffer still queued.
  for (const segment_t& seg : queue_) {
    if (off < seg.frames) return (seg.start + off) % frames;
    off -= seg.frames;
  }
  return next_frame_;
}

// Does nothing on a stopped buffer and leaves position_ alone; Stop and poll set it themselves.
void buffer_impl_t::halt() {
  if (mode_ == mode_t::stopped) return;
  release_source();
  mode_ = mode_t::stopped;
}

// The order matters: stop and detach, then reuse or delete the ids, because OpenAL does not delete
// a buffer in use. A failed start calls this before add_playing, so remove_playing has to accept a
// buffer it does not know.
void buffer_impl_t::release_source() {
  if (source_) {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);  // detaches the upload and the whole queue
    alDeleteSources(1, &source_);
    source_ = 0;
  }
  for (const segment_t& seg : queue_) {
    if (spare_.size() < kMaxSpare)
      spare_.push_back(seg.id);
    else
      alDeleteBuffers(1, &seg.id);
  }
  queue_.clear();
  if (upload_) {
    storage_->release_upload(upload_);
    upload_ = 0;
  }
  device_->remove_playing(this);
}

// ---- primary buffer ----

primary_buffer_t::primary_buffer_t(device_impl_t* device, DWORD flags) : device_(device), flags_(flags) {
  device_->AddRef();
}

primary_buffer_t::~primary_buffer_t() { device_->Release(); }

HRESULT primary_buffer_t::QueryInterface(REFIID iid, void** out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  // Only secondary buffers have the version 8 interface.
  if (iid == IID_IDirectSoundBuffer) {
    AddRef();
    *out = static_cast<IDirectSoundBuffer*>(this);
    return DS_OK;
  }
  return DSERR_NOINTERFACE;
}

ULONG primary_buffer_t::AddRef() { return ++refs_; }

ULONG primary_buffer_t::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT primary_buffer_t::GetCaps(DSBCAPS* caps) {
  if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
  caps->dwFlags = flags_;
  // There is no sample memory behind the primary buffer; the size reported is a tenth of a second,
  // 17640 bytes for 16-bit stereo at 44100 Hz.
  caps->dwBufferBytes = format_.nAvgBytesPerSec / 10;
  caps->dwUnlockTransferRate = 0;
  caps->dwPlayCpuOverhead = 0;
  return DS_OK;
}

HRESULT primary_buffer_t::GetCurrentPosition(DWORD* play, DWORD* write) {
  if (!play && !write) return DSERR_INVALIDPARAM;
  if (play) *play = 0;
  if (write) *write = 0;
  return DS_OK;
}

HRESULT primary_buffer_t::GetFormat(LPWAVEFORMATEX format, DWORD size, DWORD* written) {
  if (!format) {
    if (!written) return DSERR_INVALIDPARAM;
    *written = sizeof(WAVEFORMATEX);
    return DS_OK;
  }
  std::lock_guard guard(layer_lock());
  DWORD n = std::min<DWORD>(size, sizeof(WAVEFORMATEX));
  std::memcpy(format, &format_, n);
  if (written) *written = n;
  return DS_OK;
}

HRESULT primary_buffer_t::SetFormat(LPCWAVEFORMATEX format) {
  if (!format) return DSERR_INVALIDPARAM;
  std::lock_guard guard(layer_lock());
  if (device_->cooperative_level() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
  if (!playable_format(*format)) return DSERR_BADFORMAT;
  // A format whose byte rate contradicts its own fields is refused: 44100 Hz with 4-byte frames
  // must say 176400.
  if (format->nAvgBytesPerSec != format->nSamplesPerSec * format->nBlockAlign) return DSERR_INVALIDPARAM;
  // OpenAL mixes at the device's own rate; the format is kept for GetFormat.
  format_ = *format;
  format_.cbSize = 0;
  return DS_OK;
}

HRESULT primary_buffer_t::GetVolume(LONG* volume) {
  if (!volume) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  *volume = volume_;
  return DS_OK;
}

HRESULT primary_buffer_t::SetVolume(LONG volume) {
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  std::lock_guard guard(layer_lock());
  volume_ = volume;
  device_->use();
  // The listener's gain scales every source in the context, which makes this the master volume.
  alListenerf(AL_GAIN, gain_of_volume(volume));
  return DS_OK;
}

HRESULT primary_buffer_t::GetPan(LONG* pan) {
  if (!pan) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  *pan = pan_;
  return DS_OK;
}

HRESULT primary_buffer_t::SetPan(LONG pan) {
  if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  pan_ = pan;
  return DS_OK;
}

HRESULT primary_buffer_t::GetFrequency(DWORD* frequency) {
  if (!frequency) return DSERR_INVALIDPARAM;
  *frequency = format_.nSamplesPerSec;
  return DS_OK;
}

HRESULT primary_buffer_t::GetStatus(DWORD* status) {
  if (!status) return DSERR_INVALIDPARAM;
  *status = playing_ ? (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING) : 0;
  return DS_OK;
}

// Playing is only a flag for GetStatus, as no source belongs to this buffer; a call without
// looping is refused.
HRESULT primary_buffer_t::Play(DWORD, DWORD, DWORD flags) {
  if (!(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
  playing_ = true;
  return DS_OK;
}

HRESULT primary_buffer_t::Stop() {
  playing_ = false;
  return DS_OK;
}

}  // namespace platform::dsound
