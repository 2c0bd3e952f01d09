#include "battle/interface/speech/speech.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/core.h"
#include "plib/clock.h"
#include "plib/pre_shared.h"

namespace plovik::Interface {

namespace {

// How long a speaker stays busy after a line began.
constexpr double kSpeakerBusySeconds = 0.25;
// Codes whose lines play at once, whether the speaker is busy or not.
bool plays_at_once(int32_t code) { return code == 1 || (code >= 3 && code <= 14); }
// Codes whose lines also play the shout sound.
bool shouts(int32_t code) { return code == 33 || code == 34; }
constexpr char kShoutSound[] = "sc025";

std::weak_ptr<speak_t>& speech_scheduler_ref() {
  static std::weak_ptr<speak_t> ref;
  return ref;
}

double speaker_free_at(int32_t race) {
  const std::map<int32_t, double>& times = next_free_times();
  const auto it = times.find(race);
  return it == times.end() ? 0.0 : it->second;
}

sound::voice_t voice_of_line(const speech_line_t& line) {
  return {static_cast<uint32_t>(line.race), static_cast<uint8_t>(line.variant),
          static_cast<uint32_t>(line.code)};
}

// A voice made from lines, and the line it was made for.
struct made_voice_t {
  sound::voice_ptr voice;
  speech_line_t line;
};

made_voice_t voice_for_lines(const std::vector<speech_line_t>& lines) {
  std::vector<sound::voice_t> keys;
  keys.reserve(lines.size());
  for (const speech_line_t& line : lines) keys.push_back(voice_of_line(line));
  const speech_services_t& services = speech_services();
  sound::voice_set_t set = services.make ? services.make(keys) : sound::voice_set_t{};
  if (!set.voice) return {};
  for (const speech_line_t& line : lines)
    if (voice_of_line(line) == set.line) return {std::move(set.voice), line};
  return {std::move(set.voice),
          {static_cast<int32_t>(set.line.id), set.line.group, static_cast<int32_t>(set.line.situation)}};
}

// Starts the chosen line: its speaker is busy for a while, some codes shout,
// and a reply makes its speaker answer once this one's busy time is over
// (at once for the codes that never wait).
void play_chosen_line(core::core_t& core, const made_voice_t& made, const response_map_t& responses,
                      double now) {
  const speech_services_t& services = speech_services();
  if (services.play) services.play(made.voice);
  std::map<int32_t, double>& times = next_free_times();
  double& free = times[made.line.race];
  free = std::max(free, now + kSpeakerBusySeconds);
  const double speaker_free = free;
  if (shouts(made.line.code) && services.play_se) services.play_se(kShoutSound, 1.0f);
  const auto reply = responses.find(made.line.code);
  if (reply == responses.end()) return;
  const auto [race, code] = reply->second;
  times[race] = speaker_free;
  speak_line(core, {race, 0, code}, {});
}

// Whether entries of the speaker wait in the running scheduler.
bool speaker_waits(int32_t race) {
  const std::shared_ptr<speak_t> running = running_speech();
  if (!running) return false;
  const auto it = running->pending.find(race);
  return it != running->pending.end() && !it->second.empty();
}

// The scheduler of `core`, made when none runs or the running one has ended.
speak_t& scheduler_of(core::core_t& core) {
  std::shared_ptr<speak_t> running = speech_scheduler_ref().lock();
  if (running && !running->pending.empty()) return *running;
  running = pre_shared::make_pre_shared<speak_t>(core);
  speech_scheduler_ref() = running;
  return *running;
}

// Lines of one speaker: one voice at once when the speaker is free and
// nothing of it waits, else they wait as one entry.
void speak_group(core::core_t& core, std::vector<speech_line_t> lines, const response_map_t& responses,
                 double now) {
  const int32_t race = lines.front().race;
  if (now >= speaker_free_at(race) && !speaker_waits(race)) {
    if (const made_voice_t made = voice_for_lines(lines); made.voice)
      play_chosen_line(core, made, responses, now);
    return;
  }
  scheduler_of(core).pending[race].push_back({std::move(lines), responses});
}

}  // namespace

speech_services_t default_speech_services() {
  speech_services_t services;
  services.clock = ReadMonotonicClock;
  services.make = [](const std::vector<sound::voice_t>& lines) { return sound::make_set(lines, 1.0f); };
  services.play = [](const sound::voice_ptr& voice) { sound::play_line(voice, 1.0f); };
  services.play_se = [](const char* name, float volume) { sound::play_se(name, volume, 0.0f); };
  return services;
}

speech_services_t& speech_services() {
  static speech_services_t services = default_speech_services();
  return services;
}

std::map<int32_t, double>& next_free_times() {
  static std::map<int32_t, double> times;
  return times;
}

std::shared_ptr<speak_t> running_speech() {
  std::shared_ptr<speak_t> running = speech_scheduler_ref().lock();
  return running && !running->pending.empty() ? running : nullptr;
}

void speak_line(core::core_t& core, const speech_line_t& line, const response_map_t& responses) {
  if (line.race == 0 || line.code == 0) return;
  const double now = speech_services().clock();
  if (!plays_at_once(line.code)) return speak_group(core, {line}, responses, now);
  if (const made_voice_t made = voice_for_lines({line}); made.voice)
    play_chosen_line(core, made, responses, now);
}

void speak_lines(core::core_t& core, std::vector<speech_line_t> lines, const response_map_t& responses) {
  // A line without a speaker or a code says nothing, as a single line.
  std::erase_if(lines, [](const speech_line_t& line) { return line.race == 0 || line.code == 0; });
  if (lines.empty()) return;
  const double now = speech_services().clock();
  const auto waiting_end = std::partition(
      lines.begin(), lines.end(), [](const speech_line_t& line) { return !plays_at_once(line.code); });
  if (waiting_end != lines.end()) {
    if (const made_voice_t made = voice_for_lines({waiting_end, lines.end()}); made.voice)
      play_chosen_line(core, made, responses, now);
    lines.erase(waiting_end, lines.end());
  }
  std::map<int32_t, std::vector<speech_line_t>> speakers;
  for (const speech_line_t& line : lines) speakers[line.race].push_back(line);
  for (auto& [race, own] : speakers) speak_group(core, std::move(own), responses, now);
}

speak_t::speak_t(const std::shared_ptr<speak_t>& self, core::core_t& core) : core(&core) {
  core.advancers->add(self);
  core.adopt(self);
}

void speak_t::advance(const inputter::state_t&) {
  const double now = speech_services().clock();
  for (auto it = pending.begin(); it != pending.end();) {
    const int32_t race = it->first;
    std::deque<entry_t>& queue = it->second;
    while (!queue.empty() && now >= speaker_free_at(race)) {
      const entry_t entry = std::move(queue.front());
      queue.pop_front();
      // A reply spoken here may queue behind this speaker or another one:
      // the map's entries stay where they are.
      if (const made_voice_t made = voice_for_lines(entry.lines); made.voice)
        play_chosen_line(*core, made, entry.responses, now);
    }
    it = queue.empty() ? pending.erase(it) : std::next(it);
  }
  if (pending.empty()) suicide();
}

}  // namespace plovik::Interface
