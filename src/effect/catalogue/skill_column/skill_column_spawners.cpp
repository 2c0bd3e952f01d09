// The column's spawners as rows of one table: satellites before or after the
// central column, the sounds and whether the ground rings follow.
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <span>

#include "effect/catalogue/rotate_attack/rotate_attack.h"
#include "effect/catalogue/skill_column/skill_column.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace skill_column_spawners_local {

using efEffect::SpawnSkillHit10;

void ground_circle(const char* texture, const D3DXVECTOR3& p, float size, uint32_t colour, double delay) {
  const float at[3] = {p.x, p.y, p.z};
  if (CPrimitive* circle = SpawnMovingPrimitive(texture, at, size, colour, nullptr, 0.4))
    circle->elapsed = -delay;
}

// Six columns of 0.7 r on a circle of radius r, held back 0.3 s.
void hexagon(const D3DXVECTOR3& p, float r) {
  for (int k = 0; k < 6; ++k) {
    const float a = static_cast<float>(k) * 1.0471976f;
    SpawnSkillHit10(p + r * D3DXVECTOR3(std::cos(a), 0.0f, std::sin(a)), 0.7f * r, 0.3);
  }
}

// Three pairs of smaller columns 5, 10 and 15 units either side along x,
// each pair 0.15 s after the one before; only the first pair sounds.
void row(const D3DXVECTOR3& p, float r) {
  static constexpr float kScales[3] = {0.8f, 0.7f, 0.6f};
  for (int i = 1; i <= 3; ++i)
    for (const float side : {1.0f, -1.0f}) {
      auto* column = new (std::nothrow)
          efEffect::CSkillHit10(p + D3DXVECTOR3(side * 5.0f * static_cast<float>(i), 0.0f, 0.0f),
                                D3DXVECTOR3(0.0f, 1.0f, 0.0f), i == 1, 0.1f * r * kScales[i - 1]);
      if (column) column->elapsed = -0.15 * i;
    }
}

struct column_sound_t {
  const char* name;
  double delay;
};

struct column_row_t {
  void (*before)(const D3DXVECTOR3&, float);  // satellites before the central column
  void (*after)(const D3DXVECTOR3&, float);   // and after it
  std::span<const column_sound_t> sounds;
  bool ground_rings;
};

constexpr column_sound_t kHexagonSounds[] = {{"ef933", 0.0}, {"ef933", 0.3}, {"ef073", 0.3}, {"ef704", 0.3}};
constexpr column_sound_t kRowSounds[] = {{"ef933", 0.0}};

constexpr std::array<column_row_t, 4> kRows{{
    {nullptr, nullptr, {}, false},
    {nullptr, nullptr, {}, true},
    {hexagon, nullptr, kHexagonSounds, true},
    {nullptr, row, kRowSounds, false},
}};

}  // namespace skill_column_spawners_local

namespace efEffect {

using namespace skill_column_spawners_local;

void SpawnSkillHit10(const D3DXVECTOR3& p, float r, double delay) {
  ground_circle("circle_04", p, 2.0f * r, 0x64FFFFFF, delay);
  ground_circle("circle_04", p, 2.0f * r, 0x64FFFFFF, delay + 0.08);
  if (auto* column = new (std::nothrow) CSkillHit10(p, D3DXVECTOR3(0.0f, 1.0f, 0.0f), true, 0.1f * r))
    column->elapsed = -delay;
}

void SpawnSkillColumn(skill_column_t form, const D3DXVECTOR3& p, float r) {
  const column_row_t& row = kRows[static_cast<size_t>(form) % kRows.size()];
  if (row.before) row.before(p, r);
  SpawnSkillHit10(p, r, 0.0);
  if (row.after) row.after(p, r);
  for (const column_sound_t& sound : row.sounds) PlaySoundEffect(sound.name, 100, sound.delay);
  if (!row.ground_rings) return;
  SpawnFlatGroundFlashes(p, r, 0x64C86432u);
}

}  // namespace efEffect
