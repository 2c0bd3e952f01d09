// Particle spawners: the soft aura glows that rise from a ring around a unit,
// the spinning wind ring and the rising flame particle. Each builds its items,
// hands them to the managers of their passes and returns; all are drawn with
// depth test. Random values come from the program-wide engine in the order
// the comments give; an item its manager refuses takes none of the draws of
// its set-up.
#pragma once

#include <cstdint>

#include "platform/d3dx9/d3dx9math.h"

class CBillboard;
class CPrimitive;

// One "ball_02" glow at p in `pass` that drifts out, is braked back and rises
// while it grows to 1.6 times its size and turns from c0 to c1. Draws: one
// unused, the size, the rotation, then (when taken) the spread, its angle,
// the brake and the rise. The billboard, or null.
CBillboard* SpawnAuraParticle(const D3DXVECTOR3& p, float s, uint32_t c0, uint32_t c1, int32_t pass,
                              double lifetime);

// The aura rings: ten points on a circle of radius R around P (one angle
// drawn per point), each giving one or two aura particles of size s living
// 1 s, coloured by the variant.
enum class aura_ring_t : uint8_t { red, particles, blue, particles_blue };
void SpawnAuraRing(aura_ring_t ring, const D3DXVECTOR3& p, float radius, float s);
void SpawnAuraRingRed(const D3DXVECTOR3& p, float radius, float s);
void SpawnAuraParticles(const D3DXVECTOR3& p, float radius, float s);
void SpawnAuraRingBlue(const D3DXVECTOR3& p, float radius, float s);
void SpawnAuraParticlesBlue(const D3DXVECTOR3& p, float radius, float s);
// Coloured by an index 0..7 (an index outside takes index 0's colour).
void SpawnAuraParticlesByIndex(const D3DXVECTOR3& p, int index, float radius, float s);
// Coloured and passed by a colour kind (12 dark in pass 2; unknown kinds
// white).
void SpawnAuraParticlesByKind(const D3DXVECTOR3& p, int kind, float radius, float s);

// A horizontal "wind_00" ring in `pass` growing from w to w2 while it spins at
// 0.5 to 1 radian a second one way. Draws: the rotation, then (when taken) a
// word for the direction and the speed. The primitive, or null.
CPrimitive* SpawnWindPrimitive(const D3DXVECTOR3& p, uint32_t colour, float w, float w2, int32_t pass,
                               double lifetime);

// A rising "smoke_00" puff in pass 5 of sizes a (spread) and b (rise). Draws:
// one unused, the size, then (when taken) the spread, its angle, the brake,
// the rise and a random direction. The billboard, or null.
CBillboard* SpawnFlameParticle(const D3DXVECTOR3& p, uint32_t colour, float a, float b, double lifetime);
