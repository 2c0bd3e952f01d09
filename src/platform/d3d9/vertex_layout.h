// Vertex layouts: the attributes of a flexible vertex format or a vertex
// declaration, as the fixed-function generator and the GL attribute setup
// need them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9types.h"

namespace platform::d3d9 {

// GL attribute locations, fixed for every program.
enum attribute_location_t : uint8_t {
  kAttribPosition = 0,
  kAttribNormal = 1,
  kAttribColor0 = 2,
  kAttribColor1 = 3,
  kAttribTexcoord0 = 4,  // .. 11
  kAttribBlendWeight = 12,
  kAttribBlendIndices = 13,
  kAttribTangent = 14,
  kAttribBinormal = 15,
  kAttribCount = 16,
};

struct vertex_attribute_t {
  uint8_t stream;
  uint8_t location;  // attribute_location_t
  uint8_t type;      // D3DDECLTYPE
  uint16_t offset;
};

struct vertex_layout_t {
  std::vector<vertex_attribute_t> attributes;
  bool pretransformed = false;  // XYZRHW / POSITIONT
  bool has_normal = false;
  bool has_color0 = false;
  bool has_color1 = false;
  // Components of each texture coordinate set (0: absent).
  std::array<uint8_t, 8> texcoord_size{};
  uint16_t streams_used = 0;  // bit per stream
  UINT fvf_stride = 0;        // the stride an FVF implies (0 for declarations)
};

// False for formats this layer cannot draw (no position).
bool layout_from_fvf(DWORD fvf, vertex_layout_t* layout);
// False for a malformed declaration.
bool layout_from_declaration(const D3DVERTEXELEMENT9* elements, size_t count, vertex_layout_t* layout);
// Bytes of one element of a declaration type; 0 for an unknown type.
UINT decl_type_size(BYTE type);
// Number of elements before the end marker; -1 when none within the limit.
int declaration_length(const D3DVERTEXELEMENT9* elements);

}  // namespace platform::d3d9
