#include "battle/interface/commands/waits.h"

namespace plovik::Interface {

void wait_time_t::advance(const inputter::state_t&) {}
void wait_watch_t::advance(const inputter::state_t&) {}
void wait_adv_t::advance(const inputter::state_t&) {}

wait_drive_t::wait_drive_t(implement_t* body, std::function<void()> function)
    : body(body), function(std::move(function)) {}
void wait_drive_t::advance(const inputter::state_t&) {}

}  // namespace plovik::Interface
