// The default audio renderer: a looping DirectSound buffer of half a second
// that is kept filled ahead of its play cursor with the decoded samples (then
// with silence once they end). Without a sound device the samples are read
// and dropped as the clock passes them, so the stream still ends on time.
#include <algorithm>
#include <cstring>

#include "platform/base/report.h"
#include "platform/dshow/backend/dshow_service.h"
#include "platform/dshow/backend/filters.h"
#include "platform/dsound/dsound.h"

namespace platform::dshow {
namespace {

constexpr uint32_t kFrameBytes = kAudioChannels * 2;
constexpr uint32_t kRingBytes = kAudioRate / 2 * kFrameBytes;

}  // namespace

audio_renderer_t::~audio_renderer_t() {
  if (buffer_) {
    buffer_->Stop();
    buffer_->Release();
  }
}

void audio_renderer_t::Connect(media_decoder_t* source) {
  source_ = source;
  if (!source) Flush();
}

void audio_renderer_t::Start() {
  if (!source_) return;
  IDirectSound8* device = audio_device();
  if (!buffer_ && device && !buffer_failed_) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = kAudioChannels;
    format.nSamplesPerSec = kAudioRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = kFrameBytes;
    format.nAvgBytesPerSec = kAudioRate * kFrameBytes;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS;
    desc.dwBufferBytes = kRingBytes;
    desc.lpwfxFormat = &format;
    const HRESULT hr = device->CreateSoundBuffer(&desc, &buffer_, nullptr);
    if (FAILED(hr)) {
      // The movie goes on without sound.
      platform::Report("%s: %s", "movie audio buffer", DSErrorName(hr));
      buffer_ = nullptr;
      buffer_failed_ = true;
    } else {
      buffer_->SetVolume(volume_);
      written_ = played_ = 0;
      last_play_ = 0;
    }
  }
  if (!buffer_) return;
  Fill();
  buffer_->Play(0, 0, DSBPLAY_LOOPING);
}

void audio_renderer_t::Pause() {
  if (buffer_) buffer_->Stop();
}

void audio_renderer_t::Flush() {
  if (buffer_) {
    buffer_->Stop();
    buffer_->SetCurrentPosition(0);
  }
  written_ = played_ = 0;
  last_play_ = 0;
}

void audio_renderer_t::Fill() {
  const uint64_t queued = written_ - played_;
  uint32_t free_bytes = queued >= kRingBytes ? 0 : static_cast<uint32_t>(kRingBytes - queued);
  free_bytes -= free_bytes % kFrameBytes;
  if (free_bytes == 0) return;
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  const DWORD offset = static_cast<DWORD>(written_ % kRingBytes);
  if (FAILED(buffer_->Lock(offset, free_bytes, &p1, &n1, &p2, &n2, 0))) return;
  for (auto [ptr, bytes] : {std::pair{p1, n1}, std::pair{p2, n2}}) {
    if (!ptr || !bytes) continue;
    const size_t frames = bytes / kFrameBytes;
    const size_t got = source_ ? source_->ReadAudio(static_cast<int16_t*>(ptr), frames) : 0;
    // Past the end the ring would play old samples again: silence instead.
    std::memset(static_cast<uint8_t*>(ptr) + got * kFrameBytes, 0, (frames - got) * kFrameBytes);
  }
  buffer_->Unlock(p1, n1, p2, n2);
  written_ += n1 + n2;
}

void audio_renderer_t::Feed(double time) {
  if (!source_) return;
  if (!buffer_) {
    // No device: drop what the clock has passed.
    const double due = time - source_->audio_time();
    if (due <= 0.0) return;
    const size_t frames = static_cast<size_t>(due * kAudioRate) + 1;
    scratch_.resize(std::min<size_t>(frames, kAudioRate) * kAudioChannels);
    size_t left = frames;
    while (left > 0) {
      const size_t n = std::min(left, scratch_.size() / kAudioChannels);
      if (source_->ReadAudio(scratch_.data(), n) < n) break;
      left -= n;
    }
    return;
  }
  DWORD play = 0, write = 0;
  if (FAILED(buffer_->GetCurrentPosition(&play, &write))) return;
  played_ += (play + kRingBytes - last_play_) % kRingBytes;
  last_play_ = play;
  // After a stall longer than the ring the cursor lapped what was written.
  if (played_ > written_) written_ = played_ - played_ % kFrameBytes;
  Fill();
}

bool audio_renderer_t::Done(double time) const {
  return !source_ || (source_->audio_finished() && time >= source_->audio_time());
}

HRESULT audio_renderer_t::SetVolume(LONG volume) {
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return E_INVALIDARG;
  volume_ = volume;
  if (buffer_) return buffer_->SetVolume(volume);
  return S_OK;
}

}  // namespace platform::dshow
