// The scenario's sound, music, voice and movie commands: music by track and
// its replay, channels replacing and stopping each other, the looping-sound
// table, voice fades and the background-voice channels they fill.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <thread>

#include "app/app_globals.h"
#include "script/host/script_vars.h"
#include "script/scene_services.h"
#include "script/voice_services.h"
#include "voice_fixture.h"

namespace sound_commands_test {

using namespace sound_test;

// Adds music to the voice fixture. Level, track variable, poll interval and music volumes are
// global, so whatever a test changes here has to be put back in TearDown.
class SoundCommandsTest : public VoiceFixture {
 protected:
  void SetUp() override {
    VoiceFixture::SetUp();
    saved_music_ = MusicLevel;
    MusicLevel = 10000;
    // A MusicNo left from an earlier test would make its track count as current, and playing it
    // again would do nothing.
    Script_EraseVar("MusicNo");
    SetMusicPollInterval(1);
  }
  void TearDown() override {
    // The music window goes first, while the sound device that the base class tears down last is
    // still there.
    DestroyMusicWindow();
    SetMusicPollInterval(100);
    MusicLevels().current = MusicLevels().target = 10000;
    Script_EraseVar("MusicNo");
    MusicLevel = saved_music_;
    VoiceFixture::TearDown();
  }
  void music_window(std::initializer_list<int> tracks) {
    std::vector<std::pair<std::string, std::string>> files;
    // Tracks must be single digits, as the name has a fixed 0 before the number. Each file holds
    // four seconds of sound, and all are mounted before the window is created.
    for (int t : tracks)
      files.push_back({"music\\bgm0" + std::to_string(t) + "a.wav", line(44100 * 4, 1000)});
    mount(files);
    ASSERT_TRUE(CreateMusicWindow(&window_));
  }
  // Polls because the music does not run at once after the command. The ten second limit turns a
  // hang into a failure, but the ASSERT only leaves this helper, not the calling test.
  static void wait_running() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!MusicRunning() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_TRUE(MusicRunning());
  }
  int32_t saved_music_ = 0;
};

TEST_F(SoundCommandsTest, DirectSoundVolumeOfAPercentAtALevel) {
  struct volume_case_t {
    int32_t percent, level, expected;
  };
  // The result is level * percent / 100 - 10000, where 0 is full volume and -10000 silence in
  // DirectSound. 33 percent of 9999 is 3299.67, cut to 3299, hence -6701.
  for (const volume_case_t& c :
       {volume_case_t{100, 10000, 0}, volume_case_t{0, 10000, -10000}, volume_case_t{50, 8000, -6000},
        volume_case_t{33, 9999, -6701}, volume_case_t{100, 0, -10000}})
    EXPECT_EQ(PercentVolume(c.percent, c.level), c.expected) << c.percent << " " << c.level;
}

TEST_F(SoundCommandsTest, TheSameTrackTwicePlaysOnce) {
  music_window({3, 4});
  MusicLevel = 8000;
  // Targets are a percentage of MusicLevel: 50 percent of 8000 is 4000. Had the repeated call
  // below been obeyed, its 100 percent would have moved the target to 8000.
  Script_playmusic(3, kMusicLoop, 50);
  EXPECT_EQ(GetScriptVar("MusicNo"), 3);
  EXPECT_EQ(MusicLevels().target.load(), 4000);
  wait_running();
  Script_playmusic(3, kMusicLoop, 100);  // already current: nothing happens
  EXPECT_EQ(MusicLevels().target.load(), 4000);
  Script_playmusic(4, kMusicLoop, 100);
  EXPECT_EQ(GetScriptVar("MusicNo"), 4);
  EXPECT_EQ(MusicLevels().target.load(), 8000);
  Script_stopmusic();
  EXPECT_EQ(GetScriptVar("MusicNo"), 0);
}

TEST_F(SoundCommandsTest, AMusicStoppedByALoadStartsAgain) {
  music_window({3});
  Script_playmusic(3, kMusicLoop, 50);
  // This flag lets the same track number through once more. The call that uses it clears it, so
  // the 20 percent asked for afterwards is ignored and the target stays at 7000.
  ScenarioSoundReplay().music_stopped_by_load = true;
  Script_playmusic(3, kMusicLoop, 70);
  EXPECT_EQ(MusicLevels().target.load(), 7000);
  EXPECT_FALSE(ScenarioSoundReplay().music_stopped_by_load);
  Script_playmusic(3, kMusicLoop, 20);
  EXPECT_EQ(MusicLevels().target.load(), 7000);
}

