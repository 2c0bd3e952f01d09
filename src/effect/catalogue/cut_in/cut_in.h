// The portrait cut-in: a character's picture over the whole screen during a
// battle skill. Most pictures sit centred until the battle screen ends them;
// picture 10 sweeps across the screen with a trail of fading afterimages,
// two scrolling frame bands and a flash, whitening as it leaves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "effect/base/effect.h"
#include "effect/resources/effect_assets.h"
#include "effect/shapes/held_item.h"
#include "effect/tween/tween_types.h"
#include "platform/d3dx9/d3dx9math.h"

class D3DTexture;

// The picture's name in the picture folder: "effect\cutin07a" for picture 7
// with variant 0, "effect\cut1000" for picture 1000 without one (a negative
// variant).
std::string CutInPictureName(int32_t picture, int32_t variant);

// The colours of one image of the trail: `entry` 0 is the newest of `count`
// (older ones are drawn at 40 %), faded out as the whiteness w passes 0.5.
// `white` is the additive overlay's colour, 0 when w is not above 0.
struct cut_in_shade_t {
  uint32_t colour;
  uint32_t white;
};
cut_in_shade_t CutInShade(int32_t entry, int32_t count, float whiteness, float visibility);

namespace efEffect {

// One keyframe of the sweep and the phase that leaves it: its duration, the
// easing towards the next keyframe (none on the last), where the picture is
// and how white.
struct cut_in_key_t {
  double duration;
  EaseFunc ease;
  D3DXVECTOR3 position;
  float whiteness;
};

class CCutIn : public CEffect {
 public:
  static constexpr int32_t kTrail = 10;
  static constexpr double kTrailInterval = 1.0 / 15.0;
  static constexpr int32_t kSweepPicture = 10;
  static constexpr int32_t kPass = 8;

  // Appended at the end of the effect table. Every picture but 10 never ends
  // by itself (it is marked endless): whoever asks for one ends it.
  CCutIn(int32_t picture, int32_t variant, float visibility, const float position[3], const float size[2],
         bool mirror, bool sound);
  ~CCutIn() override;

  bool Update(double step) override;
  bool Draw() override;

  float screen_scale;
  float size_factor[2] = {1.0f, 1.0f};
  float offset_factor[2] = {0.0f, 0.0f};
  float visibility;
  bool mirror;
  EffectAssets assets;
  D3DTexture* portrait = nullptr;
  held_item_t planes[2];
  // Entry 0 is the current position (pixels from the viewport's centre) and
  // size pair; older ones follow.
  D3DXVECTOR3 positions[kTrail];
  float sizes[kTrail][2];
  float whiteness = 0.0f;
  float depth_value = 5.0f;
  std::vector<cut_in_key_t> keys;

 private:
  void SetUpSweep();
  // False once the last phase is over.
  bool FollowKeys();
  void DrawTrail(float left_offset, float top_offset) const;
};

}  // namespace efEffect

// The factory's builders: picture 10, picture 20 and picture N, each without
// a variant at size 1 with the plain sound; picture N with a variant, a size,
// a mirror sign (negative mirrors) and the sound flag; picture N with variant
// "a". The last two make a spawn group.
CEffect* SpawnCutIn10();
CEffect* SpawnCutIn20();
CEffect* SpawnCutInNumber(int32_t picture);
CEffect* SpawnCutInVariant(int32_t picture, int32_t variant, float size, int32_t mirror_sign, int32_t sound);
CEffect* SpawnCutInA(int32_t picture, float size, int32_t mirror_sign);
