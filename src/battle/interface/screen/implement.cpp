#include "battle/interface/screen/implement.h"

namespace plovik::Interface {

implement_t::implement_t(const std::shared_ptr<implement_t>& self, core::has_3d_t& layer, core::has_adv_t& adv,
                         stratum::stratum_t& floor, interface_t* facade)
    : enable_pre_shared_from_this(self),
      core(nullptr), layer(&layer), adv(&adv), floor(&floor), facade(facade) {}

implement_t::~implement_t() = default;

void implement_t::advance(const inputter::state_t&) {}

std::shared_ptr<actor_t> implement_t::find_actor(unit_id_t) { return {}; }

}  // namespace plovik::Interface
