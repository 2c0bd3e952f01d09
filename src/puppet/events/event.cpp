#include "puppet/events/event.h"

namespace plovik::puppet {

void sound_t::fire(puppet_t* /*owner*/, implement_t& /*body*/) const {}
void callback_t::fire(puppet_t* /*owner*/, implement_t& /*body*/) const {}
void smoke_t::fire(puppet_t* /*owner*/, implement_t& /*body*/) const {}

}  // namespace plovik::puppet
