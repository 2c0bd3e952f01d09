/*
 * Turns a parsed effect text into shaders and a store of parameter values, and applies techniques
 * to a Direct3D 9 device pass by pass. Setters write to arrays in memory and raise a change flag;
 * BeginPass sends everything, CommitChanges what changed since. Handles are addresses inside one
 * byte block, so they resolve to an index by subtraction, while other strings are looked up as
 * parameter or technique names. Drawing goes through Begin, BeginPass, EndPass and End, in that
 * order. Begin records the device states that the technique will touch, unless its flags say
 * otherwise, and End writes them back.
 */
#include "platform/d3dx9/d3dx9effect.h"

#include <strings.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/report.h"
#include "platform/d3d9/device_extras.h"
#include "platform/d3dx9/backend/com_ref.h"
#include "platform/d3dx9/backend/effect_parser.h"
#include "platform/d3dx9/backend/file_io.h"

namespace {

using platform::d3dx9::com_ref_t;
using platform::d3dx9::effect_source_t;
using platform::d3dx9::param_decl_t;
using platform::d3dx9::param_type_t;
using platform::d3dx9::pass_decl_t;
using platform::d3dx9::technique_decl_t;

// Such parameters are kept as floats but exchanged as 32-bit integers in SetValue and GetValue.
bool is_whole_number(param_type_t type) {
  return type == param_type_t::boolean || type == param_type_t::integer;
}

// A value as a parameter of `type` stores it.
float stored(param_type_t type, float v) {
  // Any non-zero input becomes 1, so 0.25 and -3 both read back as true.
  if (type == param_type_t::boolean) return v != 0.0f ? 1.0f : 0.0f;
  // Cuts towards zero: 2.7 is kept as 2 and -2.7 as -2.
  if (type == param_type_t::integer) return std::trunc(v);
  return v;
}

// values_ and textures_ run parallel to the source's parameters, and both shader arrays run
// parallel to its shaders, so one index serves them all. Names handed out in descriptions point
// into source_ and are valid as long as the effect lives.
class effect_t final : public ID3DXEffect {
 public:
  // Sizes the arrays from the source. Handles are numbered parameters first, then techniques, then
  // the passes of each technique: with 3 parameters and 2 techniques of 2 and 1 passes, parameters
  // take 0 to 2, techniques 3 and 4, and pass_base_ holds 5 and 7, which makes 8 handles in all.
  effect_t(IDirect3DDevice9* device, effect_source_t source) : source_(std::move(source)) {
    // com_ref_t takes over a reference without adding one, so the effect adds its own first.
    device->AddRef();
    device_ = com_ref_t<IDirect3DDevice9>(device);
    values_.reserve(source_.parameters.size());
    for (const param_decl_t& p : source_.parameters) values_.push_back(p.values);
    textures_.resize(source_.parameters.size());
    registers_.assign(static_cast<size_t>(source_.register_count) * 4, 0.0f);
    // Both arrays have a slot for each shader of either kind, so a pass's shader number indexes
    // them directly; the slot in the other array stays null.
    vertex_shaders_.resize(source_.shaders.size());
    pixel_shaders_.resize(source_.shaders.size());
    size_t handles = source_.parameters.size() + source_.techniques.size();
    for (const technique_decl_t& t : source_.techniques) {
      pass_base_.push_back(handles);
      handles += t.passes.size();
    }
    // Must not be resized later, since handles are addresses inside this block. At least one byte
    // is kept so that data() is a real address even for an empty source.
    handles_.assign(handles ? handles : 1, 0);
  }

  // Saved states are dropped here, not written back; that happens only in End.
  ~effect_t() override { release_saved(); }

  // Makes the shaders; false with the compiler's message.
  bool create_shaders(const std::vector<std::pair<std::string, std::string>>& defines, std::string* message) {
    // Stops at the first shader that fails. D3DXCreateEffect then releases the effect together
    // with the shaders made so far.
    for (size_t i = 0; i < source_.shaders.size(); ++i) {
      const auto& shader = source_.shaders[i];
      // The prelude depends on the shader as well as on the source and the macros, so it is made
      // anew for each one and goes ahead of the body.
      const std::string text = platform::d3dx9::ShaderPrelude(source_, shader, defines) + shader.body;
      std::string log;
      const HRESULT hr = shader.pixel ? platform::d3d9::CreatePixelShaderGLSL(device_.get(), text.c_str(),
                                                                              pixel_shaders_[i].out(), &log)
                                      : platform::d3d9::CreateVertexShaderGLSL(
                                            device_.get(), text.c_str(), vertex_shaders_[i].out(), &log);
      if (FAILED(hr)) {
        *message = "shader \"" + shader.name + "\": " + (log.empty() ? "cannot be made" : log);
        return false;
      }
    }
    return true;
  }

  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // ---- Descriptions and handles ----

  HRESULT GetDesc(D3DXEFFECT_DESC* desc) override {
    if (!desc) return D3DERR_INVALIDCALL;
    desc->Creator = "GLSL effect text";
    desc->Parameters = static_cast<UINT>(source_.parameters.size());
    desc->Techniques = static_cast<UINT>(source_.techniques.size());
    desc->Functions = static_cast<UINT>(source_.shaders.size());
    return S_OK;
  }

