// The sound page: the four volume rows, muting, the reset, what closing
// writes, and a level change reaching the sound layer.
#include <gtest/gtest.h>

#include <cmath>

#include "app/settings/volume_page.h"
#include "framework/sound/direct_sound.h"
#include "framework/sound/music.h"
#include "framework/sound/volume.h"
#include "settings_test_fixture.h"
#include "support/backend/sound_loopback.h"

namespace settings_sound_page_test {

using namespace settings_test;

class SoundPageTest : public SettingsTest {
 protected:
  HWND Open() { return OpenPage(IDD_SOUND_PAGE, SoundPageProc); }
};

TEST_F(SoundPageTest, OpensWithTheVolumesAndWritesNothingUntouched) {
  HWND page = Open();
  EXPECT_EQ(Position(page, 1033), 100);
  EXPECT_EQ(Text(page, 1038), "35");
  EXPECT_EQ(Position(page, 1041), 95);
  EXPECT_EQ(SendDlgItemMessageA(page, 1034, EM_GETLIMITTEXT, 0, 0), 5);
  ClosePage(page);
  for (const char* name : {"MasterVolume", "SoundVolume", "MusicVolume", "VoiceVolume", "MasterMute",
                           "SoundMute", "MusicMute", "VoiceMute", "VoicePower", "MusicDevice"})
    EXPECT_FALSE(Stored(name)) << name;
}

TEST_F(SoundPageTest, TypedVolumesAreCappedAndAnEmptyBoxShowsThePercentageAgain) {
  AppSettings.MasterVolume = 50;
  HWND page = Open();
  dlg::UserType(page, 1038, "250");
  EXPECT_EQ(AppSettings.MusicVolume, 100);
  EXPECT_EQ(Text(page, 1038), "100");
  EXPECT_EQ(Position(page, 1037), 100);
  EXPECT_EQ(MusicLevel, 5000);
  dlg::UserType(page, 1038, "");
  EXPECT_EQ(Text(page, 1038), "100");
  EXPECT_EQ(AppSettings.MusicVolume, 100);
  ClosePage(page);
  EXPECT_EQ(Read("MusicVolume"), 100u);
}

TEST_F(SoundPageTest, SlidersRecomputeTheWorkingLevels) {
  HWND page = Open();
  dlg::UserSlide(page, 1033, 50);
  EXPECT_EQ(Text(page, 1034), "50");
  EXPECT_EQ(MusicLevel, 1750);
  EXPECT_EQ(SoundEffectLevel, LinearToVolumeLevel(0.475));
  EXPECT_EQ(VoiceLevel, LinearToVolumeLevel(0.5));
  dlg::UserSlide(page, 1045, 20);
  EXPECT_EQ(VoiceLevel, LinearToVolumeLevel(0.1));
  ClosePage(page);
}

TEST_F(SoundPageTest, MasterMuteDisablesEveryRowButTheMuteButtons) {
  HWND page = Open();
  dlg::UserClick(page, 1032);
  EXPECT_EQ(AppSettings.MasterMute, 1);
  for (int id : {1033, 1034, 1035, 1037, 1038, 1039, 1041, 1042, 1043, 1045, 1046, 1047})
    EXPECT_FALSE(dlg::ControlEnabled(page, id)) << id;
  for (int id : {1032, 1036, 1040, 1044}) EXPECT_TRUE(dlg::ControlEnabled(page, id)) << id;
  EXPECT_EQ(MusicLevel, 0);
  EXPECT_EQ(SoundEffectLevel, 0);
  EXPECT_EQ(VoiceLevel, 0);
  dlg::UserClick(page, 1032);
  EXPECT_TRUE(dlg::ControlEnabled(page, 1041));
  // A row's own mute only disables that row.
  dlg::UserClick(page, 1040);
  EXPECT_FALSE(dlg::ControlEnabled(page, 1041));
  EXPECT_TRUE(dlg::ControlEnabled(page, 1045));
  ClosePage(page);
  EXPECT_EQ(Read("SoundMute"), 1u);
  EXPECT_FALSE(Stored("MasterMute"));  // back at its default, never stored
}

TEST_F(SoundPageTest, ResetRestoresTheDefaultsAndDeletesTheValues) {
  AppSettings.MasterVolume = 10;
  AppSettings.MusicMute = 1;
  MusicDevice = 2;
  VoicePower = 1;
  for (const char* name : {"MasterVolume", "MusicMute", "MusicDevice", "VoicePower"})
    WriteRegistryDword(1, "main", name);
  HWND page = Open();
  dlg::UserClick(page, 1049);
  EXPECT_EQ(AppSettings.MasterVolume, 100);
  EXPECT_EQ(AppSettings.MusicVolume, 35);
  EXPECT_EQ(AppSettings.MusicMute, 0);
  EXPECT_EQ(MusicDevice, 1);
  EXPECT_EQ(VoicePower, 0);
  EXPECT_FALSE(Checked(page, 1048));
  EXPECT_FALSE(Checked(page, 1036));
  EXPECT_EQ(Position(page, 1033), 100);
  EXPECT_TRUE(dlg::ControlEnabled(page, 1037));
  for (const char* name : {"MasterVolume", "MusicMute", "MusicDevice", "VoicePower"})
    EXPECT_FALSE(Stored(name)) << name;
  ClosePage(page);
  EXPECT_FALSE(Stored("MusicDevice"));
  EXPECT_FALSE(Stored("MasterVolume"));
}

TEST_F(SoundPageTest, VoiceBoostIsStoredWhenThePageCloses) {
  HWND page = Open();
  dlg::UserClick(page, 1048);
  EXPECT_EQ(VoicePower, 1);
  ClosePage(page);
  EXPECT_EQ(Read("VoicePower"), 1u);
  VoicePower = 0;
}

// A level change reaches the buffers of its group on the loopback device.
class SoundPageDeviceTest : public SettingsSoundTest {
 protected:
  HWND Open() { return OpenPage(IDD_SOUND_PAGE, SoundPageProc); }
  // A looping constant signal tagged with a level group.
  DSSound* Constant(int32_t kind) {
    WAVEFORMATEX format{};
    format.wFormatTag = 1;
    format.nChannels = 1;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 88200;
    std::vector<int16_t> samples(4410, 16000);
    DSSound* sound = nullptr;
    EXPECT_EQ(GetDirectSound()->CreateBuffer(&sound, 0x80, &format, samples.data(),
                                             static_cast<DWORD>(samples.size() * 2)),
              S_OK);
    sound->kind = kind;
    sound->volume_percent = 100;
    sound->SetVolume(0);
    sound->Buffer()->Play(0, 0, DSBPLAY_LOOPING);
    return sound;
  }
  // The output once a gain change has ramped in: the last rendered frame.
  float Level() {
    std::vector<float> out(2 * 2048);
    EXPECT_TRUE(test_support::render_loopback(GetDirectSound()->Device(), out.data(), 2048));
    return std::fabs(out[2 * 2047]);
  }
};

TEST_F(SoundPageDeviceTest, DraggingTheEffectSliderSetsItsGroupsBuffers) {
  DSSound* effect = Constant(1);
  DSSound* voice = Constant(2);
  const float before = Level();
  HWND page = Open();
  dlg::UserSlide(page, 1041, 10);  // thumb track: the group follows the level
  const LONG expected = SoundEffectLevel - 10000;
  EXPECT_EQ(SoundEffectLevel, LinearToVolumeLevel(0.1));
  EXPECT_EQ(effect->GetVolume(), expected);
  EXPECT_EQ(voice->GetVolume(), 0);
  voice->SetVolume(-10000);
  const float after = Level();
  EXPECT_NEAR(before, 2 * 16000.0f / 32768.0f, 0.01f);
  EXPECT_NEAR(after / (16000.0f / 32768.0f), std::pow(10.0f, expected / 2000.0f), 0.05f);
  ClosePage(page);
  effect->Release();
  voice->Release();
}

// The preview samples of the effect and voice rows follow the system's
// track bar codes: only a held thumb plays, letting go stops it, and keys,
// the wheel and clicks on the channel only change the volume.
TEST_F(SoundPageDeviceTest, OnlyADraggedThumbPlaysTheRowsSample) {
  ShipSamples({"sound\\se076.wav", std::string("voice\\") + kVoiceSampleLine + ".wav"});
  const struct {
    int track;
    int32_t kind;
    int32_t* percent;
    int32_t* level;
  } rows[] = {
      {1041, 1, &AppSettings.SoundVolume, &SoundEffectLevel},
      {1045, 2, &AppSettings.VoiceVolume, &VoiceLevel},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.track);
    HWND page = Open();
    EXPECT_TRUE(dlg::UserThumbTrack(page, row.track, 30));
    EXPECT_EQ(LoopingBuffers(row.kind), 1);
    EXPECT_EQ(GroupVolume(row.kind), *row.level - 10000);
    // Further moves of the same drag keep the one sample at the new level.
    dlg::UserThumbTrack(page, row.track, 70);
    EXPECT_EQ(LoopingBuffers(row.kind), 1);
    EXPECT_EQ(*row.level, LinearToVolumeLevel(0.7));
    EXPECT_EQ(GroupVolume(row.kind), *row.level - 10000);
    EXPECT_EQ(LoopingBuffers(3 - row.kind), 0);  // the other row stays silent
    dlg::UserThumbRelease(page, row.track);
    EXPECT_EQ(LoopingBuffers(row.kind), 0);
    EXPECT_EQ(*row.percent, 70);

    const struct {
      WORD code;
      int percent;
    } keys[] = {{TB_LINEDOWN, 71}, {TB_PAGEUP, 51}, {TB_LINEUP, 50}, {TB_BOTTOM, 100}, {TB_TOP, 0}, {TB_PAGEDOWN, 20}};
    for (const auto& key : keys) {
      SCOPED_TRACE(key.code);
      dlg::UserTrackKey(page, row.track, key.code);
      EXPECT_EQ(*row.percent, key.percent);
      EXPECT_EQ(LoopingBuffers(row.kind), 0);
    }
    dlg::UserTrackPageClick(page, row.track, true);
    EXPECT_EQ(*row.percent, 40);
    EXPECT_EQ(LoopingBuffers(row.kind), 0);
    EXPECT_EQ(Text(page, row.track + 1), "40");

    // A drag the page's closing cuts short stops its sample too.
    dlg::UserThumbTrack(page, row.track, 10);
    EXPECT_EQ(LoopingBuffers(row.kind), 1);
    ClosePage(page);
    EXPECT_EQ(LoopingBuffers(row.kind), 0);
  }
}

// Without the sample file the drag goes on silently and the level still moves.
TEST_F(SoundPageDeviceTest, AMissingSampleLeavesTheDragSilent) {
  HWND page = Open();
  dlg::UserThumbTrack(page, 1041, 20);
  EXPECT_EQ(LoopingBuffers(1), 0);
  EXPECT_EQ(SoundEffectLevel, LinearToVolumeLevel(0.2));
  dlg::UserThumbRelease(page, 1041);
  ClosePage(page);
}

}  // namespace
