// Secondary buffers rendered through the loopback device: what is written and
// set reaches the output samples.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numeric>
#include <thread>
#include <vector>

#include "loopback_fixture.h"
#include "platform/dsound/early_output.h"

namespace sound_buffers_test {

// Two steps of a 16-bit sample, about 0.00006, to absorb rounding on the way to floats.
constexpr float kTolerance = 1.0f / 32768.0f * 2;

std::vector<int16_t> constant_stereo(size_t frames, int16_t left, int16_t right) {
  std::vector<int16_t> s(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    s[2 * i] = left;
    s[2 * i + 1] = right;
  }
  return s;
}

// Sample i of a ramp that repeats every `period` frames.
int16_t ramp(size_t i, size_t period) { return static_cast<int16_t>(100 + (i % period) * 3); }

using SoundBufferTest = LoopbackTest;

TEST_F(SoundBufferTest, OneShotPlaysItsSamplesOnceThenStopsAndGivesBackItsSource) {
  // As floats these are 16384 / 32768 = 0.5 on the left and -8192 / 32768 = -0.25 on the right.
  // The opposite signs and different sizes would show up swapped channels.
  auto b = make_buffer(constant_stereo(1000, 16384, -8192), 2);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  DWORD status = 0;
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING);
  auto out = render(1500);
  EXPECT_NEAR(out[0], 0.5f, kTolerance);
  EXPECT_NEAR(out[1], -0.25f, kTolerance);
  // Frame 999 is the last of the buffer and must still be at full level. From frame 1000 on the
  // output must be exactly zero, with no tolerance.
  EXPECT_NEAR(out[2 * 999], 0.5f, kTolerance);
  EXPECT_EQ(peak(out, 0, 1000, 1500), 0.0f);
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(platform::dsound::playing_buffer_count(ds_.get()), 0u);
  // Starts at 1 so that the zero below must come from the call. A play that ran out leaves its
  // cursor at the start, not at the end.
  DWORD play = 1;
  ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
  EXPECT_EQ(play, 0u);
}

TEST_F(SoundBufferTest, VolumeIsHundredthsOfADecibel) {
  struct case_t {
    LONG volume;
    float gain;
  };
  // The gain is 10 to the power of volume / 2000: -600 gives 10^-0.3 = 0.501187 and -2000 gives
  // 0.1. The lowest value, -10000, is expected as silence.
  for (case_t c : {case_t{0, 1.0f}, {-600, 0.501187f}, {-2000, 0.1f}, {-10000, 0.0f}}) {
    auto b = make_buffer(constant_stereo(4000, 16384, 16384), 2);
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    // Seeded with a value that no case uses, so a GetVolume that wrote nothing would be noticed.
    LONG back = 1;
    ASSERT_EQ(b->GetVolume(&back), DS_OK);
    EXPECT_EQ(back, c.volume);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    auto out = render(2000);
    EXPECT_NEAR(out[2 * 1000], 0.5f * c.gain, 1e-3f) << c.volume;
    EXPECT_NEAR(out[2 * 1000 + 1], 0.5f * c.gain, 1e-3f) << c.volume;
  }
  // The range is -10000 to 0, ends included. One step past either end is refused, so a buffer can
  // be made quieter but not louder than its samples.
  auto b = make_buffer(constant_stereo(10, 0, 0), 2);
  EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
}

