// The hierarchy loader as the single-mesh loader calls it: meshes without a
// material list reach the allocator with no materials.
#pragma once

#include <cstddef>

#include "platform/d3dx9/d3dx9anim.h"

namespace platform::d3dx9 {

HRESULT LoadHierarchyKeepingMaterials(const void* data, size_t size, DWORD options, IDirect3DDevice9* device,
                                      ID3DXAllocateHierarchy* allocator, D3DXFRAME** root);

}  // namespace platform::d3dx9
