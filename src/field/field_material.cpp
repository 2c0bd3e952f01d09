/*
 * Draws one material of a field mesh per call, for the screen, the reflection and under targets,
 * or the two shadow passes. The shared pass flags, set by the caller around each pass, choose the
 * branch; the material record supplies the depth, cull, scroll, animation and texture settings.
 * Each path ends in a subset draw and then undoes most of the device state it changed, because
 * blend and test states are set once for a whole pass and not per material. A per-frame fade moves
 * a see-through material's alpha, writes it into the vertices and switches the entry's blend pass,
 * which the see-through draw then relies on.
 */
#include "field/field_material.h"

#include <cmath>
#include <cstring>

#include "app/app_globals.h"
#include "app/device/shader_support.h"
#include "field/field_map.h"
#include "field/field_shaders.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_effect.h"
#include "plib/critical_section.h"
#include "plib/log.h"

namespace {

// Null while there is no application object. The draw functions test the result on entry, and
// state_keeper_t depends on that test having been made.
IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

// Material depth bias (0 to 16) to the device's float depth bias: one step of
// a 16-bit depth buffer per unit, toward the camera.
constexpr float kDepthBiasScale = -1.0f / 65536.0f;

// The cast is unchecked, so it holds only for entries whose record was created as an
// SFieldMaterialExtend. An entry without a record gives null.
SFieldMaterialExtend* record_of(ModelDrawEntry* entry) {
  return static_cast<SFieldMaterialExtend*>(entry->material_record.get());
}

// An index below zero or past the end gives null, so a texture list shorter than the material list
// means an untextured draw and not a bad read.
D3DTexture* texture_at(const std::vector<D3DTexture*>& list, int i) {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? list[i] : nullptr;
}

// A render state set for a while and put back on leaving.
class state_keeper_t {
 public:
  state_keeper_t() = default;
  // Must be called before the state is changed. A second call before restore does nothing,
  // otherwise it would save the changed value as the one to put back.
  void keep(D3DRENDERSTATETYPE state) {
    if (kept_) return;
    device()->GetRenderState(state, &value_);
    state_ = state;
    kept_ = true;
  }
  // Does nothing when keep was never called, so DrawFieldSubset can restore all its keepers
  // without knowing which branches ran.
  void restore() {
    if (kept_) device()->SetRenderState(state_, value_);
    kept_ = false;
  }

