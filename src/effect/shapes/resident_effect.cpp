/*
 * Keeps what the holder hands over in plain fields; a null position leaves the last one standing.
 */
#include "effect/shapes/resident_effect.h"

void CResidentEffect::SetPosition(const float* p) {
  if (p) position = D3DXVECTOR3(p[0], p[1], p[2]);
}

void CResidentEffect::SetScale(float value) { scale = value; }

void CResidentEffect::SetColor(uint32_t value) { colour = value; }

void CResidentEffect::SetVisible(int32_t value) { visible = value; }
