// What the ground flame and ground fire tests share: the catalogue fixture
// with the flame pictures and sounds, and the stepping of an effect that its
// creator owns instead of the table.
#pragma once

#include "../combo/glow_fixture.h"
#include "effect/base/effect.h"

namespace flames_test {

class held_fixture_t : public glow_test::glow_fixture_t {
 protected:
  // Steps an effect its owner holds, as the frame steps the table's.
  static bool step(CEffect& effect, double dt) {
    effect.elapsed += dt;
    return effect.Update(dt);
  }
};

}  // namespace flames_test
