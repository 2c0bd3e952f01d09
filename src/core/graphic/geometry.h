// Two geometric helpers of the drawing code.
#pragma once

#include <cstddef>

#include "platform/d3dx9/d3dx9math.h"

namespace plovik::graphic {

// Moves `point` `amount` units toward the application's camera eye, never
// nearer than 5 units (nor nearer than it already was), and scales `size` so
// that what is drawn there keeps its apparent size: project_to_screen from
// that eye. False (nothing changed) for an amount of 0, no application, or a
// point at the eye.
bool pull_toward_eye(D3DXVECTOR3& point, float& size, float amount);

// Copies `count` elements of `element_size` bytes between arrays of different
// strides; bytes a destination element has beyond the source's are zeroed.
void copy_strided(void* destination, const void* source, size_t count, size_t destination_stride,
                  size_t source_stride, size_t element_size);

}  // namespace plovik::graphic
