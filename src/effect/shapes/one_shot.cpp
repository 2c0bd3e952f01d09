/*
 * Ends the effect by returning false straight after Fire, whatever Fire did.
 */
#include "effect/shapes/one_shot.h"

void COneShot::Fire(double) {}

bool COneShot::Update(double step) {
  Fire(step);
  return false;
}
