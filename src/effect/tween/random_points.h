// Random points and directions for effects. Every value comes from the one
// program-wide xorshift128 engine, one word per fraction, drawn in the order
// the comments give: the order is part of what an effect looks like.
#pragma once

#include "platform/d3dx9/d3dx9math.h"

// A fresh fraction in [0, 1): the next output word / 2^32.
float RandomFraction();

// D(α, β) = (cos α cos β, sin α, cos α sin β).
D3DXVECTOR3 UnitDirection(float alpha, float beta);

// D(2π r, 2π r): α drawn first.
D3DXVECTOR3 RandomDirection();

// ρ D(α, β) with ρ = r × radius drawn before α and β.
D3DXVECTOR3 RandomPointInBall(float radius);

// ρ D(α, β) with ρ = inner + r × (outer − inner) drawn before α and β.
D3DXVECTOR3 RandomPointInShell(float outer, float inner);