TEST_F(SoundBufferTest, PanAttenuatesTheFarChannelAndMonoReachesBothAtFullLevel) {
  struct case_t {
    LONG pan;
    float left, right;
  };
  // Pan uses the same hundredths of a decibel and only lowers the side it moves away from. A pan
  // of 1000 cuts the left by 10 dB to 0.316228, -2000 cuts the right to 0.1, and 10000 silences
  // the left. The near side stays at 1.
  for (case_t c :
       {case_t{0, 1.0f, 1.0f}, {1000, 0.316228f, 1.0f}, {-2000, 1.0f, 0.1f}, {10000, 0.0f, 1.0f}}) {
    // A mono sample of 16384 must give 0.5 on both sides at pan 0, which rules out a panning law
    // that lowers the centre.
    std::vector<int16_t> mono(4000, 16384);
    auto b = make_buffer(mono, 1);
    ASSERT_EQ(b->SetPan(c.pan), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    auto out = render(2000);
    EXPECT_NEAR(out[2 * 1000], 0.5f * c.left, 1e-3f) << c.pan;
    EXPECT_NEAR(out[2 * 1000 + 1], 0.5f * c.right, 1e-3f) << c.pan;
  }
}

TEST_F(SoundBufferTest, PanChangedWhilePlayingReachesTheRestOfThePlay) {
  auto b = make_buffer(constant_stereo(44100, 16384, 16384), 2);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  // Gets the play under way first, so that the pan below meets a running source rather than
  // setting up a new one.
  render(1000);
  ASSERT_EQ(b->SetPan(-10000), DS_OK);
  auto out = render(10000);
  // Frame 9000 is well after the change, so a short transition to the new gains would not fail the
  // test. The right side must then be exactly silent.
  EXPECT_NEAR(out[2 * 9000], 0.5f, 1e-3f);
  EXPECT_EQ(out[2 * 9000 + 1], 0.0f);
}

TEST_F(SoundBufferTest, ControlsNeedTheirCreationFlags) {
  // The last argument is an empty set of creation flags in place of make_buffer's default, which
  // grants all three controls.
  auto b = make_buffer(constant_stereo(10, 0, 0), 2, 0);
  EXPECT_EQ(b->SetVolume(-100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(b->SetPan(100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(b->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
}

TEST_F(SoundBufferTest, LoopingPlayRepeatsTheBuffer) {
  const size_t period = 1000;
  std::vector<int16_t> s(period * 2);
  // The ramp runs from 100 to 100 + 999 * 3 = 3097. It is never zero and differs in each frame, so
  // a skipped, repeated or silent frame at the seam would show.
  for (size_t i = 0; i < period; ++i) s[2 * i] = s[2 * i + 1] = ramp(i, period);
  auto b = make_buffer(s, 2);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  auto out = render(3500);
  // The chosen frames sit on both sides of the seams: 999 is the last of the first lap (3097) and
  // 1000 the first of the second (100). Frame 3499 is in the fourth lap at position 499.
  for (size_t i : {0u, 999u, 1000u, 1999u, 2500u, 3499u})
    EXPECT_NEAR(out[2 * i], ramp(i, period) / 32768.0f, kTolerance) << i;
  DWORD status = 0;
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  DWORD play = 0;
  ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
  // The cursor is given within the buffer, in bytes: 3500 frames are three laps and 500 frames, at
  // 4 bytes each.
  EXPECT_EQ(play, 500u * 4);
}

TEST_F(SoundBufferTest, BytesWrittenBehindTheCursorOfALoopAreHeardOnTheNextLap) {
  const size_t frames = 22050;  // half a second
  auto b = make_buffer(constant_stereo(frames, 1000, 1000), 2);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // Leaves 22050 - 15000 = 7050 frames of the first lap to play.
  render(15000);
  DWORD play = 0;
  ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
  EXPECT_EQ(play, 15000u * 4);
  // Refill the part already played, as the music thread does.
  auto fresh = constant_stereo(10000, 3000, 3000);
  write(b.get(), 0, fresh.data(), fresh.size() * 2);
  // Covers the 7050 frames left of this lap and 10000 of the next, which is the stretch just
  // rewritten.
  auto out = render(frames - 15000 + 10000);
  EXPECT_NEAR(out[2 * 100], 1000 / 32768.0f, kTolerance);  // rest of this lap: old bytes
  // Index 7050 + 5000 = 12050 is frame 5000 of the second lap, in the middle of the new bytes.
  EXPECT_NEAR(out[2 * (frames - 15000 + 5000)], 3000 / 32768.0f, kTolerance);
}

TEST_F(SoundBufferTest, BytesWrittenDuringAOneShotAreHeard) {
  auto b = make_buffer(constant_stereo(44100, 1000, 1000), 2);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  render(1000);
  auto fresh = constant_stereo(20000, 5000, 5000);
  // Replaces buffer frames 20000 to 39999, all still ahead of the cursor at frame 1000. The offset
  // is in bytes, hence the factor of 4.
  write(b.get(), 20000 * 4, fresh.data(), fresh.size() * 2);
  auto out = render(30000);
  // This render began at buffer frame 1000, so index 10000 is buffer frame 11000, before the
  // rewritten part, and index 25000 is frame 26000, inside it.
  EXPECT_NEAR(out[2 * 10000], 1000 / 32768.0f, kTolerance);
  EXPECT_NEAR(out[2 * 25000], 5000 / 32768.0f, kTolerance);
  // Brings the total to 51000 frames, past the buffer's 44100. The play must have ended, so
  // writing into it may neither restart it nor make it loop.
  render(20000);
  DWORD status = 1;
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
}

TEST_F(SoundBufferTest, ReadingThroughLockDoesNotDisturbAOneShot) {
  auto b = make_buffer(constant_stereo(44100, 1000, 1000), 2);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  render(1000);
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  // Locks the first 1000 frames, which have already been played. Lock cannot know that the caller
  // only reads, and the Unlock below reports the whole region, so an unlock of unchanged bytes
  // must leave the cursor and the sound alone.
  ASSERT_EQ(b->Lock(0, 4000, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(static_cast<int16_t*>(p1)[0], 1000);
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  DWORD play = 0;
  ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
  EXPECT_EQ(play, 1000u * 4);
  auto out = render(100);
  EXPECT_NEAR(out[0], 1000 / 32768.0f, kTolerance);
}

TEST_F(SoundBufferTest, LockGivesTwoRegionsAcrossTheEnd) {
  auto b = make_buffer(constant_stereo(100, 0, 0), 2);
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  // The buffer has 100 frames of 4 bytes, 400 in all. From offset 396 only 4 of the 12 bytes fit,
  // and the other 8 wrap round to the start. The pointer difference of 396 shows that the second
  // region begins at byte 0.
  ASSERT_EQ(b->Lock(396, 12, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 4u);
  EXPECT_EQ(n2, 8u);
  EXPECT_EQ(static_cast<uint8_t*>(p1) - static_cast<uint8_t*>(p2), 396);
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  // With this flag the offset and size of zero are ignored and the whole buffer comes back as one
  // region.
  ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
  EXPECT_EQ(n1, 400u);
  EXPECT_EQ(n2, 0u);
  EXPECT_EQ(p2, nullptr);
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  // An offset equal to the buffer's size is already outside, and a length may not exceed the size
  // even though locks can wrap.
  EXPECT_EQ(b->Lock(400, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(0, 401, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  // Unlock checks the address it is given and refuses one that lies outside the buffer's bytes.
  EXPECT_EQ(b->Unlock(static_cast<uint8_t*>(p1) + 10000, 4, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(SoundBufferTest, FrequencyChangesTheRate) {
  auto b = make_buffer(constant_stereo(44100, 1000, 1000), 2);
  ASSERT_EQ(b->SetFrequency(22050), DS_OK);
  DWORD f = 0;
  ASSERT_EQ(b->GetFrequency(&f), DS_OK);
  EXPECT_EQ(f, 22050u);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  render(10000);
  DWORD play = 0;
  ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
  // At half the output rate, 10000 output frames use up 5000 buffer frames. The margin of two
  // frames leaves room for the resampler's position.
  EXPECT_NEAR(play / 4.0, 5000.0, 2.0);
  // The lowest frequency DirectSound accepts is 100 Hz.
  EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
  // Goes back to the rate the buffer was created with, not to the one set before.
  ASSERT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
  ASSERT_EQ(b->GetFrequency(&f), DS_OK);
  EXPECT_EQ(f, 44100u);
}

TEST_F(SoundBufferTest, StopKeepsThePositionAndPlayResumesFromIt) {
  std::vector<int16_t> s(8000 * 2);
  // One ramp over the whole buffer, up to 100 + 7999 * 3 = 24097, so each sample value tells which
  // frame it came from.
  for (size_t i = 0; i < 8000; ++i) s[2 * i] = s[2 * i + 1] = ramp(i, 8000);
  auto b = make_buffer(s, 2);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  render(3000);
  ASSERT_EQ(b->Stop(), DS_OK);
  DWORD play = 0;
  ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
  EXPECT_EQ(play, 3000u * 4);
  // Output goes on while the buffer is stopped, and these 500 silent frames must not move its
  // position.
  auto silent = render(500);
  EXPECT_EQ(peak(silent, 0, 0, 500), 0.0f);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  // OpenAL fades a play that starts mid-buffer in over its first piece
  // (256 frames here).
  auto out = render(300);
  // Index 280 lies after the fade. Playing on from frame 3000 makes it buffer frame 3280, with the
  // value 100 + 3280 * 3 = 9940.
  EXPECT_NEAR(out[2 * 280], ramp(3280, 8000) / 32768.0f, kTolerance);
  // The jump is made during the play and takes effect without another call to Play: index 280 is
  // now frame 380, with the value 1240. A position equal to the buffer's size is refused.
  ASSERT_EQ(b->SetCurrentPosition(100 * 4), DS_OK);
  out = render(300);
  EXPECT_NEAR(out[2 * 280], ramp(380, 8000) / 32768.0f, kTolerance);
  EXPECT_EQ(b->SetCurrentPosition(8000 * 4), DSERR_INVALIDPARAM);
}

TEST_F(SoundBufferTest, EightBitSamplesAreCentredOn128) {
  WAVEFORMATEX f = pcm_format(1, 44100, 8);
  std::vector<uint8_t> s(2000, 192);  // +64 of 128
  // Eight-bit samples are unsigned, so 192 becomes (192 - 128) / 128 = 0.5. Read as signed they
  // would come out negative.
  auto b = make_raw(f, s.data(), s.size(), DSBCAPS_CTRLVOLUME);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  auto out = render(1000);
  EXPECT_NEAR(out[2 * 500], 0.5f, kTolerance);
  EXPECT_NEAR(out[2 * 500 + 1], 0.5f, kTolerance);
}

TEST_F(SoundBufferTest, DuplicatesShareTheBytesButNotTheControls) {
  auto original = make_buffer(constant_stereo(4000, 8000, 8000), 2);
  IDirectSoundBuffer* d = nullptr;
  // The duplicate is made before the new bytes are written, so hearing them through it proves that
  // the two share memory and that the duplicate is no snapshot.
  ASSERT_EQ(ds_->DuplicateSoundBuffer(original.get(), &d), DS_OK);
  com_ptr_t<IDirectSoundBuffer> duplicate(d);
  auto fresh = constant_stereo(4000, 16000, 16000);
  write(original.get(), 0, fresh.data(), fresh.size() * 2);
  ASSERT_EQ(duplicate->SetVolume(-2000), DS_OK);
  ASSERT_EQ(original->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(duplicate->Play(0, 0, 0), DS_OK);
  auto out = render(1000);
  // The original adds 16000 and the duplicate a tenth of that, 1600. A copied buffer would still
  // hold 8000 and add only 800, and a shared volume would lower both parts.
  EXPECT_NEAR(out[2 * 500], (16000 + 1600) / 32768.0f, 1e-3f);
  LONG v = 1;
  ASSERT_EQ(original->GetVolume(&v), DS_OK);
  EXPECT_EQ(v, 0);
}

TEST_F(SoundBufferTest, ManyOneShotsOfOneDuplicatedBufferPlayTogether) {
  // The level is low so that the sum stays clear of clipping: 50 plays of 100 make 5000, about
  // 0.15 of full scale.
  auto original = make_buffer(constant_stereo(2000, 100, 100), 2);
  std::vector<com_ptr_t<IDirectSoundBuffer>> plays;
  for (int i = 0; i < 50; ++i) {
    IDirectSoundBuffer* d = nullptr;
    ASSERT_EQ(ds_->DuplicateSoundBuffer(original.get(), &d), DS_OK);
    // The vector takes over the reference and keeps each duplicate alive through the renders. The
    // raw pointer stays valid for the Play that follows.
    plays.emplace_back(d);
    ASSERT_EQ(d->Play(0, 0, 0), DS_OK);
  }
  auto out = render(1000);
  EXPECT_NEAR(out[2 * 500], 50 * 100 / 32768.0f, 1e-3f);
  // With the first 1000 frames this passes the 2000 frames of each buffer, so all the plays must
  // have ended and left the count.
  render(2000);
  EXPECT_EQ(platform::dsound::playing_buffer_count(ds_.get()), 0u);
}

TEST_F(SoundBufferTest, CreationRefusesBadDescriptions) {
  WAVEFORMATEX good = pcm_format(2, 44100, 16);
  WAVEFORMATEX wide = pcm_format(2, 44100, 24);
  WAVEFORMATEX uneven = good;
  uneven.nAvgBytesPerSec += 1;
  WAVEFORMATEX compressed = good;
  compressed.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  struct case_t {
    WAVEFORMATEX* format;
    DWORD bytes;
    DWORD flags;
    HRESULT expected;
  };
  // Each refused case differs from the accepted one in the point it tests. The 24-bit case asks
  // for 600 bytes, a whole number of its 6-byte frames, so its size cannot be the reason. The
  // uneven format claims 176401 bytes a second where rate times block gives 176400. The byte
  // counts of 2 and DSBSIZE_MAX + 1 lie just outside the allowed sizes.
  for (case_t c : {case_t{&good, 400, 0, DS_OK},
                   {&wide, 600, 0, DSERR_BADFORMAT},
                   {&compressed, 400, 0, DSERR_BADFORMAT},
                   {&uneven, 400, 0, DSERR_INVALIDPARAM},
                   {&good, 2, 0, DSERR_INVALIDPARAM},
                   {&good, DSBSIZE_MAX + 1, 0, DSERR_INVALIDPARAM},
                   {nullptr, 400, 0, DSERR_INVALIDPARAM}}) {
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = c.flags;
    desc.dwBufferBytes = c.bytes;
    desc.lpwfxFormat = c.format;
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), c.expected) << DSErrorName(c.expected);
    // A refused creation must leave the caller's pointer null, and a successful one must set it.
    EXPECT_EQ(b != nullptr, c.expected == DS_OK);
    if (b) b->Release();
  }
}

TEST_F(SoundBufferTest, BuffersNeedACooperativeLevelAndThePrimaryNeedsPriorityForItsFormat) {
  platform::dsound::set_loopback_mode(true);
  // Needs a device of its own, because the fixture's already has priority level and could not show
  // the refusals.
  IDirectSound8* raw = nullptr;
  ASSERT_EQ(DirectSoundCreate8(nullptr, &raw, nullptr), DS_OK);
  com_ptr_t<IDirectSound8> ds(raw);
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  // A primary buffer is described without a size or a format; both stay zero here and the format
  // is set later through SetFormat.
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
  IDirectSoundBuffer* p = nullptr;
  EXPECT_EQ(ds->CreateSoundBuffer(&desc, &p, nullptr), DSERR_PRIOLEVELNEEDED);
  ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &p, nullptr), DS_OK);
  com_ptr_t<IDirectSoundBuffer> primary(p);
  WAVEFORMATEX f = pcm_format(2, 44100, 16);
  // Normal level is enough to get the primary buffer but not to change its format. The same call
  // succeeds once the level is raised, without making the buffer again.
  EXPECT_EQ(primary->SetFormat(&f), DSERR_PRIOLEVELNEEDED);
  ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  ASSERT_EQ(primary->SetFormat(&f), DS_OK);
  WAVEFORMATEX back{};
  DWORD written = 0;
  ASSERT_EQ(primary->GetFormat(&back, sizeof back, &written), DS_OK);
  EXPECT_EQ(written, sizeof(WAVEFORMATEX));
  EXPECT_EQ(back.nSamplesPerSec, 44100u);
  EXPECT_EQ(back.nAvgBytesPerSec, 176400u);
  void* v8 = nullptr;
  EXPECT_EQ(primary->QueryInterface(IID_IDirectSoundBuffer8, &v8), DSERR_NOINTERFACE);
}

TEST_F(SoundBufferTest, SecondaryBuffersAnswerForTheirVersion8Interface) {
  auto b = make_buffer(constant_stereo(10, 0, 0), 2);
  void* v8 = nullptr;
  ASSERT_EQ(b->QueryInterface(IID_IDirectSoundBuffer8, &v8), DS_OK);
  ASSERT_NE(v8, nullptr);
  // QueryInterface added a reference to the same object, so releasing it must leave exactly the
  // one that b holds.
  EXPECT_EQ(static_cast<IDirectSoundBuffer8*>(v8)->Release(), 1u);
  DSBCAPS caps{};
  caps.dwSize = sizeof caps;
  ASSERT_EQ(b->GetCaps(&caps), DS_OK);
  EXPECT_EQ(caps.dwBufferBytes, 40u);
}

TEST(SoundDevice, EnumerationReportsThePrimaryDriverFirstAndItsDevicesOpen) {
  struct seen_t {
    int calls = 0;
    bool first_without_guid = false;
    std::vector<GUID> guids;
    std::vector<std::string> modules;
  } seen;
  // A lambda without captures converts to the plain function pointer that the enumeration takes,
  // so the results travel through the context pointer. Returning TRUE asks for the next device.
  auto callback = [](GUID* guid, const char*, const char* module, void* context) -> BOOL {
    auto* s = static_cast<seen_t*>(context);
    // The counter must go up on each call, so it is tested first. The first entry stands for the
    // default device and has neither a GUID nor a module name.
    if (s->calls++ == 0) s->first_without_guid = guid == nullptr && std::string(module).empty();
    if (guid) {
      s->guids.push_back(*guid);
      s->modules.emplace_back(module);
    }
    return TRUE;
  };
  ASSERT_EQ(DirectSoundEnumerateA(callback, &seen), DS_OK);
  EXPECT_TRUE(seen.first_without_guid);
  ASSERT_FALSE(seen.guids.empty());
  // This test has no fixture, so it sets the mode itself: the device must be opened as a real
  // output.
  platform::dsound::set_loopback_mode(false);
  IDirectSound8* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate8(&seen.guids[0], &ds, nullptr), DS_OK);
  ds->Release();
  // A GUID that was not enumerated must be refused rather than fall back to the default device.
  GUID unknown{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(DirectSoundCreate8(&unknown, &ds, nullptr), DSERR_NODRIVER);
  platform::dsound::driver_facts_t facts;
  ASSERT_TRUE(platform::dsound::get_driver_facts(seen.modules[0].c_str(), &facts));
  EXPECT_FALSE(facts.name.empty());
  EXPECT_EQ(facts.file_name, seen.modules[0]);
  EXPECT_GT(facts.version[0] + facts.version[1], 0);
}

// Start-up probes the first device, reads its facts and opens it for good:
// one opening of the output serves all three. A device that made buffers is
// closed for real, so the next one starts from a fresh context.
TEST(SoundDevice, ProbeFactsAndDeviceShareOneOpening) {
  platform::dsound::set_loopback_mode(false);
  std::vector<std::pair<GUID, std::string>> devices;
  auto callback = [](GUID* guid, const char*, const char* module, void* context) -> BOOL {
    if (guid) static_cast<decltype(devices)*>(context)->emplace_back(*guid, module);
    return TRUE;
  };
  ASSERT_EQ(DirectSoundEnumerateA(callback, &devices), DS_OK);
  ASSERT_FALSE(devices.empty());
  // These are references into the vector, which must not change from here on.
  const auto& [guid, module] = devices[0];

  IDirectSound8* raw = nullptr;
  ASSERT_EQ(DirectSoundCreate8(&guid, &raw, nullptr), DS_OK);  // the probe
  // Read while the probe is open, so its opening is already counted and the later comparisons see
  // only what follows.
  const uint64_t opened = platform::dsound::outputs_opened();
  raw->Release();
  platform::dsound::driver_facts_t facts;
  ASSERT_TRUE(platform::dsound::get_driver_facts(module.c_str(), &facts));
  EXPECT_FALSE(facts.name.empty());
  ASSERT_EQ(DirectSoundCreate8(&guid, &raw, nullptr), DS_OK);
  com_ptr_t<IDirectSound8> ds(raw);
  // The count is unchanged although the probe was released before the facts were read and the
  // device created, so the opening outlived the probe.
  EXPECT_EQ(platform::dsound::outputs_opened(), opened);

  ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  WAVEFORMATEX f = pcm_format(2, 44100, 16);
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwBufferBytes = 4410 * 4;
  desc.lpwfxFormat = &f;
  IDirectSoundBuffer* b = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // The caller lets go of the buffer while it is still looping, then of the device. Having made a
  // buffer, that device may not leave its output for the next one, which has to add one opening.
  b->Release();
  ds.reset();
  ASSERT_EQ(DirectSoundCreate8(&guid, &raw, nullptr), DS_OK);
  EXPECT_EQ(platform::dsound::outputs_opened(), opened + 1);
  raw->Release();
}

// The first output can open on a worker while the program starts: the first
// device made of that output takes it instead of opening it again, and a
// second early start or one in loopback mode opens nothing.
TEST(SoundDevice, AnOutputOpenedEarlyServesTheFirstDevice) {
  platform::dsound::set_loopback_mode(false);
  std::vector<GUID> devices;
  auto callback = [](GUID* guid, const char*, const char*, void* context) -> BOOL {
    if (guid) static_cast<std::vector<GUID>*>(context)->push_back(*guid);
    return TRUE;
  };
  ASSERT_EQ(DirectSoundEnumerateA(callback, &devices), DS_OK);
  ASSERT_FALSE(devices.empty());
  // A device that made a buffer is closed for real: nothing stays open.
  auto use = [](IDirectSound8* ds) {
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    WAVEFORMATEX f = pcm_format(2, 44100, 16);
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwBufferBytes = 4410 * 4;
    desc.lpwfxFormat = &f;
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    b->Release();
  };
  IDirectSound8* raw = nullptr;
  ASSERT_EQ(DirectSoundCreate8(&devices[0], &raw, nullptr), DS_OK);
  // Uses up any opening that an earlier probe left behind. Without this the count below could stay
  // level for the wrong reason.
  use(raw);
  raw->Release();

  const uint64_t opened = platform::dsound::outputs_opened();
  // Called twice on purpose. The rise of exactly one below covers both calls and the creation, so
  // the second call opened nothing and the device took the output that was already opening.
  platform::dsound::open_first_output_early();
  platform::dsound::open_first_output_early();
  ASSERT_EQ(DirectSoundCreate8(&devices[0], &raw, nullptr), DS_OK);
  EXPECT_EQ(platform::dsound::outputs_opened(), opened + 1);
  // Makes a buffer so that this output is really closed on release and cannot serve the next part
  // of the test.
  use(raw);
  raw->Release();

  platform::dsound::set_loopback_mode(true);
  // In loopback mode the call must do nothing. The second opening counted below then belongs to
  // the DirectSoundCreate8 that follows, after the mode is switched off again.
  platform::dsound::open_first_output_early();
  platform::dsound::set_loopback_mode(false);
  ASSERT_EQ(DirectSoundCreate8(&devices[0], &raw, nullptr), DS_OK);
  EXPECT_EQ(platform::dsound::outputs_opened(), opened + 2);
  raw->Release();
}

TEST(SoundDevice, ErrorNamesAreTheConstantsNames) {
  EXPECT_STREQ(DSErrorName(DSERR_BADFORMAT), "DSERR_BADFORMAT");
  EXPECT_STREQ(DSErrorName(DSERR_INVALIDCALL), "DSERR_INVALIDCALL");
  EXPECT_STREQ(DSErrorName(E_FAIL), "E_FAIL");
  EXPECT_STREQ(DSErrorName(DSERR_NODRIVER), "DSERR_NODRIVER");
  // A code without a known name is written out as eight hexadecimal digits.
  EXPECT_STREQ(DSErrorName(static_cast<HRESULT>(0x80001234u)), "0x80001234");
}

}  // namespace

namespace sound_buffers_test {

// On a real output device (the null one in CI) a service thread keeps a
// looping play fed: the cursor keeps going round.
TEST(SoundDevice, ARealDeviceKeepsALoopingPlayGoing) {
  platform::dsound::set_loopback_mode(false);
  IDirectSound8* raw = nullptr;
  ASSERT_EQ(DirectSoundCreate8(nullptr, &raw, nullptr), DS_OK);
  com_ptr_t<IDirectSound8> ds(raw);
  ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  WAVEFORMATEX f = pcm_format(2, 44100, 16);
  std::vector<int16_t> samples(4410 * 2, 1000);  // 0.1 s
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwBufferBytes = static_cast<DWORD>(samples.size() * 2);
  desc.lpwfxFormat = &f;
  IDirectSoundBuffer* b = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
  com_ptr_t<IDirectSoundBuffer> buffer(b);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  int wraps = 0;
  DWORD last = 0;
  // Three laps of 0.1 s need about 0.3 s. The limit of 10 s only keeps a stuck cursor from hanging
  // the test, and the check on wraps then fails.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (wraps < 3 && std::chrono::steady_clock::now() < limit) {
    // Polling about every 5 ms gives some twenty readings a lap, close enough together not to miss
    // a wrap.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    DWORD play = 0;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
    // Within a lap the cursor only grows, so a smaller reading means that it passed the buffer's
    // end.
    if (play < last) ++wraps;
    last = play;
  }
  EXPECT_EQ(wraps, 3);
  DWORD status = 0;
  ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

}  // namespace