TEST_F(SoundCommandsTest, AReplayRecordsTheMusicInsteadOfPlayingIt) {
  music_window({5});
  // A marker value that neither 60 nor 30 percent of the level would produce, so any write to the
  // target during the replay shows up.
  MusicLevels().target = 1234;
  scenario_sound_replay_t& replay = ScenarioSoundReplay();
  replay.replaying = true;
  replay.music_stopped_by_load = true;
  Script_playmusic(5, kMusicIntroThenLoop, 60);
  EXPECT_EQ(GetScriptVar("MusicNo"), 5);
  EXPECT_EQ(replay.pending_track, 5);
  EXPECT_EQ(replay.pending_mode, static_cast<uint32_t>(kMusicIntroThenLoop));
  EXPECT_EQ(replay.pending_volume, 60);
  EXPECT_TRUE(replay.music_stopped_by_load);  // kept while replaying
  EXPECT_EQ(MusicLevels().target.load(), 1234);
  EXPECT_FALSE(MusicRunning());
  // During a replay a volume change only rewrites the pending volume, and a stop resets the
  // pending track to 0.
  Script_volume(30, 1.0);
  EXPECT_EQ(replay.pending_volume, 30);
  EXPECT_EQ(MusicLevels().target.load(), 1234);
  Script_stopmusic();
  EXPECT_EQ(replay.pending_track, 0);
  EXPECT_EQ(GetScriptVar("MusicNo"), 0);
}

TEST_F(SoundCommandsTest, VolumeFadesOrSetsAtOnceWhileSkipping) {
  music_window({3});
  MusicLevel = 10000;
  Script_playmusic(3, kMusicLoop, 100);
  wait_running();
  Script_volume(40, 2.0);
  EXPECT_EQ(MusicLevels().target.load(), 4000);  // a fade toward it has begun
  // Read straight after the command, when the two second fade cannot have arrived yet. In skip
  // mode the same duration is ignored and current jumps to the target.
  EXPECT_NE(MusicLevels().current.load(), 4000);
  Scenario().skip_mode = true;
  Script_volume(25, 2.0);
  EXPECT_EQ(MusicLevels().target.load(), 2500);
  EXPECT_EQ(MusicLevels().current.load(), 2500);
}

TEST_F(SoundCommandsTest, ChannelsReplaceAndStopEachOther) {
  mount({{"sound\\rain.wav", line(44100)}, {"sound\\bell.wav", line(4410)}});
  // Buffers are counted relative to this base, so those that exist before the first command do not
  // matter.
  const size_t base = ds()->BufferCount();
  Script_playsound("bell", "", 100, -1);  // unnamed, loop -1: once, frees itself
  EXPECT_TRUE(LoopingSounds().empty());
  EXPECT_EQ(ds()->BufferCount(), base + 1);
  // The bell lasts a tenth of a second, but its buffer is freed only by the timer's next look; 1.2
  // seconds of rendering is enough to include one.
  render_with_timers(44100 + 8820);  // its timer looks once a second
  EXPECT_EQ(ds()->BufferCount(), base);

  Script_playsound("rain", "amb", 50, -1);  // named, loop -1: loops
  ASSERT_EQ(LoopingSounds().size(), 1u);
  DSSound* rain = ds()->FindBuffer("amb");
  ASSERT_NE(rain, nullptr);
  EXPECT_EQ(rain->kind, 1);
  EXPECT_EQ(rain->volume_percent, 50);
  EXPECT_EQ(rain->GetVolume(), PercentVolume(50, 10000));
  EXPECT_EQ(LoopingSounds()[0].channel, "amb");
  // Two seconds are rendered from a one second file, so a sound that did not loop would have ended
  // by now.
  render(44100 * 2);
  DWORD status = 0;
  rain->Buffer()->GetStatus(&status);
  EXPECT_TRUE(status & DSBSTATUS_LOOPING);

  // The count stays at base + 1, not base + 2, because the old sound's buffer is released along
  // with its table entry.
  Script_playsound("bell", "amb", 100, 1);  // the channel's old sound goes
  ASSERT_EQ(LoopingSounds().size(), 1u);
  EXPECT_EQ(ds()->BufferCount(), base + 1);
  EXPECT_EQ(ds()->FindBuffer("amb")->volume_percent, 100);

  // A named sound enters the table even with loop 1, so the table holds named channels and not
  // just endless ones.
  Script_playsound("rain", "other", 100, 1);
  EXPECT_EQ(LoopingSounds().size(), 2u);
  Script_stopsound("amb");
  ASSERT_EQ(LoopingSounds().size(), 1u);
  EXPECT_EQ(LoopingSounds()[0].channel, "other");
  EXPECT_EQ(ds()->FindBuffer("amb"), nullptr);
  // With an empty channel name the sound left on "other" is stopped too.
  Script_stopsound("");
  EXPECT_TRUE(LoopingSounds().empty());
  EXPECT_EQ(ds()->BufferCount(), base);
}