 private:
  D3DRENDERSTATETYPE state_ = D3DRS_ZENABLE;
  DWORD value_ = 0;
  bool kept_ = false;
};

DWORD float_bits(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// The element of a usage in the entry's drawn mesh, for vertex writes.
template <class F>
HRESULT for_each_vertex(ID3DXMesh* mesh, const ModelDrawEntry& entry, BYTE usage, F&& write) {
  if (!mesh) return E_FAIL;
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (FAILED(mesh->GetDeclaration(declaration))) return E_FAIL;
  const D3DVERTEXELEMENT9* element = nullptr;
  // The end marker of a declaration has stream 0xFF. Only usage index 0 matches, so a second
  // colour or normal set is left alone.
  for (const D3DVERTEXELEMENT9* e = declaration; e->Stream != 0xFF; ++e)
    if (e->Usage == usage && e->UsageIndex == 0) element = e;
  if (!element) return E_FAIL;
  void* data = nullptr;
  // Lock flags of 0 keep the old contents readable, which SetSubsetAlpha needs because it changes
  // one byte of an existing colour.
  if (const HRESULT hr = mesh->LockVertexBuffer(0, &data); FAILED(hr)) return hr;
  const DWORD stride = mesh->GetNumBytesPerVertex(), count = mesh->GetNumVertices();
  // Vertex numbers beyond the buffer are skipped. With a stride of 32 and an element offset of 12,
  // vertex 3 is written at byte 3 × 32 + 12 = 108.
  for (uint32_t v : entry.vertices)
    if (v < count) write(static_cast<uint8_t*>(data) + size_t{v} * stride + element->Offset);
  mesh->UnlockVertexBuffer();
  return S_OK;
}

// A failed texture change is only logged; the draw that follows still takes place.
void set_texture_logged(DWORD stage, D3DTexture* texture) {
  const HRESULT hr = D3D_SetTexture(stage, texture);
  if (FAILED(hr)) LogPrintf("%s: %s", "D3D_SetTexture", DXGetErrorStringA(hr));
}

bool mirrored(const CModel* model) { return model && (model->flags & kModelMirrored); }

}  // namespace

// Without a period the offset is the fraction of speed × time: 0.25 at time 10 is 2.5, so 0.5.
// With a period the cosine takes the place of time: speed 0.3 and period 4 give 0.3 at time 0, 0
// at time 1 and -0.3 at time 2. The result keeps the sign of the product and stays between -1 and
// 1.
float ScrollOffset(float speed, float period, double time) {
  double x = time;
  double u = speed;
  if (period != 0.0f) {
    // Time is reduced to one period before the cosine, so a long running time does not cost
    // precision in the angle.
    x = std::cos(2.0 * 3.14159265358979323846 * std::fmod(time, static_cast<double>(period)) / period);
    if (x < 0) {
      u = -u;
      x = -x;
    }
  }
  const double ux = u * x;
  // Dropping whole units shows no jump on a wrapped texture, and it keeps the float small enough
  // to stay smooth as time grows.
  return static_cast<float>(ux - std::trunc(ux));
}

// Returns true in every case, also without a device. The caller must disable the stage's texture
// transform after its draw, as FieldMaterialDraw does.
bool SetScrollTransform(DWORD stage, const float scroll[3], double time, bool has_animation) {
  IDirect3DDevice9* d = device();
  if (!d) return true;
  const float a = ScrollOffset(scroll[0], scroll[2], time), b = ScrollOffset(scroll[1], scroll[2], time);
  D3DXMATRIX m;
  if (stage == 0) {
    D3DXMatrixIdentity(&m);
  } else {
    D3DXMATRIX scale, turn;
    // Stages after the first are scaled and turned by about 3.6 degrees, so a texture laid over
    // itself does not line up. Animated textures keep nearly their full size, 0.98 against 0.6 and
    // 0.5.
    const float s = has_animation ? 0.98f : 0.6f, t = has_animation ? 0.98f : 0.5f;
    D3DXMatrixScaling(&scale, s, t, 0.0f);
    D3DXMatrixRotationZ(&turn, 0.0628319f);
    D3DXMatrixMultiply(&m, &scale, &turn);
  }
  // Two-component texture coordinates enter the transform as (u, v, 1), so the third row is the
  // translation. It is written after the multiplication, so scale and turn do not alter the scroll
  // offset.
  m._31 = a;
  m._32 = b;
  d->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &m);
  d->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  return true;
}

// The vector is written as given, without normalising it. Twelve bytes go into each vertex, so the
// normal element must be three floats.
HRESULT SetSubsetNormals(D3DMesh* container, ModelDrawEntry* entry, const D3DXVECTOR3& vector) {
  return for_each_vertex(container->MeshData.pMesh, *entry, D3DDECLUSAGE_NORMAL,
                         [&](uint8_t* p) { std::memcpy(p, &vector, sizeof vector); });
}

HRESULT SetSubsetAlpha(D3DMesh* container, ModelDrawEntry* entry, float alpha) {
  // The product is cut, not rounded: 0.5 gives 127. Only the low eight bits survive, so alpha has
  // to lie between 0 and 1.
  const uint32_t a = static_cast<uint32_t>(static_cast<int32_t>(alpha * 255.0f)) & 0xFF;
  return for_each_vertex(container->MeshData.pMesh, *entry, D3DDECLUSAGE_COLOR, [&](uint8_t* p) {
    uint32_t c;
    std::memcpy(&c, p, 4);
    // Alpha is the top byte of a D3DCOLOR: 0xFF102030 with alpha 127 becomes 0x7F102030.
    c = (c & 0x00FFFFFF) | (a << 24);
    std::memcpy(p, &c, 4);
  });
}

