// Field objects and the field environment of the scene layer.
#include "field/objects/field_object.h"

#include <algorithm>
#include <string>

#include "app/device/texture_filters.h"
#include "core/layer3d/scene_services.h"
#include "field/field_extend.h"
#include "field/model.h"
#include "field/objects/camera_object.h"
#include "field/objects/model_object.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/sprite/sprite.h"

namespace dravel {

namespace layer3d = plovik::core::layer3d;

namespace {

// Loads the scene layer's field maps and their environment, and draws objects and effects between
// the field's own passes. Update advances the clock, models and effects; DrawField prepares
// viewport, camera, lights and fog, installs the object as the stage hook and starts the map draw,
// which reaches OnFieldStage through the trampoline. The effect services are optional, so each is
// tested before it is called. The device is null without an application, and drawing then returns
// early or skips its device calls.
IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

// The hook carries untyped pointers, so the casts hold only if it was filled with a CFieldObj, as
// DrawField does, and is called with a CFieldMap. The result is true whatever OnFieldStage
// returns.
bool stage_trampoline(void* object, int32_t stage, bool, void* map) {
  static_cast<CFieldObj*>(object)->OnFieldStage(stage, FieldShared().pass_flags,
                                                static_cast<CFieldMap*>(map));
  return true;
}

void setup_effect_camera() {
  if (const auto& f = layer3d::services().setup_effect_camera) f();
}
void apply_effect_lights() {
  if (const auto& f = layer3d::services().apply_effect_lights) f();
}
void clear_effect_camera_mark() {
  if (const auto& f = layer3d::services().clear_effect_camera_changed) f();
}
bool has_live_effects() {
  const auto& f = layer3d::services().has_live_effects;
  return f && f();
}
bool live_in(int32_t pass) {
  const auto& f = layer3d::services().live_effect_count;
  return f && f(pass) > 0;
}

// With texture stage 0's colour operation at modulate-2x, put back after.
void draw_effect_pass_2x(int32_t pass) {
  IDirect3DDevice9* d = device();
  // This start value is what gets put back if the device cannot report the state.
  DWORD kept = D3DTOP_MODULATE;
  if (d) d->GetTextureStageState(0, D3DTSS_COLOROP, &kept);
  if (d) d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  DrawEffectPass(pass);
  if (d) d->SetTextureStageState(0, D3DTSS_COLOROP, kept);
}

void draw_every_object(int32_t stage, bool plain_draw) {
  // By index: a draw may add objects.
  std::vector<ObjectRef>& list = ObjectList();
  for (size_t i = 0; i < list.size(); ++i) {
    // A copy, because a reference into the list would dangle once an added object makes it grow.
    // The size is read again each round, so objects appended meanwhile are drawn in the same
    // sweep.
    const ObjectRef object = list[i];
    object->DrawStage(stage, 1);
    if (plain_draw) object->Draw();
  }
}

// The 2-D state every field draw leaves behind.
void two_d_state(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetRenderState(D3DRS_FOGENABLE, FALSE);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
}

// The opaque and cut-out characters between the field's blend passes.
void draw_characters_and_effects(IDirect3DDevice9* d) {
  DWORD z = 0, z_write = 0, alpha_test = 0, alpha_func = 0, alpha_ref = 0, fog = 0;
  d->GetRenderState(D3DRS_ZENABLE, &z);
  d->GetRenderState(D3DRS_ZWRITEENABLE, &z_write);
  d->GetRenderState(D3DRS_ALPHATESTENABLE, &alpha_test);
  d->GetRenderState(D3DRS_ALPHAFUNC, &alpha_func);
  d->GetRenderState(D3DRS_ALPHAREF, &alpha_ref);
  d->GetRenderState(D3DRS_FOGENABLE, &fog);
  d->SetRenderState(D3DRS_FOGENABLE, FALSE);
  d->SetRenderState(D3DRS_ZENABLE, TRUE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  if (const auto& f = layer3d::services().draw_effects) f(0, -1);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  // With greater-or-equal, a pixel of alpha 96 is kept and one of 95 is dropped.
  d->SetRenderState(D3DRS_ALPHAREF, 96);
  draw_every_object(0, false);
  d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESS);
  // The field's own depth states return before the stage 1 draws, so those follow the depth rules
  // of the surrounding pass.
  d->SetRenderState(D3DRS_ZENABLE, z);
  d->SetRenderState(D3DRS_ZWRITEENABLE, z_write);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, alpha_test);
  d->SetRenderState(D3DRS_ALPHAREF, alpha_ref);
  draw_every_object(1, false);
  if (live_in(2) || live_in(3)) {
    DrawEffectPass(2);
    DrawEffectPass(3);
  }
  // Fog comes back last, which keeps stage 1 and effect passes 2 and 3 free of it as well.
  d->SetRenderState(D3DRS_FOGENABLE, fog);
}

}  // namespace

