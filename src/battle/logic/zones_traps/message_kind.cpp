// The message rows and the registry through which the camp's item menu hands
// an item's name to them.
#include "battle/logic/zones_traps/message_kind.h"

#include <memory>
#include <utility>

#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/zones_traps/zones_traps_kinds.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "data/game_id.h"
#include "data/item.h"
#include "plib/clock.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {
namespace message_kind_local {

// Subject ids with this top byte name one unit; lower ones name a race.
constexpr uint32_t kUnitSubjectKind = 0x20;
// Exclusive bound: 0xFFFFFF is the last id compared as a race. An id from here up whose top byte
// is not 0x20 matches no user, and neither does a negative one.
constexpr int32_t kRaceSubjectEnd = 0x1000000;

}  // namespace message_kind_local
using namespace message_kind_local;

// An empty clock is accepted and stands for the monotonic clock, which now() falls back to.
message_registry_t::message_registry_t(clock_t clock) : clock_(std::move(clock)) {}

// Reads clock_ without locking, because add() and fill() call it with lock_ already held; the
// mutex is not recursive, so locking here would deadlock.
double message_registry_t::now() const { return clock_ ? clock_() : GetMonotonicTime(); }

void message_registry_t::add(int32_t subject_id, int32_t use_id, const string_t& text) {
  static const auto colour = std::make_shared<const std::wstring>(kItemColour);
  std::lock_guard<std::mutex> hold(lock_);
  // The time is read under the lock, so with a steady clock the stamps rise in list order.
  entries_.push_back(
      {now(), subject_id, use_id, placeholder_item, colour, std::make_shared<const string_t>(text)});
}

// `matches` runs while lock_ is held, so it must not call back into the registry.
void message_registry_t::fill(battle::message_t& message,
                              const std::function<bool(const message_arg_t&)>& matches) {
  std::lock_guard<std::mutex> hold(lock_);
  // One reading serves the whole walk, so all entries are judged at the same moment. An age of
  // exactly 30 seconds still counts; 30.5 does not.
  const double time = now();
  std::vector<message_arg_t> kept;
  kept.reserve(entries_.size());
  for (message_arg_t& entry : entries_) {
    // A name registered long ago belongs to some use that never showed its
    // message; it must not turn up in a later one.
    if (time - entry.registered > kLifetime) continue;
    if (matches(entry)) {
      // A null text fills the placeholder with an empty string, and a null colour is passed on as
      // a null pointer.
      message.replace_text(entry.placeholder, entry.text ? *entry.text : string_t(),
                           entry.colour ? entry.colour->c_str() : nullptr);
      continue;
    }
    kept.push_back(std::move(entry));
  }
  // Only the unmatched, unexpired entries come back, still in registration order.
  entries_ = std::move(kept);
}

std::vector<message_arg_t> message_registry_t::entries() const {
  std::lock_guard<std::mutex> hold(lock_);
  return entries_;
}

void message_registry_t::clear() {
  std::lock_guard<std::mutex> hold(lock_);
  entries_.clear();
}

// Stamps already in the list keep the old clock's values. An entry stamped 100 has an age of -95
// when the new clock reads 5, so it does not expire until that clock passes 130.
message_registry_t::clock_t message_registry_t::set_clock(clock_t clock) {
  std::lock_guard<std::mutex> hold(lock_);
  std::swap(clock_, clock);
  return clock;
}

message_registry_t& message_registry() {
  static message_registry_t registry;
  return registry;
}

void register_message_arg(int32_t subject_id, int32_t use_id, data::item_t& item) {
  if (!item.unit) return;
  message_registry().add(subject_id, use_id, item.display_name());
}

// Subject and use must both match. An item id is compared with the use's item and ignores the row;
// a skill id needs a row and its id.
bool message_arg_matches(const message_arg_t& entry, const unit::unit_t& user, const use_t& use,
                         data::skill_record_t row) {
  bool subject = false;
  if (entry.subject_id >= 0 && entry.subject_id < kRaceSubjectEnd)
    subject = entry.subject_id == user.race_id();
  else if (data::id_kind(entry.subject_id) == kUnitSubjectKind)
    subject = static_cast<uint32_t>(entry.subject_id) == static_cast<uint32_t>(user.id());
  if (!subject) return false;
  if (data::is_item_id(entry.use_id)) return entry.use_id == use.item_id;
  if (data::id_kind(entry.use_id) == data::kind_skill) return row && entry.use_id == row.id();
  return false;
}

bool message_t::before_compute(participant_list_t&) {
  const int32_t id = row.int_param(0);
  if (id == 0 || !user || !user->unit_ptr || !act) return false;
  unit::unit_t& unit = *user->unit_ptr;
  battle::message_t message(id, 0);
  // Stands in when the kind has no use, so that matching still has a use_t to refer to.
  const use_t no_use;
  const use_t& current = use ? *use : no_use;
  // Matching entries leave the registry here, even if the finished line turns out empty and is not
  // logged.
  message_registry().fill(
      message, [&](const message_arg_t& entry) { return message_arg_matches(entry, unit, current, row); });
  act::text_t line = to_string_t(unit::coloured_name(message, unit).str());
  if (!line.empty()) act->push_show_log<5>(std::move(line));
  return true;
}

kind_ptr make_message_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                           data::skill_record_t item) {
  return std::make_unique<message_t>(act, user, use, row, item);
}

}  // namespace plovik::battle::logic
