/*
 * Loads a named texture once and holds its Direct3D object. prepare acts only while state is 0,
 * runs load, and then sets 1 or -1, so a failure is not tried again.
 */
#include "core/graphic/file_texture.h"

#include <utility>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/graphics_settings.h"

namespace plovik::graphic {

namespace {

// The object is reference counted, so the last holder must call Release, not delete.
std::shared_ptr<D3DTexture> hold(D3DTexture* texture) {
  return std::shared_ptr<D3DTexture>(texture, [](D3DTexture* t) {
    if (t) t->Release();
  });
}

}  // namespace

texture_t::texture_t(plovik::basic_string_t<char> texture_name) : name(std::move(texture_name)) {}

texture_t::~texture_t() {
  if (raw_texture) raw_texture->Release();
}

void texture_t::prepare() {
  if (state != 0) return;
  load();
  IDirect3DTexture9* loaded = texture ? texture->texture2d() : nullptr;
  if (loaded) {
    // Takes the new reference before dropping the old one, in case both are the same object.
    loaded->AddRef();
    if (raw_texture) raw_texture->Release();
    raw_texture = loaded;
    state = 1;
  } else {
    texture.reset();
    state = -1;
  }
}

file_texture_t::file_texture_t(plovik::basic_string_t<char> texture_name, uint32_t levels)
    : texture_t(std::move(texture_name)), mip_levels(levels) {}

void file_texture_t::load() {
  critical_section_t::scoped_t lock(D3DResourceLock());
  D3DTexture* loaded = nullptr;
  // With MipMap off, one level is requested whatever mip_levels says. A failed load leaves texture
  // unset, which prepare takes as failure.
  if (SUCCEEDED(LoadD3DTexture(name.c_str(), &loaded, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                               MipMap ? mip_levels : 1u)) &&
      loaded)
    texture = hold(loaded);
}

std::shared_ptr<file_texture_t> make_file_texture(const plovik::basic_string_t<char>& name,
                                                  uint32_t mip_levels) {
  return std::make_shared<file_texture_t>(name, mip_levels);
}

}  // namespace plovik::graphic
