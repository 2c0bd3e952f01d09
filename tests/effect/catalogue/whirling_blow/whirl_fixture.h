// The catalogue fixture with the pictures of the whirling blows, rock bursts
// and hit flurries mounted as well, delayed sounds parked in the effect
// table, and lookups of the traced items.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../status/status_fixture.h"
#include "effect/sound/sound_effect.h"

namespace whirl_test {

class whirl_fixture_t : public status_test::catalogue_fixture_t {
 protected:
  void SetUp() override {
    catalogue_fixture_t::SetUp();
    InstallDelayedSounds();
    const std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
    std::vector<uint8_t> png;
    ASSERT_TRUE(test_support::encode_png(pixels.data(), 4, 4, &png));
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name :
         {"hit2", "stone_01", "spark_ball", "ball_03", "shine_00", "heart_01", "circle_04", "effect01"})
      files.emplace_back(std::string("bmp\\effect\\") + name + ".png", std::string(png.begin(), png.end()));
    ASSERT_TRUE(test_support::mount_pak(home_.path() / "whirl.pak", files));
  }

  // A fresh start for `id` (which must be live): no effects, a frame so
  // that the sounds of earlier requests are free again, an empty trace;
  // then the factory's effect for `request`.
  void fresh_request(EffectRequest request, int32_t id) {
    ASSERT_TRUE(EffectIdLive(id)) << id;
    ClearEffects();
    frames.step(0.1);
    trace.clear();
    request.effect_id = id;
    DropEffectResult(CreateEffect(request));
  }

  // The traced items showing `name`, in order.
  std::vector<test_support::traced_item_t> showing(const char* name) {
    std::vector<test_support::traced_item_t> found;
    for (const auto& item : trace.items())
      if (picture(item) == name) found.push_back(item);
    return found;
  }
  static D3DXVECTOR3 start(const test_support::traced_item_t& item) {
    return D3DXVECTOR3(item.params.position[0], item.params.position[1], item.params.position[2]);
  }
  // Where a position tween ends.
  static D3DXVECTOR3 end(const test_support::traced_item_t& item) {
    return D3DXVECTOR3(item.position.a[0], item.position.a[1], item.position.a[2]);
  }
};

}  // namespace whirl_test