// An entry without a record draws with no overrides, and its blend pass alone decides whether one
// or two draws are made.
void DrawFieldSubset(D3DMesh* container, ModelDrawEntry* entry, bool reflection_pass, bool is_mirrored) {
  IDirect3DDevice9* d = device();
  SFieldMaterialExtend* r = record_of(entry);
  ID3DXMesh* mesh = container->MeshData.pMesh;
  if (!d || !mesh) return;
  const DWORD material = static_cast<DWORD>(entry->material);
  // Each name stands for the cull mode that leaves that side visible: culling counter-clockwise
  // faces shows the front. A reflected view and a mirrored model each reverse the winding, so one
  // of them swaps the pair and both together cancel out.
  DWORD front = D3DCULL_CCW, back = D3DCULL_CW;
  if (reflection_pass != is_mirrored) std::swap(front, back);
  state_keeper_t cull, z_enable, z_write, src, dest;
  const auto draw = [&] { mesh->DrawSubset(material); };
  bool depth_only = false;
  if (r && r->depth_test != kMaterialUnset) {
    z_enable.keep(D3DRS_ZENABLE);
    d->SetRenderState(D3DRS_ZENABLE, static_cast<DWORD>(r->depth_test));
  }
  if (r && r->depth_write != kMaterialUnset) {
    z_write.keep(D3DRS_ZWRITEENABLE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, r->depth_write != 0);
    // Value 2 writes depth but no colour: source × 0 plus destination × 1 leaves the target as it
    // was. The factors count only while alpha blending is on.
    if (r->depth_write == 2) {
      depth_only = true;
      src.keep(D3DRS_SRCBLEND);
      dest.keep(D3DRS_DESTBLEND);
      d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
      d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    }
  }
  if (r && r->cull_mode != kMaterialUnset) {
    cull.keep(D3DRS_CULLMODE);
    // Values 12 and 13 draw both sides in a fixed order, 12 back faces first and 13 front faces
    // first. The second side comes from the common draw at the end.
    if (r->cull_mode == 12) {
      d->SetRenderState(D3DRS_CULLMODE, back);
      draw();
      d->SetRenderState(D3DRS_CULLMODE, front);
    } else if (r->cull_mode == 13) {
      d->SetRenderState(D3DRS_CULLMODE, front);
      draw();
      d->SetRenderState(D3DRS_CULLMODE, back);
    } else {
      DWORD v = static_cast<DWORD>(r->cull_mode);
      // Mirroring reverses the winding, so the two one-sided modes change places; drawing without
      // culling has no side to exchange.
      if (is_mirrored && (v == D3DCULL_CW || v == D3DCULL_CCW))
        v = v == D3DCULL_CW ? D3DCULL_CCW : D3DCULL_CW;
      d->SetRenderState(D3DRS_CULLMODE, v);
    }
  } else if (entry->pass >= kBlendAlpha0 && entry->pass <= kBlendAlpha3) {
    // Back faces first, then the front; the front cull stays.
    d->SetRenderState(D3DRS_CULLMODE, back);
    draw();
    d->SetRenderState(D3DRS_CULLMODE, front);
  } else if (entry->pass == kBlendCopyA && !depth_only) {
    // The factors are read back and not assumed, since DrawPass sets the source-alpha pair for
    // this blend pass only in its first iteration.
    DWORD s = 0, t = 0;
    d->GetRenderState(D3DRS_SRCBLEND, &s);
    d->GetRenderState(D3DRS_DESTBLEND, &t);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    draw();
    d->SetRenderState(D3DRS_SRCBLEND, s);
    d->SetRenderState(D3DRS_DESTBLEND, t);
  }
  // Every branch arrives here with its last state set, so this is the only draw, or the second of
  // two.
  draw();
  cull.restore();
  z_enable.restore();
  z_write.restore();
  src.restore();
  dest.restore();
}

// Sets no texture, material or render state, so the stencil states DrawPass puts in force for the
// clip volumes stay untouched.
bool FieldClipDraw(CModel*, D3DXFRAME*, D3DMesh* container, ModelDrawEntry* entry, void*) {
  if (container->MeshData.pMesh) container->MeshData.pMesh->DrawSubset(static_cast<DWORD>(entry->material));
  return true;
}

