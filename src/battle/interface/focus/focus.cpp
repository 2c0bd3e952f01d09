#include "battle/interface/actor/actor.h"
#include "battle/interface/screen/implement.h"

namespace plovik::Interface {

void implement_t::set_focus(unit_id_t) {}
bool implement_t::camera_free() { return false; }
void implement_t::set_scope_target(unit_id_t) {}
D3DXVECTOR2 implement_t::scope_offset() { return {0, 0}; }
void implement_t::follow_focus() {}

}  // namespace plovik::Interface
