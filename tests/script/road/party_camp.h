// The camp the sample scene opens once its party is ready: road tests on
// their way elsewhere leave it at once.
#pragma once

#include <memory>

#include "camp/camp_entry.h"
#include "camp/facilities.h"
#include "camp/menu_node.h"
#include "camp/node.h"
#include "camp/system.h"
#include "core/nodes.h"

namespace sample_road {

// Closes the party's camp when it stands with a menu; true when it did.
inline bool leave_party_camp() {
  plovik::camp::system_t* running = plovik::camp::running_system();
  if (!running || !dynamic_cast<plovik::camp::camp_t*>(running->facilitator.get())) return false;
  const auto& stack = plovik::camp::camp_menu_stack();
  const std::shared_ptr<plovik::camp::menu_node_t> top = stack.empty() ? nullptr : stack.back().lock();
  if (!top) return false;
  plovik::inputter::state_t input;
  input.accept_input = true;
  top->close(input, plovik::camp::kCloseCamp);
  return true;
}

}  // namespace sample_road
