/*
 * Copies a layer request into a fresh EffectRequest, one field at a time.
 */
#include "effect/factory/layer_request.h"

EffectRequest EffectRequestOf(const plovik::core::layer3d::effect_request_t& r) {
  EffectRequest q;
  q.effect_id = r.id;
  q.start_time = r.delay;
  for (int i = 0; i < 3; ++i) {
    q.position[i] = r.position[i];
    q.second_position[i] = r.position2[i];
  }
  q.facing[0] = r.rotation;
  q.facing[1] = r.size2[0];
  q.facing[2] = r.size2[1];
  q.size = r.size;
  q.parameter1 = r.params[0];
  // Parameters 2 and 3 are wrapped as an integer word and a float word; parameter 1 is assigned
  // directly.
  q.parameter2 = effect_word_t::of_int(r.params[1]);
  q.parameter3 = effect_word_t::of_float(r.real_param);
  return q;
}
