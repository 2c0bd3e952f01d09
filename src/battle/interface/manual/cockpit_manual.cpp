/*
 * Opens the guide panel; the weak reference handed back does not keep it alive and is empty
 * without a core.
 */
#include <utility>

#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/manual/manual.h"
#include "plib/pre_shared.h"

namespace plovik::Interface {

std::weak_ptr<manual_t> cockpit_t::open_manual(std::function<void()> on_end) {
  if (!core) return {};
  return pre_shared::make_pre_shared<manual_t>(*core, std::move(on_end));
}

}  // namespace plovik::Interface
