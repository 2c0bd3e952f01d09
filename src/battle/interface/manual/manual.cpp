/*
 * Joins a click wait, whose decide test also accepts F2, to a drawer that puts the guide in the
 * core's draw list.
 */
#include "battle/interface/manual/manual.h"

#include <cmath>
#include <utility>

#include "core/core.h"

namespace plovik::Interface {

// Shown at once and never stepped: the panel's guide stays opaque.
manual_t::drawer_t::drawer_t() : manual_draw_t(std::nanf(""), 0.0) {
  priority = kDrawPriority;
  depth = 1.0f;
}

// The base's draw takes no argument and is hidden by this override, so it is called by its
// qualified name.
void manual_t::drawer_t::draw(const draw::state_t&) { manual_draw_t::draw(); }

manual_t::manual_t(const std::shared_ptr<manual_t>& self, core::core_t& core, std::function<void()> on_end)
    : click_wait_t(self, core, std::move(on_end), nullptr, kNoLimit), drawer(std::make_shared<drawer_t>()) {
  core.draws->add(drawer);
}

manual_t::~manual_t() = default;

bool manual_t::decide_pressed() { return click_wait_t::decide_pressed() || key_newly_pressed(kF2); }

}  // namespace plovik::Interface