void DrawEffectPass(int32_t pass, int draw_times) {
  // Leaves before any device or service state is touched when the pass has nothing live, so
  // callers may ask for a pass without checking first.
  if (!has_live_effects() || !live_in(pass)) return;
  const layer3d::services_t& s = layer3d::services();
  setup_effect_camera();
  IDirect3DDevice9* d = device();
  D3DXMATRIX kept;
  D3DXMatrixIdentity(&kept);
  // The world matrix is saved around the slots, so one they set does not leak into the next draw.
  if (d) d->GetTransform(D3DTS_WORLD, &kept);
  if (s.set_effect_pass) s.set_effect_pass(pass, -1);
  for (int i = 0; i < draw_times; ++i)
    if (s.draw_effect_slots) s.draw_effect_slots();
  if (d) d->SetTransform(D3DTS_WORLD, &kept);
}

bool LoadFieldEnvironment(const char* field_path) {
  SFieldEnvironment& environment = SceneFieldEnvironment();
  // Reset before the null check: a null path also leaves the defaults rather than the previous
  // field's values.
  environment = SFieldEnvironment();
  if (!field_path) return false;
  // Drive and folder with the name, the extension swapped for "_env.txt".
  std::string path = field_path;
  const size_t folder_end = path.find_last_of("\\/");
  const size_t dot = path.rfind('.');
  // Only a dot after the last separator starts an extension: "maps/town.x" becomes
  // "maps/town_env.txt", while "maps.v2/town" keeps its folder and becomes "maps.v2/town_env.txt".
  if (dot != std::string::npos && (folder_end == std::string::npos || dot > folder_end)) path.erase(dot);
  path += "_env.txt";
  const std::string resolved = ResolveMeshPath(path.c_str());
  if (LoadFieldExtend(environment, resolved.c_str())) return true;
  // Drops whatever the failed load may already have written.
  environment = SFieldEnvironment();
  return false;
}

CFieldObj::CFieldObj() { info.kind = kObjectField; }

CFieldObj::~CFieldObj() {
  layer3d::stage_hook_t& hook = layer3d::field_stage_hook();
  // The hook keeps a raw pointer, so it must not outlive this object. Another field may have
  // installed itself since, and its hook is left alone.
  if (hook.object == this) hook = layer3d::stage_hook_t{};
}

void CFieldObj::Release() { holders.clear(); }

bool CFieldObj::Load(const char* name) {
  // The old holders go first, so a failed load leaves the field empty, not with its former map.
  Release();
  std::shared_ptr<CFieldMap> holder =
      LoadFieldMapHolder(name, true, &SceneFieldEnvironment(), nullptr, false);
  if (!holder) return false;
  D3DObject* object = holder->model->d3d_object;
  if (object && object->animation_count > 0) object->SetAnimation(0, 0.0);
  holders.push_back(std::move(holder));
  return true;
}

// Adds to the holders instead of replacing them. The returned pointer shares ownership, so the
// mesh survives Release while the caller keeps it; on failure it is null and the holders are
// unchanged.
std::shared_ptr<CFieldMap> CFieldObj::AddMesh(const char* name, const D3DXMATRIX& matrix) {
  std::shared_ptr<CFieldMap> holder =
      LoadFieldMapHolder(name, false, &SceneFieldEnvironment(), &matrix, false);
  if (holder) holders.push_back(holder);
  return holder;
}

void CFieldObj::Update(double dt) {
  if (!(flags & kObjectActive) || holders.empty()) return;
  const double step = speed * dt;
  // The clock belongs to the whole layer, and so do the models advanced below; speed 2 with dt
  // 0.016 moves both by 0.032.
  layer3d::field_clock() += step;
  const std::list<CFieldMap*>& maps = FieldShared().maps;
  AdvanceAllModels(step, maps.empty() ? nullptr : maps.front());
  UpdateModelSlotTable();
  // Camera and lights are handed over before the effects update, and the changed mark is cleared
  // only afterwards; DrawField puts the same bracket around the map draw.
  setup_effect_camera();
  apply_effect_lights();
  if (const auto& f = layer3d::services().update_effects) f(step);
  clear_effect_camera_mark();
}

// Accepts every stage. On an answer of 0 OnFieldStage skips that stage's objects and effects but
// still sets the world matrix.
int32_t CFieldObj::AcceptStage(int32_t, uint32_t, CFieldMap*) { return 1; }

