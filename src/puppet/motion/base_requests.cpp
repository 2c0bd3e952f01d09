/*
 * Stores both request handles in the body, because the motion queue watches requests only weakly;
 * "BASIC" ranks one below "STAND".
 */
#include "puppet/motion/base_requests.h"

#include "puppet/body/implement.h"
#include "puppet/motion/anime.h"

namespace plovik::puppet {

void request_base_motions(implement_t& body) {
  body.basic_request = body.anime_part("BASIC", kBasicPriority, true);
  body.stand_request = body.anime_part("STAND", kStandPriority, true);
}

}  // namespace plovik::puppet
