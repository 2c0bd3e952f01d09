/*
 * Keeps shader effects in a list that the constructor joins and the destructor leaves, and tracks
 * the one effect that is between Begin and End. Loading reads a file into memory, compiles it on
 * the current device and keeps its path and name for lookup and logging. The device owner drives
 * the list through three registered steps: one before a reset, one after it and one at teardown.
 * Code here that changes the list or the current effect does so under the Direct3D resource lock.
 */
#include "framework/graphics/d3d_effect.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/owned_text.h"
#include "plib/file_load.h"
#include "plib/log.h"

namespace {

D3DEffect* g_current_effect = nullptr;

const bool kKindRegistered =
    RegisterDeviceResourceKind({device_resource_rank::kEffects, device_resource_rank::kRestoreEffects,
                                LoseDeviceEffects, ResetDeviceEffects, ReleaseAllEffects});

// The file-name part of a game path (after the last '\' or '/').
const char* file_name_part(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  return name;
}

// Compiler messages line by line, so each reaches the log as a line.
void log_errors(ID3DXBuffer* errors) {
  if (!errors || errors->GetBufferSize() == 0) return;
  const char* text = static_cast<const char*>(errors->GetBufferPointer());
  // The length stops at the first zero byte or at the buffer size, so text without a terminator is
  // not read past its end.
  std::string message(text, strnlen(text, errors->GetBufferSize()));
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  if (!message.empty()) LogPrintf("%s", message.c_str());
}

}  // namespace

// A function-local static is built on first use, so the list exists even for a caller that runs
// during static initialisation.
std::vector<D3DEffect*>& D3DEffectList() {
  static std::vector<D3DEffect*> list;
  return list;
}

D3DEffect* CurrentD3DEffect() { return g_current_effect; }

D3DEffect::D3DEffect() {
  (void)kKindRegistered;
  critical_section_t::scoped_t lock(D3DResourceLock());
  D3DEffectList().push_back(this);
}

D3DEffect::~D3DEffect() {
  critical_section_t::scoped_t lock(D3DResourceLock());
  if (g_current_effect == this) {
    LogPrintf("%s: %s", "D3DEffect::destructor", log_name());
    g_current_effect = nullptr;
    // A Begin still open is closed before the interface is released below.
    if (effect) effect->End();
  }
  if (effect) std::exchange(effect, nullptr)->Release();
  std::erase(D3DEffectList(), this);
}

uint32_t D3DEffect::Release() {
  const uint32_t count = --ref_count;
  if (count == 0) delete this;
  return count;
}

HRESULT D3DEffect::Load(const char* file_path) {
  if (effect) std::exchange(effect, nullptr)->Release();
  DWORD size = 0;
  local_block_t<uint8_t> bytes(file_path ? static_cast<uint8_t*>(LoadFile(file_path, &size)) : nullptr);
  HRESULT hr = E_OUTOFMEMORY;
  if (bytes) {
    IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
    ID3DXBuffer* errors = nullptr;
    hr = device
             ? D3DXCreateEffect(device, bytes.get(), size, nullptr, nullptr,
                                D3DXFX_NOT_CLONEABLE | D3DXSHADER_SKIPVALIDATION, nullptr, &effect, &errors)
             : E_FAIL;
    if (FAILED(hr)) log_errors(errors);
    if (errors) errors->Release();
    if (SUCCEEDED(hr)) {
      hr = ReplaceOwnedText(path, file_path);
      // An existing name survives a reload; otherwise "shaders/glow.fx" gives "glow.fx".
      if (SUCCEEDED(hr) && !name) hr = ReplaceOwnedText(name, file_name_part(file_path));
    }
  }
  if (FAILED(hr)) {
    if (effect) std::exchange(effect, nullptr)->Release();
    LogD3DError("D3DEffect::Load", hr, file_path, "(NULL)");
  }
  return hr;
}

HRESULT LoadD3DEffect(D3DEffect** out, const char* path) {
  if (!out) return E_POINTER;
  *out = nullptr;
  auto* record = new (std::nothrow) D3DEffect;
  if (!record) return E_OUTOFMEMORY;
  const HRESULT hr = record->Load(path);
  if (FAILED(hr)) {
    // This drops the only reference, so the destructor also takes the failed record out of the
    // list.
    record->Release();
    return hr;
  }
  *out = record;
  return hr;
}

D3DEffect* D3DEffect::Find(const char* path) {
  if (!path) return nullptr;
  critical_section_t::scoped_t lock(D3DResourceLock());
  for (D3DEffect* e : D3DEffectList())
    if (e->path && strcasecmp(e->path.get(), path) == 0) return e;
  return nullptr;
}

HRESULT D3DEffect::Begin() {
  critical_section_t::scoped_t lock(D3DResourceLock());
  // The other effect is closed before this one is checked, so a Begin that returns E_FAIL for want
  // of a loaded effect has still ended the other.
  if (g_current_effect && g_current_effect != this) {
    D3DEffect* other = std::exchange(g_current_effect, nullptr);
    LogPrintf("%s: %s", "D3DEffect::Begin", other->log_name());
    if (other->effect) other->effect->End();
  }
  if (!effect) return E_FAIL;
  g_current_effect = this;
  return effect->Begin(nullptr, 0);
}

void D3DEffect::End() {
  critical_section_t::scoped_t lock(D3DResourceLock());
  if (g_current_effect == this) g_current_effect = nullptr;
  if (effect) effect->End();
}

void LoseDeviceEffects() {
  critical_section_t::scoped_t lock(D3DResourceLock());
  for (D3DEffect* e : D3DEffectList())
    if (e->effect) e->effect->OnLostDevice();
}

HRESULT ResetDeviceEffects() {
  critical_section_t::scoped_t lock(D3DResourceLock());
  for (D3DEffect* e : D3DEffectList()) {
    if (!e->effect) continue;
    // The first failure ends the walk, and effects later in the list are not told of the reset.
    if (HRESULT hr = e->effect->OnResetDevice(); FAILED(hr)) return hr;
  }
  return S_OK;
}

void ReleaseAllEffects() {
  critical_section_t::scoped_t lock(D3DResourceLock());
  auto& list = D3DEffectList();
  // Each destroyed effect erases itself from the vector, so the loop takes the front again instead
  // of holding an iterator. The destructor takes the resource lock a second time on this thread,
  // so the lock has to allow nesting.
  while (!list.empty()) {
    D3DEffect* e = list.front();
    while (e->Release() != 0) {
    }
  }
}
