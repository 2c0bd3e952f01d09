// The hit flash of a weapon stroke: three streaks that slide across the
// target along the stroke's angle on the screen, two shock rings facing the
// camera, two flashes and a burst of streak primitives, optionally a
// companion burst and circle flashes, with sounds. The slash, ice and spark
// hits are rows over that one recipe. Nothing stays behind the call.
#pragma once

#include <cfloat>
#include <cstdint>
#include <optional>

#include "platform/d3dx9/d3dx9math.h"

// The angle that asks for a hit without streaks (the mirror is then
// ignored). Any angle of at least 3.4e38 in size, or none at all (NaN), is
// taken the same way.
constexpr float kNoStrokeAngle = FLT_MAX;

// The stroke's screen angle in radians from degrees b and mirror m: b < 0
// gains 360 once, a negative m reflects it (360 − b). None for
// kNoStrokeAngle.
std::optional<float> StrokeAngle(float degrees, float mirror);

// The rotation that turns the local z axis onto the application camera's
// view axis and then the local y axis onto its up vector.
D3DXMATRIX CameraPlaneFrame();
// (sin θ, cos θ, 0) turned by the camera-plane frame: θ = 0 points along
// the camera's up vector.
D3DXVECTOR3 CameraPlaneDirection(float theta);

// The plain slash: colour variant 0 (red) or 1 (blue); d stretches the
// streaks, e > 0 adds a smoke spiral of that radius, `circles` the circle
// flashes.
void SpawnSlashHit(const D3DXVECTOR3& p, bool strong, float a, float b, float m, float d, float e,
                   bool circles, uint8_t variant);
void SpawnSlashHitLight(const D3DXVECTOR3& p, float a, float b, float m);
void SpawnSlashHitMedium(const D3DXVECTOR3& p, float a, float b, float m);
void SpawnSlashHitHeavy(const D3DXVECTOR3& p, float a, float b, float m);

// The ice slash: e > 0 adds the ice shards.
void SpawnIceSlashHit(const D3DXVECTOR3& p, bool strong, float a, float b, float m, float d, float e,
                      bool circles);

// The spark hit: scheme 3 is green, any other yellow; e > 0 adds the
// lightning run; everything starts `base_delay` later (the streaks and bolts
// from it, the rest 0.1 s after it), but the first sound of each flag plays
// at once. b = kNoStrokeAngle makes no streaks.
void SpawnSparkHit(const D3DXVECTOR3& p, bool strong, float a, float b, float m, float d, float e,
                   bool circles, int32_t scheme, double base_delay);
// The strong yellow spark hit without streaks, with lightning and circles.
void SpawnSparkHitBurst(const D3DXVECTOR3& p, float a);
