// MPEG audio to PCM through the compression manager's streams.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../../support/mpeg_encoder.h"
#include "platform/dsound/acm.h"

namespace acm_test {

// Fills an MP3 source format whose derived fields follow from the bit rate. For 192 kbps at 44100
// Hz the byte rate is 192 * 1000 / 8 = 24000, and the block size is 192 * 144000 / 44100 = 626.9,
// cut to 626 by the integer division.
MPEGLAYER3WAVEFORMAT layer3(WORD channels, DWORD rate, DWORD kbps) {
  MPEGLAYER3WAVEFORMAT r{};
  r.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  r.wfx.nChannels = channels;
  r.wfx.nSamplesPerSec = rate;
  r.wfx.nAvgBytesPerSec = kbps * 1000 / 8;
  r.wfx.nBlockAlign = 1;
  r.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
  r.wID = MPEGLAYER3_ID_MPEG;
  r.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
  r.nBlockSize = static_cast<WORD>(kbps * 144000 / rate);
  r.nFramesPerBlock = 1;
  r.nCodecDelay = 1393;
  return r;
}

// What one run of convert() gives back. Both estimate and used count bytes, while pcm counts
// 16-bit samples. The vector is sized from the estimate, so only its first used / 2 samples hold
// decoded sound.
struct converted_t {
  MMRESULT result;
  DWORD estimate = 0;
  DWORD used = 0;
  std::vector<int16_t> pcm;
};

// Takes MPEG bytes through the whole life of a stream: suggest, open, size, prepare, convert,
// unprepare, close. If suggesting or opening fails it returns at once with that code, both byte
// counts at zero and no samples.
converted_t convert(const MPEGLAYER3WAVEFORMAT& source, const std::string& bytes) {
  converted_t c{};
  WAVEFORMATEX pcm{};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  // Only the tag is filled in, and the flag limits the suggestion to it. The channels, rate and
  // sample size come back from the call and then go unchanged to acmStreamOpen.
  c.result = acmFormatSuggest(nullptr, &source.wfx, &pcm, sizeof pcm, ACM_FORMATSUGGESTF_WFORMATTAG);
  if (c.result) return c;
  HACMSTREAM stream = nullptr;
  c.result = acmStreamOpen(&stream, nullptr, &source.wfx, &pcm, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME);
  if (c.result) return c;
  acmStreamSize(stream, static_cast<DWORD>(bytes.size()), &c.estimate, ACM_STREAMSIZEF_SOURCE);
  c.pcm.assign(c.estimate / 2, 0);
  // The header wants a writable source pointer and the string is const, so the bytes are copied.
  // The copy must outlive the unprepare call below.
  std::vector<uint8_t> src(bytes.begin(), bytes.end());
  ACMSTREAMHEADER h{};
  h.cbStruct = sizeof h;
  h.pbSrc = src.data();
  h.cbSrcLength = static_cast<DWORD>(src.size());
  h.pbDst = reinterpret_cast<BYTE*>(c.pcm.data());
  h.cbDstLength = c.estimate;
  EXPECT_EQ(acmStreamPrepareHeader(stream, &h, 0), MMSYSERR_NOERROR);
  // The result is kept rather than asserted, since a failed conversion is a valid outcome for a
  // caller. The header is unprepared and the stream closed either way.
  c.result = acmStreamConvert(stream, &h, 0);
  c.used = h.cbDstLengthUsed;
  EXPECT_EQ(acmStreamUnprepareHeader(stream, &h, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(acmStreamClose(stream, 0), MMSYSERR_NOERROR);
  return c;
}

TEST(AudioCompressionManager, SuggestsSixteenBitPcmOfTheSameChannelsAndRate) {
  MPEGLAYER3WAVEFORMAT source = layer3(2, 44100, 192);
  WAVEFORMATEX pcm{};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  // The size of 16 covers the fields up to wBitsPerSample and leaves out the trailing cbSize.
  ASSERT_EQ(acmFormatSuggest(nullptr, &source.wfx, &pcm, 16, ACM_FORMATSUGGESTF_WFORMATTAG),
            MMSYSERR_NOERROR);
  EXPECT_EQ(pcm.nSamplesPerSec, 44100u);
  EXPECT_EQ(pcm.nChannels, 2);
  EXPECT_EQ(pcm.wBitsPerSample, 16);
  EXPECT_EQ(pcm.nBlockAlign, 4);
  EXPECT_EQ(pcm.nAvgBytesPerSec, 176400u);
  pcm.wFormatTag = 3;
  EXPECT_EQ(acmFormatSuggest(nullptr, &source.wfx, &pcm, 16, ACM_FORMATSUGGESTF_WFORMATTAG),
            ACMERR_NOTPOSSIBLE);
}

TEST(AudioCompressionManager, DecodesLayer3AtItsOwnRateWithinTheEstimate) {
  struct case_t {
    int channels, rate, kbps;
  };
  for (case_t k : {case_t{2, 44100, 192}, {1, 22050, 64}, {2, 48000, 128}}) {
    // Half a second of sound, for example 22050 frames at 44100 Hz.
    const size_t frames = static_cast<size_t>(k.rate) / 2;
    std::string mp3 = test_support::mp3_sine(k.channels, k.rate, frames, k.kbps, 0.5f);
    ASSERT_FALSE(mp3.empty());
    converted_t c = convert(layer3(static_cast<WORD>(k.channels), static_cast<DWORD>(k.rate), k.kbps), mp3);
    ASSERT_EQ(c.result, MMSYSERR_NOERROR) << k.rate;
    // All of the sound (plus the encoder's padding) within the estimate.
    EXPECT_GE(c.used / (2 * k.channels), frames) << k.rate;
    EXPECT_LE(c.used, c.estimate) << k.rate;
    int16_t peak = 0;
    for (size_t i = 0; i < c.used / 2; ++i)
      peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(c.pcm[i])));
    // A sine of amplitude 0.5 peaks near 16384. The wide margin allows for the lossy coding.
    EXPECT_NEAR(peak, 16384, 2500) << k.rate;
  }
}

TEST(AudioCompressionManager, DataWithoutFramesIsAnError) {
  // An MPEG frame header starts with a byte of all set bits, which this run of one other value
  // never contains.
  std::string junk(5000, '\x5A');
  converted_t c = convert(layer3(2, 44100, 128), junk);
  EXPECT_EQ(c.result, MMSYSERR_ERROR);
  EXPECT_EQ(c.used, 0u);
}

TEST(AudioCompressionManager, RefusesWhatItCannotConvert) {
  MPEGLAYER3WAVEFORMAT source = layer3(2, 44100, 128);
  WAVEFORMATEX pcm{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  HACMSTREAM stream = nullptr;
  WAVEFORMATEX other_rate = pcm;
  other_rate.nSamplesPerSec = 22050;
  EXPECT_EQ(acmStreamOpen(&stream, nullptr, &source.wfx, &other_rate, nullptr, 0, 0, 0), ACMERR_NOTPOSSIBLE);
  // 44000 is not a sample rate that MPEG audio defines, so no decoder can take this source.
  source.wfx.nSamplesPerSec = 44000;
  EXPECT_EQ(acmStreamOpen(&stream, nullptr, &source.wfx, &pcm, nullptr, 0, 0, 0), ACMERR_NOTPOSSIBLE);
  EXPECT_EQ(acmStreamOpen(&stream, nullptr, &pcm, &pcm, nullptr, 0, 0, 0), ACMERR_NOTPOSSIBLE);
  EXPECT_EQ(acmStreamClose(nullptr, 0), MMSYSERR_INVALHANDLE);
  ACMSTREAMHEADER h{};
  // The rate was spoiled above, so the source is built afresh before the one open that must
  // succeed.
  source = layer3(2, 44100, 128);
  ASSERT_EQ(acmStreamOpen(&stream, nullptr, &source.wfx, &pcm, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
  // The header never went through acmStreamPrepareHeader, and that is reported before its empty
  // buffers matter.
  EXPECT_EQ(acmStreamConvert(stream, &h, 0), ACMERR_UNPREPARED);
  acmStreamClose(stream, 0);
}

}  // namespace
