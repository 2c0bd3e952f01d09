/*
 * Loads a face picture into a plane owned by the current message window and places it at the
 * window's bottom corner. From then on the plane's update callback moves and fades it in step with
 * the window. ShowFace fixes the side when it loads the picture and stores it in face_mode, which
 * the callback reads, so a later change of the system flag affects the next face and not the one
 * shown.
 */
#include "script/portraits/portraits_face.h"

#include <string>

#include "app/app_globals.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_plane.h"
#include "plib/resource_path.h"
#include "script/message/message_window.h"
#include "script/message/message_window_view.h"
#include "script/message_window_services.h"
#include "script/scenario_state.h"
#include "script/scene_services.h"

namespace {

constexpr uint32_t kLoadMirrored = 0x400000;

int32_t window_index(const MessageWindow& window) { return &window == &MessageWindows()[1] ? 1 : 0; }

}  // namespace

int32_t MessageWindowBottom(int32_t window) {
  if (window == 0) return SceneRect.bottom;
  const int32_t L = LineHeight();
  // Integer arithmetic throughout: a line height of 30 gives P = 43, and the bottom lies 21 + 172
  // - 15 + 90 = 268 below the scene's top.
  const int32_t P = static_cast<int32_t>(1.45 * L);
  return SceneRect.top + P / 2 + 4 * P - L / 2 + 3 * L;
}

bool FacePlaneUpdate(D3DPlane* plane, double, void* context) {
  auto* window = static_cast<MessageWindow*>(context);
  // f is 0 for a face fully in and 1 for one fully out. At 0.25, alpha is 255 - 63 = 192, and a
  // plane 200 wide at scale 1 sits 50 pixels beyond its edge.
  double f = Scenario().window_fade_time / kWindowFadeSeconds;
  if (CurrentWindow().visibility != 2) f = 1.0 - f;
  const uint32_t alpha = static_cast<uint32_t>(255 - static_cast<int32_t>(f * 255));
  // Replaces the alpha byte and keeps the colour below it.
  plane->color = (plane->color & 0x00FFFFFFu) | (alpha << 24);
  const double offset = plane->width * f * SceneScale;
  plane->x = static_cast<float>(window->face_mode ? SceneRect.right + offset : SceneRect.left - offset);
  plane->y = static_cast<float>(MessageWindowBottom(window_index(*window)));
  plane->z = 0;
  return true;
}

void ShowFace(const char* name) {
  MessageWindow& window = CurrentWindow();
  // The old face goes before the checks, so every early return leaves the window without one.
  window.face_plane.reset();
  window.face_shown = 0;
  if (!name || name[0] == '*') return;
  // Without a device there is nothing to show it on (headless script runs).
  if (!g_D3DApp || !g_D3DApp->device) return;
  const bool mirrored = SceneServices().SystemFlag(18);
  plane_ref_t plane(new D3DPlane);
  const std::string relative = std::string("face\\") + name;
  const char* path = GetResourcePath(RESOURCE_FOLDER::PICTURE, relative);
  if (FAILED(plane->LoadTexture(path ? path : relative.c_str(), mirrored ? kLoadMirrored : 0, D3DFMT_UNKNOWN,
                                D3DPOOL_MANAGED)))
    return;
  plane->scale_x = plane->scale_y = static_cast<float>(SceneScale);
  plane->sampler_filter = SceneScale == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  window.face_mode = mirrored ? 1 : 0;
  // The origin is the bottom corner on the face's own side, so x can be the scene's edge itself in
  // both cases.
  plane->origin_x = mirrored ? static_cast<float>(plane->width) : 0.0f;
  plane->origin_y = static_cast<float>(plane->height);
  plane->x = static_cast<float>(mirrored ? SceneRect.right : SceneRect.left);
  plane->y = static_cast<float>(MessageWindowBottom(window_index(window)));
  plane->update = FacePlaneUpdate;
  // A plain pointer back to the owner: the window must stay at this address for as long as the
  // plane lives.
  plane->update_context = &window;
  window.face_plane = std::move(plane);
  window.face_shown = 1;
  MessageWindowServices().BacklogSetFace(name);
}

// The leading :: picks the free function; without it the method would call itself.
void scene_services_t::ShowFace(const char* image) { ::ShowFace(image); }
