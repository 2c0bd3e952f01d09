// The older scene layer's objects: the description every object carries, the
// base object with its placement, colour, speed and tag behind one virtual
// interface, and the program-wide list of live objects.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3dx9/d3dx9.h"

namespace dravel {

// Object kinds.
constexpr int32_t kObjectBase = 0;
constexpr int32_t kObjectSprite = 2;
constexpr int32_t kObjectModel = 3;
constexpr int32_t kObjectField = 5;
constexpr int32_t kObjectCamera = 6;

// Object flags.
constexpr uint8_t kObjectActive = 0x01;
constexpr uint8_t kObjectVisible = 0x02;
constexpr uint8_t kObjectDeleteRequest = 0x04;

struct SObjectInfo {
  int32_t kind = kObjectBase;
  int32_t direction_mode = 0;  // how a sprite character picks its direction frame
  float base_scale = 1.0f;
  float radius = 0.0f;
  float lift = 0.0f;  // added to the drawn height and the bounds height
  float height = 0.0f;
};

class CObject {
 public:
  CObject() = default;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
  virtual ~CObject();

  virtual void Release();
  virtual bool Load(const char* name);
  virtual D3DXVECTOR3 GetBounds();
  // Each three-value setter calls the stored form virtually, so a kind that
  // replaces the stored form changes both.
  virtual void SetPosition(float x, float y, float z);
  virtual void SetPosition(const D3DXVECTOR3& position);
  virtual void SetOffset(float x, float y, float z);
  virtual void SetOffset(const D3DXVECTOR3& offset);
  virtual void SetScale(float x, float y, float z);
  virtual void SetScale(const D3DXVECTOR3& scale);
  virtual void SetPivot(float x, float y, float z);
  virtual void SetPivot(const D3DXVECTOR3& pivot);
  // Yaw first here; stored as (pitch, yaw, roll).
  virtual void SetRotation(float yaw, float pitch, float roll);
  virtual void SetRotation(const D3DXVECTOR3& pitch_yaw_roll);
  virtual void SetColor(float r, float g, float b, float a);
  virtual void SetColor(const D3DXCOLOR& color);
  virtual D3DXVECTOR3 GetPosition();
  virtual D3DXVECTOR3 GetOffset();
  virtual D3DXVECTOR3 GetScale();
  virtual D3DXVECTOR3 GetPivot();
  virtual D3DXVECTOR3 GetRotation();
  virtual D3DXCOLOR GetColor();
  virtual void SetYaw(float angle);
  // One of eight directions, d × π/4 (d taken modulo 8).
  virtual void SetDirection(int32_t direction);
  virtual float GetYaw();
  // The eighth of the circle the yaw points to: 0 covers [337.5°, 22.5°).
  virtual int32_t GetDirection();
  virtual void ResetMotion();
  virtual void PlayMotion(const char* name, bool loop, double start);
  virtual double GetMotionLength(const char* name);
  virtual void SetSpeed(double speed);
  virtual double GetSpeed();
  virtual void Update(double dt);
  virtual void DrawStage(int32_t stage, int32_t pass);
  virtual void Draw();
  // The camera keeps and puts back its copy of the field camera here.
  virtual void StoreCamera();
  virtual void ApplyCamera();

  SObjectInfo info;
  int32_t tag = 0;
  std::vector<int32_t> tags;
  uint8_t flags = kObjectActive | kObjectVisible;
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 offset{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 scale{1.0f, 1.0f, 1.0f};
  D3DXVECTOR3 pivot{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 rotation{0.0f, 0.0f, 0.0f};  // x pitch, y yaw, z roll
  D3DXCOLOR color{1.0f, 1.0f, 1.0f, 1.0f};
  double speed = 1.0;
};

using ObjectRef = std::shared_ptr<CObject>;

// The live objects in the order they were added.
std::vector<ObjectRef>& ObjectList();
void AddObject(const ObjectRef& object);
// The list's reference to `object`, or empty.
ObjectRef FindObject(const CObject* object);
// The first object in list order with that tag, or empty.
ObjectRef FindObjectByTag(int32_t tag);
// Drops every object with a delete request, keeping the others' order;
// answers how many went.
size_t RemoveDeletedObjects();

// An angle brought into [0, 2π) as the scene layer does it.
float WrapRadians(float angle);
// Degrees brought into [0, 360).
float WrapDegrees(float degrees);

}  // namespace dravel