  HRESULT GetParameterDesc(D3DXHANDLE handle, D3DXPARAMETER_DESC* desc) override {
    const int index = parameter_index(handle);
    if (index < 0 || !desc) return D3DERR_INVALIDCALL;
    const param_decl_t& p = source_.parameters[index];
    *desc = {};
    desc->Name = p.name.c_str();
    desc->Semantic = p.semantic.empty() ? nullptr : p.semantic.c_str();
    desc->Elements = p.elements;
    // These are the values for the plain case of a single row; the switch replaces them for
    // matrices and textures. Types without a case of their own are described as vectors.
    desc->Rows = 1;
    desc->Columns = platform::d3dx9::ParameterComponents(p.type);
    desc->Bytes = 4 * platform::d3dx9::ParameterFloatCount(p);
    switch (p.type) {
      case param_type_t::boolean:
        desc->Class = D3DXPC_SCALAR;
        desc->Type = D3DXPT_BOOL;
        break;
      case param_type_t::integer:
        desc->Class = D3DXPC_SCALAR;
        desc->Type = D3DXPT_INT;
        break;
      case param_type_t::scalar:
        desc->Class = D3DXPC_SCALAR;
        desc->Type = D3DXPT_FLOAT;
        break;
      case param_type_t::matrix4x4:
        desc->Class = D3DXPC_MATRIX_ROWS;
        desc->Type = D3DXPT_FLOAT;
        desc->Rows = 4;
        desc->Columns = 4;
        break;
      case param_type_t::texture:
        desc->Class = D3DXPC_OBJECT;
        desc->Type = D3DXPT_TEXTURE;
        desc->Columns = 1;
        desc->Bytes = 4;
        break;
      default:
        desc->Class = D3DXPC_VECTOR;
        desc->Type = D3DXPT_FLOAT;
        break;
    }
    return S_OK;
  }

  HRESULT GetTechniqueDesc(D3DXHANDLE handle, D3DXTECHNIQUE_DESC* desc) override {
    const int index = technique_index(handle);
    if (index < 0 || !desc) return D3DERR_INVALIDCALL;
    desc->Name = source_.techniques[index].name.c_str();
    desc->Passes = static_cast<UINT>(source_.techniques[index].passes.size());
    desc->Annotations = 0;
    return S_OK;
  }

  HRESULT GetPassDesc(D3DXHANDLE handle, D3DXPASS_DESC* desc) override {
    // Needs a real pass handle, since pass_of does not look up names.
    const pass_decl_t* pass = pass_of(handle);
    if (!pass || !desc) return D3DERR_INVALIDCALL;
    desc->Name = pass->name.c_str();
    desc->Annotations = 0;
    // The text is the shader's own body, without the prelude that create_shaders put in front of
    // it.
    desc->pVertexShaderFunction =
        pass->vertex_shader >= 0 ? source_.shaders[pass->vertex_shader].body.c_str() : nullptr;
    desc->pPixelShaderFunction =
        pass->pixel_shader >= 0 ? source_.shaders[pass->pixel_shader].body.c_str() : nullptr;
    return S_OK;
  }

  D3DXHANDLE GetParameter(D3DXHANDLE parent, UINT index) override {
    // Parameters have no members here, so a parent is refused.
    if (parent || index >= source_.parameters.size()) return nullptr;
    return handle_at(index);
  }

  D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) override {
    if (parent || !name) return nullptr;
    for (size_t i = 0; i < source_.parameters.size(); ++i)
      if (source_.parameters[i].name == name) return handle_at(i);
    return nullptr;
  }

