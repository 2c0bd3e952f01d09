#include "effect/catalogue/status_bursts/status_bursts.h"

#include <cmath>
#include <new>
#include <span>

#include "effect/catalogue/bat_status/bat_status.h"
#include "effect/catalogue/fatal_hit/fatal_hit.h"
#include "effect/catalogue/fire/burn_smoke.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/concentrate.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace status_bursts_local {

namespace draw = efEffect::smoke_random;

constexpr float kPi = 3.1415927f;

void PlayAll(std::span<const char* const> sounds, double delay) {
  for (const char* sound : sounds) PlaySoundEffect(sound, 100, delay);
}

// The black smoke's poison cloud in pass 2 and the violet one in pass 5.
void DarkPoisonPair(const D3DXVECTOR3& position, float size, double delay) {
  const struct {
    uint32_t smoke, bubble;
    int32_t pass;
  } clouds[] = {{0xA0000000u, 0x78000000u, 2}, {0xA0643296u, 0x78643296u, 5}};
  for (const auto& c : clouds)
    if (auto* cloud = new (std::nothrow)
            efEffect::CBatPoison(position, size / 3.0f, 0.6f, c.smoke, c.bubble, c.pass))
      cloud->elapsed = -delay;
}

CBillboard* Glow(const char* texture, const D3DXVECTOR3& position, float size, uint32_t colour, int32_t pass,
                 double lifetime, double delay) {
  const float at[3] = {position.x, position.y, position.z};
  CBillboard* glow = SpawnBillboard(texture, at, size, colour, pass, lifetime);
  if (glow) glow->elapsed = -delay;
  return glow;
}

constexpr const char* kHelixSounds[] = {"ef807z", "ef063", "ef064", "ef098", "ef103"};
constexpr const char* kThunderSounds[] = {"ef153", "ef098"};

}  // namespace status_bursts_local

using namespace status_bursts_local;

void SpawnBatThunderBall(const D3DXVECTOR3& position, float size) {
  new (std::nothrow) CThunderBall(position, 1, 0.5, 1.1f * size + 7.0f, 0.7f);
  PlayAll(kThunderSounds, 0.0);
}

void SpawnBatThunderBurst(const D3DXVECTOR3& position, float size) {
  SpawnFatalHit(position, 0xC8969632u, size, 0xC8969632u);
  SpawnBatThunderBall(position, size);
}

void SpawnSpiderWebBurst(const D3DXVECTOR3& position, float size) {
  for (int i = 0; i < 5; ++i) {
    BillboardParams params = ItemParams(position, 0.0f, 0.0f, 0x64FFFFFFu);
    params.rotation = draw::kTwoPi * draw::R() - kPi;
    a_billboard(0.7, params, 5)
        .texture("s_spiderweb")
        .size_to(EaseSqrt, [&] { return (0.40000004f * draw::R() + 0.8f) * 1.5f * size; })
        .envelope(0.0f, 0.8f)
        .depth(false)
        .delay(0.07 * i)
        .then([&](CBillboard&) {
          if (i % 2 == 0) PlaySoundEffect("ef044", 100, 0.07 * i);
        });
  }
  PlaySoundEffect("ef048", 100, 0.0);
}

void SpawnWebTrap(const D3DXVECTOR3& position, float size) {
  for (const double delay : {0.0, 0.08}) Glow("circle_11", position, 2.0f * size, 0x6487CDEBu, 5, 0.4, delay);
  Glow("s_spiderweb", position, 8.0f * size, 0x28FFFFFFu, 5, 0.6, 0.0);
  new (std::nothrow) efEffect::CConcentrate(position, 0x786464C8u, 5, 0.15, 0.005, 8.0f * size, 0.2f);
  SpawnSpiderWebBurst(position, size);
}

void SpawnDarkHelix(const D3DXVECTOR3& position, float size, float radius, float span, double duration) {
  const D3DXMATRIX turn = status_bursts::ViewFacingTurn();
  for (int i = 0; i < 200; ++i) {
    const float f = static_cast<float>(i) / 200.0f;
    const D3DXVECTOR3 flat(std::sin(f * span) * radius * (1.0f - f), 0.0f,
                           std::cos(f * span) * radius * (1.0f - f));
    D3DXVECTOR3 o;
    D3DXVec3TransformNormal(&o, &flat, &turn);
    const float h = (0.40000004f * draw::R() + 0.8f) * size / 3.0f;
    const double start = -f * duration;
    for (const D3DXVECTOR3& at : {position + o, position - o})
      SpawnBurnSmoke(nullptr, false, 5.0f, 2, 0.6, start, at, 0xC8000000u, h);
    for (const D3DXVECTOR3& at : {position + o, position - o})
      SpawnBurnSmoke(nullptr, false, 5.0f, 5, 0.6, start, at, 0x78643296u, 1.2f * h);
  }
  DarkPoisonPair(position, size, duration);
}

void SpawnDarkHelixSmall(const D3DXVECTOR3& position, float size) {
  constexpr double kDuration = 0.9;
  SpawnDarkHelix(position, size, 4.0f * size, 2.0f * kPi, kDuration);
  PlaySoundEffect("ef077c", 100, 0.0);
  PlayAll(kHelixSounds, kDuration);
}

void SpawnDarkHelixLarge(const D3DXVECTOR3& position, float size) {
  constexpr double kDuration = 1.3;
  SpawnDarkHelix(position, size, 6.0f * size, 4.0f * kPi, kDuration);
  Glow("circle_04", position, 4.0f * size, 0xA0F0F0F0u, 6, 0.4, kDuration);
  for (int i = 0; i < 6; ++i) {
    Glow("circle_11", position, 3.0f * size, 0xA0C8C8C8u, 6, 0.6, kDuration + 0.1 * i);
    Glow("circle_11", position, 3.0f * size, 0xA0643296u, 2, 0.6, kDuration + 0.1 * i);
  }
  PlaySoundEffect("ef077c", 100, 0.0);
  PlayAll(kHelixSounds, kDuration);
}

void SpawnBatDarkPoison(const D3DXVECTOR3& position, float size) {
  DarkPoisonPair(position, size, 0.0);
  PlayAll(kHelixSounds, 0.0);
}