int32_t CFieldObj::OnFieldStage(int32_t pass, uint32_t pass_flags, CFieldMap* map) {
  // Objects and effects stay out of the shadow passes; either bit is enough to leave.
  if (pass_flags & (kPassShadowDepth | kPassShadowReceive)) return 1;
  IDirect3DDevice9* d = device();
  if (!d) return 1;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  d->SetTransform(D3DTS_WORLD, &identity);
  if (AcceptStage(pass, pass_flags, map)) {
    switch (pass) {
      case 8:
        DrawEffectPass(1, 2);
        break;
      case 9:
        draw_characters_and_effects(d);
        break;
      case 12:
        // Effect pass 4 is drawn twice on purpose of brightness order: first at modulate-2x, then
        // with the stage's own colour operation.
        draw_effect_pass_2x(4);
        DrawEffectPass(4);
        break;
      case 13:
        draw_every_object(2, false);
        if (live_in(5) || live_in(3)) {
          draw_effect_pass_2x(5);
          DrawEffectPass(3);
        }
        break;
      case 14:
        // The one stage that also calls each object's plain Draw, right after its DrawStage.
        draw_every_object(3, true);
        DrawEffectPass(6);
        break;
      case 15:
        // Set before the effects, so pass 8 draws without depth test, fog or lighting.
        two_d_state(d);
        DrawEffectPass(8);
        break;
      default:
        break;
    }
  }
  d->SetTransform(D3DTS_WORLD, g_D3DApp ? &g_D3DApp->world : &identity);
  return 1;
}

void CFieldObj::DrawField(const RECT* rect, D3DTexture* target) {
  IDirect3DDevice9* d = device();
  if (!(flags & kObjectVisible) || holders.empty() || !d) return;
  SetTextureFilters(0, static_cast<DWORD>(TextureFilterMin), static_cast<DWORD>(TextureFilterMag));
  D3DVIEWPORT9 viewport{
      0, 0, g_D3DApp->presentation.BackBufferWidth, g_D3DApp->presentation.BackBufferHeight, 0.0f, 1.0f};
  // The rectangle holds edges, the viewport a size: (100, 50, 740, 530) gives 640 by 480 at (100,
  // 50) and an aspect of about 1.33. Without one the whole back buffer is used.
  if (rect) {
    viewport.X = static_cast<DWORD>(rect->left);
    viewport.Y = static_cast<DWORD>(rect->top);
    viewport.Width = static_cast<DWORD>(rect->right - rect->left);
    viewport.Height = static_cast<DWORD>(rect->bottom - rect->top);
  }
  D3D_SetViewport(viewport);

  SFieldEnvironment& environment = SceneFieldEnvironment();
  environment.ApplyView();
  // A viewport of zero height would divide by zero, so it takes aspect 1.
  const float aspect =
      viewport.Height ? static_cast<float>(viewport.Width) / static_cast<float>(viewport.Height) : 1.0f;
  environment.perspective.aspect = aspect;
  D3D_SetPerspective(environment.perspective.fov, aspect, environment.perspective.near_plane,
                     environment.perspective.far_plane);
  environment.ApplyLights();
  environment.ApplyAmbient();
  d->SetRenderState(D3DRS_SPECULARENABLE, environment.specular ? TRUE : FALSE);
  environment.ApplyFog();
  D3D_UpdateViewMatrices();

  ISprite::AdvanceAll(0.0);  // the characters may be drawn again
  // With no rectangles given, Clear covers just the current viewport; the depth buffer is not
  // touched here.
  if (rect && (rect->left != 0 || rect->top != 0)) d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);

  const std::list<CFieldMap*>& maps = FieldShared().maps;
  if (!maps.empty()) {
    setup_effect_camera();
    apply_effect_lights();
    // Installed anew on every draw, so the field drawn last holds the hook, and it stays set until
    // another replaces it or this object is destroyed.
    layer3d::field_stage_hook() = layer3d::stage_hook_t{this, &stage_trampoline};
    CFieldMap::Draw(target, &environment, rect, nullptr);
    clear_effect_camera_mark();
  } else {
    D3D_SetRenderTarget(nullptr);
    // D3DRECT wants right and bottom edges, so the size is added back to the corner.
    const D3DRECT area{static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y),
                       static_cast<LONG>(viewport.X + viewport.Width),
                       static_cast<LONG>(viewport.Y + viewport.Height)};
    d->Clear(1, &area, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  }
  two_d_state(d);
  // Set again in case the map draw changed the viewport.
  D3D_SetViewport(viewport);
}

}  // namespace dravel
