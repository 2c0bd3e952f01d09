/*
 * Runs the layer beneath the top-level menus: one shared object that lives as long as somebody
 * holds it. Its construction takes a half-size still of the screen, freezes the older menus,
 * balloons and sprites, and bars older widgets from being drawn; its destruction undoes this.
 * While it lives, Draw paints the still darkened, and both the frame tick and window messages go
 * through dispatch_message to the registered handlers until one returns false.
 */
#include "system/toplevel/toplevel_layer.h"

#include "app/app_globals.h"
#include "app/window/main_window.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_plane.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/input/di_application.h"
#include "menu2/menu2.h"
#include "menu2/widgets.h"
#include "system/toplevel/device_state_records.h"

namespace {

constexpr const char* kBackgroundName = "System menu BG";
constexpr D3DCOLOR kBlack = 0xFF000000u;
constexpr DWORD kStillAlpha = 32;

// Held weakly, so this variable does not keep the layer alive; the menus' own references decide
// when it ends.
std::weak_ptr<toplevel_t>& live_layer() {
  static std::weak_ptr<toplevel_t> layer;
  return layer;
}

IDirect3DDevice9* layer_device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

// The menu unit: 1.25 × the scene scale.
float menu_unit() { return static_cast<float>(1.25 * SceneScale); }

}  // namespace

void toplevel_t::plane_release_t::operator()(D3DPlane* plane) const {
  if (plane) plane->Release();
}

toplevel_t::toplevel_t() : CProcess("SystemMenu") {
  capture_screen();
  freeze_.freeze();
  // A blank widget in front of everything that exists now: the toolkit draws
  // nothing behind it, so only menus made from here on show.
  const float a = menu2::CMenu2::kAuto;
  front_guard_ = std::make_shared<menu2::CMenu2>(D3DXVECTOR2(a, a), D3DXVECTOR2(a, a), nullptr);
  front_guard_->visible = false;
  front_guard_->shown = false;
  menu2::CWidgets& root = menu2::GetRootWidgets();
  root.BringToFront(front_guard_.get());
  // Read after BringToFront, so that the limit is the guard's new front order and not the one it
  // was created with.
  root.minimum_drawn_order = front_guard_->order;
}

toplevel_t::~toplevel_t() {
  freeze_.thaw_sprites_and_balloons();
  front_guard_.reset();
  // The limit belongs to the shared root, so it would outlast the layer and keep older widgets
  // hidden if it were not reset.
  menu2::GetRootWidgets().minimum_drawn_order = 0;
  freeze_.thaw_menus();
  background_.reset();
  if (g_DIApplication) g_DIApplication->UpdateMouseButtons();
}

