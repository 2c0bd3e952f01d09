// The orbit camera of the older scene layer: a target, an axis and angle
// around it, a zoom and four smoothing factors kept in the base object's
// fields, exchanged with the live camera of the scene's field environment.
#pragma once

#include "core/view/field_environment.h"
#include "field/objects/scene_object.h"

namespace dravel {

// The field environment the scene layer's field and camera objects share.
SFieldEnvironment& SceneFieldEnvironment();

class CCameraObj : public CObject {
 public:
  CCameraObj();

  using CObject::SetPosition;
  void SetPosition(const D3DXVECTOR3& eye) override;
  D3DXVECTOR3 GetPosition() override;
  void Update(double dt) override;
  // Keeps a copy of the environment's camera start and speed records.
  void StoreCamera() override;
  // Puts the kept copy back into this camera.
  void ApplyCamera() override;

  virtual void SetFollowTag(int32_t tag);
  virtual int32_t GetFollowTag();
  virtual void PlaceEye(float x, float y, float z);
  // Zoom, angle and axis that put the eye at `eye`; an eye at the target
  // keeps the angle and axis.
  virtual void PlaceEye(const D3DXVECTOR3& eye);
  virtual void SetTarget(float x, float y, float z);
  virtual void SetTarget(const D3DXVECTOR3& target);
  virtual void SetZoom(float zoom);
  virtual void SetSmoothing(float position, float axis, float angle, float zoom);
  virtual void SetSmoothing(const D3DXCOLOR& factors);
  virtual D3DXVECTOR3 GetEyePosition();
  virtual D3DXVECTOR3 GetTarget();
  virtual float GetZoom();
  virtual D3DXCOLOR GetSmoothing();
  virtual void SetTargetOffset(float x, float y, float z);
  virtual void SetTargetOffset(const D3DXVECTOR3& offset);
  virtual D3DXVECTOR3 GetTargetOffset();
  // This camera takes the environment's live camera and its speeds.
  virtual void ApplyFieldCamera();

  SFieldCamera stored_camera;
  SFieldCamera stored_speed;
  D3DXVECTOR3 target_offset{0.0f, 0.0f, 0.0f};
};

// A new camera, appended to the object list.
std::shared_ptr<CCameraObj> CreateCamera();

}  // namespace dravel
