// A loopback sound device with a fresh settings store, the voice groups at
// program start and the scenario's voice state cleared around each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/app_globals.h"
#include "framework/sound/music.h"
#include "framework/sound/sound_test_util.h"
#include "framework/sound/volume.h"
#include "platform/base/registry.h"
#include "plib/registry.h"
#include "script/scenario_state.h"
#include "script/sound/back_voice.h"
#include "script/sound/sound_commands.h"
#include "script/sound/voice_groups.h"
#include "script/sound/voice_playback.h"

class VoiceFixture : public sound_test::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    platform::registry_reset();
    saved_ = {SoundEffectLevel, VoiceLevel};
    saved_back_voice_ = AppSettings.BackVoice;
    AppSettings.BackVoice = 1;
    SetSeVolumeParams({10000, 10000});
    ResetVoiceGroups();
    Scenario().skip_mode = false;
    ScenarioSoundReplay() = scenario_sound_replay_t{};
  }
  void TearDown() override {
    ResetScenarioSounds();
    ResetVoiceGroups();
    Scenario().skip_mode = false;
    ScenarioSoundReplay() = scenario_sound_replay_t{};
    SetSeVolumeParams(saved_);
    AppSettings.BackVoice = saved_back_voice_;
    SoundTest::TearDown();
    platform::registry_reset();
  }

  // A mono line of `frames` frames at a constant level.
  static std::string line(size_t frames, int16_t value = 16384) {
    return sound_test::wav(1, 44100, 16, sound_test::pcm16(sound_test::constant(frames, 1, value)));
  }
  static DWORD stored(const char* name) {
    DWORD value = 0, size = 0;
    return ReadRegistryValue(HKEY_CURRENT_USER, "voice", name, &value, 0, &size) ? value : 0xDEADu;
  }

  se_volume_params_t saved_{};
  int32_t saved_back_voice_ = 1;
};
