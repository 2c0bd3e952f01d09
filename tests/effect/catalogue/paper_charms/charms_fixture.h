// What the paper charm and curse rain tests share: the charm seals' fixture
// (catalogue, pictures, sounds) with the further pictures these effects name
// mounted, and a request with a second position.
#pragma once

#include <gtest/gtest.h>

#include "../charm_seals/seals_fixture.h"
#include "effect/factory/effect_request.h"
#include "support/effect_pictures.h"

namespace charms_test {

class charms_fixture_t : public seals_test::seals_fixture_t {
 protected:
  void SetUp() override {
    seals_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(
        home_.path() / "charms.pak", {"ball_05", "heart_01", "hit2", "effect01", "circle_04"}));
  }
  static EffectRequest request_of(int32_t id, const D3DXVECTOR3& at, const D3DXVECTOR3& second, float size) {
    EffectRequest r = seals_fixture_t::request_of(id, at, size);
    r.second_position[0] = second.x;
    r.second_position[1] = second.y;
    r.second_position[2] = second.z;
    return r;
  }
  size_t played(const char* name) const {
    size_t n = 0;
    for (const auto& play : sounds.plays()) n += play.name == name;
    return n;
  }
};

}  // namespace charms_test
