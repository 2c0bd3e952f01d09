// Keepers: each captures one piece of device state when made and puts it
// back when it ends. Only what was captured (its Get call succeeded) is set
// or restored; a failed Set is ignored and nothing is reported. Scopes hold
// keepers as members, so they restore in the reverse order of capture.
#pragma once

#include <memory>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::graphic {

class texture_t;

// A reference to a device object, released at the end.
template <class T>
class device_ref_t {
 public:
  device_ref_t() = default;
  ~device_ref_t() {
    if (p_) p_->Release();
  }
  device_ref_t(const device_ref_t&) = delete;
  device_ref_t& operator=(const device_ref_t&) = delete;
  T** out() { return &p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

class keeper_base_t {
 public:
  keeper_base_t(const keeper_base_t&) = delete;
  keeper_base_t& operator=(const keeper_base_t&) = delete;
  bool captured() const { return captured_; }

 protected:
  keeper_base_t();
  ~keeper_base_t() = default;
  IDirect3DDevice9* device_;
  bool captured_ = false;
};

class fvf_keeper_t : public keeper_base_t {
 public:
  fvf_keeper_t();
  explicit fvf_keeper_t(DWORD fvf);
  ~fvf_keeper_t();

 private:
  DWORD saved_ = 0;
};

// A stage's texture: while kept, the holder's texture (loaded first when it
// has not been yet) is bound, or none for an empty holder or one that failed
// to load.
class texture_keeper_t : public keeper_base_t {
 public:
  texture_keeper_t(DWORD stage, const std::shared_ptr<texture_t>& holder);
  ~texture_keeper_t();

 private:
  DWORD stage_;
  device_ref_t<IDirect3DBaseTexture9> saved_;
};

// Stage 0's texture, unbound while kept.
class stage0_texture_clearer_t : public texture_keeper_t {
 public:
  stage0_texture_clearer_t() : texture_keeper_t(0, nullptr) {}
};

// Stream 0's vertex buffer, offset and stride, unbound while kept.
class stream_source_keeper_t : public keeper_base_t {
 public:
  stream_source_keeper_t();
  ~stream_source_keeper_t();

 private:
  device_ref_t<IDirect3DVertexBuffer9> saved_;
  UINT offset_ = 0;
  UINT stride_ = 0;
};

// The index buffer, unbound while kept.
class indices_keeper_t : public keeper_base_t {
 public:
  indices_keeper_t();
  ~indices_keeper_t();

 private:
  device_ref_t<IDirect3DIndexBuffer9> saved_;
};

class render_state_keeper_t : public keeper_base_t {
 public:
  // Saves only.
  explicit render_state_keeper_t(D3DRENDERSTATETYPE state);
  // Saves, then sets `value` when saved.
  render_state_keeper_t(D3DRENDERSTATETYPE state, DWORD value);
  ~render_state_keeper_t();
  DWORD saved() const { return saved_; }

 private:
  D3DRENDERSTATETYPE state_;
  DWORD saved_ = 0;
};

class sampler_state_keeper_t : public keeper_base_t {
 public:
  // Sampler 0's state, saved only.
  explicit sampler_state_keeper_t(D3DSAMPLERSTATETYPE type);
  // Sampler 0's state, saved, then set to `value` when saved.
  sampler_state_keeper_t(D3DSAMPLERSTATETYPE type, DWORD value);
  sampler_state_keeper_t(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
  ~sampler_state_keeper_t();
  DWORD saved() const { return saved_; }

 private:
  DWORD sampler_;
  D3DSAMPLERSTATETYPE type_;
  DWORD saved_ = 0;
};

// A texture stage's state, saved, then set to `value` when saved.
class texture_stage_keeper_t : public keeper_base_t {
 public:
  texture_stage_keeper_t(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
  ~texture_stage_keeper_t();
  DWORD saved() const { return saved_; }

 private:
  DWORD stage_;
  D3DTEXTURESTAGESTATETYPE type_;
  DWORD saved_ = 0;
};

// Sampler 0's minification and magnification filters (read in that order),
// each set to `filter` when captured; the magnification filter is put back
// first.
class texture_filter_keeper_t {
 public:
  explicit texture_filter_keeper_t(DWORD filter);
  bool min_captured() const { return min_.captured(); }
  bool mag_captured() const { return mag_.captured(); }

 private:
  sampler_state_keeper_t min_;
  sampler_state_keeper_t mag_;
};

// The viewport, read into a private copy of the shared default viewport.
class viewport_keeper_t : public keeper_base_t {
 public:
  explicit viewport_keeper_t(const D3DVIEWPORT9& viewport);
  ~viewport_keeper_t();

 private:
  // A buffer of its own, so no shared viewport is ever read into and a
  // keeper made every frame allocates nothing.
  D3DVIEWPORT9 saved_{};
};

// The world transform, read into a buffer of the keeper's own (so the shared
// identity never changes and a keeper made every frame allocates nothing),
// set to the identity while kept. Setting and restoring go through
// set_world_transform, so the application's cached world matrix follows.
class world_transform_keeper_t : public keeper_base_t {
 public:
  world_transform_keeper_t();
  ~world_transform_keeper_t();

 private:
  D3DMATRIX saved_{};
};

// Copies `matrix` into the application's cached world matrix, then makes it
// the device's world transform; nothing is put back later.
void set_world_transform(const D3DMATRIX& matrix);

// Light 0 and its enable flag, each captured on its own.
class light_keeper_t : public keeper_base_t {
 public:
  // `record` is the light to read into: the keeper takes a copy of its own
  // (a zeroed light when none is given).
  explicit light_keeper_t(const std::shared_ptr<D3DLIGHT9>& record = nullptr);
  ~light_keeper_t();
  const std::shared_ptr<D3DLIGHT9>& light() const { return light_; }

 private:
  std::shared_ptr<D3DLIGHT9> light_;
  BOOL enabled_ = FALSE;
  bool enable_captured_ = false;
};

}  // namespace plovik::graphic