// The order is: skip by pass, change state, pick the texture, draw by the kind of pass, then undo.
// The early returns come before the first state change, so they have nothing to put back.
bool FieldMaterialDraw(CModel* model, D3DXFRAME*, D3DMesh* container, ModelDrawEntry* entry, void*) {
  IDirect3DDevice9* d = device();
  SFieldMaterialExtend* r = record_of(entry);
  if (!d || !r) return true;
  field_shared_t& s = FieldShared();
  const uint32_t pass = s.pass_flags, flags = entry->flags;
  const bool reflection = (pass & kPassReflect) != 0;
  const bool off_screen = (pass & (kPassReflect | kPassUnder)) != 0;
  // Surfaces with waves or reflection are kept out of the two off-screen targets, which the shader
  // branch below reads as textures when it draws to the screen.
  if ((flags & (kMaterialWaterWaves | kMaterialReflect)) && off_screen) return true;
  // The two switches are opposites: the first hides a material from the reflection, the second
  // shows it nowhere else.
  if (reflection && (flags & kMaterialReflectCasterZero)) return true;
  if (!reflection && (flags & kMaterialReflectCaster)) return true;

  DWORD fog = FALSE, lighting = FALSE;
  d->GetRenderState(D3DRS_FOGENABLE, &fog);
  d->GetRenderState(D3DRS_LIGHTING, &lighting);
  // The state counts as changed only when it was on, so a material drawn with fog already off
  // causes no state calls.
  const bool fog_changed = (flags & kMaterialFogDisable) && fog;
  const bool light_changed = (flags & kMaterialLightDisable) && lighting;
  if (fog_changed) d->SetRenderState(D3DRS_FOGENABLE, FALSE);
  if (light_changed) d->SetRenderState(D3DRS_LIGHTING, FALSE);

  const int i = entry->material;
  D3DTexture* texture = texture_at(container->textures, i);
  const double local_time = model ? model->local_time : 0.0;
  const size_t frames = r->animation_frames.size();
  if (frames > 0) {
    // A zero animation length would divide by zero: it stays on frame 0.
    uint64_t frame = 0;
    if (r->animation_value != 0.0f) {
      // Frames advance evenly over the animation length and then repeat: 4 frames, length 2 and
      // time 2.7 give 5.4, so 5 modulo 4 is frame 1.
      const double at = static_cast<double>(frames) * local_time / r->animation_value;
      // The range test keeps the conversion to a 64-bit integer defined. A negative, huge or
      // not-a-number position falls back to frame 0.
      frame = at > 0 && at < 1.8e19 ? static_cast<uint64_t>(at) % frames : 0;
    }
    texture = r->animation_frames[frame].get();
  }
  // All normals of the subset are pointed against the direction of light 0, so it lights the whole
  // surface evenly whatever its shape.
  if (flags & kMaterialNormalLight) {
    BOOL enabled = FALSE;
    D3DLIGHT9 light{};
    if (SUCCEEDED(d->GetLightEnable(0, &enabled)) && enabled && SUCCEEDED(d->GetLight(0, &light))) {
      const D3DXVECTOR3 toward(-light.Direction.x, -light.Direction.y, -light.Direction.z);
      // The vertex buffer is locked only when the direction has changed. The cache is updated only
      // after a successful write, so a failed one is tried again at the next draw.
      if (toward != entry->light_cache && SUCCEEDED(SetSubsetNormals(container, entry, toward)))
        entry->light_cache = toward;
    }
  }
  if (container->pMaterials && static_cast<DWORD>(i) < container->NumMaterials)
    d->SetMaterial(&container->pMaterials[i].MatD3D);
  // A bias of 2 becomes -2/65536, about -0.00003, which draws a decal just in front of the surface
  // it lies on.
  if (r->depth_bias != 0.0f) d->SetRenderState(D3DRS_DEPTHBIAS, float_bits(r->depth_bias * kDepthBiasScale));
  // The scroll mode is also the number of texture stages to scroll: 0, 1 or 2.
  for (int stage = 0; stage < r->scroll_mode; ++stage)
    SetScrollTransform(static_cast<DWORD>(stage), r->scroll, local_time, frames > 0);

  const bool trace = (flags & (kMaterialTrace1 | kMaterialTrace2 | kMaterialTrace3)) != 0;
  // Held by value, because the application's world matrix is overwritten below and has to be put
  // back after the draw.
  D3DXMATRIX kept_world = g_D3DApp->world;
  if (trace) {
    const D3DXVECTOR3 dir = g_D3DApp->target - g_D3DApp->eye;
    D3DXQUATERNION q;
    D3DXQuaternionIdentity(&q);
    D3DXQUATERNION yaw;
    const D3DXVECTOR3 y_axis(0, 1, 0);
    // A view along +z gives 0 and a view along +x gives a quarter turn, so the model's z axis
    // follows the camera's heading.
    D3DXQuaternionRotationAxis(&yaw, &y_axis, std::atan2(dir.x, dir.z));
    if (flags & kMaterialTrace2) q = yaw;
    if (flags & kMaterialTrace1) {
      D3DXVECTOR3 axis;
      D3DXVec3Cross(&axis, &g_D3DApp->up, &dir);
      const float length = D3DXVec3Length(&dir);
      D3DXQUATERNION pitch;
      // A level view gives -90 degrees, tipping a flat, upward-facing mesh toward the camera; a
      // view straight down gives asin(1) - 90 degrees = 0, since the mesh already faces it. A
      // zero-length view direction would divide by zero, so it gets no pitch.
      D3DXQuaternionRotationAxis(&pitch, &axis, length > 0 ? std::asin(-dir.y / length) - 1.5707964f : 0.0f);
      if (flags & kMaterialTrace2)
        D3DXQuaternionMultiply(&q, &yaw, &pitch);
      else
        q = pitch;
    }
    // The third switch alone turns nothing: the identity keeps the world.
    D3DXMATRIX turn, world;
    D3DXMatrixRotationQuaternion(&turn, &q);
    // The turn stands before the world matrix, so the mesh rotates about its own origin and is
    // placed afterwards.
    D3DXMatrixMultiply(&world, &turn, &kept_world);
    g_D3DApp->world = world;
    d->SetTransform(D3DTS_WORLD, &world);
  }

  const bool is_mirrored = mirrored(model);
  SFieldShadowRenderer* shadow = s.shadow.get();
  SFieldMaterialShader* shader = s.material_shader.get();
  if (pass & kPassShadowDepth) {
    // Only casters are drawn in the depth pass; other materials go straight to the clean-up below.
    if ((flags & kMaterialCaster) && shadow && shadow->fx()) {
      shadow->fx()->SetTexture("SceneTex", texture ? texture->texture : nullptr);
      shadow->SetObjectMatrices(true, false);
      // Parameters set while an effect pass is open reach the device only through CommitChanges,
      // so without it the draw would use the previous material's values.
      shadow->fx()->CommitChanges();
      DrawFieldSubset(container, entry, reflection, is_mirrored);
    }
  } else if (pass & kPassShadowReceive) {
    if ((flags & kMaterialReceiver) && shadow) {
      // The current fade alpha is handed over too, so the receiver draw knows how far a
      // see-through material has faded.
      shadow->SetReceiverParameters(texture, r->see_through.unit2);
      DrawFieldSubset(container, entry, reflection, is_mirrored);
    }
  } else {
    // The list must have its full size before the slot reference is taken, as a later resize would
    // leave that reference dangling.
    if (container->second_textures.size() < container->NumMaterials)
      container->second_textures.resize(container->NumMaterials, nullptr);
    D3DTexture*& slot = container->second_textures[i];
    const bool bump_on = AppSettings.BumpEnable != 0;
    // The normal map is loaded at the first colour draw that needs it, from the folder of the
    // material's texture or else of the model.
    if (bump_on && (entry->flags & kMaterialNormalMap) && shader && !slot) {
      const std::string path =
          ResolveBeside(texture_at(container->textures, i) && texture_at(container->textures, i)->path
                            ? texture_at(container->textures, i)->path.get()
                            : (container->base_path ? container->base_path.get() : ""),
                        r->normal_map.c_str());
      D3DTexture* loaded = nullptr;
      const uint32_t divisor = FieldReduceDivisor();
      if (!r->normal_map.empty() &&
          SUCCEEDED(LoadD3DTexture(path.c_str(), &loaded, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1, divisor)) &&
          loaded)
        slot = loaded;
      else
        entry->flags &= ~kMaterialNormalMap;
    }
    const bool normal_usable = bump_on && (entry->flags & kMaterialNormalMap) && shader;
    // The slot serves both normal map and second layer. With bump mapping off or the shader gone,
    // only a normal map is released; the null slot makes it load again once bump mapping returns.
    if (!normal_usable && !(flags & kMaterialSecondLayer) && slot) {
      slot->Release();
      slot = nullptr;
    }
    bool done = false;
    if (!off_screen) {
      if (normal_usable && slot) {
        const bool R = (flags & kMaterialReflect) && s.reflect;
        const bool C = (flags & kMaterialCubeMap) && r->cube_texture;
        const bool U = r->water2 != 0.0f && s.under;
        // Water with an under target takes kKindWaterUnder if it also has a reflection or cube
        // map, otherwise kKindUnder; without that target it is kKindWater. Other materials take
        // kKindReflect when a reflection source exists, else parallax or normal.
        int kind = r->normal_value != 0.0f ? kKindParallax : kKindNormal;
        if (flags & kMaterialWater)
          kind = !U ? kKindWater : (R || C) ? kKindWaterUnder : kKindUnder;
        else if (R || C)
          kind = kKindReflect;
        shader->Begin(kind);
        shader->SetParameters(texture, slot, R ? s.reflect.get() : nullptr, r->cube_texture.get(),
                              U ? s.under.get() : nullptr, r->water1, r->water2, r->normal_value);
        DrawFieldSubset(container, entry, reflection, is_mirrored);
        done = true;
      } else if (shader && texture) {
        // Only begins the technique: the draw itself follows in the branches below, and the End at
        // the bottom of the function closes it.
        shader->Begin(r->scroll_mode == 2 ? kKindDefault2 : kKindDefault);
        shader->SetParameters(texture, slot, nullptr, nullptr, nullptr, 0.06f, 0.02f, 0.03f);
      }
    }
    if (!done) {
      if ((flags & kMaterialSecondLayer) && slot) {
        d->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        d->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        // Stage 1 multiplies the second layer into the result of stage 0. It is disabled again
        // after the draw, or the next single-texture material would be multiplied too.
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        set_texture_logged(0, texture);
        set_texture_logged(1, slot);
        DrawFieldSubset(container, entry, reflection, is_mirrored);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        set_texture_logged(1, nullptr);
        if (r->scroll_mode != 0) d->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
      } else if (r->scroll_mode < 2) {
        set_texture_logged(0, texture);
        DrawFieldSubset(container, entry, reflection, is_mirrored);
      } else {
        // The texture is multiplied by itself at two scroll offsets, both stages reading
        // coordinate set 0. Doubling each alpha step makes up for the product: with default stage
        // arguments, two alphas of 0.5 give 1 instead of 0.25.
        d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE2X);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE2X);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        d->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        set_texture_logged(0, texture);
        set_texture_logged(1, texture);
        DrawFieldSubset(container, entry, reflection, is_mirrored);
        d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        set_texture_logged(1, nullptr);
      }
    }
  }

  for (int stage = 0; stage < r->scroll_mode; ++stage)
    d->SetTextureStageState(static_cast<DWORD>(stage), D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  if (r->depth_bias != 0.0f) d->SetRenderState(D3DRS_DEPTHBIAS, 0);
  if (trace) {
    g_D3DApp->world = kept_world;
    d->SetTransform(D3DTS_WORLD, &kept_world);
  }
  if (fog_changed) d->SetRenderState(D3DRS_FOGENABLE, fog);
  if (light_changed) d->SetRenderState(D3DRS_LIGHTING, lighting);
  // In a shadow pass, or when no technique was begun, another effect or none is current, and that
  // one must not be ended here.
  if (shader && shader->effect && CurrentD3DEffect() == shader->effect) shader->End();
  return true;
}

