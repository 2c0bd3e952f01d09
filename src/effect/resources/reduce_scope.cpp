/*
 * Writes a global divisor; the end of a nested scope resets the outer one too.
 */
#include "effect/resources/reduce_scope.h"

#include "framework/graphics/d3d_texture.h"

texture_reduce_scope_t::texture_reduce_scope_t(uint32_t divisor) { TextureSizeDivisor = divisor; }

texture_reduce_scope_t::~texture_reduce_scope_t() { TextureSizeDivisor = 1; }
