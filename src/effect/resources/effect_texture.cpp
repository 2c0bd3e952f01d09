#include "effect/resources/effect_texture.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "effect/resources/reduce_scope.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "platform/d3dx9/d3dx9tex.h"
#include "plib/critical_section.h"
#include "plib/file_load.h"
#include "plib/resource_path.h"

namespace {

// The prefix the format is read from first: enough for the header of a
// picture without a large block of metadata ahead of its size.
constexpr DWORD kHeaderBytes = 2048;

bool is_own_texture_path(const char* name) { return name[0] == '\\' || (name[0] != '\0' && name[1] == ':'); }

// The path of an effect picture; empty when the folder table has no row.
std::string effect_picture_path(const char* name) {
  const char* path = GetResourcePath(RESOURCE_FOLDER::EFFECT_PICTURE, name);
  return path ? path : std::string();
}

bool is_32bit(D3DFORMAT f) {
  return f == D3DFMT_R8G8B8 || f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8B8G8R8 ||
         f == D3DFMT_X8B8G8R8;
}
bool is_16bit(D3DFORMAT f) {
  return f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 || f == D3DFMT_A1R5G5B5 || f == D3DFMT_A4R4G4B4 ||
         f == D3DFMT_X4R4G4B4;
}
bool is_palette(D3DFORMAT f) { return f == D3DFMT_A8P8 || f == D3DFMT_P8; }

// The image format of the file's bytes; D3DFMT_UNKNOWN when unread.
D3DFORMAT header_image_format(const char* path, DWORD limit) {
  DWORD size = 0;
  void* block = LoadFile(path, &size, limit);
  const loaded_file_t bytes(block, size);
  D3DXIMAGE_INFO info{};
  if (!bytes || FAILED(D3DXGetImageInfoFromFileInMemory(bytes.data(), bytes.size(), &info)))
    return D3DFMT_UNKNOWN;
  return info.Format;
}

D3DFORMAT back_buffer_format() { return g_D3DApp ? g_D3DApp->presentation.BackBufferFormat : D3DFMT_UNKNOWN; }

// The texture each effect picture path was last bound to, with that
// texture's own path as it was then. The framework's look-up compares the
// path with every loaded texture's, letter case folded, and the paths of one
// folder share a long head, so with a few hundred textures loaded it costs
// tens of microseconds; effects bind a texture for every item they spawn.
struct bound_texture_t {
  D3DTexture* texture;
  std::string texture_path;
};
// Looked up by the path as the folder table gives it, without a copy.
struct path_hash_t {
  using is_transparent = void;
  size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
};
using bound_textures_t = std::unordered_map<std::string, bound_texture_t, path_hash_t, std::equal_to<>>;
bound_textures_t& bound_textures() {
  static bound_textures_t bound;
  return bound;
}

// The loaded texture of `path` as D3DTexture::Find gives it. A remembered
// texture is taken while it is still in the texture list under the same
// path: textures join the list's end, so while it lives no other texture of
// that path comes before it.
D3DTexture* find_loaded_texture(const char* path) {
  auto& bound = bound_textures();
  if (const auto at = bound.find(std::string_view(path)); at != bound.end()) {
    critical_section_t::scoped_t lock(D3DResourceLock());
    const std::vector<D3DTexture*>& list = D3DTextureList();
    D3DTexture* texture = at->second.texture;
    if (std::find(list.begin(), list.end(), texture) != list.end() && texture->path &&
        !(texture->flags & kD3DTextureEmpty) && at->second.texture_path == texture->path.get())
      return texture;
    bound.erase(at);
  }
  D3DTexture* found = D3DTexture::Find(path, true, D3DFMT_UNKNOWN);
  if (found) bound.insert_or_assign(path, bound_texture_t{found, found->path.get()});
  return found;
}

}  // namespace

namespace efEffect {

D3DFORMAT ChooseTextureFormatFor(D3DFORMAT back_buffer, D3DFORMAT image) {
  if (is_32bit(back_buffer)) {
    if (image == D3DFMT_A2B10G10R10 || image == D3DFMT_A2R10G10B10 || image == D3DFMT_A16B16G16R16 ||
        is_palette(image))
      return D3DFMT_A8R8G8B8;
    return image;
  }
  if (is_16bit(back_buffer)) {
    if (image == D3DFMT_R8G8B8 || image == D3DFMT_X8R8G8B8 || image == D3DFMT_X8B8G8R8) return D3DFMT_R5G6B5;
    if (image == D3DFMT_A8R8G8B8 || image == D3DFMT_A2B10G10R10 || image == D3DFMT_A8B8G8R8 ||
        image == D3DFMT_A2R10G10B10 || image == D3DFMT_A16B16G16R16 || image == D3DFMT_A8P8)
      return D3DFMT_A4R4G4B4;
    if (image == D3DFMT_P8) return D3DFMT_A1R5G5B5;
    return image;
  }
  return is_palette(image) ? D3DFMT_A8R8G8B8 : image;
}

D3DFORMAT ChooseTextureFormat(const char* path) {
  if (!path) return D3DFMT_UNKNOWN;
  D3DFORMAT image = header_image_format(path, kHeaderBytes);
  if (image == D3DFMT_UNKNOWN) image = header_image_format(path, 0);
  return ChooseTextureFormatFor(back_buffer_format(), image);
}

}  // namespace efEffect

bool LoadEffectTexture(D3DTexture** out, const char* name) {
  if (!out) return false;
  *out = nullptr;
  if (!name) return false;
  // The folder's path buffer serves the look-up; a load keeps its own copy.
  const char* path =
      is_own_texture_path(name) ? name : GetResourcePath(RESOURCE_FOLDER::EFFECT_PICTURE, name);
  if (!path) return false;
  if (D3DTexture* found = find_loaded_texture(path)) {
    ++found->ref_count;
    *out = found;
    return true;
  }
  const std::string load_path = path;
  const texture_reduce_scope_t reduce(FieldReduceDivisor());
  return SUCCEEDED(LoadD3DTexture(load_path.c_str(), out, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED)) && *out;
}

bool LoadTextureInChosenFormat(D3DTexture** out, const char* name, uint32_t divisor) {
  if (!out) return false;
  *out = nullptr;
  if (!name) return false;
  const std::string path = is_own_texture_path(name) ? std::string(name) : effect_picture_path(name);
  if (path.empty()) return false;
  const D3DFORMAT format = efEffect::ChooseTextureFormat(path.c_str());
  const texture_reduce_scope_t reduce(divisor);
  return SUCCEEDED(LoadD3DTexture(path.c_str(), out, kLoadTextureNoShare, format, D3DPOOL_MANAGED)) && *out;
}

bool LoadProjectileTexture(D3DTexture** out, const char* name) {
  return LoadTextureInChosenFormat(out, name, CharReduceDivisor());
}
