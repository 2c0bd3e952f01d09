// The radar: the floor layout painted once into "RadarMap" and the cells the
// player knows as a white mask in "OpenMap"; the radar widget draws the first
// through the second. The known cells live in the cells' `seen` bits, so the
// textures can always be rebuilt from them after a device reset.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "stratum/rogue/rogue_map.h"

namespace ROGUE {

namespace {

// Paints two textures of the same size, cell_size pixels to a cell, and lays one over the other
// when drawing. Whole textures are painted in memory through canvas_t and copied over, while
// MarkSeen fills its few rectangles directly on the device. The `seen` bits are written whether or
// not an open map exists, and RedrawOpenMap turns them back into pixels. On device loss the
// textures are released but cell_size and with_open_map stay, which is what the rebuild after a
// reset works from.
constexpr D3DCOLOR kClear = 0x00000000;
constexpr D3DCOLOR kFloorBlue = 0xFF0000FF;
constexpr D3DCOLOR kWallEdgeGrey = 0xFFC0C0C0;
constexpr D3DCOLOR kKnownWhite = 0xFFFFFFFF;
constexpr D3DCOLOR kRadarTint = 0x60FFFFFF;

void fill(D3DTexture* texture, int left, int top, int right, int bottom, D3DCOLOR color) {
  const RECT rect{left, top, right, bottom};
  texture->ColorFill(&rect, color);
}

// A4R4G4B4 from a 32-bit colour, each channel rounded to four bits as the
// device's fills do.
uint16_t to_4444(D3DCOLOR color) {
  // Adding 127 before dividing rounds to the nearest step: 0xC0 is 192, and (192 * 15 + 127) / 255
  // gives 11, where keeping the top four bits would give 12.
  const auto narrow = [](uint32_t channel) { return (channel * 15 + 127) / 255; };
  return static_cast<uint16_t>(narrow(color >> 24) << 12 | narrow(color >> 16 & 0xFF) << 8 |
                               narrow(color >> 8 & 0xFF) << 4 | narrow(color & 0xFF));
}

// The pixels of a whole radar texture, painted in memory and sent to the
// texture in one copy: a floor has thousands of cells, and a fill of the
// device for each would cost far more than the copy.
class canvas_t {
 public:
  // The pixels live in the caller's vector, so its memory is reused from one painting to the next
  // and has to outlive the canvas. Zero is fully transparent, the state of whatever is not
  // painted.
  canvas_t(std::vector<uint16_t>& pixels, int width, int height) : pixels_(pixels), width_(width), height_(height) {
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  }
  // [left, right) x [top, bottom), clipped to the texture.
  void fill(int left, int top, int right, int bottom, uint16_t value) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    for (int y = top; y < bottom; ++y)
      std::fill_n(pixels_.begin() + static_cast<ptrdiff_t>(y) * width_ + left, std::max(right - left, 0), value);
  }
  // A render target in the default pool cannot be locked, so the pixels go through a system memory
  // surface of the same format, which UpdateSurface requires.
  bool send_to(D3DTexture* texture) const {
    IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
    IDirect3DTexture9* level_owner = texture ? texture->texture2d() : nullptr;
    if (!device || !level_owner) return false;
    IDirect3DSurface9* staging = nullptr;
    if (FAILED(device->CreateOffscreenPlainSurface(static_cast<UINT>(width_), static_cast<UINT>(height_),
                                                  D3DFMT_A4R4G4B4, D3DPOOL_SYSTEMMEM, &staging, nullptr)))
      return false;
    D3DLOCKED_RECT locked{};
    bool sent = false;
    if (SUCCEEDED(staging->LockRect(&locked, nullptr, 0))) {
      // Copied row by row because the surface's pitch may be larger than the two bytes per pixel
      // of a row.
      for (int y = 0; y < height_; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch,
                    pixels_.data() + static_cast<ptrdiff_t>(y) * width_, static_cast<size_t>(width_) * 2);
      staging->UnlockRect();
      IDirect3DSurface9* level = nullptr;
      if (SUCCEEDED(level_owner->GetSurfaceLevel(0, &level))) {
        sent = SUCCEEDED(device->UpdateSurface(staging, nullptr, level, nullptr));
        // GetSurfaceLevel added a reference, which must be given back or the texture could not be
        // freed before a reset.
        level->Release();
      }
    }
    staging->Release();
    if (!sent) LogD3DError("radar: copy", E_FAIL, texture->name.get(), "no name");
    return sent;
  }

