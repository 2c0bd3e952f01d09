#include "battle/interface/hug/hug.h"

namespace plovik::Interface {

actor_t::hug_t::hug_t(const std::shared_ptr<hug_t>& self, core::core_t*, actor_t& target, actor_t& hugger,
                      bool)
    : enable_pre_shared_from_this(self), target(&target), hugger(&hugger) {}
actor_t::hug_t::~hug_t() = default;
void actor_t::hug_t::end_gently() {}
void actor_t::hug_t::end_at_once() {}

void actor_t::begin_hug(actor_t&, bool) {}
void actor_t::end_hug() {}
void actor_t::restart_hug(actor_t&) {}
bool actor_t::is_held_by_hug() const { return false; }

}  // namespace plovik::Interface
