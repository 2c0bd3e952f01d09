// Textures named by file, loaded once through the texture cache on first use.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3d9/d3d9.h"
#include "plib/basic_string.h"
#include "plib/noncopyable.h"

class D3DTexture;

namespace plovik::graphic {

class texture_t : public plovik::noncopyable {
 public:
  explicit texture_t(plovik::basic_string_t<char> texture_name);
  virtual ~texture_t();

  virtual void load() = 0;
  // Loads once; afterwards the state tells ready or failed (never retried).
  void prepare();

  plovik::basic_string_t<char> name;
  int32_t state = 0;  // 0 not yet loaded, 1 ready, -1 failed
  // Its deleter drops the texture's reference.
  std::shared_ptr<D3DTexture> texture;
  // The Direct3D texture inside, with a reference of its own.
  IDirect3DTexture9* raw_texture = nullptr;
};

class file_texture_t : public texture_t {
 public:
  file_texture_t(plovik::basic_string_t<char> texture_name, uint32_t mip_levels);

  // Loads the named file through the texture cache, with the mip levels
  // asked for while the "MipMap" setting is on.
  void load() override;

  uint32_t mip_levels;
};

// One allocation with its reference count.
std::shared_ptr<file_texture_t> make_file_texture(const plovik::basic_string_t<char>& name,
                                                  uint32_t mip_levels);

}  // namespace plovik::graphic
