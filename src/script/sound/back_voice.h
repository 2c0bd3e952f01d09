// Background voices: numbered channels that keep playing lines of their list
// in a shuffled order, fade out when stopped, step aside while a scenario
// voice of the same group plays and follow the "BackVoice" setting.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/sound/direct_sound.h"
#include "plib/xorshift.h"

using shared_sound_t = std::shared_ptr<DSSound>;

struct BackVoiceFade {
  shared_sound_t sound;
  double level = 1.0;
};

struct BackVoiceChannel {
  BackVoiceChannel();
  ~BackVoiceChannel();
  BackVoiceChannel(const BackVoiceChannel&) = delete;
  BackVoiceChannel& operator=(const BackVoiceChannel&) = delete;

  std::vector<std::string> lines;
  std::vector<const std::string*> order;  // the next line is taken from the end
  plovik::Xorshift::xorshift_t<128> random;
  shared_sound_t current;
  std::deque<BackVoiceFade> fading;
  std::string currentName;
  bool enabled = false;
  double timer = 0;  // seconds until the next check

  // Moves `current` to the fade-out queue.
  void FadeOutCurrent();
};

constexpr int kBackVoiceMaxLines = 10;
constexpr double kBackVoiceCheck = 0.5;
constexpr double kBackVoiceRetry = 5.0;

void UpdateBackVoice(BackVoiceChannel& channel, double step);
void StopBackVoice(BackVoiceChannel& channel);

// The scenario's channels by number; the scenario process updates each once
// a frame, the scenario reset clears the map.
std::map<int, std::unique_ptr<BackVoiceChannel>>& BackVoiceChannels();
void UpdateBackVoices(double step);
void ClearBackVoices();

// Shares a buffer: the shared pointer drops its reference when the last
// holder lets go.
shared_sound_t ShareSound(DSSound* sound);
