// The backdrop scene: one effect in pass 5 that the scenario scripts start
// and release. It turns its own camera between two orientations and keeps a
// field of particles around the view direction, which it owns, advances and
// draws itself (they never go to a pass manager).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "effect/base/effect.h"
#include "effect/render/billboard.h"

class D3DTexture;

// Bit 0 of a particle's flags: in use. Cleared when the particle has
// finished; a finished particle stays in the list and is reused.
constexpr uint32_t kSceneParticleInUse = 0x1;

class CSceneMgr : public CEffect {
 public:
  // Registered in pass 5, drawn with the backdrop's draw mask, advanced with
  // time group 2 when made while such an effect updates, else with the
  // backdrop's. Becomes the live scene.
  CSceneMgr();
  // Deletes every particle, drops the texture and forgets the live scene.
  ~CSceneMgr() override;

  // While running and for a step other than 0: the camera's turn, the
  // emission of this step's particles, then every particle's advance.
  bool Update(double step) override;
  // While visible: the particles under the backdrop camera, the caller's
  // matrices and effect camera put back afterwards.
  bool Draw() override;

  // Starts the live scene, making one first; 0 always.
  static int32_t Exec(bool prewarm);
  // Deletes the live scene, if any.
  static void Release();
  // Stores kind, speed, size and rate; kinds 0..3 also reset the box. The
  // picture is `name` unless that is null, empty or begins with '*', when it
  // is the kind's own ("firefly" for 1, "ball_02" otherwise). It is loaded
  // at the next Start.
  static void SetInfo(int32_t kind, float speed, float size, double rate, const char* name);
  // The box: half-extents x and z, top and bottom.
  static void SetArea(float extent, float top, float bottom);
  // A turn to the angles (degrees) over `duration` seconds from where the
  // last turn was headed; a duration of 0 jumps there.
  static void SetCamera(double duration, float yaw, float pitch, float roll);
  // The field of view in degrees (0: the default 60°).
  static void SetFov(float degrees);

  // Loads the picture named by the settings, runs and shows the scene, and
  // with `prewarm` advances it by 0.1 s as often as its kind asks.
  void Start(bool prewarm);
  // One particle of the current kind, reusing the first finished one.
  void EmitParticle();
  // Every particle ages by `step` and runs its channels; those that finish
  // are no longer in use.
  void AdvanceParticles(double step);
  // The particles in use, batched into the shared vertex array.
  void DrawParticles();

  // The most particles the scene keeps: emission beyond them is dropped.
  static constexpr size_t kMaxParticles = 4096;

  D3DTexture* texture = nullptr;  // counted
  std::vector<CBillboard*> particles;
  int32_t running = 0;
  int32_t visible = 0;

 private:
  // Every particle before this index is in use.
  size_t free_from_ = 0;
};

// The live scene, or null.
extern CSceneMgr* scene_mgr;

// The prewarm updates of a kind: 150, 50, 150 and 10 for kinds 0..3, none
// for any other.
int32_t ScenePrewarmUpdates(int32_t kind);
// The emission interval of a kind at a rate: 0.05, 0.1, 0.05 and 0.005
// seconds over the rate for kinds 0..3; the rate itself for any other.
double SceneEmissionInterval(int32_t kind, double rate);
// Points the device camera from the origin along the turn as far as it has
// gone.
void ApplySceneCamera();
