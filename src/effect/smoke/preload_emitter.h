// The base of the gathering, smoke and explosion emitters: a tick emitter in
// pass 16, registered when made, that keeps its textures loaded while it
// lives (the one destructor releases them). They draw nothing themselves:
// their items are drawn by the managers of their passes.
#pragma once

#include <initializer_list>

#include "effect/resources/effect_assets.h"
#include "effect/shapes/tick_emitter.h"

namespace efEffect {

class CPreloadEmitter : public CTickEmitter {
 public:
  EffectAssets assets;

 protected:
  CPreloadEmitter(double interval, double end_time, std::initializer_list<const char*> textures);
};

}  // namespace efEffect
