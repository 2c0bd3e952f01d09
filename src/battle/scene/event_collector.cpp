/*
 * Message variants become plain log strings the moment they are added, so later changes to the
 * object do not alter a collected line. Playing them empties the list and arms the wait flag, and
 * the pause request consumes that flag. The pause therefore has to be asked for after playing;
 * asking twice, or with nothing played, queues nothing.
 */
#include "battle/scene/event_collector.h"

#include <algorithm>

#include "battle/battle_screen.h"
#include "battle/unit/lower.h"
#include "core/driver/driver.h"
#include "data/battle/btText.h"
#include "plib/string_cast.h"

namespace plovik::battle {
namespace event_collector_local {

// The pause after an event's messages.
constexpr double kMessagePause = 0.5;

std::string log_text(const message_t& message) { return to_string_t(message.str()).to_std_string(); }

}  // namespace event_collector_local
using namespace event_collector_local;

void event_collector_t::add(int32_t id, unit::lower_t& object) {
  const int32_t variants = text_count(id);
  for (int32_t variant = 0; variant < variants; ++variant) {
    message_t message(id, variant);
    entries_.push_back(log_text(unit::lower_name(message, object)));
  }
}

void event_collector_t::add(int32_t id) {
  for (int32_t variant = 0, variants = text_count(id); variant < variants; ++variant)
    entries_.push_back(log_text(message_t(id, variant)));
}

void event_collector_t::add(const message_t& message) { entries_.push_back(log_text(message)); }

event_collector_t::node_ptr event_collector_t::play_after(const node_ptr& node) {
  node_ptr end = node;
  for (const std::string& line : entries_) {
    node_ptr logged = screen_->log_unless(line);
    // Only the first line can lack a predecessor; later ones hang from the line before, which
    // keeps the log order. With no lines collected, `node` comes back unchanged, null included.
    end = end ? driver::push(end, std::move(logged)) : driver::push(screen_->driver_b(), std::move(logged));
    wait_ = true;
  }
  entries_.clear();
  return end;
}

void event_collector_t::append_wait(const node_ptr& node) {
  if (!wait_) return;
  wait_ = false;
  node_ptr pause = screen_->wait_time(kMessagePause);
  if (node)
    driver::push(node, std::move(pause));
  else
    driver::push(screen_->driver_b(), std::move(pause));
}

}  // namespace plovik::battle
