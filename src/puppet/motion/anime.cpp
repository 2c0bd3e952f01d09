/*
 * Builds and destroys anime_inf_t where the event header is included.
 */
#include "puppet/motion/anime.h"

#include "puppet/events/event.h"

namespace plovik::puppet {

anime_inf_t::anime_inf_t() = default;
anime_inf_t::~anime_inf_t() = default;

}  // namespace plovik::puppet
