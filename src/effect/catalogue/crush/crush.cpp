/*
 * Raises a model out of the ground, breaks it and fades it away, with flame crowns at the start
 * and two bursts of embers on the way. The constructor spawns the ground light and the crowns, but
 * the model comes from a separate bind call that must succeed before the first update, because an
 * update without a model ends the effect. Updating handles the opening sounds, the animation time
 * and the release; drawing places the model and also fires the bursts, since that is where the
 * rise and break moments are checked. The break flag set while drawing is what lets the animation
 * time start.
 */
#include "effect/catalogue/crush/crush.h"

#include <algorithm>
#include <cmath>

#include "effect/catalogue/special_fire/fire_impact.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/render/state_scopes.h"
#include "effect/resources/effect_model.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "effect/tween/random_points.h"
#include "effect/tween/tweens.h"
#include "framework/graphics/xobject/d3d_object.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

namespace {

constexpr uint32_t kCrownColour = 0x64C85032u;
constexpr double kCrownLife = 1.5;
const D3DXVECTOR3 kGravity(0.0f, -30.0f, 0.0f);

// A spreading flame crown: an "effect09" ring whose clear top row widens
// from 1.3 + i / 15 while it flattens and turns.
void Crown(const D3DXVECTOR3& at, float width, int i) {
  const float psi = draw::kTwoPi * draw::R();
  // The starting height drops with i: 9, 7.2 and 5.4 widths for the three crowns. Each sinks to
  // half of that while it spreads from nothing to 3 widths, and the later, lower ones flare a
  // little more.
  const float o = static_cast<float>(5 - i) / 5.0f * 9.0f * width;
  const MeshRecipe ring{MeshKind::ring, 12, 1, 1.3f + static_cast<float>(i) / 15.0f, 1.0f, "effect09", 5,
                        nullptr,        0,  1, 0,    nullptr,                           0};
  const EffectModelParams params{{at.x, at.y, at.z},
                                 {0.0f, o, 0.0f},
                                 psi,
                                 WithAlpha(kCrownColour, 0),  // the top edge starts clear
                                 kCrownColour,
                                 {0.0f, 0.0f, 4.0f, 1.0f}};
  MeshChannels channels;
  channels.scale.set(TweenVec3, EaseRoot4);
  channels.scale.a[0] = 3.0f * width;
  channels.scale.a[1] = 0.5f * o;
  channels.scale.a[2] = 3.0f * width;
  channels.rotation.set(TweenFloat, EaseLinear);
  channels.rotation.a[0] = psi + draw::kTwoPi / 40.0f;
  channels.opacity.set(TweenEnvelope, EaseSquare);
  channels.opacity.a[0] = 0.2f;
  channels.opacity.b[0] = 0.6f;
  SpawnMeshEffect(ring, params, kCrownLife, channels);
}

// An ember's size, colour word and lifetime, drawn in that order.
struct ember_draws_t {
  float size;
  uint32_t alpha;
  double lifetime;
  // Filled one statement at a time so that the draw order holds. The alpha lies between 140 and
  // 254.
  static ember_draws_t take(float width) {
    ember_draws_t e{};
    e.size = (0.15f + 0.35f * draw::R()) * width;
    e.alpha = 140u + draw::W() % 115u;
    e.lifetime = 0.8 + 0.4 * draw::T();
    return e;
  }
};

}  // namespace

// The spin is drawn once and kept, so the model faces the same way in each frame. It is drawn
// before the crowns take their start angles.
CCrush::CCrush(const D3DXVECTOR3& at, const D3DXVECTOR3& v, uint32_t)
    : CEffect(0), position(at), scale(v), spin(draw::kTwoPi * draw::R()), rise_depth(-2.0f * v.y) {
  Register(kRegisterFreeSlot);
  const D3DXVECTOR3 ground(at.x, at.y + 1.0f, at.z);
  const float g[3] = {ground.x, ground.y, ground.z};
  SpawnPrimitiveRoot4("circle_18", g, 5.0f * v.x, 0xF0C86432u, 5, kCrownLife);
  for (int i = 0; i < 3; ++i) Crown(ground, v.x, i);
}

CCrush::~CCrush() { ReleaseModel(); }

// Lets go of a model bound earlier before loading, so a second call does not leave the first one
// held.
bool CCrush::BindModel(const char* name) {
  ReleaseModel();
  return LoadEffectModel(&model, name, name);
}

void CCrush::ReleaseModel() { release_model_ref(&model); }

int32_t CCrush::ModelAlpha(double t) {
  if (!(t >= kFade)) return 255;
  // Falls from 1 to 0 over half a second after kFade: a quarter of a second in, the alpha is 127.
  // The clamp holds it at 0 from then on.
  const double k = std::clamp(1.0 - 2.0 * (t - kFade), 0.0, 1.0);
  return static_cast<int32_t>(255.0 * k);
}

bool CCrush::Update(double step) {
  // True only in the update that crosses 0.01 s, so the sounds play once. It relies on elapsed
  // already including this step.
  if (elapsed >= 0.01 && elapsed - step < 0.01) {
    PlaySoundEffect("ef073", 100, 0);
    PlaySoundEffect("ef060", 100, 0);
  }
  // Where pass 0 is not drawn the model would never be released.
  if (elapsed >= kGone) ReleaseModel();
  if (model && broken) animation_time += step;
  return model != nullptr;
}