 private:
  std::vector<uint16_t>& pixels_;
  int width_, height_;
};

// A failed reset is passed over: the textures are already released, and the map waits for a reset
// that succeeds.
void device_reset_handler(bool after, bool succeeded, void* context) {
  auto* map = static_cast<CRogueMap*>(context);
  if (!after) {
    map->OnDeviceEvent(false);
  } else if (succeeded) {
    map->OnDeviceEvent(true);
  }
}

D3DTexture* make_target(int width, int height) {
  D3DTexture* texture = nullptr;
  if (CreateD3DTexture(&texture, static_cast<UINT>(width), static_cast<UINT>(height), D3DUSAGE_RENDERTARGET,
                       D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT) < 0)
    return nullptr;
  texture->ColorFill(nullptr, kClear);
  return texture;
}

}  // namespace

// The handler holds this very address, so the map must not move, and the destructor has to remove
// the same pair.
CRogueMap::CRogueMap() { AddDeviceResetHandler(&device_reset_handler, this); }

CRogueMap::~CRogueMap() {
  ReleaseRadar();
  device_object.reset();
  RemoveDeviceResetHandler(&device_reset_handler, this);
}

void CRogueMap::ReleaseRadar() {
  if (radar_texture) radar_texture->Release();
  if (open_texture) open_texture->Release();
  radar_texture = open_texture = nullptr;
}

bool CRogueMap::CreateRadar(int cell_pixels, bool with_open) {
  ReleaseRadar();
  // Stored before anything can fail, so a later device reset tries again with the same settings.
  with_open_map = with_open;
  cell_size = cell_pixels;
  const int px = cell_pixels;
  radar_texture = make_target(px * width, px * height);
  if (!radar_texture) return false;
  if (with_open) {
    open_texture = make_target(px * width, px * height);
    if (!open_texture) return false;
  }
  const auto wall = [&](int x, int y) { return cells[static_cast<size_t>(x + y * width)].kind == 1; };
  canvas_t canvas(paint_, px * width, px * height);
  const uint16_t blue = to_4444(kFloorBlue), grey = to_4444(kWallEdgeGrey);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int g = x * px, e = y * px, f = e + px;
      if (!wall(x, y)) {
        canvas.fill(g, e, g + px, f, blue);
        continue;
      }
      // Neighbours off the map are never read, so a wall cell on the border gets no edge towards
      // the outside.
      const bool left = x > 0, right = x < width - 1, up = y > 0, down = y < height - 1;
      // Edges lie inside the wall cell, on the pixels next to the floor; a floor cell met only
      // diagonally gives one corner pixel, which closes the outline. With 4 pixels a cell, wall
      // (3, 3) with floor to its west gets column 12, rows 12 to 15.
      if (left && up && !wall(x - 1, y - 1)) canvas.fill(g, e, g + 1, e + 1, grey);
      if (up && !wall(x, y - 1)) canvas.fill(g, e, g + px, e + 1, grey);
      if (right && up && !wall(x + 1, y - 1)) canvas.fill(g + px - 1, e, g + px, e + 1, grey);
      if (left && !wall(x - 1, y)) canvas.fill(g, e, g + 1, f, grey);
      if (right && !wall(x + 1, y)) canvas.fill(g + px - 1, e, g + px, f, grey);
      if (left && down && !wall(x - 1, y + 1)) canvas.fill(g, f - 1, g + 1, f, grey);
      if (down && !wall(x, y + 1)) canvas.fill(g, f - 1, g + px, f, grey);
      if (right && down && !wall(x + 1, y + 1)) canvas.fill(g + px - 1, f - 1, g + px, f, grey);
    }
  canvas.send_to(radar_texture);
  SetResourceName(radar_texture, "RadarMap");
  radar_texture->Backup();
  // The open map is still blank here; known cells appear only once RedrawOpenMap runs.
  if (open_texture) {
    SetResourceName(open_texture, "OpenMap");
    open_texture->Backup();
  }
  return true;
}

namespace {
// The extra pixel uncovers the grey edge of neighbouring walls. With 4 pixels a cell, cell (2, 3)
// covers columns 7 to 12, and the wall east of it has its edge in column 12.
void paint_known(D3DTexture* texture, int px, int x, int y) {
  fill(texture, x * px - 1, y * px - 1, (x + 1) * px + 1, (y + 1) * px + 1, kKnownWhite);
}
}  // namespace

void CRogueMap::RedrawOpenMap() {
  if (!open_texture) return;
  const int px = cell_size;
  canvas_t canvas(paint_, px * width, px * height);
  const uint16_t white = to_4444(kKnownWhite);
  // Each known cell one pixel larger than itself on every side.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (cells[static_cast<size_t>(x + y * width)].seen &
          (plovik::stratum::kSeenStood | plovik::stratum::kSeenInSight | plovik::stratum::kSeenRevealed))
        canvas.fill(x * px - 1, y * px - 1, (x + 1) * px + 1, (y + 1) * px + 1, white);
  canvas.send_to(open_texture);
}

