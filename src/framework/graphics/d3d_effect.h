// A shader effect loaded from a file, with one program-wide current effect
// between Begin and End. Effects are told of device loss and reset.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3dx9/d3dx9effect.h"

class D3DEffect {
 public:
  // Count 1, no effect, registered in the effect list.
  D3DEffect();
  // Ends the effect first when it is the current one.
  ~D3DEffect();
  D3DEffect(const D3DEffect&) = delete;
  D3DEffect& operator=(const D3DEffect&) = delete;

  uint32_t Release();

  // Reads and creates the effect; E_OUTOFMEMORY when the file cannot be read.
  HRESULT Load(const char* path);
  // The first effect whose path equals `path` ignoring case; no reference.
  static D3DEffect* Find(const char* path);
  // Makes this the current effect (ending another one that still is) and
  // begins it without a pass count and with flags 0.
  HRESULT Begin();
  void End();

  const char* log_name() const { return name ? name.get() : "(no name)"; }

  uint32_t ref_count = 1;
  std::unique_ptr<char[]> path;
  std::unique_ptr<char[]> name;
  ID3DXEffect* effect = nullptr;
};

// A new effect loaded from `path`; null (and the record released) on failure.
HRESULT LoadD3DEffect(D3DEffect** out, const char* path);

// The effect between Begin and End, or null.
D3DEffect* CurrentD3DEffect();

// Every live effect in creation order, under the Direct3D resource lock.
std::vector<D3DEffect*>& D3DEffectList();

// Device reset steps and the teardown.
void LoseDeviceEffects();
HRESULT ResetDeviceEffects();
void ReleaseAllEffects();