TEST_F(SoundCommandsTest, SoundsStaySilentMutedMissingOrReplayed) {
  mount({{"sound\\rain.wav", line(4410)}});
  const size_t base = ds()->BufferCount();
  SoundEffectLevel = 0;
  Script_playsound("rain", "amb", 100, 1);
  EXPECT_EQ(ds()->BufferCount(), base);
  SoundEffectLevel = 10000;
  // Cleared so that the count below sees just the one message from the failed load, which must
  // also leave no table entry.
  log_.clear();
  Script_playsound("nothing", "amb", 100, 1);
  EXPECT_TRUE(LoopingSounds().empty());
  EXPECT_EQ(log_.count("DirectSound::CreateWaveBuffer"), 1u);
  ScenarioSoundReplay().replaying = true;
  Script_playsound("rain", "", 100, -1);  // a one-shot is not heard while replaying
  EXPECT_EQ(ds()->BufferCount(), base);
  Script_playsound("rain", "amb", 100, -1);  // a looping sound goes on
  EXPECT_EQ(LoopingSounds().size(), 1u);
}

TEST_F(SoundCommandsTest, FadeVoiceGivesEveryVoiceTheSameTarget) {
  mount({{"voice\\SH_001.wav", line(44100 * 3)}, {"voice\\ZM_001.wav", line(44100 * 3)}});
  VoiceLevel = 8000;
  ASSERT_TRUE(Script_playvoice("SH_001", false));
  ASSERT_TRUE(Script_playvoice("ZM_001", false));
  ASSERT_EQ(VoiceList().size(), 2u);
  // The percentage is stored on every voice at once, while the audible volume moves over the given
  // second. Rendering 1.1 seconds takes it past the end, at 4000 - 10000 = -6000.
  Script_fadevoice(50, 1.0);
  const LONG target = PercentVolume(50, 8000);
  for (const ds_sound_ptr& s : VoiceList()) EXPECT_EQ(s->volume_percent, 50);
  render_with_timers(44100 + 4410);
  for (const ds_sound_ptr& s : VoiceList()) EXPECT_EQ(s->GetVolume(), target);
}

// One object answers for both service interfaces and records the calls made to it. The commands
// reach it through global pointers, so each test sets those back to null before its local instance
// goes out of scope.
struct recording_services_t : scene_services_t, voice_services_t {
  // Flag n is bit n of flags, so 1u << 6 switches on flag 6 alone.
  bool SystemFlag(int32_t flag) override { return flags & (1u << flag); }
  void BacklogRecordVoice(const char* name) override { recorded = name ? name : ""; }
  void ClearFaceImage() override { ++face_cleared; }
  void RemoveSceneObjects() override { ++objects_removed; }
  bool RestoringScene() override { return restoring; }
  uint32_t flags = 0;
  std::string recorded;
  int face_cleared = 0;
  int objects_removed = 0;
  bool restoring = false;
};

TEST_F(SoundCommandsTest, PlayVoiceRecordsSkipsAndWakesTheBackgroundVoices) {
  mount({{"voice\\SH_001.wav", line(4410)}});
  recording_services_t services;
  SetSceneServices(&services);
  SetVoiceServices(&services);
  const char* const names[] = {"ZM_a"};
  Script_backvoice(7, names, 1);
  BackVoiceChannels()[7]->timer = 3.0;

  EXPECT_TRUE(Script_playvoice("SH_001", false));
  EXPECT_EQ(services.recorded, "SH_001");
  // Playing a voice replaces the three seconds of waiting with a value just below zero. The bits
  // are compared because a tolerance would hardly tell it from zero.
  EXPECT_EQ(std::bit_cast<uint64_t>(BackVoiceChannels()[7]->timer), 0x8010000000000000u);
  EXPECT_EQ(VoiceList().size(), 1u);

  // While skipping, a voice plays only when asked to.
  StopAllVoices();
  Scenario().skip_mode = true;
  // The command returns true even when skipping keeps it silent, so only VoiceList shows whether a
  // voice was started.
  EXPECT_TRUE(Script_playvoice("SH_001", false));
  EXPECT_TRUE(VoiceList().empty());
  EXPECT_TRUE(Script_playvoice("SH_001", true));
  EXPECT_EQ(VoiceList().size(), 1u);
  EXPECT_TRUE(Scenario().skip_mode);

  // Backlog recording off (flag 6); a replay hears nothing.
  services.flags = 1u << 6;
  // The name recorded by the earlier calls has to go, or the check for an empty record would fail.
  services.recorded.clear();
  ScenarioSoundReplay().replaying = true;
  StopAllVoices();
  EXPECT_TRUE(Script_playvoice("SH_001", true));
  EXPECT_TRUE(services.recorded.empty());
  EXPECT_TRUE(VoiceList().empty());
  SetSceneServices(nullptr);
  SetVoiceServices(nullptr);
}

