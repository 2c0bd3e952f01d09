// The falls of an action: each unit of the hit list gets its defeat line and
// its death chain; the player's unit only falls into its death pose; a user
// that speaks of its victories says so at the end.
#include <algorithm>
#include <string>

#include "battle/act/action/action_steps.h"
#include "battle/act/kinds/death_chain.h"
#include "battle/act/motion/unit_reads.h"
#include "battle/act/support/makers.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "plib/string_cast.h"

namespace plovik::battle::act {
namespace {

// The defeat lines: the player's side, a unit that leaves, one felled by a
// single blow, and one worn down.
constexpr int32_t kSideFell = 139;
constexpr int32_t kLeft = 183;
constexpr int32_t kFelled = 141;
constexpr int32_t kWornDown = 140;
constexpr wchar_t kSideColour[] = L"[80ffff]";
constexpr wchar_t kFoeColour[] = L"[ff8000]";
constexpr int32_t kDeadMotion = 4;  // "DEAD"
// A race whose fall sounds and flashes: its sound's battle text, the
// volume's setting and the flash.
constexpr int32_t kFlashRace = 0x3f2;
constexpr int32_t kFlashSoundText = 340;
constexpr uint32_t kFlashVolume = 137;
constexpr double kFlashWait = 0.1;
constexpr int32_t kFlashEffect = 45;
constexpr int32_t kVictoryLines = 2;
// btUnit bits: no defeat line (69 0x40), the shorter death wait (69 0x20),
// a leaving line (70 0x02), the wait for the death motion (70 0x04).
constexpr uint8_t kNoLineBit = 0x40;
constexpr uint8_t kShortWaitBit = 0x20;
constexpr uint8_t kLeavingBit = 0x02;
constexpr uint8_t kMotionWaitBit = 0x04;

void log_line(build_t& build, const node_ptr& after, const hit_entry_t& entry, int32_t id) {
  message_t message(id, 0);
  message.replace_text(placeholder_unit, text(1, entry.race_id), id == kSideFell ? kSideColour : kFoeColour);
  const std::string line = to_string_t(message.str()).to_std_string();
  if (!line.empty()) driver::push(after, build.screen.log(line));
}

int32_t defeat_line(const hit_entry_t& entry) {
  if (entry.ally_flags != 0) return kSideFell;
  if (unit_byte(entry.record, 70) & kLeavingBit) return kLeft;
  return entry.second < 2 ? kFelled : kWornDown;
}

void flash_fall(build_t& build, const node_ptr& after, const hit_entry_t& entry) {
  Interface::interface_t& screen = build.screen;
  const string_t& sound = battle_text(kFlashSoundText);
  driver::push(after, screen.play_se(sound.to_std_string(), config_float(kFlashVolume, 1.0f)));
  if (!entry.unit) return;
  const node_ptr wait = driver::push(after, screen.wait_time(kFlashWait));
  const area4_t& area = entry.unit->area_before;
  driver::push(wait, screen.effect_at(kFlashEffect, area, entry.id, area));
}

}  // namespace

void show_defeats(build_t& build) {
  action_t& action = build.action;
  if (action.hits.empty()) return;
  Interface::interface_t& screen = build.screen;
  const timing_t& times = build.times;
  const node_ptr n1 = build.b_at(times.late);
  const node_ptr n2 = build.b_at(times.end);
  node_ptr n3 = build.a_at(std::max({times.late, times.finish, times.end}));
  bool victory = false;
  for (const hit_entry_t& entry : action.hits) {
    const node_ptr& said = entry.shows_something ? n2 : n1;
    if (entry.ally_flags & 0x01) {
      log_line(build, said, entry, kSideFell);
      const auto token = make_token();
      const node_ptr pose = driver::push(n3, screen.motion(entry.id, kDeadMotion, token, {}));
      n3 = driver::push(pose, screen.keep_with_actor(entry.id, token));
      continue;
    }
    if (entry.first == 1 && ((entry.flags >> 8) & 0xff)) victory = true;
    node_ptr n4 = n1;
    const bool at_once = entry.first == kUnsetDefeat;
    if (entry.third != 0) {
      n4 = build.a_at(times.late);
    } else if (!at_once) {
      if (!(unit_byte(entry.record, 69) & kNoLineBit)) log_line(build, said, entry, defeat_line(entry));
      if (entry.race_id == kFlashRace) flash_fall(build, n4, entry);
    }
    death_bodies::fall_t fall;
    fall.unit = entry.id;
    fall.race = static_cast<gameid::RACE_ID>(entry.race_id);
    fall.no_event = entry.ally_flags != 0;
    fall.result = ((entry.flags >> 8) & 0x04) ? 1 : 0;
    fall.at_once = at_once;
    fall.event_kind = entry.third;
    fall.wait = {(unit_byte(entry.record, 70) & kMotionWaitBit) != 0,
                 (unit_byte(entry.record, 69) & kShortWaitBit) != 0};
    fall.token = make_token();
    death_bodies::play_fall(screen, n4, fall);
  }
  const user_t& user = action.user;
  if (victory && (user.ally_flags & 0x01) && (build.user_byte(70) & kLinesBit) && !build.user_silent())
    driver::push(build.b_at(times.end), screen.speak_list({{user.race_id, 0, kVictoryLines}}, user.speaker));
}

}  // namespace plovik::battle::act
