// The skill circles the factory makes: a sound, then a circle that is at
// least 3 wide with rings four times as high.
#include "effect/catalogue/factory_hits/factory_hits.h"
#include "effect/catalogue/status/skill_circle.h"
#include "effect/recipes/kind_table.h"
#include "framework/sound/play_sound_effect.h"

namespace skill_circles_parts {

const kind_table_t<uint32_t, 7> kSkillCircleColours{
    {0xC8C85032, 0xC86464C8, 0xA064FA14, 0xC8969632, 0xC8643296, 0xC8C86432, 0xC86464C8}, 0xC8FFFFFF};

efEffect::CSkill* spawn_circle(const char* sound, const D3DXVECTOR3& p, uint32_t colour, double time_scale,
                               float s) {
  PlaySoundEffect(sound, 100, 0.0);
  // NaN takes the least size too.
  const float size = s >= 3.0f ? s : 3.0f;
  return new (std::nothrow) efEffect::CSkill(p, colour, time_scale, size, 4.0f * size);
}

}  // namespace skill_circles_parts

efEffect::CSkill* SpawnSkillCircleKind(const D3DXVECTOR3& p, int32_t kind, float s) {
  using namespace skill_circles_parts;
  return spawn_circle("ef802", p, kSkillCircleColours[kind], 1.2, s);
}

efEffect::CSkill* SpawnSkillCircleBlue(const D3DXVECTOR3& p, float s) {
  using namespace skill_circles_parts;
  return spawn_circle("ef107", p, 0x006464C8, 1.0, s);
}