  D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, const char* semantic) override {
    if (parent || !semantic) return nullptr;
    // Letter case is ignored, unlike in the name lookups. Parameters without a semantic are passed
    // over, and the first of several matches wins.
    for (size_t i = 0; i < source_.parameters.size(); ++i)
      if (strcasecmp(source_.parameters[i].semantic.c_str(), semantic) == 0 &&
          !source_.parameters[i].semantic.empty())
        return handle_at(i);
    return nullptr;
  }

  D3DXHANDLE GetTechnique(UINT index) override {
    if (index >= source_.techniques.size()) return nullptr;
    return handle_at(source_.parameters.size() + index);
  }

  D3DXHANDLE GetTechniqueByName(const char* name) override {
    if (!name) return nullptr;
    for (size_t i = 0; i < source_.techniques.size(); ++i)
      if (source_.techniques[i].name == name) return handle_at(source_.parameters.size() + i);
    return nullptr;
  }

  D3DXHANDLE GetPass(D3DXHANDLE technique, UINT index) override {
    // Accepts a technique's handle or its name; pass_base_ then leads to that technique's own
    // stretch of handles.
    const int t = technique_index(technique);
    if (t < 0 || index >= source_.techniques[t].passes.size()) return nullptr;
    return handle_at(pass_base_[t] + index);
  }

  D3DXHANDLE GetPassByName(D3DXHANDLE technique, const char* name) override {
    const int t = technique_index(technique);
    if (t < 0 || !name) return nullptr;
    const auto& passes = source_.techniques[t].passes;
    for (size_t i = 0; i < passes.size(); ++i)
      if (passes[i].name == name) return handle_at(pass_base_[t] + i);
    return nullptr;
  }

  // ---- Values ----

  HRESULT SetValue(D3DXHANDLE handle, const void* data, UINT bytes) override {
    const int index = parameter_index(handle);
    if (index < 0 || !data) return D3DERR_INVALIDCALL;
    const param_decl_t& p = source_.parameters[index];
    if (p.type == param_type_t::texture) {
      // A texture value is the pointer itself, so the size must match exactly; SetTexture then
      // does the reference counting.
      if (bytes != sizeof(IDirect3DBaseTexture9*)) return D3DERR_INVALIDCALL;
      IDirect3DBaseTexture9* texture;
      std::memcpy(&texture, data, sizeof(texture));
      return SetTexture(handle, texture);
    }
    std::vector<float>& values = values_[index];
    // Less data than the parameter holds is accepted and changes only the front; more would run
    // past the array.
    if (bytes > values.size() * 4) return D3DERR_INVALIDCALL;
    if (is_whole_number(p.type)) {
      // Whole-number parameters take 32-bit integers (BOOL, INT).
      for (UINT i = 0; i < bytes / 4; ++i) {
        // Copied bytewise, because the caller's data need not be aligned. The integer becomes a
        // float, which is exact up to 2^24: 16777217 is kept as 16777216.
        int32_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(data) + 4 * i, 4);
        values[i] = stored(p.type, static_cast<float>(v));
      }
    } else {
      std::memcpy(values.data(), data, bytes);
    }
    changed();
    return S_OK;
  }

  HRESULT GetValue(D3DXHANDLE handle, void* data, UINT bytes) override {
    const int index = parameter_index(handle);
    if (index < 0 || !data) return D3DERR_INVALIDCALL;
    const param_decl_t& p = source_.parameters[index];
    if (p.type == param_type_t::texture) {
      if (bytes < sizeof(IDirect3DBaseTexture9*)) return D3DERR_INVALIDCALL;
      IDirect3DBaseTexture9* texture = textures_[index].get();
      // The caller receives its own reference and has to release it.
      if (texture) texture->AddRef();
      std::memcpy(data, &texture, sizeof(texture));
      return S_OK;
    }
    const std::vector<float>& values = values_[index];
    // Unlike SetValue, reading needs room for the whole parameter, since all its values are
    // copied.
    if (bytes < values.size() * 4) return D3DERR_INVALIDCALL;
    if (is_whole_number(p.type)) {
      for (size_t i = 0; i < values.size(); ++i) {
        const auto v = static_cast<int32_t>(values[i]);
        std::memcpy(static_cast<uint8_t*>(data) + 4 * i, &v, 4);
      }
    } else {
      std::memcpy(data, values.data(), values.size() * 4);
    }
    return S_OK;
  }

  HRESULT SetBool(D3DXHANDLE h, BOOL value) override { return set_floats(h, value ? 1.0f : 0.0f); }
  // Reads through a float because numeric values are stored that way; the caller's variable is
  // written only on success.
  HRESULT GetBool(D3DXHANDLE h, BOOL* value) override {
    float f = 0.0f;
    const HRESULT hr = get_floats(h, &f, 1);
    if (SUCCEEDED(hr)) *value = f != 0.0f;
    return hr;
  }
  HRESULT SetBoolArray(D3DXHANDLE h, const BOOL* values, UINT count) override {
    return set_converted(h, values, count, [](BOOL b) { return b ? 1.0f : 0.0f; });
  }
  HRESULT GetBoolArray(D3DXHANDLE h, BOOL* values, UINT count) override {
    return get_converted(h, values, count, [](float f) -> BOOL { return f != 0.0f; });
  }
  HRESULT SetInt(D3DXHANDLE h, INT value) override { return set_floats(h, static_cast<float>(value)); }
  HRESULT GetInt(D3DXHANDLE h, INT* value) override {
    float f = 0.0f;
    const HRESULT hr = get_floats(h, &f, 1);
    if (SUCCEEDED(hr)) *value = static_cast<INT>(f);
    return hr;
  }
  HRESULT SetIntArray(D3DXHANDLE h, const INT* values, UINT count) override {
    return set_converted(h, values, count, [](INT i) { return static_cast<float>(i); });
  }
  HRESULT GetIntArray(D3DXHANDLE h, INT* values, UINT count) override {
    return get_converted(h, values, count, [](float f) { return static_cast<INT>(f); });
  }
  HRESULT SetFloat(D3DXHANDLE h, float value) override { return set_floats(h, value); }
  HRESULT GetFloat(D3DXHANDLE h, float* value) override { return get_floats(h, value, 1); }
  HRESULT SetFloatArray(D3DXHANDLE h, const float* values, UINT count) override {
    return set_converted(h, values, count, [](float f) { return f; });
  }
  HRESULT GetFloatArray(D3DXHANDLE h, float* values, UINT count) override {
    return get_converted(h, values, count, [](float f) { return f; });
  }

  HRESULT SetVector(D3DXHANDLE h, const D3DXVECTOR4* vector) override {
    if (!vector) return D3DERR_INVALIDCALL;
    return SetVectorArray(h, vector, 1);
  }
  HRESULT GetVector(D3DXHANDLE h, D3DXVECTOR4* vector) override {
    if (!vector) return D3DERR_INVALIDCALL;
    return GetVectorArray(h, vector, 1);
  }

  // Vectors go element by element (as many components as the parameter's
  // elements have); an array of scalars takes each vector's x.
  HRESULT SetVectorArray(D3DXHANDLE h, const D3DXVECTOR4* vectors, UINT count) override {
    const int index = parameter_index(h);
    if (index < 0 || !vectors) return D3DERR_INVALIDCALL;
    const param_decl_t& p = source_.parameters[index];
    // Textures have no numeric values to write, and matrices go through set_matrices.
    if (p.type == param_type_t::texture || p.type == param_type_t::matrix4x4) return D3DERR_INVALIDCALL;
    const uint32_t components = platform::d3dx9::ParameterComponents(p.type);
    // For 3 components and 6 values this gives 2 elements; vectors[1] then fills values 3 to 5,
    // and its w is ignored.
    const uint32_t elements = static_cast<uint32_t>(values_[index].size()) / components;
    // Surplus vectors are ignored, and with too few the remaining elements keep their values.
    for (uint32_t e = 0; e < elements && e < count; ++e)
      for (uint32_t k = 0; k < components; ++k)
        values_[index][e * components + k] = stored(p.type, vectors[e][k]);
    changed();
    return S_OK;
  }

  HRESULT GetVectorArray(D3DXHANDLE h, D3DXVECTOR4* vectors, UINT count) override {
    const int index = parameter_index(h);
    if (index < 0 || !vectors) return D3DERR_INVALIDCALL;
    const param_decl_t& p = source_.parameters[index];
    if (p.type == param_type_t::texture || p.type == param_type_t::matrix4x4) return D3DERR_INVALIDCALL;
    const uint32_t components = platform::d3dx9::ParameterComponents(p.type);
    const uint32_t elements = static_cast<uint32_t>(values_[index].size()) / components;
    for (uint32_t e = 0; e < elements && e < count; ++e) {
      // Cleared first so that components the parameter lacks read as 0. Vectors past the last
      // element are not touched.
      vectors[e] = D3DXVECTOR4(0, 0, 0, 0);
      for (uint32_t k = 0; k < components; ++k) vectors[e][k] = values_[index][e * components + k];
    }
    return S_OK;
  }

  // The plain and transposed variants differ only in the flag; a null matrix or a parameter of
  // another type is refused in set_matrices.
  HRESULT SetMatrix(D3DXHANDLE h, const D3DXMATRIX* matrix) override {
    return set_matrices(h, matrix, 1, false);
  }
  HRESULT GetMatrix(D3DXHANDLE h, D3DXMATRIX* matrix) override { return get_matrices(h, matrix, 1, false); }
  HRESULT SetMatrixArray(D3DXHANDLE h, const D3DXMATRIX* matrices, UINT count) override {
    return set_matrices(h, matrices, count, false);
  }
  HRESULT GetMatrixArray(D3DXHANDLE h, D3DXMATRIX* matrices, UINT count) override {
    return get_matrices(h, matrices, count, false);
  }
  HRESULT SetMatrixTranspose(D3DXHANDLE h, const D3DXMATRIX* matrix) override {
    return set_matrices(h, matrix, 1, true);
  }
  HRESULT GetMatrixTranspose(D3DXHANDLE h, D3DXMATRIX* matrix) override {
    return get_matrices(h, matrix, 1, true);
  }

  HRESULT SetTexture(D3DXHANDLE h, IDirect3DBaseTexture9* texture) override {
    const int index = parameter_index(h);
    if (index < 0 || source_.parameters[index].type != param_type_t::texture) return D3DERR_INVALIDCALL;
    // The new reference is taken before the old one is dropped, so setting the texture already
    // held cannot destroy it. Null empties the slot.
    if (texture) texture->AddRef();
    textures_[index] = com_ref_t<IDirect3DBaseTexture9>(texture);
    // Textures have their own flag, because upload sends them separately from the registers.
    textures_changed_ = true;
    return S_OK;
  }

  HRESULT GetTexture(D3DXHANDLE h, IDirect3DBaseTexture9** texture) override {
    const int index = parameter_index(h);
    if (index < 0 || !texture || source_.parameters[index].type != param_type_t::texture) {
      return D3DERR_INVALIDCALL;
    }
    *texture = textures_[index].get();
    if (*texture) (*texture)->AddRef();
    return S_OK;
  }

  // ---- Techniques and passes ----

  HRESULT SetTechnique(D3DXHANDLE h) override {
    // A name works as well as a handle. Nothing goes to the device here; Begin and BeginPass read
    // technique_.
    const int index = technique_index(h);
    if (index < 0) return D3DERR_INVALIDCALL;
    technique_ = index;
    return S_OK;
  }

  D3DXHANDLE GetCurrentTechnique() override {
    // Until SetTechnique is called this is the first technique, as technique_ starts at 0.
    return source_.techniques.empty() ? nullptr : handle_at(source_.parameters.size() + technique_);
  }

  HRESULT ValidateTechnique(D3DXHANDLE h) override {
    const int index = technique_index(h);
    if (index < 0) return D3DERR_INVALIDCALL;
    // A negative shader number means that the pass has none, which is valid; a number whose slot
    // holds no shader is not.
    for (const pass_decl_t& pass : source_.techniques[index].passes) {
      if ((pass.vertex_shader >= 0 && !vertex_shaders_[pass.vertex_shader]) ||
          (pass.pixel_shader >= 0 && !pixel_shaders_[pass.pixel_shader])) {
        return E_FAIL;
      }
    }
    return S_OK;
  }

  HRESULT FindNextValidTechnique(D3DXHANDLE h, D3DXHANDLE* next) override {
    if (!next) return D3DERR_INVALIDCALL;
    // Null starts with the first technique, otherwise the search begins after the given one.
    // Running out is no error: the result is S_OK with *next null.
    size_t start = 0;
    if (h) {
      const int index = technique_index(h);
      if (index < 0) return D3DERR_INVALIDCALL;
      start = static_cast<size_t>(index) + 1;
    }
    *next = nullptr;
    for (size_t i = start; i < source_.techniques.size(); ++i) {
      D3DXHANDLE candidate = handle_at(source_.parameters.size() + i);
      if (SUCCEEDED(ValidateTechnique(candidate))) {
        *next = candidate;
        break;
      }
    }
    return S_OK;
  }

  HRESULT Begin(UINT* passes, DWORD flags) override {
    // Begin cannot be nested, since there is room for one set of saved states only.
    if (begun_ || source_.techniques.empty()) return D3DERR_INVALIDCALL;
    const technique_decl_t& technique = source_.techniques[technique_];
    release_saved();
    // Has to happen before BeginPass alters anything, or End would restore the effect's own states
    // instead of the caller's.
    if (!(flags & D3DXFX_DONOTSAVESTATE)) save_state(technique, flags);
    begun_ = true;
    if (passes) *passes = static_cast<UINT>(technique.passes.size());
    return S_OK;
  }

  HRESULT BeginPass(UINT index) override {
    // One pass at a time: EndPass must come before the next BeginPass.
    if (!begun_ || pass_ >= 0 || index >= source_.techniques[technique_].passes.size())
      return D3DERR_INVALIDCALL;
    const pass_decl_t& pass = source_.techniques[technique_].passes[index];
    IDirect3DDevice9* d = device_.get();
    // A pass without a shader sets null, so that the shader of an earlier pass does not stay
    // active.
    HRESULT hr =
        d->SetVertexShader(pass.vertex_shader >= 0 ? vertex_shaders_[pass.vertex_shader].get() : nullptr);
    if (SUCCEEDED(hr)) {
      hr = d->SetPixelShader(pass.pixel_shader >= 0 ? pixel_shaders_[pass.pixel_shader].get() : nullptr);
    }
    // After a failed call the rest are skipped and the pass does not open; the calls made so far
    // are not undone here.
    for (const auto& s : pass.render_states) {
      if (SUCCEEDED(hr)) hr = d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state), s.value);
    }
    for (const auto& s : pass.sampler_states) {
      if (SUCCEEDED(hr)) hr = d->SetSamplerState(s.stage, static_cast<D3DSAMPLERSTATETYPE>(s.state), s.value);
    }
    if (FAILED(hr)) return hr;
    // upload reads pass_, so it has to be set first.
    pass_ = static_cast<int>(index);
    return upload(true);
  }

  HRESULT CommitChanges() override {
    // Outside a pass there is nothing to update; raised change flags stay raised, and BeginPass
    // sends everything anyway.
    if (pass_ < 0) return S_OK;
    return upload(false);
  }

  HRESULT EndPass() override {
    if (pass_ < 0) return D3DERR_INVALIDCALL;
    // The device keeps the pass's states until another pass or End changes them.
    pass_ = -1;
    return S_OK;
  }

  HRESULT End() override {
    if (!begun_) return D3DERR_INVALIDCALL;
    // Also closes a pass that is still open, so the saved states come back without an EndPass.
    pass_ = -1;
    begun_ = false;
    restore_state();
    return S_OK;
  }

  HRESULT GetDevice(IDirect3DDevice9** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    *device = device_.get();
    (*device)->AddRef();
    return S_OK;
  }

  HRESULT OnLostDevice() override { return S_OK; }
  HRESULT OnResetDevice() override { return S_OK; }

 private:
  D3DXHANDLE handle_at(size_t index) const { return handles_.data() + index; }

  // The index of a handle in the handle block, or -1 for a name.
  long handle_slot(D3DXHANDLE h) const {
    // std::less orders any two pointers, also a name's and the block's.
    const std::less<const char*> before;
    // With 8 handles, the address 4 bytes into the block yields 4, and the one 8 bytes in is
    // already outside.
    const char* first = handles_.data();
    if (!before(h, first) && before(h, first + handles_.size())) return h - first;
    return -1;
  }

  int parameter_index(D3DXHANDLE h) const {
    if (!h) return -1;
    const long slot = handle_slot(h);
    // A handle inside the block that belongs to a technique or pass is refused at once; only
    // strings from elsewhere are compared as names.
    if (slot >= 0) return slot < static_cast<long>(source_.parameters.size()) ? static_cast<int>(slot) : -1;
    for (size_t i = 0; i < source_.parameters.size(); ++i)
      if (source_.parameters[i].name == h) return static_cast<int>(i);
    return -1;
  }

  int technique_index(D3DXHANDLE h) const {
    if (!h) return -1;
    const long slot = handle_slot(h);
    const long first = static_cast<long>(source_.parameters.size());
    if (slot >= 0) {
      // With 3 parameters and 2 techniques, slot 4 gives technique 1, while slot 5 is a pass and
      // gives -1.
      const long t = slot - first;
      return t >= 0 && t < static_cast<long>(source_.techniques.size()) ? static_cast<int>(t) : -1;
    }
    for (size_t i = 0; i < source_.techniques.size(); ++i)
      if (source_.techniques[i].name == h) return static_cast<int>(i);
    return -1;
  }

  const pass_decl_t* pass_of(D3DXHANDLE h) const {
    const long slot = handle_slot(h);
    // A pass name alone does not say which technique is meant; GetPassByName takes both.
    if (slot < 0) return nullptr;
    for (size_t t = 0; t < source_.techniques.size(); ++t) {
      // With bases 5 and 7 for 2 passes and 1 pass, slot 7 gives p = 2 for the first technique,
      // which is past its end, and p = 0 for the second, its only pass.
      const long p = slot - static_cast<long>(pass_base_[t]);
      if (p >= 0 && p < static_cast<long>(source_.techniques[t].passes.size()))
        return &source_.techniques[t].passes[p];
    }
    return nullptr;
  }

  // The numeric values of a parameter; null for unknown handles and textures.
  std::vector<float>* numeric(D3DXHANDLE h, param_type_t* type) {
    // *type is written only on success, so callers test the returned pointer before they use it.
    const int index = parameter_index(h);
    if (index < 0 || source_.parameters[index].type == param_type_t::texture) return nullptr;
    *type = source_.parameters[index].type;
    return &values_[index];
  }

  // Writes one value; in a parameter with several, the others stay as they are.
  HRESULT set_floats(D3DXHANDLE h, float value) {
    return set_converted(h, &value, 1, [](float f) { return f; });
  }
  HRESULT get_floats(D3DXHANDLE h, float* out, UINT count) {
    if (!out) return D3DERR_INVALIDCALL;
    return get_converted(h, out, count, [](float f) { return f; });
  }

  // The scalar and array setters end here: `convert` turns the caller's type into a float, then
  // stored() fits it to the parameter. Writing stops at the shorter of input and parameter, and
  // the rest keeps its values.
  template <typename T, typename Convert>
  HRESULT set_converted(D3DXHANDLE h, const T* in, UINT count, Convert convert) {
    param_type_t type;
    std::vector<float>* values = numeric(h, &type);
    if (!values || !in) return D3DERR_INVALIDCALL;
    for (size_t i = 0; i < values->size() && i < count; ++i) (*values)[i] = stored(type, convert(in[i]));
    changed();
    return S_OK;
  }

  // Stored values were fitted when they were set, so only the caller's type matters here. Output
  // entries beyond the parameter's size are left as they were.
  template <typename T, typename Convert>
  HRESULT get_converted(D3DXHANDLE h, T* out, UINT count, Convert convert) {
    param_type_t type;
    std::vector<float>* values = numeric(h, &type);
    if (!values || !out) return D3DERR_INVALIDCALL;
    for (size_t i = 0; i < values->size() && i < count; ++i) out[i] = convert((*values)[i]);
    return S_OK;
  }

  HRESULT set_matrices(D3DXHANDLE h, const D3DXMATRIX* matrices, UINT count, bool transpose) {
    const int index = parameter_index(h);
    if (index < 0 || !matrices || source_.parameters[index].type != param_type_t::matrix4x4) {
      return D3DERR_INVALIDCALL;
    }
    std::vector<float>& values = values_[index];
    // Each matrix fills 16 floats, row by row. With transpose, value 3 (r = 0, c = 3) comes from
    // m[3][0] instead of m[0][3].
    for (size_t e = 0; e < values.size() / 16 && e < count; ++e)
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          values[16 * e + 4 * r + c] = transpose ? matrices[e].m[c][r] : matrices[e].m[r][c];
    changed();
    return S_OK;
  }

  HRESULT get_matrices(D3DXHANDLE h, D3DXMATRIX* matrices, UINT count, bool transpose) {
    const int index = parameter_index(h);
    if (index < 0 || !matrices || source_.parameters[index].type != param_type_t::matrix4x4) {
      return D3DERR_INVALIDCALL;
    }
    const std::vector<float>& values = values_[index];
    // Mirrors set_matrices, so reading with the same flag gives back the matrix that was set.
    for (size_t e = 0; e < values.size() / 16 && e < count; ++e)
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          (transpose ? matrices[e].m[c][r] : matrices[e].m[r][c]) = values[16 * e + 4 * r + c];
    return S_OK;
  }

  // Only marks the register table as stale; upload rebuilds it once, however many values were set
  // in between.
  void changed() { registers_changed_ = true; }

  // Sends the parameters and the pass's textures; at the start of a pass
  // everything, afterwards what changed.
  HRESULT upload(bool everything) {
    const pass_decl_t& pass = source_.techniques[technique_].passes[pass_];
    IDirect3DDevice9* d = device_.get();
    HRESULT hr = S_OK;
    if (registers_changed_ || everything) {
      // The table is rebuilt only after a change, but a new pass sends it in any case, since the
      // device's constants may have been overwritten in the meantime.
      if (registers_changed_) {
        for (size_t i = 0; i < source_.parameters.size(); ++i) {
          const param_decl_t& p = source_.parameters[i];
          // first_register counts registers of 4 floats: register 3 starts at float 12.
          platform::d3dx9::FillRegisters(p, values_[i].data(), registers_.data() + 4 * p.first_register);
        }
        registers_changed_ = false;
      }
      const UINT count = source_.register_count;
      // Both kinds of shader get the same table from register 0, so a parameter has the same
      // register number in either.
      if (count && pass.vertex_shader >= 0) hr = d->SetVertexShaderConstantF(0, registers_.data(), count);
      if (count && pass.pixel_shader >= 0 && SUCCEEDED(hr))
        hr = d->SetPixelShaderConstantF(0, registers_.data(), count);
    }
    if (textures_changed_ || everything) {
      // Sends all textures of the pass, not just the one that changed; a parameter without a
      // texture clears its stage.
      for (const auto& binding : pass.textures) {
        if (SUCCEEDED(hr)) hr = d->SetTexture(binding.stage, textures_[binding.parameter].get());
      }
      textures_changed_ = false;
    }
    return hr;
  }

  // ---- States kept between Begin and End ----

  void save_state(const technique_decl_t& technique, DWORD flags) {
    // Records the present value of whatever the technique's passes will set, each state once even
    // if several passes use it. A state that cannot be read is left out and so not restored.
    // Shader constants are not saved.
    IDirect3DDevice9* d = device_.get();
    auto seen_render = [&](DWORD state) {
      for (const auto& s : saved_render_)
        if (s.state == state) return true;
      return false;
    };
    auto seen_sampler = [&](DWORD stage, DWORD state) {
      for (const auto& s : saved_sampler_)
        if (s.stage == stage && s.state == state) return true;
      return false;
    };
    for (const pass_decl_t& pass : technique.passes) {
      for (const auto& s : pass.render_states) {
        DWORD value;
        if (!seen_render(s.state) &&
            SUCCEEDED(d->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state), &value))) {
          saved_render_.push_back({s.state, value});
        }
      }
      // This flag covers the texture bindings too, as the rest of the loop body is skipped.
      if (flags & D3DXFX_DONOTSAVESAMPLERSTATE) continue;
      for (const auto& s : pass.sampler_states) {
        DWORD value;
        if (!seen_sampler(s.stage, s.state) &&
            SUCCEEDED(d->GetSamplerState(s.stage, static_cast<D3DSAMPLERSTATETYPE>(s.state), &value))) {
          saved_sampler_.push_back({s.stage, s.state, value});
        }
      }
      for (const auto& t : pass.textures) {
        bool seen = false;
        for (const auto& saved : saved_textures_) seen = seen || saved.first == t.stage;
        // GetTexture adds a reference, which com_ref_t takes over. A null texture is recorded as
        // well, so that End empties the stage again.
        IDirect3DBaseTexture9* texture = nullptr;
        if (!seen && SUCCEEDED(d->GetTexture(t.stage, &texture))) {
          saved_textures_.emplace_back(t.stage, com_ref_t<IDirect3DBaseTexture9>(texture));
        }
      }
    }
    if (!(flags & D3DXFX_DONOTSAVESHADERSTATE)) {
      // Either both shaders are restored later or neither is.
      saved_shaders_ = SUCCEEDED(d->GetVertexShader(saved_vertex_shader_.out())) &&
                       SUCCEEDED(d->GetPixelShader(saved_pixel_shader_.out()));
    }
  }

  void restore_state() {
    IDirect3DDevice9* d = device_.get();
    if (saved_shaders_) {
      d->SetVertexShader(saved_vertex_shader_.get());
      d->SetPixelShader(saved_pixel_shader_.get());
    }
    for (auto& [stage, texture] : saved_textures_) d->SetTexture(stage, texture.get());
    for (const auto& s : saved_sampler_)
      d->SetSamplerState(s.stage, static_cast<D3DSAMPLERSTATETYPE>(s.state), s.value);
    for (const auto& s : saved_render_) d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state), s.value);
    // The references are dropped only after the device has been given the objects back; earlier,
    // this could have been the last hold on them.
    release_saved();
  }

  // Runs before saving, after restoring and on destruction, so the caller's objects are not held
  // longer than needed. It does not write to the device.
  void release_saved() {
    saved_render_.clear();
    saved_sampler_.clear();
    saved_textures_.clear();
    saved_vertex_shader_.reset();
    saved_pixel_shader_.reset();
    saved_shaders_ = false;
  }

  std::atomic<ULONG> references_{1};
  // Declared ahead of the other references so that it is released after them: members are
  // destroyed in reverse order.
  com_ref_t<IDirect3DDevice9> device_;
  effect_source_t source_;
  // One array per parameter, starting as a copy of the values in its declaration.
  std::vector<std::vector<float>> values_;
  std::vector<com_ref_t<IDirect3DBaseTexture9>> textures_;
  // An image of the shader constants, 4 floats per register, which upload fills from values_.
  std::vector<float> registers_;
  // Starts raised so that the first pass fills the table even if no setter was called.
  bool registers_changed_ = true;
  bool textures_changed_ = true;
  std::vector<com_ref_t<IDirect3DVertexShader9>> vertex_shaders_;
  std::vector<com_ref_t<IDirect3DPixelShader9>> pixel_shaders_;
  // One byte per parameter, technique and pass: their handles point here.
  std::vector<char> handles_;
  std::vector<size_t> pass_base_;  // first pass handle of each technique
  int technique_ = 0;
  bool begun_ = false;
  // -1 while no pass is open; BeginPass, CommitChanges and EndPass test it.
  int pass_ = -1;
  std::vector<platform::d3dx9::state_value_t> saved_render_;
  std::vector<platform::d3dx9::sampler_value_t> saved_sampler_;
  std::vector<std::pair<DWORD, com_ref_t<IDirect3DBaseTexture9>>> saved_textures_;
  com_ref_t<IDirect3DVertexShader9> saved_vertex_shader_;
  com_ref_t<IDirect3DPixelShader9> saved_pixel_shader_;
  // Tells "no shader was set", which is restored as null, from "the shaders were not saved".
  bool saved_shaders_ = false;
};