TEST_F(SoundCommandsTest, BackVoiceChannelsAreFilledAndStopped) {
  // Every line can be opened: the channel's shuffle has a seed of its own.
  std::vector<std::pair<std::string, std::string>> lines;
  for (const char* name : {"ZM_a", "ZM_b", "ZM_c", "ZM_d", "ZM_e", "ZM_f", "ZM_g", "ZM_h"})
    lines.emplace_back(std::string("voice\\") + name + ".wav", line(44100 * 4));
  mount(lines);
  // The empty and null entries are dropped and the order of the rest is kept: ten names go in,
  // eight lines come out.
  const char* const names[] = {"ZM_a", "", nullptr, "ZM_b", "ZM_c", "ZM_d", "ZM_e", "ZM_f", "ZM_g", "ZM_h"};
  // Channel 0 cannot be filled, and the refused call must not leave an entry in the map.
  Script_backvoice(0, names, 10);
  EXPECT_TRUE(BackVoiceChannels().empty());
  Script_backvoice(2, names, 10);
  ASSERT_EQ(BackVoiceChannels().count(2), 1u);
  // This reference is read again after the second command on channel 2, so that command has to
  // refill the existing channel and not replace the object.
  BackVoiceChannel& channel = *BackVoiceChannels()[2];
  EXPECT_EQ(channel.lines,
            (std::vector<std::string>{"ZM_a", "ZM_b", "ZM_c", "ZM_d", "ZM_e", "ZM_f", "ZM_g", "ZM_h"}));
  EXPECT_TRUE(channel.enabled);

  UpdateBackVoices(0.0);
  ASSERT_TRUE(channel.current);
  const char* const one[] = {"ZM_a"};
  Script_backvoice(2, one, 1);  // the playing line fades, the list is replaced
  EXPECT_FALSE(channel.current);
  EXPECT_EQ(channel.fading.size(), 1u);
  EXPECT_EQ(channel.lines, (std::vector<std::string>{"ZM_a"}));

  Script_backvoice(3, one, 1);
  // For stopping, 0 addresses all channels: both 2 and 3 end up disabled and without lines, though
  // they stay in the map.
  Script_stopbackvoice(0);
  for (auto& [number, c] : BackVoiceChannels()) {
    EXPECT_FALSE(c->enabled) << number;
    EXPECT_TRUE(c->lines.empty()) << number;
  }

  // A restored scene or a replay fills the names but leaves the channel off.
  recording_services_t services;
  services.restoring = true;
  SetSceneServices(&services);
  SetVoiceServices(&services);
  Script_backvoice(4, one, 1);
  SetSceneServices(nullptr);
  SetVoiceServices(nullptr);
  EXPECT_FALSE(BackVoiceChannels()[4]->enabled);
  // The services are already unset here, so replaying alone must keep channel 5 off while its one
  // name is still stored.
  ScenarioSoundReplay().replaying = true;
  Script_backvoice(5, one, 1);
  EXPECT_FALSE(BackVoiceChannels()[5]->enabled);
  EXPECT_EQ(BackVoiceChannels()[5]->lines.size(), 1u);
}

TEST_F(SoundCommandsTest, MovieRefusedWhileReplayingOrSkippingMovies) {
  recording_services_t services;
  SetSceneServices(&services);
  SetVoiceServices(&services);
  ScenarioSoundReplay().replaying = true;
  EXPECT_FALSE(Script_playmovie("opening"));
  // Replaying is switched off so that the second refusal can come only from flag 10.
  ScenarioSoundReplay().replaying = false;
  services.flags = 1u << 10;
  EXPECT_FALSE(Script_playmovie("opening"));
  SetSceneServices(nullptr);
  SetVoiceServices(nullptr);
  // Both refused calls still cleared the face image and removed the scene objects, so that cleanup
  // does not depend on the movie being played.
  EXPECT_EQ(services.face_cleared, 2);
  EXPECT_EQ(services.objects_removed, 2);
}

}  // namespace sound_commands_test
