// The cockpit's log operations: every logged line goes to the history (for
// the scroll-back list) and to the scrolling log.
#include <string>
#include <string_view>
#include <utility>

#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/logs/dynamic_log.h"
#include "battle/interface/logs/stable_log.h"
#include "plib/pre_shared.h"
#include "plib/text_encoding.h"

namespace plovik::Interface {

void cockpit_t::add_log_line(const std::string& text, std::weak_ptr<void> owner) {
  const std::string_view trimmed = TrimCp932Whitespace(text);
  // An empty line only keeps a place for a live owner.
  if (trimmed.empty() && owner.expired()) return;

  const std::string* pooled = nullptr;
  if (!trimmed.empty()) {
    pooled = &*text_pool.emplace(trimmed).first;
    history.push_back(pooled);
  }
  if (!core) return;

  std::shared_ptr<dynamic_log_t> log = dynamic_log.lock();
  if (!log) {
    log = pre_shared::make_pre_shared<dynamic_log_t>(*core);
    // A log made while the display is hidden starts hidden.
    if (!shown) hide_tokens.push_back(log->hide_token());
    dynamic_log = log;
  }
  log->add_line(pooled ? *pooled : std::string(), std::move(owner));
}

std::weak_ptr<stable_log_t> cockpit_t::open_stable_log(int32_t start, std::function<void()> on_close) {
  if (history.empty() || !core) return {};
  return pre_shared::make_pre_shared<stable_log_t>(*core, start, std::move(on_close), history);
}

}  // namespace plovik::Interface