// Half the configured screen, stretched back over it when drawn.
void toplevel_t::capture_screen() {
  IDirect3DDevice9* device = layer_device();
  if (!device) return;
  const UINT width = static_cast<UINT>(ScreenWidth / 2), height = static_cast<UINT>(ScreenHeight / 2);
  D3DPlane* made = nullptr;
  // A screen side below 2 halves to 0 and is refused here. A 1280 by 720 screen gives a 640 by 360
  // plane, later drawn at scale 2.
  HRESULT hr = width && height ? CreateD3DPlane(width, height, &made, D3DFMT_UNKNOWN) : E_INVALIDARG;
  // Owned from here on, so each early return below releases the plane.
  std::unique_ptr<D3DPlane, plane_release_t> plane(made);
  IDirect3DTexture9* texture = SUCCEEDED(hr) && plane->texture ? plane->texture->texture2d() : nullptr;
  if (!texture) return;
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* top = nullptr;
  hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  if (SUCCEEDED(hr)) hr = texture->GetSurfaceLevel(0, &top);
  if (SUCCEEDED(hr)) hr = device->StretchRect(back, nullptr, top, nullptr, D3DTEXF_LINEAR);
  // Released before the result is tested, because a failed step can leave one surface obtained and
  // the other null.
  if (top) top->Release();
  if (back) back->Release();
  if (FAILED(hr)) return;

  SetResourceName(plane.get(), kBackgroundName);
  SetResourceName(plane->texture, kBackgroundName);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const plane_vertex1_t quad[4] = {
      {-0.5f, -0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
      {w - 0.5f, -0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
      {-0.5f, h - 0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
      {w - 0.5f, h - 0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
  };
  if (FAILED(plane->CreateVB(D3DPT_TRIANGLESTRIP, kPlaneFvf1, quad, 4, 0, D3DPOOL_SYSTEMMEM))) return;
  plane->scale_x = static_cast<float>(ScreenWidth) / w;
  plane->scale_y = static_cast<float>(ScreenHeight) / h;
  plane->flags |= kPlaneMoved;
  // Stored only when every step has succeeded; otherwise it stays null and Draw shows plain black.
  background_ = std::move(plane);
}

// Handlers get the address of the local step, which is valid only during the call and must not be
// kept.
bool toplevel_t::Update(double step) {
  return dispatch_message(g_MainWindow, kToplevelTick, 0, reinterpret_cast<LPARAM>(&step));
}

bool toplevel_t::Draw() {
  IDirect3DDevice9* device = layer_device();
  if (!device) return true;
  // Puts back the states set through it on every return path, including the one without a
  // background.
  device_state_records_t states(device);
  states.render(D3DRS_LIGHTING, FALSE);
  states.render(D3DRS_ALPHAREF, 0);
  states.render(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  states.render(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  states.render(D3DRS_FOGENABLE, FALSE);
  states.render(D3DRS_CULLMODE, D3DCULL_CCW);
  states.render(D3DRS_SPECULARENABLE, FALSE);
  states.render(D3DRS_STENCILENABLE, FALSE);
  states.render(D3DRS_ZENABLE, D3DZB_TRUE);
  states.render(D3DRS_ZWRITEENABLE, FALSE);
  states.render(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  states.render(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
  states.render(D3DRS_ALPHABLENDENABLE, TRUE);
  states.render(D3DRS_ALPHATESTENABLE, FALSE);
  states.render(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  states.sampler(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  states.sampler(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  states.sampler(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  states.sampler(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  states.stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  states.stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  states.stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  states.stage(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  states.stage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  states.stage(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  states.stage(0, D3DTSS_TEXCOORDINDEX, 0);
  states.stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);

  D3D_SetRenderTarget(nullptr);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
  D3DPlane* plane = background_.get();
  if (!plane) return true;
  // Set directly on the device: the records already hold the filters from before this draw, and
  // restoring them undoes these values too.
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  // Five faint copies, the first on the pixel centres and four around it:
  // together a blurred, darkened still.
  const D3DCOLOR colour = plane->color;
  const float x = plane->x, y = plane->y;
  // At a scene scale of 1 the copies are shifted by 1.875 pixels.
  const float d = 1.5f * menu_unit();
  const float offsets[5][2] = {{0.0f, 0.0f}, {0.0f, d}, {0.0f, -d}, {d, 0.0f}, {-d, 0.0f}};
  // Alpha 32 of 255 lets each copy cover about an eighth. Where the texture is opaque, five over
  // black reach 1 - 0.8745^5, about 49% of the still's brightness.
  plane->color = (colour & 0x00FFFFFFu) | (kStillAlpha << 24);
  plane->flags |= kPlaneAlphaChanged;
  for (const auto& offset : offsets) {
    // The half pixel makes up for the doubled corner offset: at scale 2 the left edge is -0.5 * 2
    // + 0.5 = -0.5, which lines up with the screen's first pixel.
    plane->x = x + 0.5f + offset[0];
    plane->y = y + 0.5f + offset[1];
    plane->flags |= kPlaneMoved;
    plane->Draw(false);
  }
  plane->color = (colour & 0x00FFFFFFu) | 0xFF000000u;
  // Without this the shifts would add up from frame to frame and the still would drift.
  plane->x = x;
  plane->y = y;
  plane->flags |= kPlaneMoved | kPlaneAlphaChanged;
  return true;
}

LRESULT toplevel_t::WindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return dispatch_message(window, message, wparam, lparam) ? 1 : 0;
}

// Popping every process (a reset) must not delete a layer that menus still
// own: it leaves the stack here and keeps the reference the pop drops.
void toplevel_t::OnPop() {
  RemoveFromStack(this);
  AddRef();
}

int toplevel_t::add_message_handler(handler_t handler) {
  // Keys count downwards, so in ascending order the newest handler comes first and can stop a
  // message before older ones see it.
  const int key = --last_key_;
  handlers_[key] = std::move(handler);
  return key;
}

void toplevel_t::remove_message_handler(int key) { handlers_.erase(key); }

bool toplevel_t::dispatch_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // A handler may close menus, which removes handlers and may end the layer:
  // the walk holds the layer and moves on by key, each handler copied.
  const std::shared_ptr<toplevel_t> hold = weak_from_this().lock();
  auto it = handlers_.begin();
  while (it != handlers_.end()) {
    const int key = it->first;
    // The copy keeps the function alive if the handler removes itself while running.
    const handler_t handler = it->second;
    if (handler && !handler(window, message, wparam, lparam)) return false;
    // Finds the next key even if entries have gone: with -3, -2 and -1, when -3 removes -2 the
    // walk goes on at -1. A handler added during the walk gets a lower key and waits for the next
    // message.
    it = handlers_.upper_bound(key);
  }
  return true;
}

// The first caller makes the layer, and so fixes the moment of the still and the freeze; later
// callers share it until the last reference goes.
std::shared_ptr<toplevel_t> get_toplevel() {
  std::shared_ptr<toplevel_t> layer = live_layer().lock();
  if (!layer) {
    layer = std::make_shared<toplevel_t>();
    live_layer() = layer;
  }
  return layer;
}

// Never creates a layer, so asking has no side effects; null when none is up.
std::shared_ptr<toplevel_t> find_toplevel() { return live_layer().lock(); }
