/*
 * Builds the ready-made uppercuts from fixed colours, speeds and passes, or from a request. Every
 * uppercut goes through one helper that allocates it and may return null; most callers drop the
 * pointer, since the effect registers itself. The enchanting forms make their uppercut first and
 * return the enchant.
 */
#include <new>

#include "effect/base/shared_values.h"
#include "effect/catalogue/combo/combo.h"
#include "effect/catalogue/heal/heal.h"
#include "effect/catalogue/smoke_puffs/smoke_puffs.h"
#include "effect/catalogue/uppercut/uppercut.h"
#include "effect/factory/effect_request.h"
#include "effect/recipes/item_builder.h"
#include "effect/recipes/variant_table.h"
#include "framework/sound/play_sound_effect.h"

namespace {

using efEffect::CUpper;

CUpper* uppercut(const D3DXVECTOR3& p, uint32_t colour, float speed, bool sounds, int32_t pass, float s) {
  return new (std::nothrow) CUpper(p, colour, speed, sounds, pass, s);
}

D3DXVECTOR3 request_point(const EffectRequest& r) {
  return D3DXVECTOR3(r.position[0], r.position[1], r.position[2]);
}

// Indexed by uppercut_request_colour_t, so the rows must keep the order of that enum: red, orange,
// purple, light green, blue.
constexpr variant_table_t<uint32_t, 5> kRequestColours{
    {{0xC8C83232u, 0xC8C86432u, 0xC8643296u, 0xC864F064u, 0xC83232C8u}}};

// The main and second colour of an enchanting uppercut by its type.
struct enchant_colours_t {
  int32_t type;
  uint32_t main;
  uint32_t second;
};
constexpr enchant_colours_t kEnchantTypes[] = {
    {1, 0xC8C86432u, 0x78C83232u},
    {4, 0xC8969632u, 0x78502814u},
    {5, 0xC8643296u, 0x7828143Cu},
    {7, 0xC86464C8u, 0x783232C8u},
};
// Its type 0 is not compared with anything; this row serves whatever type the table above lacks,
// such as 2, 3 or 6.
constexpr enchant_colours_t kEnchantOther{0, 0xC832C832u, 0x78145014u};

const enchant_colours_t& enchant_colours(int32_t type) {
  for (const auto& row : kEnchantTypes)
    if (row.type == type) return row;
  return kEnchantOther;
}

}  // namespace

void SpawnUppercutWhite(const D3DXVECTOR3& p, float s) { uppercut(p, 0xC8FFFFFFu, 1.0f, true, 5, s); }
void SpawnUppercutGreen(const D3DXVECTOR3& p, float s) { uppercut(p, 0xC832C832u, 1.0f, true, 5, s); }
void SpawnUppercutRedPass2(const D3DXVECTOR3& p, float s) { uppercut(p, 0xC8C83232u, 1.0f, true, 2, s); }

void SpawnUppercutPairSmoke(const D3DXVECTOR3& p, float s) {
  uppercut(p, 0xC8C83232u, 1.0f, false, 5, s);
  uppercut(p, 0xC8C85032u, 1.0f, true, 5, s);
  SpawnSmoke(p, 2.0f * s);
  SpawnSmoke(p, 2.0f * s);
}

void SpawnUppercutTriple(const D3DXVECTOR3& p, float s) {
  // Both colours of pair i start with a clock of -0.3 i, so the pairs begin at 0, 0.3 and 0.6 s.
  // The black one stays black because the palette is walked in pass 5 and this is pass 2.
  for (int i = 0; i < 3; ++i)
    for (const uint32_t colour : {0xC8000000u, 0xC8C85032u})
      if (CUpper* u = uppercut(p, colour, 1.0f, false, 2, s)) u->elapsed = -0.3 * i;
  PlaySoundEffect("ef026", 100, 0);
  PlaySoundEffect("ef098", 100, 0);
}

void SpawnRequestUppercut(uppercut_request_colour_t colour, const EffectRequest& r) {
  // A parameter that is not a number also compares unequal to 0 and makes nothing.
  if (r.parameter2.real() != 0.0f) return;
  uppercut(request_point(r), kRequestColours[colour], 1.0f, true, 5, r.size);
}

efEffect::CEffectEnchant* SpawnRequestUppercutEnchant(const EffectRequest& r) {
  const D3DXVECTOR3 p = request_point(r);
  const float k = r.parameter3.real();
  // A third parameter of 0 still gives an uppercut at speed 1, as the constructor replaces it, but
  // the enchant below then gets size 0.
  if (r.parameter2.real() == 0.0f) uppercut(p, 0xC8000000u, k, true, 5, r.size);
  return new (std::nothrow) efEffect::CEffectEnchant(k * r.size, p, 0x64000000u);
}

efEffect::CEffectEnchant* SpawnUppercutEnchant(const D3DXVECTOR3& p, int32_t type, float s) {
  const enchant_colours_t& colours = enchant_colours(type);
  // Halves the alpha and keeps the RGB: type 1 turns 0xC8C86432 into 0x64C86432, as 200 becomes
  // 100.
  const uint32_t half = WithAlpha(colours.main, (colours.main >> 24) >> 1);
  // The flag must be up while the combo and the uppercut are constructed and down again before the
  // enchant, which stays out of their group.
  SpawnGroupFlag = true;
  new (std::nothrow) efEffect::CCombo(s, p, half, colours.second, true, 5);
  // A size of 3 plays at normal speed, a size of 6 twice as fast.
  uppercut(p, colours.main, s / 3.0f, true, 5, s);
  SpawnGroupFlag = false;
  return new (std::nothrow) efEffect::CEffectEnchant(s, p, half);
}
