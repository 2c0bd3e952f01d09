#include "camp/facilitator.h"

namespace plovik::camp {

facilitator_t::~facilitator_t() = default;

std::shared_ptr<status_viewer_t> facilitator_t::make_status_viewer(system_t&) { return nullptr; }
std::shared_ptr<base_viewer_t> facilitator_t::make_money_viewer(system_t&) { return nullptr; }
// The balloon viewer comes with the viewers; until then a camp runs without.
std::shared_ptr<balloon_viewer_t> facilitator_t::make_balloon_viewer(system_t&) { return nullptr; }
bool facilitator_t::show_help_balloons() { return true; }

underfoot_t* command_facilitator_t::underfoot_lists() { return nullptr; }
void command_facilitator_t::clear_underfoot() {}

}  // namespace plovik::camp
