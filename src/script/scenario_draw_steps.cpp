/*
 * Supplies small drawing steps for the scenario frame, working on the application's Direct3D
 * device and the scene state. The steps that use the device do nothing while there is none. The
 * overlay states stay set for whatever is drawn next, while the face picture puts back the sampler
 * modes it changes.
 */
#include "script/scenario_draw_steps.h"

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_plane.h"
#include "script/message/message_window.h"
#include "script/scene_services.h"

CaptureFade& ScenarioCaptureFade() { return SceneState().capture_fade; }

void RefreshCaptureFade() {
  CaptureFade& fade = ScenarioCaptureFade();
  // Also protects the loop below, which would never end with a duration of zero.
  if (fade.duration <= 0) return;
  if (!SceneServices().CaptureLayerExists(fade.name.c_str())) {
    fade.duration = 0;
    return;
  }
  // Several missed periods cost one capture: with a duration of 2 and 5 elapsed, the loop leaves 1
  // and the layer is refreshed once.
  if (fade.elapsed < fade.duration) return;
  while (fade.elapsed >= fade.duration) fade.elapsed -= fade.duration;
  SceneServices().RefreshLayerFromScreen(fade.name.c_str());
}

void SetOverlayRenderStates() {
  if (!g_D3DApp || !g_D3DApp->device) return;
  IDirect3DDevice9* device = g_D3DApp->device;
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
}

void DrawWindowFace(MessageWindow& window) {
  if (!window.face_shown || !window.face_plane || !g_D3DApp || !g_D3DApp->device) return;
  IDirect3DDevice9* device = g_D3DApp->device;
  // Preset to wrap, Direct3D's default, so a failed query still leaves a valid mode to put back.
  DWORD address_u = D3DTADDRESS_WRAP, address_v = D3DTADDRESS_WRAP;
  device->GetSamplerState(0, D3DSAMP_ADDRESSU, &address_u);
  device->GetSamplerState(0, D3DSAMP_ADDRESSV, &address_v);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  window.face_plane->Draw(true);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, address_u);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, address_v);
}

void RestoreApplicationTransforms() {
  if (!g_D3DApp || !g_D3DApp->device) return;
  IDirect3DDevice9* device = g_D3DApp->device;
  // The device copies each matrix, so a later change to the application's matrices needs another
  // call.
  device->SetTransform(D3DTS_PROJECTION, &g_D3DApp->projection);
  device->SetTransform(D3DTS_VIEW, &g_D3DApp->view);
  device->SetTransform(D3DTS_WORLD, &g_D3DApp->world);
}