void FieldSeeThroughFade(CModel*, D3DXFRAME*, D3DMesh* container, ModelDrawEntry* entry, void*,
                         double elapsed) {
  SFieldMaterialExtend* r = record_of(entry);
  if (!r || !g_D3DApp || !container->MeshData.pMesh) return;
  D3DXMATRIX inverse;
  // A world matrix without an inverse leaves the fade where it is for this frame.
  if (!D3DXMatrixInverse(&inverse, nullptr, &g_D3DApp->world)) return;
  D3DXVECTOR3 eye, target;
  D3DXVec3TransformCoord(&eye, &g_D3DApp->eye, &inverse);
  D3DXVec3TransformCoord(&target, &g_D3DApp->target, &inverse);
  const D3DXVECTOR3 direction = target - eye;
  // Eye and target are in the mesh's own space, as the bounds are. The cheap box test comes first,
  // so triangles are tested only for meshes the view ray touches.
  BOOL hit = D3DXBoxBoundProbe(&r->see_through.bounds_min, &r->see_through.bounds_max, &eye, &direction);
  if (hit) {
    BOOL subset_hit = FALSE;
    if (FAILED(D3DXIntersectSubset(container->MeshData.pMesh, static_cast<DWORD>(entry->material), &eye,
                                   &direction, &subset_hit, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr)))
      subset_hit = FALSE;
    hit = subset_hit;
  }
  const float a = r->see_through.unit2;
  const float step = static_cast<float>(2.0 * elapsed);
  // With an elapsed time of 0.1 the step is 0.2: a hit takes the alpha from 1 to 0.8, 0.6 and on
  // down to the material's own limit; without a hit it climbs back, stopping at exactly 1.
  const float next = hit ? std::max(r->see_through.alpha, a - step) : std::min(1.0f, a + step);
  r->see_through.unit2 = next;
  // The exact comparison works because the climb is clamped to 1. Below 1 the entry moves to the
  // blended pass; at 1 it returns to the pass it was set up with.
  entry->pass = next != 1.0f ? kBlendAlpha : r->setup_pass;
  // The fade multiplies the material's own diffuse alpha: 0.5 of 0.8 writes 0.4. Vertices are
  // rewritten only while the fade moves.
  if (next != a) SetSubsetAlpha(container, entry, next * r->see_through.unit1);
}

