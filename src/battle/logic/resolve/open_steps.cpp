// The opening of a use: the user, its confusion, the act action and the
// announcement.
#include "battle/logic/orders/act_action.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/resolve/dungeon_draws.h"
#include "battle/logic/resolve/resolution.h"
#include "battle/unit/unit.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {
namespace {

constexpr int32_t kConfusionPassive = 26;
constexpr uint32_t kConfusionChance = 29;
constexpr int32_t kDisplayPassive = 112;
enum : int32_t {
  kAnnounceMessage = 151,
  kAttackMessage = 152,
  kSkillMessage = 153,
  kRecordMessage = 154,
  kAltMessage = 228,
};

// For the player only a use with a record, no skill and one of the two row flags can be confused;
// other units go straight to the passive test. has_confusion stays 1 even when the roll fails, so
// later steps can tell the two cases apart.
void compute_confusion(resolution_t& r) {
  r.confusion = {};
  if (r.is_player) {
    const bool may = r.use.record && !r.use.skill &&
                     (row_flag(r.use.record, 80, 0x80) || row_flag(r.use.record, 76, 0x40));
    if (!may) return;
  }
  if (!r.user.has_passive(kConfusionPassive)) return;
  r.confusion.has_confusion = 1;
  r.confusion.confused =
      dungeon_chance(config_double(kConfusionChance, 0.5), dungeon_stream::confusion) ? 1 : 0;
  if (!r.confusion.confused) return;
  const int32_t drawn = dungeon_between(0, 6, dungeon_stream::random);
  // A draw equal to the current direction becomes 7, so the user does not keep its facing: at
  // direction 3 a draw of 3 gives 7 and a draw of 5 gives 5.
  r.user.dir = drawn == r.user.dir ? 7 : drawn;
  r.turned = true;
  r.forced = 1;
  // The target was set before the turn, so it is dropped along with the old direction.
  r.use.target.reset();
}

int32_t display_id(data::skill_record_t shown) {
  if (!shown) return 0;
  return shown.shown_motion();
}

void announce(resolution_t& r) {
  act::action_t& act = *r.act;
  if (r.use.is_item_use()) {
    // An item use logs nothing yet. The object and message id are kept for item_message, which
    // runs after the targets.
    r.announced_item = r.use.item;
    r.announced_from_bag = r.use.from_bag();
    r.item_message = r.use.record.int_param(1);
    return;
  }
  if (r.use.announce == 1) {
    act.push_show_log<0>(unit_message(kAnnounceMessage, r.user));
    return;
  }
  const data::skill_record_t eff = r.effective;
  if (row_flag(eff, 80, 0x80)) {
    act.push_show_log<0>(unit_message(kAttackMessage, r.user));
    return;
  }
  if (!eff || text(1, eff.id()).empty()) return;
  // This flag ends the announcement before an id is picked, and marks the resolution as silent.
  if (row_flag(eff, 83, 0x80)) {
    r.silent = 1;
    return;
  }
  int32_t id = 0;
  // The first flag that matches decides, so a row with both the first and the second flag gets
  // kAltMessage. With none of them nothing is logged.
  if (row_flag(eff, 77, 0x10))
    id = kAltMessage;
  else if (row_flag(eff, 81, 0x01))
    id = kSkillMessage;
  else if (row_flag(eff, 81, 0x04))
    id = kRecordMessage;
  if (!id) return;
  message_t message(id, 0);
  unit::coloured_name(message, r.user);
  message.replace_skill(eff.id());
  const basic_string_t<char> line = to_string_t(message.str());
  if (!line.empty()) act.push_show_log<0>(line);
}

}  // namespace

basic_string_t<char> unit_message(int32_t id, unit::unit_t& unit) {
  message_t message(id, 0);
  unit::coloured_name(message, unit);
  return to_string_t(message.str());
}

void open_use(resolution_t& r) {
  // A confusion passed in is taken as it is, with no new roll and no turn. Either way this comes
  // before the user record below, which takes r.turned.
  if (r.args.confusion)
    r.confusion = *r.args.confusion;
  else
    compute_confusion(r);

  const act::user_t record(r.user, r.turned, r.args.no_turn != 0);
  r.act =
      std::make_shared<act::action_t>(record, r.args.warping, r.flags != 0, r.effective, r.use.row_override);
  // Handed out before targets are sought, so the caller has the action even if the use resolves to
  // 0.
  if (r.args.act_out) *r.args.act_out = r.act;
  r.act->motion_id = display_id(r.use.shown());
  if (r.user.has_passive(kDisplayPassive)) {
    // The first passive entry whose target is the shown row's id replaces the motion; without a
    // shown row the id compared is 0.
    const int32_t shown_id = r.use.shown() ? r.use.shown().id() : 0;
    for (const data::passive_record_t& entry : r.user.passives_of(kDisplayPassive))
      if (entry.target() == shown_id) {
        r.act->motion_id = entry.value(0);
        break;
      }
  }
  if (r.flags & kAnnounce) announce(r);
}

}  // namespace plovik::battle::logic
