// The bursts that follow the heavier stroke hits, also shown on their own: a
// spiral of smoke puffs turning in the plane facing the camera, a scatter of
// ice shards and a cluster of short running bolts. Every piece lives by its
// own lifetime; nothing stays behind the call. Random values come from the
// program-wide engine.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/d3dx9/d3dx9math.h"

// A start delay that is not a finite number would keep a piece waiting for
// ever: it counts as none.
inline double FiniteDelay(double delay) { return std::isfinite(delay) ? delay : 0.0; }

// Four arms of 40 "smoke_00" puffs (colour c, size 0.3 a) unwinding from p
// to radius r over 0.4875 s of start delays after `delay`, in the plane of
// the effect camera's yaw, pitch and roll. The arms turn one way when the
// stroke at screen angle `angle` (radians) points below the world's horizon
// and the other way otherwise.
void SpawnSmokeSpiral(const D3DXVECTOR3& p, uint32_t colour, float a, float angle, float r, double delay);

// Twelve "ice_01" shards flying out from p in the world's x/y plane, each
// starting up to 0.2 s after `delay`.
void SpawnIceShards(const D3DXVECTOR3& p, float a, double delay);

// Thirty short "thunder_04" bolts from p out to 2 a in random directions,
// each starting up to 0.3 s after max(0, delay − early).
void SpawnLightningRun(const D3DXVECTOR3& p, float a, double delay, double early);
