// Effect files (shader\NAME.fx) are text of our own in place of compiled
// effects. The file is read line by line; outside shader bodies, empty lines
// and lines starting with '#' or '//' are skipped and tokens are separated by
// spaces (commas count as spaces in value lists).
//
//   parameter TYPE NAME [: SEMANTIC] [= VALUE ...]
//   parameter TYPE NAME[COUNT] [: SEMANTIC] [= VALUE ...]
//       TYPE is bool, int, float, float2, float3, float4, float4x4 or texture.
//       Numeric parameters live in shader constant registers: one register
//       for a bool, int, float or vector, four for a float4x4 (a column per
//       register); arrays of bool, int or float pack four elements to a
//       register, arrays of vectors and matrices take one (four) per element.
//       Values are given row by row; missing ones are 0.
//
//   vertex_shader NAME          or          pixel_shader NAME
//   ...GLSL body, as platform::d3d9::CreateVertexShaderGLSL and
//   ...CreatePixelShaderGLSL take it (no #version line)...
//   end_shader
//       Inside a body every parameter is a macro of its name that reads its
//       registers: `Smooth` is a float, `mWVP` a mat4 for `pos * mWVP` (row
//       vectors, as the game's matrices are), and an array element is
//       `LightObj(i)`. Pixel shaders declare the samplers they read as
//       `uniform sampler2D ps_s<STAGE>;`. Without a vertex shader the
//       fixed-function stage feeds a pixel shader `in vec4 v_color0,
//       v_color1, v_tex0 ... v_tex7; in float v_fog;`.
//
//   technique NAME
//     pass NAME
//       vertex_shader NAME           (left out: the fixed-function stage)
//       pixel_shader NAME            (left out: the fixed-function stage)
//       render_state STATE VALUE     e.g. render_state D3DRS_ALPHABLENDENABLE TRUE
//       sampler_state STAGE STATE VALUE    e.g. sampler_state 1 D3DSAMP_MINFILTER D3DTEXF_LINEAR
//       texture STAGE PARAMETER      puts a texture parameter on a stage
//     end_pass
//   end_technique
//
// State values are TRUE, FALSE, the Direct3D value names (D3DBLEND_ONE,
// D3DCMP_GREATER ...), which may be joined with '|', whole numbers (decimal
// or 0x hexadecimal), or numbers with a decimal point, stored as the bits of
// a float as the float states (D3DRS_FOGSTART ...) take them.
#include "platform/d3dx9/backend/effect_parser.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/d3d9/d3d9types.h"

