#include <set>
#include <vector>

#include "battle/interface/actor/actor.h"
#include "battle/interface/screen/implement.h"

namespace plovik::Interface {

void implement_t::mark_units(const std::set<unit_id_t>&) {}
void implement_t::reset_markers(const std::set<unit_id_t>&) {}
void implement_t::update_markers() {}
void implement_t::refresh_markers(const std::set<unit_id_t>&) {}
const std::vector<pdlValue>& implement_t::revealed_array() { return revealed_values; }
std::set<unit_id_t> implement_t::restore_revealed(const pdlValue&) { return {}; }
void implement_t::reveal(unit_id_t) {}
void implement_t::conceal(unit_id_t) {}
void implement_t::apply_field_markers() {}

}  // namespace plovik::Interface
