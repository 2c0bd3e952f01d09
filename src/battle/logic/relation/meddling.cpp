// The meddling stack: weak references, expired ones popped from the top
// before every use.
#include "battle/logic/relation/meddling.h"

#include <vector>

namespace plovik::battle::logic {
namespace meddling_local {

// Keeps one shared stack of weak references, so an entry counts only while some caller holds the
// shared_ptr it was handed. The three public functions first pop expired entries off the top, then
// search the stack, push onto it or read its top. Dropping the pointer returned by a push ends
// that treatment at once.
std::vector<std::weak_ptr<meddling_t>>& stack() {
  static std::vector<std::weak_ptr<meddling_t>> entries;
  return entries;
}

void pop_expired() {
  auto& entries = stack();
  while (!entries.empty() && entries.back().expired()) entries.pop_back();
}

std::shared_ptr<meddling_t> push(IS_MEDDLING_UNIT::TREATMENT treatment, std::deque<stratum::grid_no> cells) {
  auto entry = std::make_shared<meddling_t>();
  entry->treatment = treatment;
  entry->cells = std::move(cells);
  stack().push_back(entry);
  return entry;
}

}  // namespace meddling_local
using namespace meddling_local;

std::shared_ptr<meddling_t> meddling_scope() {
  pop_expired();
  auto& entries = stack();
  // Entries that expired beneath a live one are still in the list, so each needs its own lock. An
  // older scope is reused even when queued entries lie above it.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (auto live = it->lock(); live && live->treatment == IS_MEDDLING_UNIT::kScope) return live;
  return push(IS_MEDDLING_UNIT::kScope, {});
}

std::shared_ptr<meddling_t> push_meddling(std::deque<stratum::grid_no> cells) {
  pop_expired();
  return push(IS_MEDDLING_UNIT::kQueued, std::move(cells));
}

std::shared_ptr<meddling_t> current_meddling() {
  pop_expired();
  auto& entries = stack();
  if (!entries.empty())
    if (auto live = entries.back().lock()) return live;
  static const auto none = std::make_shared<meddling_t>();
  return none;
}

}  // namespace plovik::battle::logic
