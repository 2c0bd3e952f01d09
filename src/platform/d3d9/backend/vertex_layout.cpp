/*
 * Turns the two Direct3D 9 ways of describing a vertex, an FVF code or a list of declaration
 * elements, into one vertex_layout_t. Both paths start from an empty layout and put attributes
 * into it through add, which also records the streams they come from. An FVF fixes the order of
 * its fields, so offsets are summed up as the flags are read; a declaration brings its own offsets
 * and streams. A false return can leave a partly filled layout, so use the result only after true.
 */
#include "platform/d3d9/vertex_layout.h"

namespace platform::d3d9 {
namespace {

// streams_used has one bit per stream: stream 2 sets 0x0004. The cast keeps 16 bits, so a stream
// above 15 would leave no mark; the offset has to fit in 16 bits as well.
void add(vertex_layout_t* layout, uint8_t stream, uint8_t location, uint8_t type, UINT offset) {
  layout->attributes.push_back({stream, location, type, static_cast<uint16_t>(offset)});
  layout->streams_used |= static_cast<uint16_t>(1u << stream);
}

// Gives how many coordinates a declaration type carries. Unknown types also land in the default,
// so the caller must have turned them away through decl_type_size first.
uint8_t components(BYTE type) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1:
      return 1;
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_FLOAT16_2:
      return 2;
    case D3DDECLTYPE_FLOAT3:
    case D3DDECLTYPE_UDEC3:
    case D3DDECLTYPE_DEC3N:
      return 3;
    default:
      return 4;
  }
}

}  // namespace

// Size in bytes of one element; 0 means a type not known here, for which layout_from_declaration
// rejects the whole declaration.
UINT decl_type_size(BYTE type) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_UBYTE4N:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_UDEC3:
    case D3DDECLTYPE_DEC3N:
    case D3DDECLTYPE_FLOAT16_2:
      return 4;
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT4N:
    case D3DDECLTYPE_USHORT4N:
    case D3DDECLTYPE_FLOAT16_4:
      return 8;
    case D3DDECLTYPE_FLOAT3:
      return 12;
    case D3DDECLTYPE_FLOAT4:
      return 16;
    default:
      return 0;
  }
}

// The offset moves past each field in FVF order, all in stream 0. For D3DFVF_XYZ | D3DFVF_NORMAL |
// D3DFVF_TEX1 the position is at 0, the normal at 12 and two texture floats at 24, so fvf_stride
// is 32.
bool layout_from_fvf(DWORD fvf, vertex_layout_t* layout) {
  *layout = {};
  UINT offset = 0;
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  int blend_floats = 0;
  switch (position) {
    case D3DFVF_XYZ:
      add(layout, 0, kAttribPosition, D3DDECLTYPE_FLOAT3, offset);
      offset += 12;
      break;
    case D3DFVF_XYZRHW:
      add(layout, 0, kAttribPosition, D3DDECLTYPE_FLOAT4, offset);
      layout->pretransformed = true;
      offset += 16;
      break;
    case D3DFVF_XYZW:
      add(layout, 0, kAttribPosition, D3DDECLTYPE_FLOAT4, offset);
      offset += 16;
      break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5:
      add(layout, 0, kAttribPosition, D3DDECLTYPE_FLOAT3, offset);
      offset += 12;
      blend_floats = static_cast<int>((position - D3DFVF_XYZ) / 2);
      break;
    default:
      return false;
  }
  if (blend_floats > 0) {
    // Either flag turns the last blend float into four packed index bytes. With blend_floats at 4,
    // three weights are read as D3DDECLTYPE_FLOAT3, the offset moves by 12, and the indices take
    // the next 4 bytes.
    const bool last_indices = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
    int weights = last_indices ? blend_floats - 1 : blend_floats;
    if (weights > 4) weights = 4;
    if (weights > 0)
      add(layout, 0, kAttribBlendWeight, static_cast<uint8_t>(D3DDECLTYPE_FLOAT1 + weights - 1), offset);
    offset += 4 * (last_indices ? blend_floats - 1 : blend_floats);
    if (last_indices) {
      add(layout, 0, kAttribBlendIndices,
          (fvf & D3DFVF_LASTBETA_D3DCOLOR) ? D3DDECLTYPE_D3DCOLOR : D3DDECLTYPE_UBYTE4, offset);
      offset += 4;
    }
  }
  if (fvf & D3DFVF_NORMAL) {
    add(layout, 0, kAttribNormal, D3DDECLTYPE_FLOAT3, offset);
    layout->has_normal = true;
    offset += 12;
  }
  // The four bytes still count, or the colours and texture coordinates after them would be read
  // from the wrong place.
  if (fvf & D3DFVF_PSIZE) offset += 4;  // point sizes are not drawn
  if (fvf & D3DFVF_DIFFUSE) {
    add(layout, 0, kAttribColor0, D3DDECLTYPE_D3DCOLOR, offset);
    layout->has_color0 = true;
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    add(layout, 0, kAttribColor1, D3DDECLTYPE_D3DCOLOR, offset);
    layout->has_color1 = true;
    offset += 4;
  }
  const DWORD texcount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // The count field can hold up to 15, but the format bits, two per set from bit 16 on, have room
  // for eight sets.
  if (texcount > 8) return false;
  for (DWORD i = 0; i < texcount; ++i) {
    static constexpr uint8_t kSizes[4] = {2, 3, 4, 1};  // by D3DFVF_TEXTUREFORMATn
    // Code 0 means two floats, so an FVF without format bits gets 2-D coordinates. Two sets with
    // codes 0 and 1 take 8 and 12 bytes.
    const uint8_t size = kSizes[(fvf >> (16 + i * 2)) & 3];
    add(layout, 0, static_cast<uint8_t>(kAttribTexcoord0 + i),
        static_cast<uint8_t>(D3DDECLTYPE_FLOAT1 + size - 1), offset);
    layout->texcoord_size[i] = size;
    offset += 4u * size;
  }
  layout->fvf_stride = offset;
  return true;
}

