// A movie's audio through the sound layer's loopback device: the samples
// come out, at the volume basic audio sets.
#include <gtest/gtest.h>

#include <cmath>

#include "movie_fixture.h"
#include "platform/dsound/dsound.h"
#include "support/backend/sound_loopback.h"

namespace movie_test {
namespace movie_audio_test {

class MovieAudioTest : public movie_fixture_t {
 protected:
  void SetUp() override {
    movie_fixture_t::SetUp();
    test_support::set_loopback_mode(true);
    IDirectSound8* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
    sound_.reset(ds);
    ASSERT_EQ(sound_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    platform::dshow::set_audio_device(sound_.get());
  }
  void TearDown() override {
    movie_fixture_t::TearDown();
    sound_.reset();
    test_support::set_loopback_mode(false);
  }

  // Largest left-channel value of `frames` rendered frames.
  float render_peak(uint32_t frames) {
    std::vector<float> out(size_t{frames} * 2);
    EXPECT_TRUE(test_support::render_loopback(sound_.get(), out.data(), frames));
    float peak = 0.0f;
    for (size_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(out[2 * i]));
    return peak;
  }

  ref_t<IDirectSound8> sound_;
};

TEST_F(MovieAudioTest, VolumeScalesTheSamplesWhetherSetBeforeOrWhilePlaying) {
  struct case_t {
    LONG volume;
    bool while_playing;
    float peak;  // the track's sine has amplitude 0.5
  };
  const case_t cases[] = {
      {0, false, 0.5f},
      {-600, false, 0.5f * std::pow(10.0f, -600.0f / 2000.0f)},
      {-2000, true, 0.05f},
      {-10000, false, 0.0f},
  };
  const std::string path = write("tone.avi");
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.volume);
    g_now = kClockOrigin;
    ASSERT_EQ(open(path), S_OK);
    EXPECT_EQ(render(nullptr, true).second, S_OK);
    auto audio = graph_as<IBasicAudio>(IID_IBasicAudio);
    if (!c.while_playing) {
      ASSERT_EQ(audio->put_Volume(c.volume), S_OK);
    }
    ASSERT_EQ(graph_as<IMediaControl>(IID_IMediaControl)->Run(), S_OK);
    if (c.while_playing) {
      ASSERT_EQ(audio->put_Volume(c.volume), S_OK);
    }
    LONG read = 1;
    ASSERT_EQ(audio->get_Volume(&read), S_OK);
    EXPECT_EQ(read, c.volume);
    render_peak(2205);  // past any start-up ramp
    EXPECT_NEAR(render_peak(4410), c.peak, 0.02f);
    source_.reset();
    graph_.reset();
  }
}

TEST_F(MovieAudioTest, VolumeOutsideTheRangeIsRefused) {
  ASSERT_EQ(open(write("tone.avi")), S_OK);
  EXPECT_EQ(render(nullptr, true).second, S_OK);
  auto audio = graph_as<IBasicAudio>(IID_IBasicAudio);
  ASSERT_EQ(audio->put_Volume(-1500), S_OK);
  EXPECT_EQ(audio->put_Volume(1), E_INVALIDARG);
  EXPECT_EQ(audio->put_Volume(-10001), E_INVALIDARG);
  LONG read = 0;
  ASSERT_EQ(audio->get_Volume(&read), S_OK);
  EXPECT_EQ(read, -1500);
}

// The ring keeps being fed as the device plays, so a whole second of
// rendering hears the tone throughout and then the completion comes.
TEST_F(MovieAudioTest, TheWholeTrackIsFedThroughTheRing) {
  ASSERT_EQ(open(write("tone.avi")), S_OK);
  EXPECT_EQ(render(nullptr, true).second, S_OK);
  ASSERT_EQ(graph_as<IMediaControl>(IID_IMediaControl)->Run(), S_OK);
  auto events = graph_as<IMediaEventEx>(IID_IMediaEventEx);
  for (int step = 1; step <= 9; ++step) {
    SCOPED_TRACE(step);
    EXPECT_NEAR(render_peak(4410), 0.5f, 0.02f);
    advance_to(step * 0.1);
  }
  advance_to(1.01);
  LONG code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 0), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  // Past the end the ring holds silence, not the old samples again.
  render_peak(4410);
  EXPECT_LT(render_peak(13230), 0.01f);
}

}  // namespace
}  // namespace movie_test
