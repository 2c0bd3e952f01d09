// Scoped device-state records: each set through one of them saves the value it
// replaces, and every saved value goes back, newest first, when the records
// end. Fixed storage, so a per-frame draw allocates nothing.
#pragma once

#include <array>
#include <cstddef>

#include "platform/d3d9/d3d9.h"

class device_state_records_t {
 public:
  explicit device_state_records_t(IDirect3DDevice9* device) : device_(device) {}
  ~device_state_records_t();
  device_state_records_t(const device_state_records_t&) = delete;
  device_state_records_t& operator=(const device_state_records_t&) = delete;

  void render(D3DRENDERSTATETYPE state, DWORD value);
  void sampler(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
  void stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);

 private:
  enum class kind_t { render, sampler, stage };
  struct record_t {
    kind_t kind;
    DWORD index;
    DWORD type;
    DWORD saved;
  };
  static constexpr size_t kCapacity = 48;

  void keep(kind_t kind, DWORD index, DWORD type, DWORD saved);

  IDirect3DDevice9* device_;
  std::array<record_t, kCapacity> records_{};
  size_t count_ = 0;
};
