// The sound device object: driver report, buffer list, master volume,
// one-shots that free themselves, fades, and the measures of a buffer.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/sound/direct_sound.h"
#include "framework/sound/volume.h"
#include "platform/win32/timers.h"
#include "sound_test_util.h"

namespace direct_sound_test {

using namespace sound_test;

class DirectSoundTest : public SoundTest {
 protected:
  // Makes a 16-bit PCM buffer at 44100 Hz from interleaved samples. Stereo gives 4 bytes a frame
  // and 176400 bytes a second. The caller owns the returned reference and has to release it.
  DSSound* make(const std::vector<int16_t>& samples, int channels, DWORD flags = DSBCAPS_CTRLPAN) {
    WAVEFORMATEX f{WAVE_FORMAT_PCM,
                   static_cast<WORD>(channels),
                   44100,
                   44100u * 2 * channels,
                   static_cast<WORD>(2 * channels),
                   16,
                   0};
    DSSound* s = nullptr;
    // The fatal ASSERT macros only work in functions returning void, so a failure here is recorded
    // and the test goes on.
    EXPECT_EQ(ds()->CreateBuffer(&s, flags, &f, samples.data(), static_cast<DWORD>(samples.size() * 2)),
              S_OK);
    return s;
  }
};

TEST_F(DirectSoundTest, InitialisationReportsTheDriver) {
  // The fixture already has a device, so it is destroyed and the log cleared to count only the
  // lines of the creation below. The device list must also hold one entry afterwards, not two.
  DestroyDirectSound();
  log_.clear();
  ASSERT_EQ(CreateDirectSound(&window_), S_OK);
  ASSERT_EQ(SoundDeviceList.size(), 1u);
  EXPECT_EQ(log_.count("Sound Driver Name: "), 1u);
  EXPECT_EQ(log_.count("Driver Version: "), 1u);
  // Without a hardware id there is no line for it.
  EXPECT_EQ(log_.count("Hardware ID: "), SoundDeviceList[0].hardware_id.empty() ? 0u : 1u);
}

TEST_F(DirectSoundTest, VolumeIsCappedByTheMasterVolume) {
  DSSound* s = make(constant(8000, 2, 16384), 2);
  // Volumes are in hundredths of a decibel: -600 is a gain of 10^(-600/2000), about 0.501. The
  // samples of 16384 are 0.5 of full scale.
  ASSERT_EQ(s->SetVolume(-600), S_OK);
  s->Buffer()->Play(0, 0, 0);
  auto out = render(1000);
  EXPECT_NEAR(out[2 * 500], 0.5f * 0.501187f, 1e-3f);
  // The lower of the two volumes wins. -2000 lies below the buffer's own -600, so the gain drops
  // to 0.1.
  ds()->SetMasterVolume(-2000);
  out = render(1000);
  EXPECT_NEAR(out[2 * 900], 0.5f * 0.1f, 1e-3f);
  LONG v = 0;
  s->Buffer()->GetVolume(&v);
  EXPECT_EQ(v, -2000);
  // The buffer remembers the volume it was asked for. Only the device buffer carries the capped
  // value.
  EXPECT_EQ(s->GetVolume(), -600);
  s->Release();
  ds()->SetMasterVolume(0);
}

TEST_F(DirectSoundTest, BuffersAreListedUntilDisposed) {
  DSSound* a = make(constant(10, 2, 0), 2);
  DSSound* b = make(constant(10, 2, 0), 2);
  EXPECT_EQ(a->Id() + 1, b->Id());
  EXPECT_EQ(a->TimerId(), 9000u + a->Id());
  ASSERT_EQ(b->SetName("channel"), S_OK);
  EXPECT_EQ(ds()->FindBuffer("channel"), b);
  EXPECT_EQ(ds()->FindBuffer("Channel"), nullptr);
  EXPECT_EQ(ds()->BufferCount(), 2u);
  EXPECT_TRUE(ds()->TouchBuffer(a));
  b->AddRef();
  EXPECT_EQ(b->Release(), 1u);
  b->Release();
  // b has been disposed of by now, so its pointer serves only as an address to look for in the
  // list.
  EXPECT_FALSE(ds()->TouchBuffer(b));
  EXPECT_EQ(ds()->BufferCount(), 1u);
  // This also drops the test's reference to a, so a must not be released again.
  ds()->ReleaseAllBuffers();
  EXPECT_EQ(ds()->BufferCount(), 0u);
}

TEST_F(DirectSoundTest, PlayWaveOnceFreesItsBufferAfterItEnds) {
  mount({{"sound\\click.wav", wav(1, 44100, 16, pcm16(constant(4410, 1, 8000)))}});
  const char* path = GetResourcePath(RESOURCE_FOLDER::SOUND, "click");
  ASSERT_EQ(ds()->PlayWaveOnce(-1000, path, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN, 1.0f), S_OK);
  EXPECT_EQ(ds()->BufferCount(), 1u);
  // The click lasts 4410 frames, a tenth of a second. Half a second is rendered, so there is
  // silence after it while the buffer is still waiting to be freed.
  auto out = render_with_timers(44100 / 2);
  EXPECT_NEAR(out[2 * 100], 8000 / 32768.0f * std::pow(10.0f, -0.5f), 1e-3f);
  EXPECT_EQ(peak(out, 0, 4500, 22050), 0.0f);
  render_with_timers(44100);  // the 1 s timer has run
  EXPECT_EQ(ds()->BufferCount(), 0u);
  EXPECT_EQ(platform::timer_count(), 0u);
}

TEST_F(DirectSoundTest, MissingFilesFailWithTheirPathInTheLog) {
  log_.clear();
  EXPECT_EQ(ds()->PlayWaveOnce(0, "sound\\nothing.wav", 0, 1.0f), E_FAIL);
  EXPECT_EQ(log_.count("DirectSound::CreateWaveBuffer: E_FAIL \"sound\\nothing.wav\""), 1u);
  EXPECT_EQ(ds()->BufferCount(), 0u);
}

TEST_F(DirectSoundTest, PlayAndReleaseDropsOnlyItsOwnReference) {
  DSSound* s = make(constant(441, 2, 100), 2);
  // Two references are now held. PlayAndRelease gives up one once the 10 ms sound is over, and the
  // Release below must then be the last.
  s->AddRef();  // someone else holds it too
  ASSERT_EQ(s->PlayAndRelease(), S_OK);
  render_with_timers(44100 * 2);
  // Fatal on failure, because the next line calls through s.
  ASSERT_TRUE(ds()->TouchBuffer(s));
  EXPECT_EQ(s->Release(), 0u);
  EXPECT_EQ(ds()->BufferCount(), 0u);
}

TEST_F(DirectSoundTest, AFadeOutEndsSilent) {
  // Three seconds of sound outlast the one-second fade, so silence at the end must come from the
  // volume and not from the buffer running out.
  DSSound* s = make(constant(44100 * 3, 2, 16384), 2);
  s->Buffer()->Play(0, 0, 0);
  render_with_timers(4410);
  s->FadeVolume(-10000, 1000);
  auto out = render_with_timers(44100 + 4410);
  // Just before the middle of the fade the peak must be below 0.25, half of the unfaded 0.5.
  EXPECT_LT(peak(out, 0, 22050 - 500, 22050), 0.5f * 0.5f);  // half way: well down
  EXPECT_EQ(peak(out, 0, 44100 + 2205, 44100 + 4410), 0.0f);
  EXPECT_EQ(s->GetVolume(), -10000);
  // The fade's timer has ended.
  EXPECT_EQ(platform::timer_count(), 0u);
  s->Release();
}

TEST_F(DirectSoundTest, DurationRemainingTimeAndPlayLevel) {
  // One second: the first half at 1000, the second at 3000.
  std::vector<int16_t> s = constant(22050, 2, 1000);
  std::vector<int16_t> loud = constant(22050, 2, -3000);
  s.insert(s.end(), loud.begin(), loud.end());
  DSSound* b = make(s, 2);
  double seconds = 0;
  ASSERT_EQ(b->GetDuration(&seconds), S_OK);
  EXPECT_DOUBLE_EQ(seconds, 1.0);
  ASSERT_EQ(b->GetRemainingTime(&seconds), S_OK);
  EXPECT_DOUBLE_EQ(seconds, 1.0);
  b->Buffer()->Play(0, 0, 0);
  render(11025);
  ASSERT_EQ(b->GetRemainingTime(&seconds), S_OK);
  // 11025 of 44100 frames have been played, which leaves three quarters of a second.
  EXPECT_NEAR(seconds, 0.75, 1e-6);
  DWORD level = 0;
  ASSERT_EQ(b->GetPlayLevel(&level), S_OK);
  EXPECT_EQ(level, 1000u);
  render(22050);
  ASSERT_EQ(b->GetPlayLevel(&level), S_OK);
  // The play position is now at frame 33075, in the second half. Its samples are -3000, so the
  // level is a magnitude without a sign.
  EXPECT_EQ(level, 3000u);
  // Reading the level does not disturb the play.
  auto out = render(100);
  EXPECT_NEAR(out[0], -3000 / 32768.0f, 1e-4f);
  b->Buffer()->Play(0, 0, DSBPLAY_LOOPING);
  ASSERT_EQ(b->GetRemainingTime(&seconds), S_OK);
  // A looping buffer has no end, so its remaining time is infinite.
  EXPECT_TRUE(std::isinf(seconds));
  b->Release();
}

TEST_F(DirectSoundTest, WithoutADeviceNothingIsMadeOrPlayed) {
  DestroyDirectSound();
  EXPECT_EQ(GetDirectSound(), nullptr);
  // This object has never been given a device, so both calls must fail and leave the output
  // pointer null.
  DirectSound idle;
  DSSound* s = nullptr;
  WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
  EXPECT_EQ(idle.CreateBuffer(&s, 0, &f, nullptr, 100), E_FAIL);
  EXPECT_EQ(idle.PlayWaveOnce(0, "sound\\x.wav", 0, 1.0f), E_FAIL);
  EXPECT_EQ(s, nullptr);
}

}  // namespace
