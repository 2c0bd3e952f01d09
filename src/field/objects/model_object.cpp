// Model characters.
#include "field/objects/model_object.h"

#include <algorithm>
#include <cmath>

#include "field/objects/sprite_object.h"
#include "field/xfile_extend.h"
#include "framework/graphics/d3d_texture.h"
#include "plib/resource_path.h"

namespace dravel {

namespace {

void ignore_event(D3DObject*, const char*, const x_event_data_t*, void*) {}

bool is_full_path(const char* name) {
  return name[0] == '/' || name[0] == '\\' || (name[0] != '\0' && name[1] == ':');
}

}  // namespace

// The deleter calls the map's own Release in place of delete, so holders just drop their reference
// and must not free the map themselves.
std::shared_ptr<CFieldMap> MakeFieldMapHolder() {
  return std::shared_ptr<CFieldMap>(new CFieldMap, [](CFieldMap* map) { map->Release(); });
}

// A null name gives an empty string, and a name the resource lookup can't place comes back as
// written.
std::string ResolveMeshPath(const char* name) {
  if (!name) return {};
  if (is_full_path(name)) {
    // The mesh folder's default extension, for full paths as well.
    const std::string path = name;
    const size_t folder = path.find_last_of("\\/");
    const size_t dot = path.rfind('.');
    // A dot counts as an extension only after the last separator. In "/a.b/tree" the dot at 2 lies
    // before the separator at 4, so the result is "/a.b/tree.x".
    return dot != std::string::npos && (folder == std::string::npos || dot > folder) ? path : path + ".x";
  }
  const char* path = GetResourcePath(RESOURCE_FOLDER::MESH, name);
  return path ? path : name;
}

std::shared_ptr<CFieldMap> LoadFieldMapHolder(const char* name, bool with_extend, void* caller,
                                              const D3DXMATRIX* load_matrix, bool private_copy) {
  if (!name) return {};
  std::shared_ptr<CFieldMap> holder = MakeFieldMapHolder();
  // The divisor is program-wide state, set just for this load. A return added before the reset to
  // 1 would leave it in force for later loads.
  TextureSizeDivisor = FieldReduceDivisor();
  const std::string path = ResolveMeshPath(name);
  std::unique_ptr<CXFileExtend> extend = with_extend ? LoadXFileExtend(path.c_str()) : nullptr;
  CModel* model = holder->Load(path.c_str(), extend.get(), caller, load_matrix, private_copy);
  TextureSizeDivisor = 1;
  // On failure the holder goes out of scope here and its deleter releases the map.
  return model ? holder : nullptr;
}

CModelObj::CModelObj() { info.kind = kObjectModel; }

void CModelObj::Release() { holder.reset(); }

bool CModelObj::Load(const char* name) {
  Release();
  holder = LoadFieldMapHolder(name, true, nullptr, nullptr, true);
  if (!holder) return false;
  model()->flags &= static_cast<uint8_t>(~kModelAdvanced);
  return true;
}

// With no current motion, the next Update selects the requested set again even when the name is
// the same, and does so without a fade.
void CModelObj::ResetMotion() { motion.clear(); }

// The start time travels as a negative dt. Update(-0.5) clamps its normal step to 0 but advances a
// newly selected set by |dt| = 0.5. If the named set is already playing, the start has no effect
// and only the stop-at-end flag changes.
void CModelObj::PlayMotion(const char* name, bool loop, double start) {
  requested_motion = name ? name : "";
  if (CModel* m = model(); m && m->d3d_object) {
    D3DObject* object = m->d3d_object;
    object->flags = (object->flags & ~kObjectStopAtEndMask) | (loop ? 0u : kObjectStopAtEnd);
  }
  Update(-start);
}

double CModelObj::GetMotionLength(const char* name) {
  CModel* m = model();
  if (!m || !m->d3d_object || !name) return 0.0;
  return m->d3d_object->GetAnimationPeriod(name);
}

void CModelObj::Update(double dt) {
  CModel* m = model();
  if (!(flags & kObjectActive) || !m || !m->d3d_object) return;
  D3DObject* object = m->d3d_object;
  const double step = std::max(dt, 0.0) * speed;
  if (object->controller && !requested_motion.empty() && (motion.empty() || requested_motion != motion)) {
    // The first motion starts at once, since there is nothing to fade from; later changes fade
    // over kModelMotionFade.
    object->SetAnimation(requested_motion.c_str(), motion.empty() ? 0.0 : kModelMotionFade);
    if (std::fabs(dt) > 0.0) AdvanceModel(m, std::fabs(dt), nullptr);
    motion = requested_motion;
  }
  object->event_callback = &ignore_event;
  object->event_user_data = this;

  const float s = info.base_scale;
  D3DXMATRIX scaling, placement, world;
  D3DXMatrixScaling(&scaling, scale.x * s, scale.y * s, scale.z * s);
  D3DXQUATERNION turn;
  D3DXQuaternionRotationYawPitchRoll(&turn, rotation.y, rotation.x, rotation.z);
  const D3DXVECTOR3 at(position.x + offset.x, position.y + offset.y + info.lift, position.z + offset.z);
  D3DXMatrixAffineTransformation(&placement, 1.0f, &pivot, &turn, &at);
  // Row-vector order: the scale acts first, then the turn about the pivot, then the move. Swapping
  // the factors would scale the position too.
  D3DXMatrixMultiply(&world, &scaling, &placement);
  m->world = world;
  D3DXMatrixMultiply(&object->world_matrix, &m->base, &world);
  object->flags |= kObjectFramesDirty;

  uint32_t argb = PackObjectColor(color);
  object->EnumFrames(object->frame_root, &SetMeshColorCallback, &argb);
  AdvanceModel(m, step, nullptr);
}

}  // namespace dravel
