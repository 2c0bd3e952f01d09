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

// The look of a burst of running bolts: texture, segments, lifetime and
// half-width (each base + spread × u, the width times a), the running
// window, and the spread of the start delays.
struct running_bolts_t {
  const char* texture;
  int32_t segments;
  double life_base, life_spread;
  float width_base, width_spread;
  float window;
  double delay_spread;
};

// Thirty running bolts from p out to 2 a in random directions, jag
// (0.1 … 0.2) a, each starting up to `delay_spread` after `base_delay`
// (taken as 0 unless positive), depth test off. Draws per bolt: lifetime,
// jag, width, the end's two angles, the bend's two angles, its reach, then
// (when made) the delay.
void SpawnRunningBolts(const D3DXVECTOR3& p, float a, const running_bolts_t& look, double base_delay);
// Thirty short "thunder_04" bolts from p out to 2 a in random directions,
// each starting up to 0.3 s after max(0, delay − early).
void SpawnLightningRun(const D3DXVECTOR3& p, float a, double delay, double early);