// Both corners are inclusive, hence the + 1 on the far ends when they become pixels.
void CRogueMap::MarkSeen(int x0, int y0, int x1, int y1) {
  const int cx0 = std::max(x0, 0), cy0 = std::max(y0, 0);
  const int cx1 = std::min(x1, width - 1), cy1 = std::min(y1, height - 1);
  for (int y = cy0; y <= cy1; ++y)
    for (int x = cx0; x <= cx1; ++x) cells[static_cast<size_t>(x + y * width)].seen |= plovik::stratum::kSeenInSight;
  if (!open_texture) return;
  const int px = cell_size;
  fill(open_texture, px * x0 - 1, px * y0 - 1, px * (x1 + 1) + 1, px * (y1 + 1) + 1, kKnownWhite);
  const int ox0 = std::max(x0 - 1, 0), oy0 = std::max(y0 - 1, 0);
  const int ox1 = std::min(x1 + 1, width - 1), oy1 = std::min(y1 + 1, height - 1);
  // Goes one cell beyond the rectangle, so cells already stood on along its rim are painted as
  // well.
  for (int y = oy0; y <= oy1; ++y)
    for (int x = ox0; x <= ox1; ++x)
      if (cells[static_cast<size_t>(x + y * width)].seen & plovik::stratum::kSeenStood)
        paint_known(open_texture, px, x, y);
}

// Uses a bit of its own, so HideAll can take the reveal back and leave the cells seen or stood on
// known.
void CRogueMap::RevealAll() {
  for (cell_t& cell : cells) cell.seen |= plovik::stratum::kSeenRevealed;
  RedrawOpenMap();
}

void CRogueMap::HideAll() {
  for (cell_t& cell : cells) cell.seen &= ~plovik::stratum::kSeenRevealed;
  RedrawOpenMap();
}

void CRogueMap::ForgetAll() {
  for (cell_t& cell : cells) cell.seen = 0;
  if (open_texture) open_texture->ColorFill(nullptr, kClear);
}

void CRogueMap::DrawRadar(float size_per_cell, bool centred_flag) {
  if (!radar_texture) return;
  centred = centred_flag;
  // From texture pixels to screen: at 8 per cell, a SceneScale of 1 and 4 pixels a cell the scale
  // is 2, so a texture 400 wide is drawn 800 wide.
  scale = static_cast<float>(size_per_cell * SceneScale / cell_size);
  drawn_width = static_cast<float>(radar_texture->texture_width) * scale;
  drawn_height = static_cast<float>(radar_texture->texture_height) * scale;
  float x = 0, y = 0;
  // Reads centred and the drawn size, so those must be set first.
  RadarCorner(&x, &y);
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  if (open_texture && device) {
    // Stage 1 multiplies the radar by the open map at the same coordinates: white keeps a pixel,
    // and clear takes its alpha to zero.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    D3D_SetTexture(1, open_texture);
  }
  const float destination[4] = {x, y, x + drawn_width, y + drawn_height};
  radar_texture->Draw(destination, nullptr, kRadarTint, 0.0f);
  if (open_texture && device) {
    // Put back to the defaults, or later draws would be masked too.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    D3D_SetTexture(1, nullptr);  // logs its own failure
  }
}

void CRogueMap::RadarCorner(float* x, float* y) const {
  // Divides the space left over: a radar 200 wide in a scene 800 wide starts 300 in when centred,
  // else 600.
  const float d = centred ? 2.0f : 1.0f;
  const RECT& scene = SceneRect;
  *x = static_cast<float>(scene.left) + (static_cast<float>(scene.right - scene.left) - drawn_width) / d;
  *y = static_cast<float>(scene.top) + (static_cast<float>(scene.bottom - scene.top) - drawn_height) / d;
}

void CRogueMap::OnDeviceEvent(bool restored) {
  if (device_object) restored ? device_object->OnReset() : device_object->OnLost();
  // Resources in the default pool must be gone before the device can be reset.
  if (!restored) {
    ReleaseRadar();
    return;
  }
  // Zero means no radar was ever asked for. The redraw has to come second, since CreateRadar
  // leaves a blank open map.
  if (cell_size > 0) {
    CreateRadar(cell_size, with_open_map);
    RedrawOpenMap();
  }
}

}  // namespace ROGUE