// Hands a message to the caller's buffer, or to the log when there is none.
void report(const std::string& message, ID3DXBuffer** errors) {
  // One byte more than the text, for the closing zero, so that the caller can read the buffer as a
  // C string. If the buffer cannot be made, the message goes to the log as well.
  if (errors && SUCCEEDED(D3DXCreateBuffer(static_cast<DWORD>(message.size() + 1), errors))) {
    std::memcpy((*errors)->GetBufferPointer(), message.c_str(), message.size() + 1);
    return;
  }
  platform::Report("%s: %s", "D3DXCreateEffect", message.c_str());
}

}  // namespace

// Parses the text, builds the effect and makes its shaders; *effect is set only when all three
// succeed. The unnamed include, flags and pool arguments have no effect.
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* data, UINT size, const D3DXMACRO* defines,
                         LPD3DXINCLUDE, DWORD, LPD3DXEFFECTPOOL, ID3DXEffect** effect, ID3DXBuffer** errors) {
  // Cleared before the arguments are checked, so that a caller can test it after any result.
  if (errors) *errors = nullptr;
  if (!device || !data || size == 0 || !effect) return D3DERR_INVALIDCALL;
  *effect = nullptr;
  std::string_view text(static_cast<const char*>(data), size);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 mark some editors add
  effect_source_t source;
  std::string message;
  if (!platform::d3dx9::ParseEffect(text, &source, &message)) {
    report(message, errors);
    return D3DXERR_INVALIDDATA;
  }
  std::vector<std::pair<std::string, std::string>> macros;
  // The list ends at the first entry with a null name. A null list means no macros, and a null
  // definition becomes an empty one.
  for (const D3DXMACRO* m = defines; m && m->Name; ++m)
    macros.emplace_back(m->Name, m->Definition ? m->Definition : "");
  // The effect starts with one reference. The deleter calls Release, so an early return frees the
  // effect and what it holds, while release() below passes that reference to the caller.
  std::unique_ptr<effect_t, void (*)(effect_t*)> made(new (std::nothrow) effect_t(device, std::move(source)),
                                                      [](effect_t* e) { e->Release(); });
  if (!made) return E_OUTOFMEMORY;
  if (!made->create_shaders(macros, &message)) {
    report(message, errors);
    return E_FAIL;
  }
  *effect = made.release();
  return S_OK;
}

HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, const char* path, const D3DXMACRO* defines,
                                  LPD3DXINCLUDE include, DWORD flags, LPD3DXEFFECTPOOL pool,
                                  ID3DXEffect** effect, ID3DXBuffer** errors) {
  // Cleared here as well, because a failed read returns before D3DXCreateEffect can do it.
  if (errors) *errors = nullptr;
  if (effect) *effect = nullptr;
  std::vector<uint8_t> bytes;
  const HRESULT hr = platform::d3dx9::ReadWholeFile("D3DXCreateEffectFromFile", path, &bytes);
  if (FAILED(hr)) return hr;
  // A file that was read as 0 bytes is refused there with D3DERR_INVALIDCALL.
  return D3DXCreateEffect(device, bytes.data(), static_cast<UINT>(bytes.size()), defines, include, flags,
                          pool, effect, errors);
}
