// A shared reference to a framework texture: copying adds a reference,
// destruction drops one.
#pragma once

#include <utility>

#include "framework/graphics/d3d_texture.h"

class texture_ref_t {
 public:
  texture_ref_t() = default;
  // Takes over one reference the caller holds.
  explicit texture_ref_t(D3DTexture* adopted) : texture_(adopted) {}
  texture_ref_t(const texture_ref_t& other) : texture_(other.texture_) {
    if (texture_) ++texture_->ref_count;
  }
  texture_ref_t(texture_ref_t&& other) noexcept : texture_(std::exchange(other.texture_, nullptr)) {}
  texture_ref_t& operator=(texture_ref_t other) noexcept {
    std::swap(texture_, other.texture_);
    return *this;
  }
  ~texture_ref_t() {
    if (texture_) texture_->Release();
  }

  D3DTexture* get() const { return texture_; }
  D3DTexture* operator->() const { return texture_; }
  explicit operator bool() const { return texture_ != nullptr; }
  void reset(D3DTexture* adopted = nullptr) { *this = texture_ref_t(adopted); }

 private:
  D3DTexture* texture_ = nullptr;
};
