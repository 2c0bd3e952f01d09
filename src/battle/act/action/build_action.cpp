// The builder's main line: the wait node and the timeline, the motion and
// its times, the user's own commands, the parts and the units' compose;
// the hit list, the camera, the falls and the closing waits have files of
// their own.
#include "battle/act/action/build_action.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "battle/act/action/action_steps.h"
#include "battle/act/context/context.h"
#include "battle/act/motion/motion_table.h"
#include "battle/act/motion/unit_reads.h"
#include "battle/act/support/effect_at.h"
#include "battle/act/support/makers.h"
#include "battle/act/units/compose.h"
#include "battle/battle_screen.h"
#include "battle/warp.h"
#include "core/driver/driver.h"
#include "data/records.h"

namespace plovik::battle::act {
namespace {

constexpr double kPauseTime = 0.3;
constexpr double kOpeningTime = 0.75;
// The flight of a thrown figure: the fixed part and the power of the
// distance beyond the first cell.
constexpr double kFlightBase = 0.17;
constexpr double kFlightPower = 2.0 / 3.0;
constexpr int32_t kVoiceOpening = 8;
constexpr int32_t kVoiceAttack = 5;
constexpr int32_t kOpeningEffect = 10;
constexpr int32_t kChargeEffect = 11;
constexpr int32_t kSpotEffect = 80;
constexpr int32_t kReactingLines = 3;
// btUnit bytes: the user's wait key counts (69 0x40), a pause after turning
// (70 0x08).
constexpr uint8_t kWaitKeyBit = 0x40;
constexpr uint8_t kPauseBit = 0x08;
constexpr uint32_t kNoFigureKind = 0x21ffffff;
constexpr const char* kPlainMotion = "ATTACK0";

// Order and duplicates of the subjects are kept here; the ids only feed the wait that
// build_action_act asks of the context.
std::vector<unit_id> subject_ids(const action_t& action) {
  std::vector<unit_id> ids;
  ids.reserve(action.subjects.size());
  for (const subject_t& subject : action.subjects) ids.push_back(subject.unit_id);
  return ids;
}

// The figure's timing of the motion; a user without a figure takes its
// puppet kind's, and without a record it has none.
Interface::motion_info_t user_timing(build_t& build, const std::string& name) {
  const user_t& user = build.action.user;
  Interface::motion_info_t info = build.screen.motion_info(user.unit_id, name);
  // One field that is not zero, or the mark, is enough to accept the figure's own timing; only an
  // entirely blank answer goes on to the puppet kind.
  if (info.total != 0.0 || info.marked || info.time_l != 0.0 || info.time_h != 0.0 || info.time_d != 0.0)
    return info;
  const data::unit_record_t* record = user.race_record();
  if (!record || !*record) return {};
  // The category is compared as unsigned bits. A record holding the marker value there is looked
  // up by its own id, any other by its category.
  const int32_t kind = static_cast<uint32_t>(record->category()) == kNoFigureKind ? record->id() : record->category();
  return build.screen.template_motion_info(kind, name);
}

// The flight's time and the times it moves.
void time_flight(timing_t& times, const flight_t& flight) {
  // Distances up to 1 give 0 here, so pow never sees a negative base and such a throw takes only
  // the fixed time.
  const double beyond = std::max(0.0, static_cast<double>(static_cast<float>(flight.distance)) - 1.0);
  // The power below 1 makes long throws grow slower than their distance: distance 9 leaves 8
  // beyond the first cell, 8 to the power 2/3 is 4, and with speed 0.1 the flight takes 4 * 0.1 +
  // 0.17 = 0.57.
  times.flight = std::pow(beyond, kFlightPower) * static_cast<double>(flight.speed) + kFlightBase;
  // The release must be taken before the strike moves. With a strike at 0.4 and a flight of 0.57
  // the item leaves at 0.4 and the strike becomes 0.97, which the reaction and the times after it
  // then share.
  times.release = times.strike;
  times.strike += times.flight;
  times.react = times.recover = times.late = times.settle = times.strike;
  // The finish and the end are only ever pushed later, so a throwing motion that outlasts the
  // flight keeps its own length.
  times.finish = std::max(times.finish, times.strike + std::numeric_limits<double>::epsilon());
  times.end = std::max(times.end, times.finish);
}

void show_user_lists(build_t& build) {
  user_t& user = build.action.user;
  if (user.shown_again)
    driver::push(build.b2(), build.screen.show_actor(user.unit_id, build.token, false, false, 0));
  // The flag is cleared as the lists are queued, so the same user object does not send them twice.
  if (user.with_skill_lists) {
    user.with_skill_lists = 0;
    driver::push(build.b2(), build.screen.set_conditions(user.unit_id, user.skill_ids, user.passive_skills));
  }
}

void turn_user(build_t& build) {
  action_t& action = build.action;
  user_t& user = action.user;
  // The warp is handed over before the check for the unturned motion, so that motion gets its
  // token too. It also leaves context.token set, which makes open_effect show nothing for a
  // warping user.
  if (user.warp) build.context.hand_token(build.b2(), user.unit_id, user.warp);
  if (action.motion_id == kUnturnedMotion) return;
  const bool tilt = !(user.ally_flags & 0x01);
  driver::push(build.b2(), build.screen.turn_actor(user.unit_id, user.direction, tilt, false));
  // The rebase here and the one in open_effect both happen before the motion's times are read and
  // its commands queued, so a pause has to be added at this stage and not after time_action.
  if (user.pause != 0.0 && (build.user_byte(70) & kPauseBit)) build.timeline->rebase(kPauseTime);
}

void open_effect(build_t& build) {
  const action_t& action = build.action;
  // A throw, a motion row with the valet flash, skill bit 0x08 of the camera byte or a token held
  // by the context each rule out the opening effect and its extra time.
  if (action.projectile || (build.motion && build.motion->has_valet_flash) || (build.skill(kCameraByte) & 0x08) ||
      build.context.token)
    return;
  const uint8_t opening = build.skill(kOpeningByte);
  int32_t effect = 0;
  bool voiced = false;
  // Bit 0x04 wins over the lower bits: 0x04 and 0x05 both give effect 10, 0x01 alone gives effect
  // 11, and 0x03 gives none. Only effect 11 can come with the opening voice.
  if (opening & 0x04) {
    effect = kOpeningEffect;
  } else if ((opening & 0x01) && !(opening & 0x02)) {
    effect = kChargeEffect;
    voiced = (build.skill(kVoiceByte) & 0x80) && !build.user_silent();
  }
  if (!effect) return;
  const user_t& user = action.user;
  if (voiced) driver::push(build.b2(), build.screen.voice(user.race_id, kVoiceOpening, user.speaker));
  driver::push(build.b2(), build.screen.effect_at(effect, user.area_before, user.unit_id, user.area_before));
  build.timeline->rebase(kOpeningTime);
}

// Besides returning the name this fills build.motion and build.projectile_row, which open_effect,
// time_action and attack_voice read later, so it has to run before them. A throw's row gives the
// name when it is found, yet build.motion stays set beside it because the parts come from that
// row.
std::string motion_name(build_t& build) {
  const action_t& action = build.action;
  const int32_t race = build.action.user.race_id;
  build.motion = find_motion(action.motion_id, race);
  if (action.projectile)
    build.projectile_row = find_motion(action.motion_id == kUnturnedMotion ? kUnturnedMotion : kThrowMotion, race);
  if (build.projectile_row) return build.projectile_row->name.to_std_string();
  if (build.motion) return build.motion->name.to_std_string();
  return kPlainMotion;
}

// The times of the action and whether the row's parts take part.
bool time_action(build_t& build, const std::string& name) {
  action_t& action = build.action;
  // The unturned motion skips the figure's timing and goes on with the times the build started
  // with.
  if (action.motion_id != kUnturnedMotion) build.times = timing_t(user_timing(build, name));
  timing_t& times = build.times;
  bool parts = false;
  if (build.motion || build.projectile_row) {
    // Only an action with a row takes a new number; without one action.sequence is left as it was.
    int32_t& sequence = presentation_sequence();
    if (++sequence == 0) sequence = 1;
    action.sequence = sequence;
    if (build.projectile_row) time_flight(times, *action.projectile);
    // A throw runs its motion's parts only when its gone field is set; without a throw's row the
    // motion row alone decides.
    parts = build.motion && (!build.projectile_row || action.projectile->gone != 0);
  }
  // The recovery is cut to the finish unless action flag 0x02 is set: a recovery at 1.4 with a
  // finish at 1.1 becomes 1.1. This comes before the parts, which may move it later again.
  if (!(action.action_flags & 0x02)) times.recover = std::min(times.recover, times.finish);
  if (!parts) return false;
  // The parts may move the times; the recovery then follows the reaction,
  // and a thrown item's settling keeps the gap after its release. Without
  // parts a thrown item's times stay at its arrival.
  prepare_motion_parts(*build.motion, build.context, action, times);
  // nextafter gives the smallest double above the reaction, so the recovery comes strictly after
  // it even when the parts left both at the same time.
  times.recover = std::max(std::nextafter(times.react, std::numeric_limits<double>::infinity()), times.recover);
  times.late = std::max(times.recover, times.react);
  // For a throw with the reaction at 0.97, the recovery at 1.2 and the release at 0.4, the
  // settling falls at 1.2 - 0.97 + 0.4 = 0.63, before the item arrives.
  times.settle = build.projectile_row ? times.recover - times.react + times.release : times.recover;
  return true;
}

void spot_sounds(build_t& build) {
  action_t& action = build.action;
  // All spots share one effect command at the reaction, and the sound hangs on that command's
  // node, so it is played once however many spots there are.
  if (!action.sound_spots.empty()) {
    std::vector<spot_t> spots;
    spots.reserve(action.sound_spots.size());
    for (const auto& [unit, area] : action.sound_spots) spots.push_back({static_cast<int32_t>(unit), area});
    const node_ptr effect =
        driver::push(build.b_at(build.times.react), effect_at(build.screen, kSpotEffect, action, spots));
    driver::push(effect, build.screen.play_se("ef228", 1.0f));
  }
  if (action.motion_id == kUnturnedMotion)
    driver::push(build.b_at(build.times.release), build.screen.play_se("ef014", 1.0f));
}

void play_user_motion(build_t& build, const std::string& name) {
  const action_t& action = build.action;
  const timing_t& times = build.times;
  const unit_id user = action.user.unit_id;
  const bool many = action.target_count >= 2;
  // Without a delay the motion starts at once and is given the whole time to the end. With one, an
  // optional first motion fills the delay while the wait node holds back the named motion, which
  // then gets the delay's own length. A length of 0.0 is passed when no_length is set.
  if (!times.delay) {
    driver::push(build.b1(), build.screen.play_motion(user, name, many, {}, times.no_length ? 0.0 : times.end));
    return;
  }
  const timing_t::delay_t& delay = *times.delay;
  if (!delay.name.empty())
    driver::push(build.b1(), build.screen.play_motion(user, delay.name, false, {}, delay.time));
  const node_ptr wait = driver::push(build.b1(), build.screen.wait_time(delay.time));
  driver::push(wait, build.screen.play_motion(user, name, many, {}, times.no_length ? 0.0 : delay.length));
}

void attack_voice(build_t& build) {
  const action_t& action = build.action;
  // Only a throw whose row was found or the strike motion is voiced, at the release and not at the
  // strike.
  if (build.user_silent() || !(build.projectile_row || action.motion_id == kStrikeMotion)) return;
  const user_t& user = action.user;
  driver::push(build.b_at(build.times.release), build.screen.voice(user.race_id, kVoiceAttack, user.speaker));
}

void compose_units(build_t& build) {
  action_t& action = build.action;
  Interface::interface_t& screen = build.screen;
  timeline_t& timeline = *build.timeline;
  int32_t showed = 0;
  int32_t quiet = 0;
  // The conditional picks which counter goes up: compose tells whether the subject showed
  // something. The results for the user and the side units are not counted.
  for (subject_t& subject : action.subjects) (compose(subject, screen, action, timeline, build.times) ? showed : quiet)++;
  compose(action.user, screen, action, timeline, build.times);
  for (auto& [key, unit] : action.side_units)
    if (unit) compose(*unit, screen, action, timeline, build.times);
  // The user speaks only when there was at least one subject and none of them showed anything. One
  // showing subject among three silences the line, and an empty subject list leaves quiet at 0.
  if (quiet > 0 && showed == 0 && (build.user_byte(70) & kLinesBit) && !build.user_silent()) {
    const user_t& user = action.user;
    driver::push(build.b_at(build.times.finish),
                 screen.speak_list({{user.race_id, 0, kReactingLines}}, user.speaker));
  }
  // The attached orders run after every unit is composed, on the same timeline and times.
  for (const auto& order : action.orders)
    if (order) order->run(screen, timeline, build.times);
}

}  // namespace

int32_t& warp_counter() {
  static int32_t counter = 0;
  return counter;
}

int32_t& presentation_sequence() {
  static int32_t sequence = 0;
  return sequence;
}

// The interface is dereferenced here, so it must not be null; build_action_act checks it before
// making the build.
build_t::build_t(action_t& action, context_t& context)
    : action(action), context(context), screen(*context.interface) {}

// The skill's bytes are indexed directly, without the offset that row and unit_byte take off.
uint8_t build_t::skill(size_t index) const { return action.skill.bytes[index]; }

// Indexes are counted from 76, so row(78) reads flags(2); an index below 76 is not valid.
uint8_t build_t::row(size_t index) const { return action.tested_row().flags(static_cast<int>(index - 76)); }

uint8_t build_t::user_byte(size_t index) const { return unit_byte(action.user.race_record(), index); }

bool build_t::user_silent() const { return is_silent(action.user); }

// Indexes are counted from 68, so byte 70 reads flags(2). A missing or empty record reads as 0,
// which turns every bit test on it off.
uint8_t unit_byte(const data::unit_record_t* record, size_t index) {
  return record && *record ? record->flags(static_cast<int>(index - 68)) : 0;
}

// The steps share one build and depend on their order: the hit list and the rows come first, the
// pauses before the times, the times before whatever is placed by them, and close_action last
// because it gives the action's token away.
node_ptr build_action_act(action_t& action, context_t& context) {
  if (!context.interface) return nullptr;
  build_t build(action, context);
  user_t& user = action.user;

  // The number is taken before the count goes up: two warping actions in a row get 0 and 1, and an
  // action without a warp between them would make the second 0 again.
  if (user.warp)
    user.warp->sequence = warp_counter()++;
  else
    warp_counter() = 0;

  // A key of 0 never matches in wait_user, so a user without the bit always gets a wait of its
  // own.
  const int32_t key = (build.user_byte(69) & kWaitKeyBit) ? user.wait_key : 0;
  const node_ptr wait = context.wait_user(user.unit_id, subject_ids(action), key, user.warp != nullptr);
  build.timeline = &make_timeline(action, build.screen, wait);
  // This token stands for the whole action: the unit waits share it, and close_action hands it to
  // the command at the action's end.
  build.token = make_token();

  collect_hits(action);
  const std::string name = motion_name(build);
  build.facing = facing_area(action);
  show_user_lists(build);
  aim_camera(build);
  turn_user(build);
  open_effect(build);
  const bool parts = time_action(build, name);
  spot_sounds(build);
  play_user_motion(build, name);
  // time_action returns true only when build.motion is set, so the dereference holds.
  if (parts) compose_motion_parts(*build.motion, context, action, build.times, action.projectile != nullptr);
  follow_camera(build);
  attack_voice(build);
  for (subject_t& subject : action.subjects)
    reaction_voices(subject, build.screen, action, *build.timeline, build.times, 0.0);
  reaction_voices(user, build.screen, action, *build.timeline, build.times, 0.0);
  if (action.projectile) compose_flight(*action.projectile, build.screen, *build.timeline, build.times);
  compose_units(build);
  show_defeats(build);
  close_action(build);
  // The timeline lives only while the action is built: the commands keep
  // what they hold, and its nodes are not kept past their run.
  node_ptr base = build.b1();
  // The base node is fetched while the timeline still exists, and the plain pointer is cleared
  // before its owner lets the timeline go.
  build.timeline = nullptr;
  action.timeline.reset();
  return base;
}

}  // namespace plovik::battle::act
