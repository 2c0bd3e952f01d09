// Small value helpers of the 2-D drawing code: packing a colour, the
// transform of a placed group, and mapping a value between two ranges.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3dx9/d3dx9math.h"

namespace plovik::graphic {

// ARGB in 32 bits; a channel above 255 counts as 255.
uint32_t pack_argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b);

// The shared identity matrix for (0, 0), else a new translation (x, y, 0).
std::shared_ptr<D3DXMATRIXA16> translation_matrix(float x, float y);

// c + (d - c) * (value - a) / (b - a); the fraction is 1 when a equals b,
// and the result c when c equals d.
double linear_map(double value, double a, double b, double c, double d);

}  // namespace plovik::graphic
