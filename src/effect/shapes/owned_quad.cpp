/*
 * Draws one quad unlit; the identity world transform is still set on return.
 */
#include "effect/shapes/owned_quad.h"

#include "core/graphic/state_keepers.h"
#include "effect/render/billboard.h"
#include "effect/render/state_scopes.h"
#include "platform/d3dx9/d3dx9math.h"

bool DrawOwnedQuad(CBillboard* quad) {
  RenderStateScope lighting(D3DRS_LIGHTING, FALSE);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  plovik::graphic::set_world_transform(identity);
  // The result of Draw is dropped, so a null quad also yields true.
  if (quad) quad->Draw();
  return true;
}
