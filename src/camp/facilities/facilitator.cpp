#include "camp/facilities/facilitator.h"

#include "camp/balloons/balloon_viewer.h"
#include "plib/pre_shared.h"
#include "widget/draw_helpers.h"

namespace plovik::camp {

// Frames made from now on blur what lies behind them, for the rest of the run.
facilitator_t::facilitator_t() { widget::frame_blur_switch() = true; }
facilitator_t::~facilitator_t() = default;

std::shared_ptr<status_viewer_t> facilitator_t::make_status_viewer(system_t&) { return nullptr; }
std::shared_ptr<base_viewer_t> facilitator_t::make_money_viewer(system_t&) { return nullptr; }
std::shared_ptr<balloon_viewer_t> facilitator_t::make_balloon_viewer(system_t& system) {
  return pre_shared::make_pre_shared<balloon_viewer_t>(system);
}
bool facilitator_t::show_help_balloons() { return true; }

underfoot_t* command_facilitator_t::underfoot_lists() { return nullptr; }
void command_facilitator_t::clear_underfoot() {}

}  // namespace plovik::camp
