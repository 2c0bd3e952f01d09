/*
 * Passes the ageing of residua straight on to the body.
 */
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"

namespace plovik::Interface {

void screen_t::age_residua() { body_ptr_->age_residua(); }

}  // namespace plovik::Interface
