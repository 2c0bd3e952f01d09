// The message kind (a log line naming the user and, when one was registered,
// the item that started the use) and the registry of message arguments. Its
// message_t is the rule kind, not the battle text's builder: a file that
// includes this header names the builder as battle::message_t, and is
// compiled on its own rather than in a batch (cmake/unity_alone.cmake).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "battle/logic/use/action_base.h"
#include "plib/basic_string.h"

namespace plovik::data {
class item_t;
}
namespace plovik::battle {
class message_t;
}

namespace plovik::battle::logic {

// One registered message argument.
struct message_arg_t {
  double registered = 0.0;  // seconds of the monotonic clock
  int32_t subject_id = 0;   // a race id, or a unit id whose top byte is 0x20
  int32_t use_id = 0;       // an item id (top byte 2 to 8) or a skill id (top byte 0x10)
  int32_t placeholder = 0;  // the placeholder kind it fills
  std::shared_ptr<const std::wstring> colour;
  std::shared_ptr<const string_t> text;
};

// The process-wide list of message arguments, in registration order. An
// entry leaves it when a message row consumes it, or when a message row
// finds it older than kLifetime seconds.
class message_registry_t {
 public:
  using clock_t = std::function<double()>;
  static constexpr double kLifetime = 30.0;

  // `clock` is the monotonic clock unless a test hands in its own.
  explicit message_registry_t(clock_t clock = {});

  void add(int32_t subject_id, int32_t use_id, const string_t& text);
  // Walks the list from its start: an entry older than kLifetime leaves
  // unused; each other entry `matches` accepts fills the first placeholder
  // of its kind in `message` and leaves.
  void fill(battle::message_t& message, const std::function<bool(const message_arg_t&)>& matches);
  std::vector<message_arg_t> entries() const;
  void clear();
  // Puts in another clock and answers the one it replaced.
  clock_t set_clock(clock_t clock);

 private:
  double now() const;

  mutable std::mutex lock_;
  clock_t clock_;
  std::vector<message_arg_t> entries_;
};

message_registry_t& message_registry();

// Called when an item is used in a battle from the camp's item menu: the
// item's display name, in the item colour, for the next message row of that
// subject and use. Nothing is registered for an item without a record.
void register_message_arg(int32_t subject_id, int32_t use_id, data::item_t& item);

// Whether the registered argument belongs to this use of the user's row.
bool message_arg_matches(const message_arg_t& entry, const unit::unit_t& user, const use_t& use,
                         data::skill_record_t row);

// Code 69: battle message +32 with the user's name and the registered arguments.
class message_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(participant_list_t& all) override;
};

}  // namespace plovik::battle::logic
