/*
 * Holds one reference to a field map, either found already loaded or loaded here, and changes how
 * opaque its model is. Load also measures the model's box. ApplyMaterialValue and
 * ApplyMaterialRange store the wanted values and walk the model's frames with ApplyFrameAlpha,
 * which sets one alpha for a container or, when an easing is set, rewrites each vertex's alpha by
 * its place in the box. A map must be loaded before the values are applied for them to reach a
 * model.
 */
#include "effect/resources/effect_field_model.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "effect/tween/easing.h"
#include "field/field_map.h"
#include "field/model.h"
#include "field/xfile_extend.h"
#include "plib/resource_path.h"

namespace {

// The vertex colour element of a declaration; null when there is none.
const D3DVERTEXELEMENT9* colour_element(const D3DVERTEXELEMENT9* declaration) {
  // A declaration ends at stream 0xFF; usage index 0 is the diffuse colour, 1 would be the
  // specular one.
  for (const D3DVERTEXELEMENT9* e = declaration; e->Stream != 0xFF; ++e)
    if (e->Usage == D3DDECLUSAGE_COLOR && e->UsageIndex == 0) return e;
  return nullptr;
}
const D3DVERTEXELEMENT9* position_element(const D3DVERTEXELEMENT9* declaration) {
  for (const D3DVERTEXELEMENT9* e = declaration; e->Stream != 0xFF; ++e)
    if (e->Usage == D3DDECLUSAGE_POSITION && e->UsageIndex == 0) return e;
  return nullptr;
}

uint32_t scaled_alpha(uint32_t colour, double factor) {
  // Clamped before the cast below, as a negative double has no defined unsigned value; alpha 200
  // at 0.5 becomes 100.
  const double alpha = std::trunc(static_cast<double>(colour >> 24) * factor);
  return static_cast<uint32_t>(std::clamp(alpha, 0.0, 255.0)) << 24 | (colour & 0x00FFFFFFu);
}

}  // namespace

bool EffectFieldModel::Load(const char* name, int32_t folder, bool force_new) {
  const char* resolved = name ? GetResourcePath(static_cast<RESOURCE_FOLDER>(folder), name) : nullptr;
  const std::string path = resolved ? resolved : "";
  Release();
  if (path.empty()) return false;
  // A map found here is shared, so alpha changes made through this object show for its other
  // holders too.
  if (!force_new) {
    map = FindFieldMap(path.c_str());
    if (map) map->AddRef();
  }
  if (!map) {
    map = new CFieldMap;
    const std::unique_ptr<CXFileExtend> extend = LoadXFileExtend(path.c_str());
    if (!map->Load(path.c_str(), extend.get(), nullptr, nullptr, force_new)) {
      Release();
      return false;
    }
  }
  // Starts inside out: if nothing widens the box, its extent stays negative and the gradient
  // treats every vertex as the bottom.
  bounds_min = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
  bounds_max = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  if (map->model && map->model->d3d_object)
    ComputeBoundingBoxMesh(map->model->d3d_object->frame_root, &bounds_min, &bounds_max);
  return map != nullptr;
}

void EffectFieldModel::Release() {
  if (map) std::exchange(map, nullptr)->Release();
}

void EffectFieldModel::ApplyMaterialValue(float v) {
  // Both ends must match: after a range of 1 to 0, the value 1 still has to be applied.
  if (value_a == v && value_b == v) return;
  value_a = value_b = v;
  // A null easing is what selects the uniform alpha in ApplyFrameAlpha.
  easing = nullptr;
  ApplyToModel();
}

void EffectFieldModel::ApplyMaterialRange(float a, float b) {
  if (value_a == a && value_b == b) return;
  value_a = a;
  value_b = b;
  easing = EaseLinear;
  alpha_mode = kFieldAlphaAlongY;
  ApplyToModel();
}

void EffectFieldModel::ApplyToModel() {
  if (map && map->model) map->model->WalkFrames(&EffectFieldModel::ApplyFrameAlpha, this);
}

int EffectFieldModel::ApplyFrameAlpha(CModel*, D3DXFRAME*, D3DMesh* container, ModelDrawEntry* entry,
                                      void* context) {
  // Frames go on into their containers; a container's draw entries are not
  // needed.
  if (!container) return 1;
  if (entry) return -1;
  const auto* self = static_cast<const EffectFieldModel*>(context);
  if (!self->easing) {
    const double alpha = std::trunc(static_cast<double>(self->value_a) * 255.0);
    container->SetAlpha(static_cast<int32_t>(std::clamp(alpha, 0.0, 255.0)));
    return -1;
  }
  // Setting the alpha the container already has gives its mesh a vertex
  // colour (a clone with the element added) without touching a vertex.
  if (FAILED(container->SetAlpha(container->alpha))) return -1;
  ID3DXMesh* mesh = container->source_mesh ? container->source_mesh : container->MeshData.pMesh;
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (!mesh || FAILED(mesh->GetDeclaration(declaration))) return -1;
  const D3DVERTEXELEMENT9* colour = colour_element(declaration);
  const D3DVERTEXELEMENT9* position = position_element(declaration);
  void* data = nullptr;
  // The lock comes last in the test, so that this early return never leaves the buffer locked.
  if (!colour || !position || FAILED(mesh->LockVertexBuffer(0, &data))) return -1;
  const DWORD count = mesh->GetNumVertices();
  const DWORD stride = mesh->GetNumBytesPerVertex();
  auto* bytes = static_cast<uint8_t*>(data);
  // The colours as loaded are what every later alpha scales.
  if (container->saved_colors.size() < count) {
    // Scaling the mesh's current colours would compound: alpha 200 at 0.5 would go to 100, then to
    // 50.
    container->saved_colors.resize(count);
    for (DWORD v = 0; v < count; ++v)
      std::memcpy(&container->saved_colors[v], bytes + size_t{stride} * v + colour->Offset, 4);
  }
  const int axis = self->alpha_mode == kFieldAlphaAlongX ? 0 : self->alpha_mode == kFieldAlphaAlongZ ? 2 : 1;
  // Indexes x, y and z as a row of floats. The one box serves every container, so the gradient
  // does not restart in each.
  const float low = (&self->bounds_min.x)[axis];
  const float extent = (&self->bounds_max.x)[axis] - low;
  for (DWORD v = 0; v < count; ++v) {
    uint8_t* vertex = bytes + size_t{stride} * v;
    float coordinate[3];
    std::memcpy(coordinate, vertex + position->Offset, sizeof coordinate);
    // A box flat on the axis has no gradient to spread: all of it is the bottom.
    const double f = extent > 0 ? (coordinate[axis] - low) / extent : 0.0;
    // Under EaseLinear the low end gets value_b and the high end value_a: with 1 and 0.5 as
    // value_a and value_b, the middle has 0.75, so a saved alpha of 200 becomes 150.
    const double factor = std::clamp(
        static_cast<double>(self->easing(f)) * (self->value_a - self->value_b) + self->value_b, 0.0, 1.0);
    const uint32_t value = scaled_alpha(container->saved_colors[v], factor);
    std::memcpy(vertex + colour->Offset, &value, 4);
  }
  mesh->UnlockVertexBuffer();
  container->color_written = false;
  return -1;
}
