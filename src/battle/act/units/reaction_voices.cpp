// The reaction voices of a unit: what it cries out when the action's
// results reach it.
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "battle/act/support/makers.h"
#include "battle/act/timeline/timeline.h"
#include "battle/act/timeline/timing.h"
#include "battle/act/units/compose.h"
#include "battle/battle_screen.h"
#include "battle/logic/orders/act_action.h"
#include "core/driver/driver.h"
#include "data/records.h"
#include "plib/xorshift.h"

namespace plovik::battle::act {
namespace {

// btUnit byte 70 bit 0x20: the race answers aloud.
constexpr int kVoiceByte = 70 - 68;  // of the record's flag bytes
constexpr uint8_t kVoiceBit = 0x20;

// Of each pair the first is dropped when both are there: the second says
// more (a heavier blow, a fall).
constexpr std::array<std::pair<int32_t, int32_t>, 4> kStrongerOf{{{33, 34}, {15, 16}, {15, 17}, {16, 17}}};

// Codes that play at a fixed moment when the action flag asks for it.
constexpr uint8_t kEarlyFlag = 0x01;
constexpr std::array<int32_t, 2> kEarlyCodes{12, 13};  // at react + t
constexpr uint8_t kLateFlag = 0x02;
constexpr std::array<int32_t, 2> kLateCodes{33, 34};  // at end

void sort_unique(std::vector<int32_t>& codes) {
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
}

bool contains(const std::vector<int32_t>& codes, int32_t code) {
  return std::binary_search(codes.begin(), codes.end(), code);
}

bool take(std::vector<int32_t>& codes, int32_t code) {
  const auto it = std::lower_bound(codes.begin(), codes.end(), code);
  if (it == codes.end() || *it != code) return false;
  codes.erase(it);
  return true;
}

void say(Interface::interface_t& screen, const node_ptr& node, const unit_t& unit, int32_t code) {
  driver::push(node, screen.speak(share_lines({{unit.race_id, 0, code}}), unit.speaker));
}

// Moves the codes out of `codes` and speaks them at `node`.
template <size_t N>
void say_fixed(Interface::interface_t& screen, timeline_t& timeline, double time, unit_t& unit,
               const std::array<int32_t, N>& fixed) {
  for (const int32_t code : fixed)
    if (take(unit.reactions, code)) say(screen, timeline.b.at(time), unit, code);
}

}  // namespace

void reaction_voices(unit_t& unit, Interface::interface_t& screen, const action_t& action,
                     timeline_t& timeline, const timing_t& times, double t) {
  if (unit.silent || !unit.subject_record || !(unit.subject_record.flags(kVoiceByte) & kVoiceBit)) return;
  if (unit.reactions.empty() && unit.random_codes.empty()) return;

  std::vector<int32_t>& random = unit.random_codes;
  sort_unique(random);
  if (!random.empty() && random.front() == 0) random.erase(random.begin());
  if (!random.empty())
    unit.reactions.push_back(random[Xorshift::next_global() % static_cast<uint32_t>(random.size())]);

  std::vector<int32_t>& codes = unit.reactions;
  sort_unique(codes);
  if (codes.empty()) return;
  for (const auto& [weaker, stronger] : kStrongerOf)
    if (contains(codes, weaker) && contains(codes, stronger)) take(codes, weaker);

  if (action.action_flags & kEarlyFlag) say_fixed(screen, timeline, times.react + t, unit, kEarlyCodes);
  if (action.action_flags & kLateFlag) say_fixed(screen, timeline, times.end, unit, kLateCodes);
  if (codes.empty()) return;
  const node_ptr finish = timeline.b.at(times.finish);
  for (const int32_t code : codes) say(screen, finish, unit, code);
}

}  // namespace plovik::battle::act
