// The base scene object and the object list.
#include "field/objects/scene_object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "plib/log.h"

namespace dravel {

namespace {

constexpr float kDegreesPerRadian = 57.295776f;

}  // namespace

// For a negative angle enough whole turns are added to make it non-negative before fmod, which
// keeps the sign of its input. -30 gains one turn and gives 330; -400 gains two and gives 320.
float WrapDegrees(float degrees) {
  if (degrees < 0.0f) degrees += (1.0f - std::trunc(degrees / 360.0f)) * 360.0f;
  return std::fmod(degrees, 360.0f);
}

// The same steps as WrapDegrees with a turn of 2π, so -π/2 becomes 3π/2.
float WrapRadians(float angle) {
  const float turn = 2.0f * static_cast<float>(M_PI);
  if (angle < 0.0f) angle += (1.0f - std::trunc(angle / turn)) * turn;
  return std::fmod(angle, turn);
}

CObject::~CObject() = default;

void CObject::Release() {}

// The base loads nothing: it logs the name of the object's dynamic type and succeeds. If
// demangling fails, the raw type name is logged.
bool CObject::Load(const char*) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
  LogPrintf("%s Loading.", status == 0 && name ? name : typeid(*this).name());
  // The demangler allocates with malloc, hence free and not delete; a null from a failed call is
  // accepted.
  std::free(name);
  return true;
}

// The lift is added after scaling, and the object's own scale plays no part. Radius 2, height 3,
// base scale 2 and lift 1 give (4, 7, 0).
D3DXVECTOR3 CObject::GetBounds() {
  return {info.radius * info.base_scale, info.height * info.base_scale + info.lift, 0.0f};
}

void CObject::SetPosition(float x, float y, float z) { SetPosition(D3DXVECTOR3(x, y, z)); }
void CObject::SetPosition(const D3DXVECTOR3& v) { position = v; }
void CObject::SetOffset(float x, float y, float z) { SetOffset(D3DXVECTOR3(x, y, z)); }
void CObject::SetOffset(const D3DXVECTOR3& v) { offset = v; }
void CObject::SetScale(float x, float y, float z) { SetScale(D3DXVECTOR3(x, y, z)); }
void CObject::SetScale(const D3DXVECTOR3& v) { scale = v; }
void CObject::SetPivot(float x, float y, float z) { SetPivot(D3DXVECTOR3(x, y, z)); }
void CObject::SetPivot(const D3DXVECTOR3& v) { pivot = v; }
void CObject::SetRotation(float yaw, float pitch, float roll) { SetRotation(D3DXVECTOR3(pitch, yaw, roll)); }
void CObject::SetRotation(const D3DXVECTOR3& v) { rotation = v; }
void CObject::SetColor(float r, float g, float b, float a) { color = D3DXCOLOR(r, g, b, a); }
void CObject::SetColor(const D3DXCOLOR& c) { color = c; }
D3DXVECTOR3 CObject::GetPosition() { return position; }
D3DXVECTOR3 CObject::GetOffset() { return offset; }
D3DXVECTOR3 CObject::GetScale() { return scale; }
D3DXVECTOR3 CObject::GetPivot() { return pivot; }
D3DXVECTOR3 CObject::GetRotation() { return rotation; }
D3DXCOLOR CObject::GetColor() { return color; }

// Goes through the virtual getter and setter, so pitch and roll are kept and a kind that replaces
// either sees the change.
void CObject::SetYaw(float angle) {
  const D3DXVECTOR3 current = GetRotation();
  SetRotation(angle, current.x, current.z);
}

void CObject::SetDirection(int32_t direction) {
  // The second modulo handles negative input, as % keeps the sign: -1 gives -1, then 7, so the yaw
  // is 7π/4.
  const int32_t d = ((direction % 8) + 8) % 8;
  SetYaw(static_cast<float>(d) * static_cast<float>(M_PI) / 4.0f);
}

float CObject::GetYaw() { return GetRotation().y; }

int32_t CObject::GetDirection() {
  const float degrees = WrapDegrees(GetYaw() * kDegreesPerRadian);
  // Half a sector is added so each direction is centred on its angle. 350° gives 372.5 / 45, cut
  // to 8, and the modulo brings that back to 0.
  return static_cast<int32_t>(std::trunc((degrees + 22.5f) / 45.0f)) % 8;
}

void CObject::ResetMotion() {}
void CObject::PlayMotion(const char*, bool, double) {}
double CObject::GetMotionLength(const char*) { return 0.0; }
void CObject::SetSpeed(double s) { speed = s; }
double CObject::GetSpeed() { return speed; }
void CObject::Update(double) {}
void CObject::DrawStage(int32_t, int32_t) {}
void CObject::Draw() {}
void CObject::StoreCamera() {}
void CObject::ApplyCamera() {}

// The list is built on the first call, so it exists for any caller regardless of static
// initialisation order.
std::vector<ObjectRef>& ObjectList() {
  static std::vector<ObjectRef> list;
  return list;
}

// The list shares ownership, so an added object lives at least until it is removed. Duplicates are
// not filtered.
void AddObject(const ObjectRef& object) { ObjectList().push_back(object); }

ObjectRef FindObject(const CObject* object) {
  for (const ObjectRef& o : ObjectList())
    if (o.get() == object) return o;
  return {};
}

ObjectRef FindObjectByTag(int32_t tag) {
  for (const ObjectRef& o : ObjectList())
    if (o && o->tag == tag) return o;
  return {};
}

size_t RemoveDeletedObjects() {
  auto& list = ObjectList();
  const size_t before = list.size();
  // Null entries stay. A removed object is destroyed here only if no one else holds a reference.
  std::erase_if(list, [](const ObjectRef& o) { return o && (o->flags & kObjectDeleteRequest); });
  return before - list.size();
}

}  // namespace dravel