void CCrush::PlaceModel() {
  const double c = std::min(elapsed / kRise, 1.0);
  // Squaring c makes the rise start slowly and gain speed. The depth goes from 2 × scale.y at the
  // start to 1.5 × scale.y halfway and 0 at kRise, where the model rests 0.6 × scale.y below the
  // position.
  const float sink = rise_depth * static_cast<float>(1.0 - c * c);
  model->position = D3DXVECTOR3(position.x, position.y - 0.6f * scale.y + sink, position.z);
  model->scale = 1.2f * scale;
  model->rotation = D3DXVECTOR3(0.0f, spin, 0.0f);
  model->flags |= kObjectWorldDirty;
}

void CCrush::FirstBurst() {
  const float width = scale.x;
  for (int i = 0; i < kFirstEmbers; ++i) {
    const float a = draw::R() * width;
    const float theta = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 q(position.x + a * std::cos(theta), position.y + 1.0f, position.z + a * std::sin(theta));
    const ember_draws_t e = ember_draws_t::take(width);
    const float phi = draw::kTwoPi * draw::R();
    // Pushes the start 1.6 widths from a random point of the disc, so an ember can begin up to 2.6
    // widths from the centre.
    const D3DXVECTOR3 from = q + 1.6f * width * D3DXVECTOR3(std::cos(phi), 0.0f, std::sin(phi));
    AnEmber(from, e.size, e.alpha, e.lifetime)
        .fly(
            EaseLinear,
            [width] {
              const D3DXVECTOR3 d = RandomPointInShell(0.4f, 1.8f);
              const float u = 1.0f + draw::R();
              // The throw grows with the width but gravity does not, so a wider crush flings its
              // embers higher in proportion.
              const float up = 6.0f + 6.0f * draw::R();
              return width * D3DXVECTOR3(d.x * u, up + d.y, d.z * u);
            },
            kGravity);
  }
}

void CCrush::BreakBurst() {
  const float width = scale.x;
  const float g[3] = {position.x, position.y + 1.0f, position.z};
  SpawnPrimitiveRoot4("circle_11", g, 8.0f * width, 0xC8C86432u, 5, 0.7);
  for (int i = 0; i < kBreakEmbers; ++i) {
    const float w = draw::R() * width;
    const float theta = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 q(position.x + w * std::cos(theta), position.y + 1.0f, position.z + w * std::sin(theta));
    const ember_draws_t e = ember_draws_t::take(width);
    AnEmber(q, e.size, e.alpha, e.lifetime)
        .fly(
            EaseLinear,
            [width] {
              // A random point 0.4 to 1.8 from the origin, drawn as a radius and two angles. Only
              // the horizontal part is stretched by m. The upward part is at least 8 - 1.8 = 6.2
              // widths, so no ember starts downward.
              const float reach = 1.8f - 1.4f * draw::R();
              const float theta2 = draw::kTwoPi * draw::R();
              const float phi2 = draw::kTwoPi * draw::R();
              const float m = 1.0f + draw::R();
              const float up = 8.0f + 8.0f * draw::R();
              return width * D3DXVECTOR3(reach * std::cos(phi2) * std::cos(theta2) * m,
                                         up + reach * std::sin(theta2),
                                         reach * std::sin(phi2) * std::cos(theta2) * m);
            },
            kGravity);
  }
  PlaySoundEffect("ef060", 100, 0);
  PlaySoundEffect("ef061", 100, 0);
}

void CCrush::RenderModel() {
  // The animation is set back to 0 at each draw and then given the whole time since the break, not
  // just the last step. Until the break it holds its first pose.
  if (model->controller) model->SetAnimation(0, 0.0);
  model->Update(broken ? animation_time : 0.0);
  int32_t alpha = ModelAlpha(elapsed);
  model->EnumFrames(model->frame_root, SetMeshAlphaCallback, &alpha);
  if (elapsed < kFade) {
    model->Render();
    return;
  }
  // The scopes are named locals so that the blend states last until the function returns and cover
  // the Render call below. Depth writes are off so that the fading model does not hide what is
  // drawn behind it later.
  RenderStateScope blend(D3DRS_ALPHABLENDENABLE, TRUE);
  RenderStateScope test(D3DRS_ALPHATESTENABLE, FALSE);
  RenderStateScope source(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  RenderStateScope destination(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  RenderStateScope depth_writes(D3DRS_ZWRITEENABLE, FALSE);
  model->Render();
}

bool CCrush::Draw() {
  if (elapsed >= kGone) {
    ReleaseModel();
    return false;
  }
  if (!model) return false;
  PlaceModel();
  // Each flag makes its burst happen once. The two checks are independent, so a long step that
  // passes both kRise and kBreak still fires both, in order.
  if (!burst && elapsed >= kRise) {
    burst = true;
    FirstBurst();
  }
  if (!broken && elapsed >= kBreak) {
    broken = true;
    BreakBurst();
  }
  RenderModel();
  return true;
}

}  // namespace efEffect
