// The effect files of this system: their parsed form (parameters, GLSL
// shaders, techniques and passes with their states) and the placement of the
// parameters in the shader constant registers. The format is described at
// the top of effect_parser.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"

namespace platform::d3dx9 {

enum class param_type_t : uint8_t { boolean, integer, scalar, vector2, vector3, vector4, matrix4x4, texture };

struct param_decl_t {
  std::string name;
  std::string semantic;
  param_type_t type = param_type_t::scalar;
  uint32_t elements = 0;  // 0: not an array
  // Initial values, row by row for matrices; empty for textures.
  std::vector<float> values;
  uint32_t first_register = 0;
  uint32_t register_count = 0;
};

struct shader_decl_t {
  std::string name;
  bool pixel = false;
  std::string body;
  int first_line = 1;  // of the body in the file, for compiler messages
};

struct state_value_t {
  DWORD state;
  DWORD value;
};

struct sampler_value_t {
  DWORD stage;
  DWORD state;
  DWORD value;
};

struct texture_binding_t {
  DWORD stage;
  uint32_t parameter;  // index into the parameters
};

struct pass_decl_t {
  std::string name;
  int vertex_shader = -1;  // index into the shaders; -1: fixed function
  int pixel_shader = -1;
  std::vector<state_value_t> render_states;
  std::vector<sampler_value_t> sampler_states;
  std::vector<texture_binding_t> textures;
};

struct technique_decl_t {
  std::string name;
  std::vector<pass_decl_t> passes;
};

struct effect_source_t {
  std::vector<param_decl_t> parameters;
  std::vector<shader_decl_t> shaders;
  std::vector<technique_decl_t> techniques;
  uint32_t register_count = 0;  // constant registers the parameters take
};

// Registers the pixel stage has; parameters must fit in them.
constexpr uint32_t kEffectRegisterLimit = 224;
constexpr uint32_t kEffectStageLimit = 16;

// Parses effect text. On failure returns false with "line N: what" in `error`.
bool ParseEffect(std::string_view text, effect_source_t* effect, std::string* error);

// Floats each element of a parameter holds (16 for a matrix), and its total.
uint32_t ParameterComponents(param_type_t type);
uint32_t ParameterFloatCount(const param_decl_t& param);

// The lines put before a shader body: a macro per parameter, reading its
// registers (vs_c for vertex shaders, ps_c for pixel shaders), then the
// caller's defines, then a #line so messages count the file's lines.
std::string ShaderPrelude(const effect_source_t& effect, const shader_decl_t& shader,
                          const std::vector<std::pair<std::string, std::string>>& defines);

// The parameters' values laid out in registers (four floats each): scalars
// in .x, vectors from .x, matrices a column per register (so that a GLSL
// mat4 built from them equals the row-major matrix, and `v * M` transforms a
// row vector), scalar arrays four to a register.
void FillRegisters(const param_decl_t& param, const float* values, float* registers);

}  // namespace platform::d3dx9
