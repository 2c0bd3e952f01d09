/*
 * Keeps each background channel speaking: a per-frame update first lowers the lines being faded,
 * then, at timed checks, yields to scenario voices, drops a finished line and opens the next. A
 * fading line moves from current to its own queue, so a new line can start while the old one dies
 * away. The shuffled order holds pointers into the channel's line list, so it must be emptied
 * whenever the list changes.
 */
#include "script/sound/back_voice.h"

#include <utility>

#include "app/app_globals.h"
#include "framework/sound/volume.h"
#include "script/sound/voice_groups.h"
#include "script/sound/voice_playback.h"

namespace {

constexpr double kFadeRate = 2.0;  // a fade from 1.0 lasts 0.5 s
constexpr int32_t kVoiceKind = 2;

bool starts_with_ci(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text.size()) return false;
    unsigned char a = static_cast<unsigned char>(text[i]);
    unsigned char b = static_cast<unsigned char>(prefix[i]);
    // A lead byte of a double-byte character compares with its trail as one.
    const bool lead = (a >= 0x81 && a <= 0x9F) || (a >= 0xE0 && a <= 0xFC);
    if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 'a' + 'A');
    if (a != b) return false;
    // The trail byte must match exactly, since folding its case would make two different
    // characters equal.
    if (lead) {
      ++i;
      if (!prefix[i] || i >= text.size() || text[i] != prefix[i]) return false;
    }
  }
  return true;
}

// A scenario voice playing in the same group as the channel's line.
bool conflicts(const BackVoiceChannel& channel) {
  for (const ds_sound_ptr& s : VoiceList()) {
    if (!SoundIsPlaying(s.get())) continue;
    const char* name = s->GetName();
    // A playing voice without a name, or without a group code below, counts as a conflict with any
    // channel.
    if (!name) return true;
    const char* code = VoiceGroupCode(VoiceGroupRow(name));
    if (!code || starts_with_ci(channel.currentName, code)) return true;
  }
  return false;
}

// Puts every line in twice and shuffles from the end, so a line can come up twice in a row. The
// multiplication scales a 32-bit draw to 0..i-1: 0x80000000 with i = 6 gives 3.
void refill(BackVoiceChannel& channel) {
  channel.order.clear();
  for (const std::string& line : channel.lines) {
    channel.order.push_back(&line);
    channel.order.push_back(&line);
  }
  for (size_t i = channel.order.size(); i > 1; --i) {
    const size_t j = static_cast<size_t>((uint64_t{channel.random.next()} * i) >> 32);
    std::swap(channel.order[i - 1], channel.order[j]);
  }
}

// Takes over the caller's reference to the sound and plays it once, without looping;
// UpdateBackVoice notices the end and picks the next line. The percentage is stored because a
// later fade scales from it.
void play(BackVoiceChannel& channel, DSSound* raw, const std::string& name, int v) {
  channel.current = ShareSound(raw);
  channel.currentName = name;
  raw->kind = kVoiceKind;
  raw->SetName(name.c_str());
  raw->volume_percent = v;
  int32_t d = VoiceLevel - 10000;
  if (v < 100) d = ScaleVolume(d, v / 100.0);
  raw->SetVolume(d);
  raw->Buffer()->Play(0, 0, 0);
}

}  // namespace

// Adds no reference of its own: the caller's one passes to the pointer and must not be released
// again.
shared_sound_t ShareSound(DSSound* sound) {
  return shared_sound_t(sound, [](DSSound* s) {
    if (s) s->Release();
  });
}

BackVoiceChannel::BackVoiceChannel() {
  const random_seed_t seed = make_random_seed();
  random.x = seed.x;
  random.y = seed.y;
  random.z = seed.z;
  random.w = seed.w;
}

BackVoiceChannel::~BackVoiceChannel() { StopBackVoice(*this); }

void BackVoiceChannel::FadeOutCurrent() {
  if (current) fading.push_back(BackVoiceFade{std::move(current), 1.0});
  current.reset();
}

void StopBackVoice(BackVoiceChannel& channel) {
  if (channel.current && channel.current->Buffer()) channel.current->Buffer()->Stop();
  channel.current.reset();
  for (BackVoiceFade& f : channel.fading)
    if (f.sound && f.sound->Buffer()) f.sound->Buffer()->Stop();
  channel.fading.clear();
  channel.enabled = false;
  channel.order.clear();
  channel.lines.clear();
  channel.currentName.clear();
}

void UpdateBackVoice(BackVoiceChannel& channel, double step) {
  // 1. Fades.
  for (auto it = channel.fading.begin(); it != channel.fading.end();) {
    bool keep = false;
    if (SoundIsPlaying(it->sound.get())) {
      // With a step of 0.1 s a fresh fade falls to level 0.8; at 80 percent that makes v 0.64.
      it->level -= step * kFadeRate;
      const double v = it->sound->volume_percent * it->level / 100.0;
      if (v > 0) {
        it->sound->SetVolume(ScaleVolume(VoiceLevel - 10000, v));
        keep = true;
      } else {
        it->sound->Buffer()->Stop();
      }
    }
    it = keep ? std::next(it) : channel.fading.erase(it);
  }
  // 2. and 3. The channel is examined twice a second.
  if (channel.timer >= 0) channel.timer -= step;
  if (channel.timer > 0) return;
  if (!channel.current && !channel.enabled) return;
  channel.timer = kBackVoiceCheck;
  // 4. A scenario voice of the same group.
  if (conflicts(channel)) {
    // currentName survives the fade, so later checks still find the conflict and hold back the
    // next line until that voice ends.
    channel.FadeOutCurrent();
    return;
  }
  // 5. and 6. The line playing now.
  if (channel.current) {
    if (SoundIsPlaying(channel.current.get())) {
      if (!AppSettings.BackVoice) channel.FadeOutCurrent();
      return;
    }
    channel.current.reset();
    channel.currentName.clear();
  }
  // 7. to 10. The next line.
  if (!channel.enabled || !AppSettings.BackVoice) return;
  const size_t n = channel.lines.size();
  // One try per line at most, so a list whose files can't be opened ends in the longer retry wait.
  for (size_t attempt = 0; attempt < n; ++attempt) {
    const std::string* line = &channel.lines[0];
    if (n > 1) {
      if (channel.order.empty()) refill(channel);
      line = channel.order.back();
      channel.order.pop_back();
    }
    DSSound* raw = nullptr;
    int v = 0;
    OpenVoice(line->c_str(), true, &raw, &v);
    if (raw) {
      play(channel, raw, *line, v);
      return;
    }
  }
  channel.timer = kBackVoiceRetry;
}

std::map<int, std::unique_ptr<BackVoiceChannel>>& BackVoiceChannels() {
  static std::map<int, std::unique_ptr<BackVoiceChannel>> channels;
  return channels;
}

void UpdateBackVoices(double step) {
  for (auto& [number, channel] : BackVoiceChannels()) UpdateBackVoice(*channel, step);
}

void ClearBackVoices() { BackVoiceChannels().clear(); }
