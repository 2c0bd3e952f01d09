/*
 * Saves how far a game had run since its save point, as a page count and a list of choices, and
 * gets back there by running the scripts quickly. Both ReplayToSavedPage and SkipToNextChoice mute
 * the sound, clear the old run, set the replay flags, loop over StepReplay through fast_forward,
 * and then restore volume, music and looping sounds. They differ in what ends the loop. The page
 * counter is in Scenario(), the choices in ChoiceReplay(), and the rest in ReplayProgress().
 */
#include "script/replay/replay_record.h"

#include <cmath>
#include <cstring>
#include <string>

#include "app/app_globals.h"
#include "app/frame/process.h"
#include "framework/sound/direct_sound.h"
#include "plib/log.h"
#include "script/choice_services.h"
#include "script/choices/choice_replay.h"
#include "script/choices/scenario_link.h"
#include "script/host/script_host.h"
#include "script/message/message_window.h"
#include "script/message/message_window_view.h"
#include "script/message_window_services.h"
#include "script/scenario_state.h"
#include "script/scene/scene.h"
#include "script/scene_services.h"
#include "script/sound/back_voice.h"
#include "script/sound/sound_commands.h"
#include "script/system_layer_services.h"
#include "script/voice_services.h"

namespace {

// Low byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01. u32_at is
// the inverse.
void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t u32_at(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Four modules keep a replay flag of their own. They are switched together here so that none is
// left in the other mode.
void set_replaying(bool on) {
  ChoiceReplay().replaying = on;
  SceneState().replaying = on;
  ScenarioSoundReplay().replaying = on;
  Snapshot().replaying = on;
}

// Replay flags, target and pending music cleared (the decisions stay).
void clear_run() {
  choice_replay_t& replay = ChoiceReplay();
  set_replaying(false);
  replay.skip_to_choice = false;
  replay.replay_stopped = false;
  replay.replay_position = 0;
  ReplayProgress().target_pages = 0;
  SceneState().skipped_time = 0;
  scenario_sound_replay_t& sound = ScenarioSoundReplay();
  sound.pending_track = 0;
  sound.pending_mode = 0;
  sound.pending_volume = 100;
}

int32_t master_volume() {
  DirectSound* sound = GetDirectSound();
  return sound ? sound->GetMasterVolume() : ReplayProgress().stored_master_volume;
}

void set_master_volume(int32_t volume) {
  if (DirectSound* sound = GetDirectSound())
    sound->SetMasterVolume(volume);
  else
    ReplayProgress().stored_master_volume = volume;
}

// Music, master volume and looping sounds after a fast-forward.
void finish_sounds(int32_t volume) {
  const scenario_sound_replay_t& sound = ScenarioSoundReplay();
  // Track 0 means that no music is pending after the run, so the music is stopped.
  if (sound.pending_track != 0)
    Script_playmusic(sound.pending_track, sound.pending_mode, sound.pending_volume);
  else
    Script_stopmusic();
  set_master_volume(volume);
  // The entries are copied before the release because the restart needs their file, channel and
  // volume. The first member is left null in the copies, as the old sound is not reused.
  std::vector<looping_sound_t> again;
  for (const looping_sound_t& entry : LoopingSounds())
    again.push_back(looping_sound_t{nullptr, entry.channel, entry.loop, entry.volume_percent, entry.file});
  ReleaseLoopingSounds();
  for (const looping_sound_t& entry : again)
    Script_playsound(entry.file.c_str(), entry.channel.empty() ? nullptr : entry.channel.c_str(),
                     entry.volume_percent, 1);
}

bool window_shows_page(int32_t least) { return CurrentWindow().line_count >= least; }

}  // namespace

replay_progress_t& ReplayProgress() {
  static replay_progress_t progress;
  return progress;
}

size_t SaveReplayRecord(std::vector<uint8_t>& buffer) {
  const size_t start = buffer.size();
  const choice_replay_t& replay = ChoiceReplay();
  // The page count is stored only if the save point had no label of its own and flag 11 is off.
  // Otherwise 0 is written, and ReplayToSavedPage then has nothing to run.
  const bool fast_forward = ReplayProgress().no_label_save_point && !SceneServices().SystemFlag(11);
  put_u32(buffer, 1);
  put_u32(buffer, fast_forward ? static_cast<uint32_t>(Scenario().replay_pages) : 0u);
  put_u32(buffer, static_cast<uint32_t>(replay.choices.size()));
  for (const auto& [x, y] : replay.choices) {
    put_u32(buffer, static_cast<uint32_t>(x));
    put_u32(buffer, static_cast<uint32_t>(y));
  }
  // Two choices, for example, give 12 + 2 x 8 = 28 bytes.
  return buffer.size() - start;
}

const uint8_t* LoadReplayRecord(const uint8_t* data, size_t size) {
  if (!data || size < kReplayRecordHead) return nullptr;
  // Held in 64 bits so that count * 8 cannot wrap, even for the largest u32. The size check stands
  // before the first assignment, which keeps the current state intact on a refusal.
  const uint64_t count = u32_at(data + 8);
  if (kReplayRecordHead + count * 8 > size) {
    LogPrintf("%s:%s: error. %s", "script", "LoadReplayRecord", "the choices run past the record");
    return nullptr;
  }
  // The top bit is masked off so that the signed counter cannot become negative: 0x80000005 is
  // read as 5.
  Scenario().replay_pages = static_cast<int32_t>(u32_at(data + 4) & 0x7FFFFFFF);
  choice_replay_t& replay = ChoiceReplay();
  replay.choices.clear();
  replay.choices.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* pair = data + kReplayRecordHead + i * 8;
    replay.choices.emplace_back(static_cast<int32_t>(u32_at(pair)), static_cast<int32_t>(u32_at(pair + 4)));
  }
  return data + kReplayRecordHead + count * 8;
}

