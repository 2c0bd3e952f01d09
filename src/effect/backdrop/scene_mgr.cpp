/*
 * Runs the single particle backdrop and its own turning camera. The static setters write shared
 * settings that exist apart from the manager, and Exec then creates or reuses the manager and
 * starts it. Start reads the texture name and the kind for the prewarm, so SetInfo belongs before
 * Exec; a new name shows after the next Start, whereas Update reads the kind and rate every time.
 * Update emits and ages particles, and Draw renders them under the backdrop camera before
 * restoring the application's transforms.
 */
#include "effect/backdrop/scene_mgr.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effect/backdrop/scene_particles.h"
#include "effect/backdrop/scene_settings.h"
#include "effect/base/shared_values.h"
#include "effect/camera/effect_camera.h"
#include "effect/lights/effect_light.h"
#include "effect/render/vertex_mgr.h"
#include "effect/tween/emit_rate.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "plib/resource_path.h"

CSceneMgr* scene_mgr = nullptr;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kDefaultFieldOfView = 1.0471976f;  // 60°
constexpr float kNearPlane = 1.0f, kFarPlane = 2000.0f;
constexpr double kPrewarmStep = 0.1;

bool valid_kind(int32_t kind) { return kind >= 0 && kind <= 3; }

// The configured back buffer's width over its height (1280 / 720 until set).
float screen_aspect() {
  const UINT width = PresentParameters.BackBufferWidth, height = PresentParameters.BackBufferHeight;
  return width != 0 && height != 0 ? static_cast<float>(width) / static_cast<float>(height)
                                   : 1280.0f / 720.0f;
}

// The look-at target the particles gather around: after the scene's own
// draw, a unit step along the backdrop camera's view.
D3DXVECTOR3 particle_centre() { return g_D3DApp ? g_D3DApp->target : D3DXVECTOR3(0, 0, 0); }

bool in_use(const CBillboard& particle) { return (particle.flags & kSceneParticleInUse) != 0; }

// Whether the particle stands anywhere: settings of no number (a speed of 0
// gives 0 / 0) leave it nowhere, and it is not drawn.
bool placed(const CBillboard& particle) {
  const float* p = particle.current.position;
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Each quad has four vertices and two triangles, so the triangle count is half the vertex count: 8
// vertices make 2 quads and 4 triangles.
void draw_batch(IDirect3DDevice9* device, int32_t vertices) {
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices),
                                 static_cast<UINT>(vertices / 2), CVertexMgr::QuadIndices(), D3DFMT_INDEX16,
                                 CVertexMgr::vertex_array, sizeof(BillboardVertex));
}

}  // namespace

// With the prewarm step of 0.1, 150 updates stand for 15 seconds of scene time and 10 updates for
// one.
int32_t ScenePrewarmUpdates(int32_t kind) {
  static constexpr int32_t kUpdates[4] = {150, 50, 150, 10};
  return valid_kind(kind) ? kUpdates[kind] : 0;
}

// A higher rate shortens the gap: kind 1 at rate 2 emits every 0.05 seconds.
double SceneEmissionInterval(int32_t kind, double rate) {
  static constexpr double kSeconds[4] = {0.05, 0.1, 0.05, 0.005};
  return valid_kind(kind) ? kSeconds[kind] / rate : rate;
}

void ApplySceneCamera() {
  const SceneCamera& camera = GetSceneCamera();
  D3DXQUATERNION from, to, turned;
  D3DXQuaternionRotationYawPitchRoll(&from, camera.from.yaw, camera.from.pitch, camera.from.roll);
  D3DXQuaternionRotationYawPitchRoll(&to, camera.to.yaw, camera.to.pitch, camera.to.roll);
  // The zero test avoids a division by zero and shows the target at once; 1 second into a turn of
  // 4 gives 0.25.
  double f = camera.duration == 0 ? 1.0 : camera.elapsed / camera.duration;
  // A duration of no number ends the turn; the fraction stays in 0..1.
  f = std::isnan(f) ? 1.0 : std::clamp(f, 0.0, 1.0);
  D3DXQuaternionSlerp(&turned, &from, &to, static_cast<float>(f));
  D3DXMATRIX m;
  D3DXMatrixRotationQuaternion(&m, &turned);
  // Columns are taken, not rows: with Direct3D's row vectors, a view matrix holds the camera's
  // forward axis in the third column and its up axis in the second. The eye stays at the origin,
  // so the backdrop camera turns but never travels.
  D3D_SetLookAt(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(m._13, m._23, m._33), D3DXVECTOR3(m._12, m._22, m._32));
}

