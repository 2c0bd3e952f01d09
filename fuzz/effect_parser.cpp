// Effect files from the shader folder: damaged text must fail with a message,
// and whatever parses must lay its parameters out within the registers.
#include "platform/d3dx9/backend/effect_parser.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Parses the input as one effect, then uses the result: default values go into a register block,
// each shader gets its prelude built, and the indices in every pass are checked. A broken property
// traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::d3dx9;
  const std::string text(reinterpret_cast<const char*>(data), size);
  effect_source_t effect;
  std::string error;
  if (!ParseEffect(text, &effect, &error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (effect.register_count > kEffectRegisterLimit) __builtin_trap();
  // Four floats per register: with a count of 3 the block holds 12, and a parameter whose first
  // register is 2 starts at float 8.
  std::vector<float> registers(static_cast<size_t>(effect.register_count) * 4);
  for (const param_decl_t& p : effect.parameters) {
    // FillRegisters gets a bare pointer without a length, so the value count must match first.
    if (p.values.size() != ParameterFloatCount(p)) __builtin_trap();
    FillRegisters(p, p.values.data(), registers.data() + 4 * p.first_register);
  }
  for (const shader_decl_t& shader : effect.shaders) ShaderPrelude(effect, shader, {{"A", "1"}});
  for (const technique_decl_t& t : effect.techniques) {
    for (const pass_decl_t& pass : t.passes) {
      // The cast keeps the comparison signed, so a negative index passes here instead of turning
      // into a huge unsigned one.
      if (pass.vertex_shader >= static_cast<int>(effect.shaders.size()) ||
          pass.pixel_shader >= static_cast<int>(effect.shaders.size()))
        __builtin_trap();
      for (const texture_binding_t& b : pass.textures)
        if (b.parameter >= effect.parameters.size() || b.stage >= kEffectStageLimit) __builtin_trap();
    }
  }
  return 0;
}
