// Effect textures by short name ("effect06", "smoke_00"): resolved in the
// effect picture folder, shared through the framework's texture cache and
// loaded at the size the reduction settings ask for.
#pragma once

#include "platform/d3d9/d3d9types.h"

class D3DTexture;

// Binds the named texture into *out (one reference): a name starting with
// "\" or with ':' as its second character is a path of its own, any other is
// looked up in the effect picture folder. A texture already loaded from that
// path is shared; otherwise it is loaded with sides divided by the
// "FieldReduce" divisor. False, with *out null, when it cannot be loaded.
bool LoadEffectTexture(D3DTexture** out, const char* name);

// Always loads a new copy of the named effect picture, in the format
// ChooseTextureFormat picks for it, with sides divided by the "CharReduce"
// divisor. False, with *out null, when it cannot be loaded.
bool LoadProjectileTexture(D3DTexture** out, const char* name);
// The name other effect families know it by.
inline bool LoadEffectTextureUncached(D3DTexture** out, const char* name) {
  return LoadProjectileTexture(out, name);
}

namespace efEffect {

// The texture format for an image file, read from its header (its first 2048
// bytes, else the whole file) and mapped by the back buffer's format: deep
// and palette images become A8R8G8B8 on a 32-bit back buffer, 16-bit back
// buffers get R5G6B5 for opaque images, A4R4G4B4 for images with alpha and
// A1R5G5B5 for palette images; anything else keeps its own format
// (D3DFMT_UNKNOWN when the header cannot be read). The loader then settles it
// against what the device takes, as for every texture.
D3DFORMAT ChooseTextureFormat(const char* path);
// The mapping alone.
D3DFORMAT ChooseTextureFormatFor(D3DFORMAT back_buffer, D3DFORMAT image);

}  // namespace efEffect
