#include "stratum/overlay/area_frame.h"

#include "core/graphic/graphic_device.h"
#include "core/graphic/state_keepers.h"
#include "plib/log.h"
#include "plib/resource_path.h"
#include "stratum/grid/grid_size.h"

namespace plovik::stratum {

namespace {

constexpr const char* kPicture = "battle\\waku02b";

struct quad_look_t {
  float inset;
  float height;
  D3DCOLOR color;
};
constexpr quad_look_t kQuads[3] = {
    {0.575f, 0.2f, 0x80000000u},  // the shadow, drawn by lo_t
    {0.7f, 2.0f, 0xC0FFFFFFu},    // the frame, drawn by lo_t
    {0.7f, 2.0f, 0x40FFFFFFu},    // the frame through walls, drawn by hi_t
};
// Two quads of four corners as triangles (0, 1, 2) and (2, 3, 0).
constexpr uint16_t kTwoQuads[12] = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4};

using frame_t = implement_t::grid_enclosed_t;

// What both parts draw with: the identity world, no lighting or culling,
// blending, the frame picture on stage 0 and the frame's vertex format; all
// put back at the end.
class frame_states_t {
 public:
  frame_states_t(IDirect3DDevice9* device, IDirect3DTexture9* texture) : device_(device) {
    device_->GetTransform(D3DTS_WORLD, &world_);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device_->SetTransform(D3DTS_WORLD, &identity);
    device_->SetTexture(0, texture);
  }
  ~frame_states_t() { device_->SetTransform(D3DTS_WORLD, &world_); }
  frame_states_t(const frame_states_t&) = delete;
  frame_states_t& operator=(const frame_states_t&) = delete;

  void draw(const frame_t::vertex_t* vertices, UINT quads) {
    device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, quads * 4, quads * 2, kTwoQuads, D3DFMT_INDEX16,
                                    vertices, sizeof(frame_t::vertex_t));
  }

 private:
  IDirect3DDevice9* device_;
  D3DXMATRIX world_;
  // Put back after the world matrix, in reverse order.
  graphic::stage0_texture_clearer_t texture_;
  graphic::fvf_keeper_t fvf_{frame_t::kFvf};
  graphic::render_state_keeper_t lighting_{D3DRS_LIGHTING, FALSE};
  graphic::render_state_keeper_t cull_{D3DRS_CULLMODE, D3DCULL_NONE};
  graphic::render_state_keeper_t blend_{D3DRS_ALPHABLENDENABLE, TRUE};
  graphic::render_state_keeper_t source_{D3DRS_SRCBLEND, D3DBLEND_SRCALPHA};
  graphic::render_state_keeper_t destination_{D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA};
};

}  // namespace

frame_t::lo_t::lo_t(grid_enclosed_t& o) : owner(&o) { priority = kLoPriority; }
frame_t::hi_t::hi_t(grid_enclosed_t& o) : owner(&o) { priority = kHiPriority; }

void frame_t::lo_t::draw(const draw::state_t& /*state*/) {
  IDirect3DDevice9* device = graphic::device();
  if (!device || !owner->ready_texture()) return;
  graphic::render_state_keeper_t z_enable(D3DRS_ZENABLE, D3DZB_TRUE);
  graphic::render_state_keeper_t z_write(D3DRS_ZWRITEENABLE, TRUE);
  graphic::render_state_keeper_t alpha_test(D3DRS_ALPHATESTENABLE, TRUE);
  graphic::render_state_keeper_t alpha_ref(D3DRS_ALPHAREF, kAlphaReference);
  graphic::render_state_keeper_t alpha_func(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  frame_states_t states(device, owner->texture->raw_texture);
  states.draw(owner->vertices, 2);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  states.draw(owner->vertices, 2);
}

void frame_t::hi_t::draw(const draw::state_t& /*state*/) {
  IDirect3DDevice9* device = graphic::device();
  if (!device || !owner->ready_texture()) return;
  graphic::render_state_keeper_t z_enable(D3DRS_ZENABLE, D3DZB_FALSE);
  graphic::render_state_keeper_t z_write(D3DRS_ZWRITEENABLE, FALSE);
  frame_states_t states(device, owner->texture->raw_texture);
  states.draw(owner->vertices + 8, 1);
}

frame_t::grid_enclosed_t(const std::shared_ptr<grid_enclosed_t>& self, draw::container_t& draws,
                         const grid_rect_t& area)
    : lo(*this), hi(*this) {
  const grid_size_t& size = grid_size();
  const auto w = static_cast<int>(size.width), h = static_cast<int>(size.height);
  for (int q = 0; q < 3; ++q) {
    const quad_look_t& look = kQuads[q];
    const float gx0 = static_cast<float>(area.x0) - look.inset;
    const float gy0 = static_cast<float>(area.y0) - look.inset;
    const float gx1 = static_cast<float>(area.x1) - 1.0f + look.inset;
    const float gy1 = static_cast<float>(area.y1) - 1.0f + look.inset;
    const float x0 = grid_to_world_axis(gx0, w, false), x1 = grid_to_world_axis(gx1, w, false);
    const float z0 = grid_to_world_axis(gy0, h, true), z1 = grid_to_world_axis(gy1, h, true);
    vertex_t* v = vertices + q * 4;
    v[0] = {x0, look.height, z0, look.color, 0.0f, 0.0f};
    v[1] = {x1, look.height, z0, look.color, 1.0f, 0.0f};
    v[2] = {x1, look.height, z1, look.color, 1.0f, 1.0f};
    v[3] = {x0, look.height, z1, look.color, 0.0f, 1.0f};
  }
  if (const char* path = GetResourcePath(RESOURCE_FOLDER::PICTURE, kPicture))
    texture = graphic::make_file_texture(path, 1);
  draws.add(std::shared_ptr<draw::node_t>(self, &lo));
  draws.add(std::shared_ptr<draw::node_t>(self, &hi));
}

bool frame_t::ready_texture() {
  if (texture) texture->prepare();
  if (texture && texture->state == 1) return true;
  if (!texture_reported_) {
    texture_reported_ = true;
    LogPrintf("stratum: the area frame's picture %s could not be loaded; the frame is not drawn", kPicture);
  }
  return false;
}

}  // namespace plovik::stratum