namespace platform::d3dx9 {
namespace {

// One row of a lookup table: the text an effect file may use and the number stored for it. The
// tables are searched from the front, and a lookup takes the first row whose text matches exactly,
// case included.
struct named_value_t {
  const char* name;
  DWORD value;
};

// Pairs the spelling of a constant with its value. The # operator takes the argument as written,
// so the text in the file must match the constant's own name. The cast is there because the
// constants come from several enumerations while the table holds one type.
#define NAMED(x) \
  { #x, static_cast < DWORD>(x) }

// Render states a pass may set. A state that is not listed is rejected as unknown even if the
// device supports it, so supporting another one means adding a row here.
constexpr named_value_t kRenderStates[] = {
    NAMED(D3DRS_ZENABLE),
    NAMED(D3DRS_FILLMODE),
    NAMED(D3DRS_SHADEMODE),
    NAMED(D3DRS_ZWRITEENABLE),
    NAMED(D3DRS_ALPHATESTENABLE),
    NAMED(D3DRS_LASTPIXEL),
    NAMED(D3DRS_SRCBLEND),
    NAMED(D3DRS_DESTBLEND),
    NAMED(D3DRS_CULLMODE),
    NAMED(D3DRS_ZFUNC),
    NAMED(D3DRS_ALPHAREF),
    NAMED(D3DRS_ALPHAFUNC),
    NAMED(D3DRS_DITHERENABLE),
    NAMED(D3DRS_ALPHABLENDENABLE),
    NAMED(D3DRS_FOGENABLE),
    NAMED(D3DRS_SPECULARENABLE),
    NAMED(D3DRS_FOGCOLOR),
    NAMED(D3DRS_FOGTABLEMODE),
    NAMED(D3DRS_FOGSTART),
    NAMED(D3DRS_FOGEND),
    NAMED(D3DRS_FOGDENSITY),
    NAMED(D3DRS_RANGEFOGENABLE),
    NAMED(D3DRS_STENCILENABLE),
    NAMED(D3DRS_STENCILFAIL),
    NAMED(D3DRS_STENCILZFAIL),
    NAMED(D3DRS_STENCILPASS),
    NAMED(D3DRS_STENCILFUNC),
    NAMED(D3DRS_STENCILREF),
    NAMED(D3DRS_STENCILMASK),
    NAMED(D3DRS_STENCILWRITEMASK),
    NAMED(D3DRS_TEXTUREFACTOR),
    NAMED(D3DRS_WRAP0),
    NAMED(D3DRS_CLIPPING),
    NAMED(D3DRS_LIGHTING),
    NAMED(D3DRS_AMBIENT),
    NAMED(D3DRS_FOGVERTEXMODE),
    NAMED(D3DRS_COLORVERTEX),
    NAMED(D3DRS_LOCALVIEWER),
    NAMED(D3DRS_NORMALIZENORMALS),
    NAMED(D3DRS_DIFFUSEMATERIALSOURCE),
    NAMED(D3DRS_SPECULARMATERIALSOURCE),
    NAMED(D3DRS_AMBIENTMATERIALSOURCE),
    NAMED(D3DRS_EMISSIVEMATERIALSOURCE),
    NAMED(D3DRS_CLIPPLANEENABLE),
    NAMED(D3DRS_POINTSIZE),
    NAMED(D3DRS_MULTISAMPLEANTIALIAS),
    NAMED(D3DRS_COLORWRITEENABLE),
    NAMED(D3DRS_BLENDOP),
    NAMED(D3DRS_SCISSORTESTENABLE),
    NAMED(D3DRS_SLOPESCALEDEPTHBIAS),
    NAMED(D3DRS_ANTIALIASEDLINEENABLE),
    NAMED(D3DRS_TWOSIDEDSTENCILMODE),
    NAMED(D3DRS_BLENDFACTOR),
    NAMED(D3DRS_SRGBWRITEENABLE),
    NAMED(D3DRS_DEPTHBIAS),
    NAMED(D3DRS_SEPARATEALPHABLENDENABLE),
    NAMED(D3DRS_SRCBLENDALPHA),
    NAMED(D3DRS_DESTBLENDALPHA),
    NAMED(D3DRS_BLENDOPALPHA),
};

// Sampler states a pass may set. They are kept apart from the render states, so a name from the
// other table fails in the wrong statement.
constexpr named_value_t kSamplerStates[] = {
    NAMED(D3DSAMP_ADDRESSU),      NAMED(D3DSAMP_ADDRESSV),      NAMED(D3DSAMP_ADDRESSW),
    NAMED(D3DSAMP_BORDERCOLOR),   NAMED(D3DSAMP_MAGFILTER),     NAMED(D3DSAMP_MINFILTER),
    NAMED(D3DSAMP_MIPFILTER),     NAMED(D3DSAMP_MIPMAPLODBIAS), NAMED(D3DSAMP_MAXMIPLEVEL),
    NAMED(D3DSAMP_MAXANISOTROPY), NAMED(D3DSAMP_SRGBTEXTURE),
};

// Names accepted as the value of a render or sampler state. One list serves both, and the lookup
// is not told which state the value is meant for. Only the upper-case TRUE and FALSE are listed,
// whereas parameter values also take the lower-case forms.
constexpr named_value_t kValues[] = {
    {"TRUE", 1},
    {"FALSE", 0},
    NAMED(D3DBLEND_ZERO),
    NAMED(D3DBLEND_ONE),
    NAMED(D3DBLEND_SRCCOLOR),
    NAMED(D3DBLEND_INVSRCCOLOR),
    NAMED(D3DBLEND_SRCALPHA),
    NAMED(D3DBLEND_INVSRCALPHA),
    NAMED(D3DBLEND_DESTALPHA),
    NAMED(D3DBLEND_INVDESTALPHA),
    NAMED(D3DBLEND_DESTCOLOR),
    NAMED(D3DBLEND_INVDESTCOLOR),
    NAMED(D3DBLEND_SRCALPHASAT),
    NAMED(D3DBLEND_BLENDFACTOR),
    NAMED(D3DBLEND_INVBLENDFACTOR),
    NAMED(D3DBLENDOP_ADD),
    NAMED(D3DBLENDOP_SUBTRACT),
    NAMED(D3DBLENDOP_REVSUBTRACT),
    NAMED(D3DBLENDOP_MIN),
    NAMED(D3DBLENDOP_MAX),
    NAMED(D3DCMP_NEVER),
    NAMED(D3DCMP_LESS),
    NAMED(D3DCMP_EQUAL),
    NAMED(D3DCMP_LESSEQUAL),
    NAMED(D3DCMP_GREATER),
    NAMED(D3DCMP_NOTEQUAL),
    NAMED(D3DCMP_GREATEREQUAL),
    NAMED(D3DCMP_ALWAYS),
    NAMED(D3DCULL_NONE),
    NAMED(D3DCULL_CW),
    NAMED(D3DCULL_CCW),
    NAMED(D3DFILL_POINT),
    NAMED(D3DFILL_WIREFRAME),
    NAMED(D3DFILL_SOLID),
    NAMED(D3DSHADE_FLAT),
    NAMED(D3DSHADE_GOURAUD),
    NAMED(D3DFOG_NONE),
    NAMED(D3DFOG_EXP),
    NAMED(D3DFOG_EXP2),
    NAMED(D3DFOG_LINEAR),
    NAMED(D3DZB_FALSE),
    NAMED(D3DZB_TRUE),
    NAMED(D3DSTENCILOP_KEEP),
    NAMED(D3DSTENCILOP_ZERO),
    NAMED(D3DSTENCILOP_REPLACE),
    NAMED(D3DSTENCILOP_INCRSAT),
    NAMED(D3DSTENCILOP_DECRSAT),
    NAMED(D3DSTENCILOP_INVERT),
    NAMED(D3DSTENCILOP_INCR),
    NAMED(D3DSTENCILOP_DECR),
    NAMED(D3DCOLORWRITEENABLE_RED),
    NAMED(D3DCOLORWRITEENABLE_GREEN),
    NAMED(D3DCOLORWRITEENABLE_BLUE),
    NAMED(D3DCOLORWRITEENABLE_ALPHA),
    NAMED(D3DMCS_MATERIAL),
    NAMED(D3DMCS_COLOR1),
    NAMED(D3DMCS_COLOR2),
    NAMED(D3DTEXF_NONE),
    NAMED(D3DTEXF_POINT),
    NAMED(D3DTEXF_LINEAR),
    NAMED(D3DTEXF_ANISOTROPIC),
    NAMED(D3DTADDRESS_WRAP),
    NAMED(D3DTADDRESS_MIRROR),
    NAMED(D3DTADDRESS_CLAMP),
    NAMED(D3DTADDRESS_BORDER),
    NAMED(D3DTADDRESS_MIRRORONCE),
};

#undef NAMED

// Linear search that works for a table of any length, because N is deduced from the array. When
// the name is absent it returns false and leaves *value as it was, which lets callers try another
// reading of the same token.
template <size_t N>
bool find_named(const named_value_t (&table)[N], std::string_view name, DWORD* value) {
  for (const named_value_t& entry : table) {
    if (name == entry.name) {
      *value = entry.value;
      return true;
    }
  }
  return false;
}

// Links a type keyword of the file to the enumerator that decides component count, register layout
// and macro form.
struct param_type_name_t {
  const char* name;
  param_type_t type;
};

constexpr param_type_name_t kTypes[] = {
    {"bool", param_type_t::boolean},       {"int", param_type_t::integer},
    {"float", param_type_t::scalar},       {"float2", param_type_t::vector2},
    {"float3", param_type_t::vector3},     {"float4", param_type_t::vector4},
    {"float4x4", param_type_t::matrix4x4}, {"texture", param_type_t::texture},
};

// Cuts a line into tokens that are views into the caller's text, not copies, so they are valid
// only while that text lives; whatever must outlast parsing is copied into a std::string. Runs of
// separators count as one: "1, 0,,1" gives three tokens, and a line of commas alone gives none.
std::vector<std::string_view> split(std::string_view line) {
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',' || line[i] == '\r')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',' && line[i] != '\r') ++i;
    // The last pass of the loop may have skipped only trailing separators, which would otherwise
    // leave an empty token.
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

// Strips blanks from both ends and also a trailing '\r', so files with Windows line endings parse
// the same as others. Commas stay, unlike in split.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Accepts ASCII letters, digits and '_', not starting with a digit. Parameter names become macro
// names in the generated shader text, so anything looser would break the #define lines.
bool is_identifier(std::string_view s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Reads one number that must fill the whole token, with an optional C-style suffix: "0.5f" gives
// 0.5, while "0.5x" and a lone "f" fail. *out is written only on success.
bool parse_float(std::string_view token, float* out) {
  std::string text(token);
  if (!text.empty() && (text.back() == 'f' || text.back() == 'F')) text.pop_back();
  if (text.empty()) return false;
  char* end = nullptr;
  // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  const float f = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE) return false;
  *out = f;
  return true;
}

// Reads an unsigned whole number of at most 32 bits, using base 0 so that a 0x prefix selects
// hexadecimal: "0x10" gives 16. *out is left alone on failure.
bool parse_whole(std::string_view token, uint32_t* out) {
  const std::string text(token);
  // strtoull itself accepts a sign and wraps a negative number round to a huge one, so signs are
  // refused here. The caller that allows '-' strips it first.
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (end != text.c_str() + text.size() || errno == ERANGE || v > 0xFFFFFFFFull) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// Turns one token into the 32 bits of a state. The readings are tried in a fixed order: joined
// flags, known name, whole number, negative whole number, float. Whole numbers must come before
// floats, since "1" has to store 1 while "1.0" stores 0x3F800000.
bool parse_state_value(std::string_view token, DWORD* out) {
  DWORD value = 0;
  if (token.find('|') != std::string_view::npos) {
    // Flags joined with '|'.
    while (!token.empty()) {
      const size_t bar = token.find('|');
      DWORD part;
      // A part contains no bar, so the recursion goes one level deep. For example,
      // D3DCOLORWRITEENABLE_RED|D3DCOLORWRITEENABLE_ALPHA is 1 | 8, giving 9. An empty part, as in
      // "A||B", matches no reading and fails.
      if (!parse_state_value(token.substr(0, bar), &part)) return false;
      value |= part;
      token = bar == std::string_view::npos ? std::string_view() : token.substr(bar + 1);
      // A bar at the very end leaves an empty rest, which would end the loop as a success; it is
      // refused here.
      if (bar != std::string_view::npos && token.empty()) return false;
    }
    *out = value;
    return true;
  }
  if (find_named(kValues, token, out)) return true;
  uint32_t whole;
  if (parse_whole(token, &whole)) {
    *out = whole;
    return true;
  }
  if (token.size() > 1 && token[0] == '-' && parse_whole(token.substr(1), &whole)) {
    *out = static_cast<DWORD>(-static_cast<int64_t>(whole));
    return true;
  }
  float f;
  if (parse_float(token, &f)) {
    // Copies the bit pattern rather than converting the number: "0.5" is stored as 0x3F000000.
    std::memcpy(out, &f, 4);
    return true;
  }
  return false;
}

// Number of four-float registers a parameter occupies. This must agree with the indexing in
// ShaderPrelude and the layout in FillRegisters; changing one without the others makes shaders
// read the wrong constants.
uint32_t registers_of(const param_decl_t& p) {
  const uint32_t count = p.elements ? p.elements : 1;
  switch (p.type) {
    case param_type_t::texture:
      return 0;
    case param_type_t::matrix4x4:
      return 4 * count;
    case param_type_t::boolean:
    case param_type_t::integer:
    case param_type_t::scalar:
      // Rounds up to whole registers: five floats need (5 + 3) / 4 = 2. A single value still takes
      // a register to itself.
      return p.elements ? (p.elements + 3) / 4 : 1;
    default:
      return count;
  }
}

// A line-driven state machine. At most one of three contexts is open: a shader body, a technique,
// or a pass inside a technique, and the pointers shader_, technique_ and pass_ tell which. parse
// feeds lines to the body or to statement, which hands them on by context; shader references in
// passes are collected on the way and resolved at the end. The first error stops parsing.
class parser_t {
 public:
  parser_t(effect_source_t* effect, std::string* error) : effect_(effect), error_(error) {}

  // Clears the result first, then returns true with everything filled in. On failure *error_ has
  // the message and *effect_ holds whatever was read up to that point, so it should not be used.
  bool parse(std::string_view text) {
    *effect_ = effect_source_t();
    int line_number = 0;
    size_t pos = 0;
    // The test is <= so that text ending in a newline, or empty text, still yields a last empty
    // line. When no newline remains, pos moves past the size and the loop ends.
    while (pos <= text.size()) {
      const size_t end = text.find('\n', pos);
      const std::string_view raw =
          text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
      pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
      line_ = ++line_number;
      // Body lines are tested before comments and blanks are skipped, so they are kept unchanged,
      // '#' lines included. Keeping every line also keeps the line count of the body equal to that
      // in the file.
      if (shader_) {
        if (trim(raw) == "end_shader") {
          shader_ = nullptr;
        } else {
          shader_->body.append(raw);
          shader_->body.push_back('\n');
        }
        continue;
      }
      const std::string_view line = trim(raw);
      if (line.empty() || line[0] == '#' || line.substr(0, 2) == "//") continue;
      const std::vector<std::string_view> tokens = split(line);
      // statement reads t[0] without checking, so an empty list must not reach it.
      if (tokens.empty()) continue;  // separators only
      if (!statement(tokens)) return false;
    }
    // An unclosed shader is reported at the line that opened it, because the body swallows
    // everything after it and the last line would say little. An open pass implies an open
    // technique, so the pass is checked first.
    if (shader_) return fail_at(shader_line_, "shader has no end_shader");
    if (pass_) return fail("pass has no end_pass");
    if (technique_) return fail("technique has no end_technique");
    return resolve_shaders();
  }

 private:
  bool fail(const std::string& what) { return fail_at(line_, what); }
  // Stores the message and returns false, so callers can write "return fail(...)".
  bool fail_at(int line, const std::string& what) {
    *error_ = "line " + std::to_string(line) + ": " + what;
    return false;
  }

  // Dispatches by context, innermost first. While a pass is open technique_ is set too, so testing
  // technique_ first would keep pass statements from being reached.
  bool statement(const std::vector<std::string_view>& t) {
    const std::string_view keyword = t[0];
    if (pass_) return pass_statement(t);
    if (technique_) {
      if (keyword == "pass" && t.size() == 2) {
        for (const pass_decl_t& p : technique_->passes)
          if (p.name == t[1]) return fail("pass named twice");
        technique_->passes.emplace_back();
        // The pointer stays valid because no other pass is added to this technique, and no other
        // technique to the effect, until it is cleared.
        pass_ = &technique_->passes.back();
        pass_->name = t[1];
        return true;
      }
      if (keyword == "end_technique" && t.size() == 1) {
        if (technique_->passes.empty()) return fail("technique has no pass");
        technique_ = nullptr;
        return true;
      }
      return fail("expected pass or end_technique");
    }
    if (keyword == "parameter") return parameter(t);
    if ((keyword == "vertex_shader" || keyword == "pixel_shader") && t.size() == 2) {
      if (!is_identifier(t[1])) return fail("bad shader name");
      // Vertex and pixel shaders share one set of names, so a name identifies a shader without its
      // kind.
      for (const shader_decl_t& s : effect_->shaders)
        if (s.name == t[1]) return fail("shader named twice");
      effect_->shaders.emplace_back();
      shader_ = &effect_->shaders.back();
      shader_->name = t[1];
      shader_->pixel = keyword == "pixel_shader";
      // The body starts on the line after this statement; ShaderPrelude puts the number into its
      // #line directive.
      shader_->first_line = line_ + 1;
      shader_line_ = line_;
      return true;
    }
    if (keyword == "technique" && t.size() == 2) {
      for (const technique_decl_t& existing : effect_->techniques)
        if (existing.name == t[1]) return fail("technique named twice");
      effect_->techniques.emplace_back();
      technique_ = &effect_->techniques.back();
      technique_->name = t[1];
      return true;
    }
    return fail("unknown statement \"" + std::string(keyword) + "\"");
  }

  // Handles one declaration from left to right, builds it in a local and appends it only once
  // everything has passed. Registers are handed out in declaration order, so moving a declaration
  // in the file changes the registers of those after it.
  bool parameter(const std::vector<std::string_view>& t) {
    if (t.size() < 3) return fail("parameter needs a type and a name");
    param_decl_t p;
    bool typed = false;
    for (const param_type_name_t& type : kTypes) {
      if (t[1] == type.name) {
        p.type = type.type;
        typed = true;
      }
    }
    if (!typed) return fail("unknown parameter type \"" + std::string(t[1]) + "\"");
    std::string_view name = t[2];
    const size_t bracket = name.find('[');
    if (bracket != std::string_view::npos) {
      if (name.back() != ']') return fail("bad array size");
      uint32_t count;
      // The bound is the largest count that could fit for any type, four packed elements to a
      // register; the exact check on registers follows below. It also keeps the later
      // multiplications small. Empty brackets fail because an empty token is no number.
      if (!parse_whole(name.substr(bracket + 1, name.size() - bracket - 2), &count) || count == 0 ||
          count > 4 * kEffectRegisterLimit) {
        return fail("bad array size");
      }
      if (p.type == param_type_t::texture) return fail("texture arrays are not supported");
      p.elements = count;
      name = name.substr(0, bracket);
    }
    if (!is_identifier(name)) return fail("bad parameter name");
    for (const param_decl_t& existing : effect_->parameters)
      if (existing.name == name) return fail("parameter named twice");
    p.name = std::string(name);
    size_t i = 3;
    // The colon and the equals sign are recognised only as tokens of their own, so they need a
    // separator on both sides.
    if (i < t.size() && t[i] == ":") {
      if (i + 1 >= t.size() || !is_identifier(t[i + 1])) return fail("bad semantic");
      p.semantic = std::string(t[i + 1]);
      i += 2;
    }
    const uint32_t count = ParameterFloatCount(p);
    // Filling with zeros first gives the default for values left out: a float4 with "= 1 2"
    // becomes 1, 2, 0, 0.
    p.values.assign(count, 0.0f);
    if (i < t.size()) {
      if (t[i] != "=") return fail("expected '='");
      if (p.type == param_type_t::texture) return fail("a texture has no value");
      ++i;
      // i now points at the first value, so the difference is the number of values given. This
      // check keeps the writes below inside the array.
      if (t.size() - i > count) return fail("too many values");
      for (uint32_t v = 0; i < t.size(); ++i, ++v) {
        float f;
        if (t[i] == "true" || t[i] == "TRUE") {
          f = 1.0f;
        } else if (t[i] == "false" || t[i] == "FALSE") {
          f = 0.0f;
        } else if (!parse_float(t[i], &f)) {
          return fail("bad value \"" + std::string(t[i]) + "\"");
        }
        p.values[v] = f;
      }
    }
    p.register_count = registers_of(p);
    p.first_register = effect_->register_count;
    // Written as a subtraction because register_count never exceeds the limit, so the right side
    // cannot wrap, whereas a sum might. A texture needs 0 registers and passes even when all are
    // taken.
    if (p.register_count > kEffectRegisterLimit - effect_->register_count) {
      return fail("parameters need more than " + std::to_string(kEffectRegisterLimit) + " registers");
    }
    effect_->register_count += p.register_count;
    effect_->parameters.push_back(std::move(p));
    return true;
  }

  // Reads a stage number below kEffectStageLimit; on failure it has already set the message, so
  // callers just return false.
  bool stage_of(std::string_view token, DWORD* stage) {
    uint32_t v;
    if (!parse_whole(token, &v) || v >= kEffectStageLimit)
      return fail("bad stage \"" + std::string(token) + "\"");
    *stage = v;
    return true;
  }

  // Handles the statements inside a pass. States and textures are stored at once in file order,
  // while shader names are only noted for later.
  bool pass_statement(const std::vector<std::string_view>& t) {
    const std::string_view keyword = t[0];
    if (keyword == "end_pass" && t.size() == 1) {
      pass_ = nullptr;
      return true;
    }
    if ((keyword == "vertex_shader" || keyword == "pixel_shader") && t.size() == 2) {
      // The shader may be declared further down the file, so the name is kept with its line and
      // looked up by resolve_shaders.
      pending_.push_back({pass_location(), keyword == "pixel_shader", std::string(t[1]), line_});
      return true;
    }
    if (keyword == "render_state" && t.size() == 3) {
      state_value_t s;
      if (!find_named(kRenderStates, t[1], &s.state))
        return fail("unknown render state \"" + std::string(t[1]) + "\"");
      if (!parse_state_value(t[2], &s.value)) return fail("bad value \"" + std::string(t[2]) + "\"");
      pass_->render_states.push_back(s);
      return true;
    }
    if (keyword == "sampler_state" && t.size() == 4) {
      sampler_value_t s;
      if (!stage_of(t[1], &s.stage)) return false;
      if (!find_named(kSamplerStates, t[2], &s.state)) {
        return fail("unknown sampler state \"" + std::string(t[2]) + "\"");
      }
      if (!parse_state_value(t[3], &s.value)) return fail("bad value \"" + std::string(t[3]) + "\"");
      pass_->sampler_states.push_back(s);
      return true;
    }
    if (keyword == "texture" && t.size() == 3) {
      texture_binding_t b;
      if (!stage_of(t[1], &b.stage)) return false;
      // Unlike shaders, the texture parameter must already be declared above the pass. Its index
      // is stored; parameters are only appended, so the index stays correct.
      for (uint32_t i = 0; i < effect_->parameters.size(); ++i) {
        if (effect_->parameters[i].name != t[2]) continue;
        if (effect_->parameters[i].type != param_type_t::texture) return fail("not a texture parameter");
        b.parameter = i;
        pass_->textures.push_back(b);
        return true;
      }
      return fail("unknown texture parameter \"" + std::string(t[2]) + "\"");
    }
    return fail("unknown pass statement \"" + std::string(keyword) + "\"");
  }

  // Passes are found again by position: vectors may move while parsing.
  std::pair<size_t, size_t> pass_location() const {
    return {effect_->techniques.size() - 1, effect_->techniques.back().passes.size() - 1};
  }

  // Runs once the whole text is read, when every shader is known, and writes shader indices into
  // the passes. References are handled in file order, so if a pass names two shaders of one kind
  // the later one stays. Errors carry the line of the reference, not the end of the file.
  bool resolve_shaders() {
    for (const pending_t& p : pending_) {
      int index = -1;
      for (size_t i = 0; i < effect_->shaders.size(); ++i)
        if (effect_->shaders[i].name == p.name) index = static_cast<int>(i);
      if (index < 0) return fail_at(p.line, "unknown shader \"" + p.name + "\"");
      if (effect_->shaders[index].pixel != p.pixel) {
        return fail_at(p.line, p.pixel ? "not a pixel shader" : "not a vertex shader");
      }
      pass_decl_t& pass = effect_->techniques[p.where.first].passes[p.where.second];
      (p.pixel ? pass.pixel_shader : pass.vertex_shader) = index;
    }
    return true;
  }

  // A shader reference waiting to be resolved: technique and pass index, wanted kind, shader name
  // and the line for error messages.
  struct pending_t {
    std::pair<size_t, size_t> where;
    bool pixel;
    std::string name;
    int line;
  };

  effect_source_t* effect_;
  std::string* error_;
  int line_ = 0;
  int shader_line_ = 0;
  shader_decl_t* shader_ = nullptr;
  technique_decl_t* technique_ = nullptr;
  pass_decl_t* pass_ = nullptr;
  std::vector<pending_t> pending_;
};

}  // namespace

// Floats per element as given in the file, before any padding to registers. Bool, int and float
// fall to the default of 1, and a texture has none.
uint32_t ParameterComponents(param_type_t type) {
  switch (type) {
    case param_type_t::vector2:
      return 2;
    case param_type_t::vector3:
      return 3;
    case param_type_t::vector4:
      return 4;
    case param_type_t::matrix4x4:
      return 16;
    case param_type_t::texture:
      return 0;
    default:
      return 1;
  }
}

// Length of the value list in file layout, which FillRegisters takes as input. A float3[2] has 6
// values here but fills 8 floats of registers.
uint32_t ParameterFloatCount(const param_decl_t& param) {
  return ParameterComponents(param.type) * (param.elements ? param.elements : 1);
}

bool ParseEffect(std::string_view text, effect_source_t* effect, std::string* error) {
  parser_t parser(effect, error);
  return parser.parse(text);
}

// Builds the text that goes directly in front of a shader body: a macro for each numeric
// parameter, then the caller's defines, then a #line directive. The directive must stay last,
// because it ties the compiler's line numbers to the effect file for the text that follows.
std::string ShaderPrelude(const effect_source_t& effect, const shader_decl_t& shader,
                          const std::vector<std::pair<std::string, std::string>>& defines) {
  // Name of the constant array the macros index; it differs between the two shader kinds, while
  // the register numbers are the same for both.
  const std::string c = shader.pixel ? "ps_c" : "vs_c";
  std::string out;
  for (const param_decl_t& p : effect.parameters) {
    if (p.type == param_type_t::texture) continue;
    const std::string r = std::to_string(p.first_register);
    const std::string at = c + "[" + r + "]";
    out += "#define " + p.name;
    if (!p.elements) {
      switch (p.type) {
        case param_type_t::boolean:
          // The space before the parenthesis matters: without it the preprocessor would take the
          // macro as one with arguments. The array forms below leave it out for that very reason.
          out += " (" + at + ".x != 0.0)";
          break;
        case param_type_t::integer:
          out += " int(" + at + ".x)";
          break;
        case param_type_t::scalar:
          out += " (" + at + ".x)";
          break;
        case param_type_t::vector2:
          out += " (" + at + ".xy)";
          break;
        case param_type_t::vector3:
          out += " (" + at + ".xyz)";
          break;
        case param_type_t::vector4:
          out += " (" + at + ")";
          break;
        default:  // matrix
          // mat4 takes its four vectors as columns, and each register holds one column, so no
          // transpose is needed in the shader.
          out += " mat4(" + at;
          for (int k = 1; k < 4; ++k) out += ", " + c + "[" + std::to_string(p.first_register + k) + "]";
          out += ")";
          break;
      }
    } else {
      // Element 5 of a float array at register 10 is read from c[10 + 5 / 4][5 % 4], that is,
      // register 11, component 1. The argument is put in parentheses so that an expression such as
      // n + 1 is divided as a whole.
      const std::string packed = c + "[" + r + " + (i) / 4][(i) % 4]";
      const std::string element = c + "[" + r + " + (i)]";
      switch (p.type) {
        case param_type_t::boolean:
          out += "(i) (" + packed + " != 0.0)";
          break;
        case param_type_t::integer:
          out += "(i) int(" + packed + ")";
          break;
        case param_type_t::scalar:
          out += "(i) (" + packed + ")";
          break;
        case param_type_t::vector2:
          out += "(i) (" + element + ".xy)";
          break;
        case param_type_t::vector3:
          out += "(i) (" + element + ".xyz)";
          break;
        case param_type_t::vector4:
          out += "(i) (" + element + ")";
          break;
        default:  // matrix
          out += "(i) mat4(";
          for (int k = 0; k < 4; ++k) {
            out += (k ? ", " : "") + c + "[" + r + " + 4 * (i) + " + std::to_string(k) + "]";
          }
          out += ")";
          break;
      }
    }
    out += "\n";
  }
  for (const auto& [name, definition] : defines) out += "#define " + name + " " + definition + "\n";
  out += "#line " + std::to_string(shader.first_line) + "\n";
  return out;
}

// Converts values from file layout to register layout. values must hold ParameterFloatCount(param)
// floats and registers must have room for 4 * register_count; the two ranges must not overlap,
// since the output is cleared before the input is read.
void FillRegisters(const param_decl_t& param, const float* values, float* registers) {
  // Components that no value reaches, such as the fourth of a float3 or the tail of a packed
  // array, are thus 0 and not left over from earlier contents.
  std::fill(registers, registers + 4 * param.register_count, 0.0f);
  const uint32_t count = param.elements ? param.elements : 1;
  switch (param.type) {
    case param_type_t::texture:
      return;
    case param_type_t::matrix4x4:
      // Transposes each matrix, from rows in the file to one column per register. The value in row
      // 1, column 2 of the first matrix moves from values[6] to registers[9], the second component
      // of the third register.
      for (uint32_t e = 0; e < count; ++e)
        for (uint32_t column = 0; column < 4; ++column)
          for (uint32_t row = 0; row < 4; ++row)
            registers[(4 * e + column) * 4 + row] = values[16 * e + 4 * row + column];
      return;
    case param_type_t::boolean:
    case param_type_t::integer:
    case param_type_t::scalar:
      // Packed elements lie one after another in both layouts, so a plain copy is enough.
      std::copy(values, values + count, registers);
      return;
    default: {
      const uint32_t components = ParameterComponents(param.type);
      // Each vector starts a new register: for a float3 array, element 1 is read from values[3]
      // and written from registers[4] on.
      for (uint32_t e = 0; e < count; ++e)
        for (uint32_t k = 0; k < components; ++k) registers[4 * e + k] = values[components * e + k];
      return;
    }
  }
}

}  // namespace platform::d3dx9