bool FieldSeeThroughDraw(CModel* model, D3DXFRAME* frame, D3DMesh* container, ModelDrawEntry* entry,
                         void* context) {
  IDirect3DDevice9* d = device();
  SFieldMaterialExtend* r = record_of(entry);
  field_shared_t& s = FieldShared();
  // Shadow passes and fully visible materials need no extra work.
  if (!d || !r || (s.pass_flags & (kPassShadowDepth | kPassShadowReceive)) || r->see_through.unit2 == 1.0f)
    return FieldMaterialDraw(model, frame, container, entry, context);
  DWORD cull = 0;
  d->GetRenderState(D3DRS_CULLMODE, &cull);
  const int i = entry->material;
  if (r->setup_pass == kBlendCopy) {
    // Depth first, so the faded faces hide what they cover of themselves.
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    if (container->pMaterials) d->SetMaterial(&container->pMaterials[i].MatD3D);
    D3DTexture* texture = texture_at(container->textures, i);
    D3D_SetTexture(0, texture);
    SFieldMaterialShader* shader = s.material_shader.get();
    // The same rule as in FieldMaterialDraw: off-screen targets are drawn without the material
    // shader.
    if ((s.pass_flags & (kPassReflect | kPassUnder)) || !shader) {
      container->MeshData.pMesh->DrawSubset(static_cast<DWORD>(i));
    } else {
      shader->Begin(kKindDefault);
      shader->SetParameters(texture, texture_at(container->second_textures, i), nullptr, nullptr, nullptr,
                            0.06f, 0.02f, 0.03f);
      container->MeshData.pMesh->DrawSubset(static_cast<DWORD>(i));
      // Has to end before FieldMaterialDraw begins a technique of its own.
      shader->End();
    }
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  } else {
    // Materials with cut-outs are drawn twice by alpha: first the pixels passing the current alpha
    // test, with depth, then the rest without depth. No pixel passes both tests, so none is
    // blended twice by the same face.
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  }
  const bool result = FieldMaterialDraw(model, frame, container, entry, context);
  if (r->setup_pass != kBlendCopy) {
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESS);
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    FieldMaterialDraw(model, frame, container, entry, context);
    // DrawPass counts on this comparison being in force whenever it turns the alpha test on.
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  }
  d->SetRenderState(D3DRS_CULLMODE, cull);
  return result;
}