void ClearReplayState() {
  ChoiceReplay().choices.clear();
  Scenario().replay_pages = 0;
  ReplayProgress().no_label_save_point = true;
  clear_run();
}

void StepReplay() {
  ScenarioRunState& state = Scenario();
  MessageWindow& window = CurrentWindow();
  // Ends the wait on a shown page without input. Setting line_count to -1 matters to
  // window_shows_page, which would otherwise take the finished page for a new one.
  if (state.message_wait && window.visibility == 2) {
    if (state.strict_wait_state != 0) state.strict_wait_state = -1;
    state.message_wait = false;
    state.wait_ms = 0;
    state.strict_wait_until = 0;
    if (state.dual_windows) {
      MessageWindows()[1 - state.current_window].line_count = -1;
    } else {
      window.line_count = -1;
      HideMessageWindow(true);
    }
    if (AppSettings.VoiceSkip) VoiceServices().StopVoices();
  }
  state.auto_mode = false;
  state.skip_request = false;
  state.wheel_total = kWheelRest;
  // Cleared just before the script runs, so the value read afterwards is the time skipped in this
  // step alone.
  SceneState().skipped_time = 0;
  if (!RunScript()) ChoiceReplay().replay_stopped = true;
  const double skipped = SceneState().skipped_time;
  // Scene objects catch up in slices of 0.1, one more than the whole slices skipped: 0.25 gives n
  // = 2 and three updates. A step that skipped nothing still gets one.
  const int64_t n = static_cast<int64_t>(std::trunc(skipped / 0.1));
  if (n >= 0)
    for (int64_t i = 0; i <= n; ++i) UpdateSceneObjects(0.1);
}

namespace {

// One fast-forward: steps until `done` says so, the replay stops, the
// scripts stop running, or too many steps show no page.
template <class Page, class Done>
void fast_forward(const char* who, Page on_page, Done done) {
  int32_t idle = 0;
  while (!done()) {
    StepReplay();
    // Tested before on_page, so the step that stops the replay records no page.
    if (ChoiceReplay().replay_stopped) break;
    if (!g_ScriptHost || g_ScriptHost->frames.empty()) {
      LogPrintf("%s:%s: warning. %s", "script", who, "the script ended during the fast-forward");
      break;
    }
    if (on_page()) {
      // The limit applies to steps in a row: each page starts the count again, so a long replay
      // can run past it in total.
      idle = 0;
    } else if (++idle >= kReplayStepsWithoutPage) {
      LogPrintf("%s:%s: warning. %s", "script", who, "no page came; the fast-forward stops");
      break;
    }
  }
}

}  // namespace

bool ReplayToSavedPage() {
  if (!g_ScriptHost) return false;
  const int32_t n = Scenario().replay_pages;
  if (n <= 0) return true;
  // The volume has to be read before it is overwritten with -10000, as finish_sounds puts this
  // value back.
  const int32_t volume = master_volume();
  set_master_volume(-10000);
  clear_run();
  // The saved count moves into n and the counter starts again at 0; the run is over once it
  // reaches n. This follows clear_run, which would reset target_pages and the replay flags if
  // called later.
  Scenario().replay_pages = 0;
  set_replaying(true);
  ReplayProgress().target_pages = n;
  fast_forward(
      "ReplayToSavedPage",
      [&] {
        if (!window_shows_page(1)) return false;
        // Pages on the way go only to the backlog. The page that reaches the target is also shown
        // at once, as it is the one the player returns to.
        if (Scenario().replay_pages < n) {
          MessageWindowServices().BacklogRecordPage();
        } else {
          MessageWindowServices().BacklogRecordPage();
          ShowMessageWindowNow();
        }
        return true;
      },
      [&] { return Scenario().replay_pages >= n; });
  // The flags go off before finish_sounds, so its script sound commands run in normal mode and not
  // as part of the replay.
  set_replaying(false);
  ReplayProgress().target_pages = 0;
  finish_sounds(volume);
  // Back voice channels are switched on again only if they still hold lines.
  for (auto& [number, channel] : BackVoiceChannels())
    if (channel) channel->enabled = !channel->lines.empty();
  return true;
}

bool CanSkipToChoice() {
  const ScenarioRunState& state = Scenario();
  const CProcess* top = CProcess::Top();
  // A skip needs a script on top of the process stack, with no movie, menu, backlog, choice, link
  // or input lock in the way.
  return top && top->GetName() == "Script" && !ChoiceServices().MoviePlaying() &&
         !SystemLayerServices().ToplevelMenuOpen() && !state.input_locked &&
         !SceneServices().SystemFlag(12) && !MessageWindowServices().BacklogOpen() &&
         ChoiceServices().ListMenusInactive() && !ChoiceServices().ChoiceShown() && !LinkState().links_active;
}

bool SkipToNextChoice() {
  if (!g_ScriptHost || !CanSkipToChoice()) return false;
  const int32_t volume = master_volume();
  set_master_volume(-10000);
  clear_run();
  set_replaying(true);
  // Set after clear_run, which resets it. The choices made so far are kept, as clear_run does not
  // touch them.
  ChoiceReplay().skip_to_choice = true;
  fast_forward(
      "SkipToNextChoice",
      [&] {
        if (!window_shows_page(1)) return false;
        MessageWindowServices().BacklogRecordPage();
        return true;
      },
      [] { return false; });
  set_replaying(false);
  finish_sounds(volume);
  return true;
}