CSceneMgr::CSceneMgr() : CEffect(kScenePass) {
  time_mask = SpawnGroupFlag ? kEffectGroupSpawned : kEffectGroupBackdrop;
  draw_mask = kEffectGroupBackdrop;
  Register(kRegisterFreeSlot);
  scene_mgr = this;
}

CSceneMgr::~CSceneMgr() {
  // The list owns its particles, including idle ones kept for reuse.
  for (CBillboard* particle : particles) delete particle;
  if (texture) texture->Release();
  if (scene_mgr == this) scene_mgr = nullptr;
}

int32_t CSceneMgr::Exec(bool prewarm) {
  // The result of new is not kept because the constructor stores the object in scene_mgr. If the
  // allocation fails, scene_mgr stays null and nothing starts.
  if (!scene_mgr) new (std::nothrow) CSceneMgr;
  if (scene_mgr) scene_mgr->Start(prewarm);
  return 0;
}

// The destructor clears scene_mgr, so a later Exec builds a fresh manager; without one, deleting
// null does nothing.
void CSceneMgr::Release() { delete scene_mgr; }

void CSceneMgr::SetInfo(int32_t kind, float speed, float size, double rate, const char* name) {
  SceneSettings& s = GetSceneSettings();
  s.kind = kind;
  s.speed = speed;
  s.size = size;
  s.rate = rate;
  // A known kind resets the area to its default box, so SetArea must follow SetInfo to have a
  // lasting effect.
  if (valid_kind(kind)) {
    s.half_extent_x = s.half_extent_z = 50;
    s.top = kind == 1 ? 20 : 50;
    s.bottom = -s.top;
  }
  // A null or empty name, or one starting with an asterisk, selects the kind's default picture.
  if (name && name[0] != '\0' && name[0] != '*')
    s.texture_name = name;
  else
    s.texture_name = kind == 1 ? "firefly" : "ball_02";
}

void CSceneMgr::SetArea(float extent, float top, float bottom) {
  SceneSettings& s = GetSceneSettings();
  s.half_extent_x = s.half_extent_z = extent;
  s.top = top;
  s.bottom = bottom;
}

void CSceneMgr::SetCamera(double duration, float yaw, float pitch, float roll) {
  SceneCamera& c = GetSceneCamera();
  const SceneOrientation target{yaw * kDegreesToRadians, pitch * kDegreesToRadians, roll * kDegreesToRadians};
  // A turn starts where the previous one was due to end. With zero duration both ends are the
  // target, so the view jumps. From yaw 90 to 180 over 4 seconds, with no pitch or roll, the yaw
  // is 112.5 after one second.
  c.from = duration == 0 ? target : c.to;
  c.to = target;
  c.duration = duration;
  c.elapsed = 0;
}

void CSceneMgr::SetFov(float degrees) { SceneFieldOfView() = degrees * kDegreesToRadians; }

void CSceneMgr::Start(bool prewarm) {
  // The old texture is released before loading, so a restart does not leak it. When loading fails
  // the pointer stays null and the scene still runs.
  if (texture) {
    texture->Release();
    texture = nullptr;
  }
  const std::string& name = GetSceneSettings().texture_name;
  if (!name.empty()) {
    const char* path = GetResourcePath(RESOURCE_FOLDER::EFFECT_PICTURE, name.c_str());
    if (path && FAILED(LoadD3DTexture(path, &texture, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED))) texture = nullptr;
  }
  // Must precede the prewarm, because Update returns at once while running is 0.
  running = visible = 1;
  if (!prewarm) return;
  const int32_t updates = ScenePrewarmUpdates(GetSceneSettings().kind);
  for (int32_t i = 0; i < updates; ++i) Update(kPrewarmStep);
}

