// A DirectSound device on OpenAL's loopback device, with helpers to make
// buffers from samples and to render and measure what comes out.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/dsound/backend/sound_device.h"

// Lets unique_ptr own one COM reference: the end of its life calls Release and never delete, as
// the object frees itself when its count reaches zero.
template <class T>
struct com_release_t {
  void operator()(T* p) const {
    if (p) p->Release();
  }
};
template <class T>
using com_ptr_t = std::unique_ptr<T, com_release_t<T>>;

// Derives the block and byte rates so that the format is consistent: 2 channels of 16 bits give
// blocks of 4 bytes, and at 44100 Hz 176400 bytes a second.
inline WAVEFORMATEX pcm_format(WORD channels, DWORD rate, WORD bits) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// Gives each test its own device at priority level. Loopback mode is switched on before the device
// is created and off only after it is released. Buffers held in a test's local variables are gone
// by then.
class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::dsound::set_loopback_mode(true);
    IDirectSound8* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
    ds_.reset(ds);
    ASSERT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  }
  void TearDown() override {
    ds_.reset();
    platform::dsound::set_loopback_mode(false);
  }

  // A buffer holding 16-bit samples (interleaved when stereo).
  com_ptr_t<IDirectSoundBuffer> make_buffer(const std::vector<int16_t>& samples, WORD channels,
                                            DWORD flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN |
                                                          DSBCAPS_CTRLFREQUENCY,
                                            DWORD rate = platform::dsound::kLoopbackRate) {
    WAVEFORMATEX f = pcm_format(channels, rate, 16);
    return make_raw(f, samples.data(), samples.size() * 2, flags);
  }

  // The format is taken by value so that its address can go into the description for the length of
  // the call. Failures use EXPECT because the ASSERT macros need a function returning void; a null
  // buffer is then passed back unwritten.
  com_ptr_t<IDirectSoundBuffer> make_raw(WAVEFORMATEX f, const void* data, size_t bytes, DWORD flags) {
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = flags;
    desc.dwBufferBytes = static_cast<DWORD>(bytes);
    desc.lpwfxFormat = &f;
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    com_ptr_t<IDirectSoundBuffer> buffer(b);
    if (buffer) write(buffer.get(), 0, data, bytes);
    return buffer;
  }

  // Copies bytes in through Lock, which may split the range where it passes the buffer's end. The
  // second region then takes the data from n1 onwards, and n2 is zero when there was no split.
  static void write(IDirectSoundBuffer* b, DWORD offset, const void* data, size_t bytes) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    ASSERT_EQ(b->Lock(offset, static_cast<DWORD>(bytes), &p1, &n1, &p2, &n2, 0), DS_OK);
    std::memcpy(p1, data, n1);
    if (n2) std::memcpy(p2, static_cast<const uint8_t*>(data) + n1, n2);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  }

  // Interleaved stereo floats.
  std::vector<float> render(uint32_t frames) {
    // Two floats for each frame, left before right.
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    EXPECT_TRUE(platform::dsound::render_loopback(ds_.get(), out.data(), frames));
    return out;
  }

  // Largest absolute value of one channel over frames [from, to).
  static float peak(const std::vector<float>& out, int channel, size_t from, size_t to) {
    // Starting from zero makes an empty range give 0.
    float m = 0;
    for (size_t i = from; i < to; ++i) m = std::max(m, std::fabs(out[2 * i + channel]));
    return m;
  }

  com_ptr_t<IDirectSound8> ds_;
};
