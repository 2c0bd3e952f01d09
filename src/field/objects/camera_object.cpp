// The orbit camera object.
#include "field/objects/camera_object.h"

#include <algorithm>
#include <cmath>

namespace dravel {

// Orbits an eye around a target and trades that pose with a single field environment, a
// function-local static that is built on first use and shared by its callers. Target, zoom and
// smoothing factors live in the base object's pivot, scale z and colour, so writing those fields
// moves the camera too. Update sends the pose to the environment as a request to approach, while
// ApplyFieldCamera, or StoreCamera followed by ApplyCamera, copies the environment's values back.
SFieldEnvironment& SceneFieldEnvironment() {
  static SFieldEnvironment environment;
  return environment;
}

CCameraObj::CCameraObj() { info.kind = kObjectCamera; }

// The target stays where it is; zoom and rotation change until the eye stands at the given point.
void CCameraObj::SetPosition(const D3DXVECTOR3& eye) { PlaceEye(eye); }
D3DXVECTOR3 CCameraObj::GetPosition() { return GetEyePosition(); }

void CCameraObj::Update(double dt) {
  if (!(flags & kObjectActive)) return;
  const double step = speed * dt;
  // The offset goes into the request only: the pivot is unchanged, and GetEyePosition leaves the
  // offset out.
  const D3DXVECTOR3 at = GetTarget() + target_offset;
  const SFieldCamera requested(at.x, at.y, at.z, rotation.y, rotation.x, GetZoom());
  const D3DXCOLOR s = GetSmoothing();
  SFieldEnvironment& environment = SceneFieldEnvironment();
  // Red serves all three position axes, green yaw, blue pitch and alpha distance, the order in
  // which SetSmoothing packs them.
  environment.camera_speed = SFieldCamera(s.r, s.r, s.r, s.g, s.b, s.a);
  environment.ApproachCamera(step, 1.0 / 60.0, requested);
}

void CCameraObj::StoreCamera() {
  stored_camera = SceneFieldEnvironment().camera;
  stored_speed = SceneFieldEnvironment().camera_speed;
}

void CCameraObj::ApplyCamera() {
  SetTarget(stored_camera.x, stored_camera.y, stored_camera.z);
  SetRotation(stored_camera.yaw, stored_camera.pitch, 0.0f);
  SetZoom(stored_camera.distance);
  SetSmoothing(stored_speed.x, stored_speed.yaw, stored_speed.pitch, stored_speed.distance);
}

void CCameraObj::SetFollowTag(int32_t follow) {
  if (tags.empty()) tags.resize(1);
  tags[0] = follow;
}
int32_t CCameraObj::GetFollowTag() { return tags.empty() ? 0 : tags[0]; }

void CCameraObj::PlaceEye(float x, float y, float z) { PlaceEye(D3DXVECTOR3(x, y, z)); }

void CCameraObj::PlaceEye(const D3DXVECTOR3& eye) {
  const D3DXVECTOR3 v = GetTarget() - eye;
  const float zoom = D3DXVec3Length(&v);
  // Set before the early return, so an eye at the target still stores zoom 0.
  SetZoom(zoom);
  // At the target there is no direction to take: the camera keeps its own.
  if (!(zoom > 0.0f)) return;
  // Rounding can push the ratio just past 1, where asin gives NaN, hence the clamp. Target (0,0,0)
  // and eye (0,3,-4) give v = (0,-3,4), zoom 5, angle asin(0.6), about 0.64, and axis 0.
  const float angle = std::asin(std::clamp(-v.y / zoom, -1.0f, 1.0f));
  const float axis = std::atan2(v.x, v.z);
  SetRotation(axis, angle, 0.0f);
}

void CCameraObj::SetTarget(float x, float y, float z) { SetTarget(D3DXVECTOR3(x, y, z)); }
void CCameraObj::SetTarget(const D3DXVECTOR3& target) { SetPivot(target); }

void CCameraObj::SetZoom(float zoom) {
  // Only z holds the zoom, so x and y are written back unchanged.
  const D3DXVECTOR3 s = GetScale();
  SetScale(s.x, s.y, zoom);
}

void CCameraObj::SetSmoothing(float position, float axis, float angle, float zoom) {
  SetSmoothing(D3DXCOLOR(position, axis, angle, zoom));
}
void CCameraObj::SetSmoothing(const D3DXCOLOR& factors) { SetColor(factors); }

D3DXVECTOR3 CCameraObj::GetEyePosition() {
  const D3DXVECTOR3 at = GetTarget();
  return SFieldCamera::GetEye(SFieldCamera(at.x, at.y, at.z, rotation.y, rotation.x, GetZoom()));
}

D3DXVECTOR3 CCameraObj::GetTarget() { return GetPivot(); }
float CCameraObj::GetZoom() { return GetScale().z; }
D3DXCOLOR CCameraObj::GetSmoothing() { return GetColor(); }
void CCameraObj::SetTargetOffset(float x, float y, float z) { SetTargetOffset(D3DXVECTOR3(x, y, z)); }
void CCameraObj::SetTargetOffset(const D3DXVECTOR3& offset_value) { target_offset = offset_value; }
D3DXVECTOR3 CCameraObj::GetTargetOffset() { return target_offset; }

void CCameraObj::ApplyFieldCamera() {
  const SFieldEnvironment& environment = SceneFieldEnvironment();
  const SFieldCamera& live = environment.camera;
  const SFieldCamera& speeds = environment.camera_speed;
  SetTarget(live.x, live.y, live.z);
  SetRotation(live.yaw, live.pitch, 0.0f);
  SetZoom(live.distance);
  SetSmoothing(speeds.x, speeds.yaw, speeds.pitch, speeds.distance);
}

std::shared_ptr<CCameraObj> CreateCamera() {
  auto camera = std::make_shared<CCameraObj>();
  AddObject(camera);
  return camera;
}

}  // namespace dravel