// Counts the elements before the end marker, or gives -1 without one. Up to MAXD3DDECLLENGTH + 1
// entries are read, so an array that lacks the marker must be at least that long.
int declaration_length(const D3DVERTEXELEMENT9* elements) {
  for (int i = 0; i <= static_cast<int>(MAXD3DDECLLENGTH); ++i)
    if (elements[i].Stream == 0xFF) return i;
  return -1;
}

// count leaves out the end marker, whose stream number would fail the check below. fvf_stride is
// not worked out here.
bool layout_from_declaration(const D3DVERTEXELEMENT9* elements, size_t count, vertex_layout_t* layout) {
  *layout = {};
  bool has_position = false;
  for (size_t i = 0; i < count; ++i) {
    const D3DVERTEXELEMENT9& e = elements[i];
    if (e.Stream >= D3D_MAX_STREAMS || decl_type_size(e.Type) == 0) return false;
    int location = -1;
    switch (e.Usage) {
      case D3DDECLUSAGE_POSITION:
      case D3DDECLUSAGE_POSITIONT:
        // Further positions get no location, and they do not satisfy has_position.
        if (e.UsageIndex == 0) {
          location = kAttribPosition;
          has_position = true;
          layout->pretransformed = e.Usage == D3DDECLUSAGE_POSITIONT;
        }
        break;
      case D3DDECLUSAGE_NORMAL:
        if (e.UsageIndex == 0) {
          location = kAttribNormal;
          layout->has_normal = true;
        }
        break;
      case D3DDECLUSAGE_COLOR:
        if (e.UsageIndex == 0) {
          location = kAttribColor0;
          layout->has_color0 = true;
        } else if (e.UsageIndex == 1) {
          location = kAttribColor1;
          layout->has_color1 = true;
        }
        break;
      case D3DDECLUSAGE_TEXCOORD:
        if (e.UsageIndex < 8) {
          location = kAttribTexcoord0 + e.UsageIndex;
          layout->texcoord_size[e.UsageIndex] = components(e.Type);
        }
        break;
      case D3DDECLUSAGE_BLENDWEIGHT:
        if (e.UsageIndex == 0) location = kAttribBlendWeight;
        break;
      case D3DDECLUSAGE_BLENDINDICES:
        if (e.UsageIndex == 0) location = kAttribBlendIndices;
        break;
      case D3DDECLUSAGE_TANGENT:
        if (e.UsageIndex == 0) location = kAttribTangent;
        break;
      case D3DDECLUSAGE_BINORMAL:
        if (e.UsageIndex == 0) location = kAttribBinormal;
        break;
      default:
        break;  // point size, fog, depth, tessellation: not drawn
    }
    // A location of -1 drops the element without failing the declaration. Nothing has to be
    // skipped for it, since each element carries its own offset.
    if (location >= 0)
      add(layout, static_cast<uint8_t>(e.Stream), static_cast<uint8_t>(location), e.Type, e.Offset);
  }
  return has_position;
}

}  // namespace platform::d3d9
