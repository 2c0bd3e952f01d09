/*
 * Loads a table picture, works out its quad and texture coordinates, and draws it whole or cut to
 * a gauge's fill. set_source yields a quad around the origin, place scales and moves it, and
 * draw_quad turns the resulting corners into vertices. Both predraw methods run place when the
 * geometry revision changes; the gauge then trims the corners that place produced.
 */
#include "widget/image_box.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "framework/graphics/d3d_texture.h"
#include "plib/resource_path.h"

namespace plovik::widget {

namespace detail {

namespace {

constexpr char kSpritePrefix[] = "..\\sprite\\";

bool has_sprite_prefix(std::string_view name) {
  const size_t n = sizeof kSpritePrefix - 1;
  if (name.size() < n || name[0] != '.') return false;
  for (size_t i = 0; i < n; ++i) {
    // tolower needs a value in the unsigned char range, so bytes above 127 are converted first.
    const unsigned char a = static_cast<unsigned char>(name[i]);
    const unsigned char b = static_cast<unsigned char>(kSpritePrefix[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

}  // namespace

void image_quad_t::set_source(int32_t id) {
  // Everything from the previous picture is cleared first, so an id without a record leaves an
  // empty quad and no texture.
  for (D3DXVECTOR3& c : corners) c = {0, 0, 0};
  record = data::find_image_entry(id);
  texture.reset();
  local = {};
  std::memset(uv, 0, sizeof uv);
  std::memset(corner_uv, 0, sizeof corner_uv);
  if (!record) return;

  const std::string file(record.file());
  // The prefix is matched without regard to case and cut off, so "..\sprite\a.png" is looked up as
  // "a.png" in the sprite folder. Other names go to the picture folder unchanged.
  const char* path = has_sprite_prefix(file)
                         ? GetResourcePath(RESOURCE_FOLDER::SPRITE, file.substr(sizeof kSpritePrefix - 1))
                         : GetResourcePath(RESOURCE_FOLDER::PICTURE, file);
  texture = graphic::make_file_texture(path ? path : "", 1);
  texture->prepare();
  const bool ready = texture->state == 1 && texture->texture;

  const float l = record.left(), t = record.top();
  float r = record.right(), b = record.bottom();
  if (ready) {
    // A NaN right or bottom means the used extent of the texture, which can be read only once it
    // is loaded.
    if (std::isnan(r)) r = static_cast<float>(texture->texture->used_width);
    if (std::isnan(b)) b = static_cast<float>(texture->texture->used_height);
  }
  // A NaN anchor centres the picture: a width of 64 gives -32, so the local quad runs from -32 to
  // 32.
  const float ax = std::isnan(record.anchor_x()) ? -(r - l) / 2 : record.anchor_x();
  const float ay = std::isnan(record.anchor_y()) ? -(b - t) / 2 : record.anchor_y();
  local = {ax, ay, ax + (r - l), ay + (b - t)};
  if (ready) {
    // Coordinates are divided by the full texture size, not the used size: a right edge of 100 in
    // a texture 128 wide gives u = 0.78.
    const float w = static_cast<float>(texture->texture->texture_width);
    const float h = static_cast<float>(texture->texture->texture_height);
    uv[0] = l / w;
    uv[1] = t / h;
    uv[2] = r / w;
    uv[3] = b / h;
  }
}

void image_quad_t::place(const D3DXVECTOR2& position, const D3DXVECTOR2& scale) {
  quad = {local.left * scale.x + position.x, local.top * scale.y + position.y,
          local.right * scale.x + position.x, local.bottom * scale.y + position.y};
  // Corners run top left, top right, bottom right, bottom left. The texture coordinates and the
  // gauge's cut follow the same order.
  corners[0] = {quad.left, quad.top, 0};
  corners[1] = {quad.right, quad.top, 0};
  corners[2] = {quad.right, quad.bottom, 0};
  corners[3] = {quad.left, quad.bottom, 0};
  const float uvs[4][2] = {{uv[0], uv[1]}, {uv[2], uv[1]}, {uv[2], uv[3]}, {uv[0], uv[3]}};
  std::memcpy(corner_uv, uvs, sizeof uvs);
}

void image_quad_t::draw_quad(const draw::state_t& state, uint32_t color, double alpha, bool round,
                             const D3DXVECTOR2& scale) {
  const uint32_t c = scale_alpha(color, alpha * state.alpha);
  if (invisible(c)) return;
  // Corners stay in local space and are transformed into the vertices on each draw, so a changed
  // transform needs no new place call.
  place_corners(state, corners, 4, vertices, sizeof(texture_vertex_t), state.point && round);
  for (int i = 0; i < 4; ++i) {
    vertices[i].color = c;
    vertices[i].u = corner_uv[i][0];
    vertices[i].v = corner_uv[i][1];
  }
  // Without a loaded texture the quad is drawn with a null one.
  IDirect3DBaseTexture9* bound = texture && texture->state == 1 ? texture->raw_texture : nullptr;
  draw_texture_fan(vertices, 2, bound, !(scale.x == 1.0f && scale.y == 1.0f));
}

}  // namespace detail

// ---------------------------------------------------------------- image box

image_box_t::image_box_t(int32_t id, const D3DXVECTOR2& at, double opacity, float factor)
    : image_box_base_t(id, at, opacity, factor) {}

void image_box_t::predraw(const draw::state_t& /*state*/) {
  if (built_geometry == geometry_revision) return;
  built_geometry = geometry_revision;
  place(position, scale);
}

// ---------------------------------------------------------------- gauge

image_gauge_t::image_gauge_t(int32_t id, directional_t d, const D3DXVECTOR2& at, float factor, double opacity)
    : image_box_base_t(id, at, opacity, factor) {
  dir = d;
  cut_content_ = content_revision - 1;
}

// The result is not clamped; predraw treats 0 or less as empty and 1 or more as full. The equality
// test avoids dividing by zero.
double image_gauge_t::fill() const {
  if (range.maximum == range.minimum) return 1.0;
  return (value - range.minimum) / (range.maximum - range.minimum);
}

void image_gauge_t::predraw(const draw::state_t& /*state*/) {
  bool cut = cut_content_ != content_revision;
  if (built_geometry != geometry_revision) {
    built_geometry = geometry_revision;
    place(position, scale);
    // place has just restored the whole picture, so the cut must be made again even if the content
    // is unchanged.
    cut = true;
  }
  if (!cut) return;
  cut_content_ = content_revision;

  const double c = fill();
  // An empty gauge folds its four corners into one point, leaving no area to draw.
  if (c <= 0.0) {
    for (int i = 0; i < 4; ++i) {
      corners[i] = {quad.left, quad.top, 0};
      corner_uv[i][0] = uv[0];
      corner_uv[i][1] = uv[1];
    }
    return;
  }
  // The whole picture, then the edge the direction names moves toward the
  // opposite one, in position and texture coordinate alike.
  float l = quad.left, t = quad.top, r = quad.right, b = quad.bottom;
  float lu = uv[0], tv = uv[1], ru = uv[2], bv = uv[3];
  // For kUp with top 100, bottom 200 and fill 0.25, the top moves to 175 and a v range of 0 to 1
  // starts at 0.75. Moving both together crops the picture instead of squeezing it.
  if (c < 1.0) {
    const float f = static_cast<float>(c);
    switch (dir) {
      case kUp:
        if (t != b) {
          t = b + (t - b) * f;
          tv = bv + (tv - bv) * f;
        }
        break;
      case kRight:
        if (r != l) {
          r = l + (r - l) * f;
          ru = lu + (ru - lu) * f;
        }
        break;
      case kDown:
        if (b != t) {
          b = t + (b - t) * f;
          bv = tv + (bv - tv) * f;
        }
        break;
      default:
        if (l != r) {
          l = r + (l - r) * f;
          lu = ru + (lu - ru) * f;
        }
        break;
    }
  }
  corners[0] = {l, t, 0};
  corners[1] = {r, t, 0};
  corners[2] = {r, b, 0};
  corners[3] = {l, b, 0};
  const float uvs[4][2] = {{lu, tv}, {ru, tv}, {ru, bv}, {lu, bv}};
  std::memcpy(corner_uv, uvs, sizeof uvs);
}

}  // namespace plovik::widget
