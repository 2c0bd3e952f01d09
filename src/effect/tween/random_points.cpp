/*
 * Makes random directions and points from engine fractions, holding each drawn angle or radius in
 * its own local so that the draws keep a fixed order.
 */
#include "effect/tween/random_points.h"

#include <cmath>

#include "plib/xorshift.h"

namespace {
constexpr float kFullTurn = 6.28318530718f;
}

float RandomFraction() { return random_float({0.0f, 1.0f}); }

D3DXVECTOR3 UnitDirection(float alpha, float beta) {
  const float ca = std::cos(alpha);
  return D3DXVECTOR3(ca * std::cos(beta), std::sin(alpha), ca * std::sin(beta));
}

D3DXVECTOR3 RandomDirection() {
  const float alpha = kFullTurn * RandomFraction();
  const float beta = kFullTurn * RandomFraction();
  return UnitDirection(alpha, beta);
}

D3DXVECTOR3 RandomPointInBall(float radius) {
  // Uniform in distance, not in volume, so points crowd towards the centre.
  const float rho = RandomFraction() * radius;
  return RandomDirection() * rho;
}

D3DXVECTOR3 RandomPointInShell(float outer, float inner) {
  const float rho = inner + RandomFraction() * (outer - inner);
  return RandomDirection() * rho;
}
