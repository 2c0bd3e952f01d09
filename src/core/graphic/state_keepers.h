// Keepers: each captures one piece of device state when made and puts it
// back when it ends. Only what was captured (its Get call succeeded) is set
// or restored; nothing is reported. Scopes hold keepers as members, so they
// restore in the reverse order of capture.
#pragma once

#include <memory>

#include "platform/d3d9/d3d9.h"

namespace plovik::graphic {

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

// Stage 0's texture, unbound while kept.
class texture_keeper_t : public keeper_base_t {
 public:
  texture_keeper_t();
  ~texture_keeper_t();

 private:
  device_ref_t<IDirect3DBaseTexture9> saved_;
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

// A state of sampler 0.
class sampler_state_keeper_t : public keeper_base_t {
 public:
  explicit sampler_state_keeper_t(D3DSAMPLERSTATETYPE type);
  sampler_state_keeper_t(D3DSAMPLERSTATETYPE type, DWORD value);
  ~sampler_state_keeper_t();
  DWORD saved() const { return saved_; }

 private:
  D3DSAMPLERSTATETYPE type_;
  DWORD saved_ = 0;
};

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
