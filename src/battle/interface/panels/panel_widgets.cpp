/*
 * Builds the small widgets the panels are put together from, with every position and opacity
 * passed in by the caller. For a portrait, the actor id is looked up as a record, the record's
 * sprite number becomes a picture name, and the box built from that name loads the file in its
 * constructor. Drawing then only needs the rectangle and texture coordinates prepared there. An id
 * without a record ends the chain early with an empty name and a null portrait.
 */
#include "battle/interface/panels/panel_widgets.h"

#include <cstdio>
#include <utility>

#include "core/graphic/file_texture.h"
#include "data/tables.h"
#include "framework/graphics/d3d_texture.h"
#include "plib/archive.h"
#include "plib/resource_path.h"

namespace plovik::Interface {

std::shared_ptr<widget::image_box_t> make_picture(int32_t image, D3DXVECTOR2 at, double alpha) {
  return std::make_shared<widget::image_box_t>(image, at, alpha, 1.0f);
}

std::shared_ptr<widget::image_text_t> make_number(int32_t font, D3DXVECTOR2 at, widget::align_t align,
                                                  double alpha, float scale) {
  auto number = std::make_shared<widget::image_text_t>(font, at, alpha, scale);
  number->set_align(align);
  return number;
}

// ---------------------------------------------------------------- portrait

portrait_box_t::portrait_box_t(std::string picture, D3DXVECTOR2 at) : name(std::move(picture)), position(at) {
  // Reads the member, since the constructor's argument has already been moved into it. A null path
  // becomes an empty one.
  const char* path = GetResourcePath(RESOURCE_FOLDER::PICTURE, name);
  texture = graphic::make_file_texture(path ? path : "", 1);
  texture->prepare();
  if (texture->state == 1 && texture->texture) {
    const D3DTexture& t = *texture->texture;
    local = {0, 0, static_cast<float>(t.used_width), static_cast<float>(t.used_height)};
    // The right edge is the used share of the texture, so padding is not stretched into the quad:
    // 200 used pixels of a 256 pixel texture give 0.78125. A zero texture width gives 0 instead of
    // a division by zero.
    uv[2] = t.texture_width > 0 ? static_cast<float>(t.used_width) / static_cast<float>(t.texture_width) : 0;
    uv[3] =
        t.texture_height > 0 ? static_cast<float>(t.used_height) / static_cast<float>(t.texture_height) : 0;
  }
  place(position, D3DXVECTOR2(1.0f, 1.0f));
}

void portrait_box_t::draw(const draw::state_t& state) {
  draw_quad(state, 0xFFFFFFFFu, alpha, true, D3DXVECTOR2(1.0f, 1.0f));
}

std::string portrait_name(int32_t actor_id, const char* suffix) {
  const data::actor_record_t record = data::find_actor_record(actor_id);
  if (!record) return {};
  char name[64];
  // Sprite 7 with suffix "m" tries "battle\ch007m" and falls back to "battle\ch007" when that file
  // is not found.
  if (suffix && *suffix) {
    std::snprintf(name, sizeof name, "battle\\ch%03d%s", record.sprite(), suffix);
    const char* path = GetResourcePath(RESOURCE_FOLDER::PICTURE, std::string(name));
    if (path && FileExists(path)) return name;
  }
  std::snprintf(name, sizeof name, "battle\\ch%03d", record.sprite());
  return name;
}

std::shared_ptr<portrait_box_t> make_portrait(int32_t actor_id, const char* suffix) {
  std::string name = portrait_name(actor_id, suffix);
  if (name.empty()) return nullptr;
  return std::make_shared<portrait_box_t>(std::move(name), D3DXVECTOR2(0.0f, 0.0f));
}

}  // namespace plovik::Interface