bool CSceneMgr::Update(double step) {
  if (!running || step == 0) return true;
  SceneCamera& camera = GetSceneCamera();
  // Stopping at the duration keeps the finished turn at its target.
  camera.elapsed = std::min(camera.elapsed + step, camera.duration);
  const SceneSettings& s = GetSceneSettings();
  if (valid_kind(s.kind)) {
    // More ticks than the scene keeps particles would only be dropped.
    const size_t ticks =
        std::min<size_t>(CountTicks(SceneEmissionInterval(s.kind, s.rate), elapsed, step), kMaxParticles);
    for (size_t i = 0; i < ticks; ++i) EmitParticle();
  }
  // Emission comes first, so particles born in this update are also advanced by the whole step.
  AdvanceParticles(step);
  return true;
}

void CSceneMgr::EmitParticle() {
  // Every slot below free_from_ is in use, so the search can start there instead of at the front.
  size_t i = free_from_;
  while (i < particles.size() && in_use(*particles[i])) ++i;
  const bool recycled = i < particles.size();
  if (!recycled && particles.size() >= kMaxParticles) return;
  const SceneSettings& s = GetSceneSettings();
  CBillboard* particle = SpawnSceneParticle(s.kind, recycled ? particles[i] : nullptr, s, particle_centre());
  if (!particle) return;
  particle->flags |= kSceneParticleInUse;
  // A recycled slot is already in the list; only a new particle is appended.
  if (!recycled) particles.push_back(particle);
  free_from_ = i + 1;
}

void CSceneMgr::AdvanceParticles(double step) {
  for (size_t i = 0; i < particles.size(); ++i) {
    CBillboard& particle = *particles[i];
    particle.elapsed += step;
    if (!particle.Update(step)) {
      particle.flags &= ~kSceneParticleInUse;
      // Lowering the mark to the first freed slot keeps the rule that everything below it is in
      // use; otherwise EmitParticle would pass over the slot.
      free_from_ = std::min(free_from_, i);
    }
  }
}

bool CSceneMgr::Draw() {
  if (!visible) return true;
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  if (!device) return true;
  D3DApplication& app = *g_D3DApp;
  // Copies, not references, since the backdrop camera is about to replace these matrices.
  const D3DXMATRIX world = app.world, view = app.view, projection = app.projection;

  ApplySceneCamera();
  const float fov = SceneFieldOfView();
  // A field of view of 0 stands for the default of 60 degrees.
  D3D_SetPerspective(fov != 0 ? fov : kDefaultFieldOfView, screen_aspect(), kNearPlane, kFarPlane);
  effect_camera.Setup();
  ApplyEffectLights();
  device->SetFVF(kBillboardFvf);
  D3D_SetTexture(0, texture);  // logs a failure itself; the particles are drawn all the same
  DrawParticles();

  app.world = world;
  app.view = view;
  app.projection = projection;
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  // The effect camera and lights were set up for the backdrop's view above, so they are set up
  // again once the application's matrices are back.
  effect_camera.Setup();
  ApplyEffectLights();
  return true;
}

void CSceneMgr::DrawParticles() {
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  if (!device) return;
  int32_t count = 0;
  for (CBillboard* particle : particles) {
    // A particle without a finite position is skipped here but keeps its slot until its Update
    // ends it.
    if (!in_use(*particle) || !placed(*particle)) continue;
    count += particle->BuildVertices(CVertexMgr::vertex_array +
                                     static_cast<size_t>(count) * sizeof(BillboardVertex));
    // A full buffer is drawn at once and the count returns to 0, so the next particle writes from
    // the start of the array again.
    if (count > CVertexMgr::kMaxVertices - 1) {
      draw_batch(device, count);
      count = 0;
    }
  }
  // Draws the remainder that never filled a batch; an empty scene issues no draw call.
  if (count > 0) draw_batch(device, count);
}
