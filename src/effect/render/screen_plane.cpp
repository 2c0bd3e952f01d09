/*
 * Writes an item as one screen-space quad, taking its position as pixels or projecting it first.
 */
#include "effect/render/screen_plane.h"

#include "effect/camera/effect_camera.h"

int32_t C2DPlane::BuildVertices(void* out) {
  float screen[4] = {current.position[0], current.position[1], current.position[2], 1.0f};
  if (project) {
    const D3DXVECTOR3 world(current.position[0], current.position[1], current.position[2]);
    D3DXVECTOR4 clip;
    D3DXVec3Transform(&clip, &world, &effect_camera.view_projection);
    if (clip.z < 0) return 0;
    effect_camera.ScreenPoint(clip, screen);
    // Replaces the value ScreenPoint left, so projected quads also go out with rhw 1.
    screen[3] = 1.0f;
  }
  return WriteScreenQuad(out, screen, current.size[0], current.size[1], 0);
}
