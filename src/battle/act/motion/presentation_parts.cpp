// The presentation kinds that chain one command or a few beside the
// figures' moves: sounds, voices, hit marks, single effects, shakes and the
// valets' flash; and the maker by code.
#include <string>
#include <vector>

#include "battle/act/motion/kinds.h"
#include "battle/act/motion/unit_reads.h"
#include "battle/act/support/effect_at.h"
#include "battle/act/support/motion_values.h"
#include "battle/battle_screen.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

namespace {

// Part codes (code & 0xff) of this file's kinds.
enum presentation_kind_t : int32_t {
  kSe = 3,
  kHitmark = 4,
  kEffect = 5,
  kShake = 9,
  kVoice = 15,
  kSingly = 17,
  kValetsFlash = 19,
};

// The hit marks: the plain one, and its guarded and hard-struck forms; and
// the mark a critical blow shows beside whatever mark the motion names.
constexpr int32_t kPlainMark = 52;
constexpr int32_t kGuardedMark = 51;
constexpr int32_t kHardMark = 50;
constexpr int32_t kCriticalMark = 53;
// The single effect a valet flash shows on each valet.
constexpr int32_t kValetFlashEffect = 11;
constexpr int32_t kDefaultRange = 0x220000f1;

// Commands go on the second queue. The pushed node is not handed back, so several commands of one
// part all hang from the same node and none waits for another.
void chain(const node_pair_t& nodes, const node_ptr& command) { driver::push(nodes.second, command); }

// A blow that struck its subject as a critical.
bool struck_critically(const subject_t& subject) { return subject.critical && subject.hit >= 2; }

}  // namespace

// Arguments are read in row order. C++ leaves the order in which a call's arguments are evaluated
// open, so the earlier reads go into locals first and at most one read stays inside each
// make_shared call.
std::shared_ptr<part_t> make_presentation_part(int32_t kind, motion_values_t& args, int32_t flags) {
  switch (kind) {
    case kSe: {
      string_t name = args.next_text(string_t());
      const auto volume = static_cast<float>(args.next_double(1.0));
      return std::make_shared<se_t>(std::move(name), volume, args.next_bool(false));
    }
    case kHitmark:
      return std::make_shared<hitmark_t>(args.next_int(0), (flags & kPartAtUserArea) != 0);
    case kEffect: {
      const int32_t effect = args.next_int(0);
      const int32_t range = args.next_int(kDefaultRange);
      return std::make_shared<effect_t>(effect, range, args.next_bool(true), (flags & kPartFromOrigin) != 0);
    }
    case kShake: {
      const auto strength = static_cast<float>(args.next_double(0.5));
      return std::make_shared<shake_t>(strength, args.next_double(0.5));
    }
    case kVoice: {
      const int32_t code = args.next_int(0);
      return std::make_shared<voice_t>(code, args.next_int(0));
    }
    case kSingly:
      return std::make_shared<singly_t>(args.next_int(0));
    case kValetsFlash:
      return std::make_shared<valets_flash_t>();
    default:
      return nullptr;
  }
}

// A kind the first maker does not know returns null before any argument is read, so the figure
// maker still starts at the first argument.
std::shared_ptr<part_t> make_part(int32_t kind, motion_values_t& args, int32_t flags) {
  if (std::shared_ptr<part_t> part = make_presentation_part(kind, args, flags)) return part;
  return make_figure_part(kind, args, flags);
}

void se_t::compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double,
                   const timing_t&, bool) {
  // One sound stands for the whole action: the first target that guarded or has hit above 2 swaps
  // it and ends the loop, even if the other targets took a plain blow. The swapped sound plays at
  // 1.0, not at the row's volume.
  if (guard_aware_)
    for (const subject_t* subject : action.target_refs)
      if (subject->hit > 2 || subject->guard) {
        chain(nodes, screen.play_se(flag_word(action.user) ? "sb022" : "ef073", 1.0f));
        return;
      }
  chain(nodes, screen.play_se(name_.to_std_string(), volume_));
}

void voice_t::compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double,
                      const timing_t&, bool) {
  const int32_t user_race = race_of(action.user);
  // Race 0 becomes the user's own race here, so a row that names that race outright takes the same
  // path and asks only the user's silence, even if a subject shares the race.
  const int32_t race = race_ ? race_ : user_race;
  if (race == user_race) {
    if (is_silent(action.user)) return;
  } else {
    // Only the first subject of the race decides: if it is silent nothing plays, and later ones
    // are not asked. When no subject has the race, the voice still plays.
    for (const subject_t& subject : action.subjects)
      if (race_of(subject) == race) {
        if (is_silent(subject)) return;
        break;
      }
  }
  chain(nodes, screen.voice(race, code_, {}));
}

void hitmark_t::compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double,
                        const timing_t&, bool) {
  // Effect 0 also suppresses the critical mark, since nothing below runs.
  if (effect_ == 0 || action.target_refs.empty()) return;
  const user_t& user = action.user;
  // A lone target gets a mark aimed from the user's starting area. With the user-area flag even
  // one target takes the list path below, which places the spot.
  if (action.target_refs.size() == 1 && !at_user_area_) {
    const subject_t& subject = *action.target_refs.front();
    int32_t effect = effect_;
    // Guard is tested before hit, so a guarded target with hit 3 shows 51; unguarded, hit 2 keeps
    // 52 and hit 3 gives 50. A row that names another effect keeps it.
    if (effect == kPlainMark)
      effect = subject.guard ? kGuardedMark : subject.hit < 3 ? kPlainMark : kHardMark;
    const spot_t from{static_cast<int32_t>(user.unit_id), user.area};
    const spot_t to{static_cast<int32_t>(subject.unit_id), subject.area_after};
    chain(nodes, effect_at(screen, effect, from, to));
    if (struck_critically(subject)) chain(nodes, effect_at(screen, kCriticalMark, from, to));
    return;
  }
  // Spots are grouped by mark, so each mark is one command however many targets it covers. With
  // effect 52 and hits 1, 3 and 3, plain holds one spot and hard two; with another effect all
  // three are plain.
  std::vector<spot_t> plain, hard, critical;
  for (const subject_t* subject : action.target_refs) {
    const spot_t spot{static_cast<int32_t>(subject->unit_id),
                      at_user_area_ ? user.area_after : subject->area_after};
    (effect_ == kPlainMark && subject->hit >= 3 ? hard : plain).push_back(spot);
    // The critical mark comes on top, so this spot is already in plain or hard too.
    if (struck_critically(*subject)) critical.push_back(spot);
  }
  if (!plain.empty()) chain(nodes, effect_at(screen, effect_, action, plain));
  if (!hard.empty()) chain(nodes, effect_at(screen, kHardMark, action, hard));
  if (!critical.empty()) chain(nodes, effect_at(screen, kCriticalMark, action, critical));
}

void shake_t::compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t&, double,
                      const timing_t&, bool) {
  chain(nodes, screen.shake(strength_, seconds_));
}

void singly_t::compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double,
                       const timing_t&, bool) {
  if (effect_ == 0) return;
  chain(nodes,
        effect_at(screen, effect_, spot_t{static_cast<int32_t>(action.user.unit_id), action.user.area}));
}

void valets_flash_t::compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action,
                             double, const timing_t&, bool) {
  // Every flash hangs from the same node, so no valet waits for the one before it; an empty list
  // chains nothing.
  for (const unit_id valet : action.valets) chain(nodes, screen.effect_on_actor(kValetFlashEffect, valet));
}

}  // namespace plovik::battle::act
