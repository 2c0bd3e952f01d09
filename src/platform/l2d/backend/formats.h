// The kit's own file formats as data: model data, motions, expressions,
// physics and pose, each read from JSON and checked so that every index,
// count and key time in the result can be used without further checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace live2d::format {

struct ParamDef {
  std::string id;
  float min = 0.0f;
  float max = 1.0f;
  float def = 0.0f;
};

struct PartDef {
  std::string id;
  float opacity = 1.0f;
};

// Vertex offsets (x, y per vertex) at ascending values of one parameter; the
// model blends linearly between neighbouring keys and adds the forms of all
// parameters to the base vertices.
struct KeyForm {
  int32_t param = 0;
  std::vector<float> values;
  std::vector<std::vector<float>> offsets;
};

struct DrawableDef {
  std::string id;
  int32_t part = -1;    // index into the parts, -1 for none
  int32_t texture = 0;  // texture index, 0 .. kMaxTextures - 1
  float opacity = 1.0f;
  std::vector<float> vertices;  // x, y pairs in canvas units
  std::vector<float> uvs;       // u, v pairs, one per vertex
  std::vector<uint16_t> triangles;
  std::vector<KeyForm> keyforms;
  std::vector<int32_t> clips;  // drawables whose shapes mask this one
};

struct ModelData {
  float width = 0.0f;
  float height = 0.0f;
  std::vector<ParamDef> params;
  std::vector<PartDef> parts;
  std::vector<DrawableDef> drawables;
};

constexpr int32_t kMaxTextures = 64;
constexpr size_t kMaxVertices = 65535;

// A keyed curve of one parameter or one part's opacity; keys in ascending
// time (milliseconds), values interpolated linearly.
struct Curve {
  enum Target : uint8_t { param, part_opacity } target = param;
  std::string id;
  std::vector<int32_t> times;
  std::vector<float> values;
};

struct MotionData {
  int32_t fadeIn = 0;  // milliseconds
  int32_t fadeOut = 0;
  int32_t duration = 0;  // the last key's time unless given
  bool loop = false;
  std::vector<Curve> curves;
};

struct ExpressionParam {
  enum Calc : uint8_t { add, multiply, set } calc = add;
  std::string id;
  float value = 0.0f;
};

struct ExpressionData {
  int32_t fadeIn = 500;
  int32_t fadeOut = 500;
  std::vector<ExpressionParam> params;
};

// A damped pendulum hanging from a pivot that the inputs move and tilt; the
// outputs read its swing.
struct PhysicsIO {
  enum Kind : uint8_t { x, angle } kind = x;
  std::string id;
  float weight = 1.0f;
};

struct Pendulum {
  float length = 1.0f;   // canvas-independent units
  float damping = 0.5f;  // fraction of the velocity lost per second, 0 .. 1
  float gravity = 9.8f;
  std::vector<PhysicsIO> inputs;
  std::vector<PhysicsIO> outputs;
};

struct PhysicsData {
  std::vector<Pendulum> pendulums;
};

// Groups of parts of which one is visible at a time.
struct PoseData {
  int32_t fadeIn = 500;
  std::vector<std::vector<std::string>> groups;
};

// Each reader answers nothing and says why in `error` for bytes it refuses.
// A motion, expression, physics or pose file must hold the lists its kind
// is made of ("curves", "params", "pendulums", "groups") and every entry the
// members that give it a meaning (ids, keys, a key's time and value, a
// pendulum's inputs and outputs); the rest have defaults.
std::optional<ModelData> readModel(const char* bytes, size_t size, std::string* error);
std::optional<MotionData> readMotion(const char* bytes, size_t size, std::string* error);
std::optional<ExpressionData> readExpression(const char* bytes, size_t size, std::string* error);
std::optional<PhysicsData> readPhysics(const char* bytes, size_t size, std::string* error);
std::optional<PoseData> readPose(const char* bytes, size_t size, std::string* error);

// The one report line of a refused file: "live2d: <kind> <file> refused:
// <why>", the file left out when it has no name.
void reportRefused(const char* kind, const char* file, const std::string& why);

}  // namespace live2d::format
