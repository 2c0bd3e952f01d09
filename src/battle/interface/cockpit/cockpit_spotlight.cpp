// The cockpit's spotlight: one of a size key at a time, shown while any of
// its targets lives.
#include <memory>

#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/spotlight/scope.h"

namespace plovik::Interface {

void cockpit_t::scope(int32_t key, std::weak_ptr<void> target, bool immediate) {
  if (!core) return;
  std::shared_ptr<scope_t> shown = spotlight.lock();
  if (!shown || shown->key != key) {
    // Another key's spotlight fades out on its own once it has no target.
    if (shown) shown->targets.clear();
    shown = scope_t::make(core, implement, key, immediate);
    spotlight = shown;
  }
  if (shown) shown->targets.push_back(std::move(target));
}

}  // namespace plovik::Interface
