// Readers of the kit's JSON formats. Every number is checked finite, every
// reference resolved to an index in range, every key list put in order, so
// the model's evaluation never checks again.
#include "platform/l2d/backend/formats.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/base/report.h"
#include "platform/l2d/l2d_json.h"

namespace live2d::format {
namespace {

// Thrown inside a reader, caught at its door.
struct refused {
  std::string why;
};

// Ends the read from any depth: the throw unwinds through helpers and loops to guarded(), so no
// helper returns an error code. Being noreturn, it can close an else branch or a lookup check with
// nothing after it.
[[noreturn]] void refuse(std::string why) { throw refused{std::move(why)}; }

// A null value, which is also how an absent member reads, gives the fallback; any other non-number
// is refused rather than converted. The limit of 3.0e38 sits just under the largest float, about
// 3.4e38, so a finite double such as 1e39 is refused instead of overflowing in the cast.
float number(const Value& v, const char* what, float fallback) {
  if (v.isNull()) return fallback;
  if (!v.isNumber()) refuse(std::string(what) + " is not a number");
  const double d = v.toDouble();
  if (!std::isfinite(d) || std::fabs(d) > 3.0e38) refuse(std::string(what) + " is out of range");
  return static_cast<float>(d);
}

// Both bounds are inclusive, and the test is written as a negated "inside" so that NaN fails it
// too. It runs before the cast, because converting an out-of-range double to int32_t is undefined.
// Fractions are accepted and cut toward zero, so 2.7 reads as 2. The fallback is returned without
// a range check, so callers must pass one they can accept.
int32_t integer(const Value& v, const char* what, int32_t fallback, int32_t lo, int32_t hi) {
  if (v.isNull()) return fallback;
  if (!v.isNumber()) refuse(std::string(what) + " is not a number");
  const double d = v.toDouble();
  if (!(d >= lo && d <= hi)) refuse(std::string(what) + " is out of range");
  return static_cast<int32_t>(d);
}

// There is no fallback here: null is refused as well, so callers with an optional text test
// isNull() first. The result is a copy, independent of the parsed document.
std::string text(const Value& v, const char* what) {
  if (!v.isString()) refuse(std::string(what) + " is missing or not a text");
  return v.c_str();
}

// The list itself must be present, though it may be empty. A null entry inside it reads as 0.
std::vector<float> numbers(const Value& v, const char* what) {
  if (!v.isArray()) refuse(std::string(what) + " is not an array");
  std::vector<float> out(static_cast<size_t>(v.size()));
  for (int i = 0; i < v.size(); ++i) out[static_cast<size_t>(i)] = number(v[i], what, 0.0f);
  return out;
}

// A member that `owner` (a curve, a pendulum, the file) cannot do without.
Value required(const Value& object, const char* member, const std::string& owner) {
  // An explicit null counts as missing, the same as leaving the member out. The owner's name goes
  // into the message so that the faulty entry can be found in a long file.
  const Value v = object[member];
  if (v.isNull()) refuse(owner + " lacks the member \"" + member + "\"");
  return v;
}

Value required_list(const Value& object, const char* member, const std::string& owner) {
  const Value v = required(object, member, owner);
  if (!v.isArray()) refuse(owner + ": \"" + member + "\" is not an array");
  return v;
}

std::string required_text(const Value& object, const char* member, const std::string& owner) {
  const Value v = required(object, member, owner);
  if (!v.isString()) refuse(owner + ": \"" + member + "\" is not a text");
  return v.c_str();
}

// Each reader keeps the Json object in a local until it returns and copies what it needs into its
// own result, so the result never depends on the parsed document.
Value root_of(const std::unique_ptr<Json>& json) {
  if (!json->getRoot().isMap()) refuse("the document is not an object");
  return json->getRoot();
}

std::unique_ptr<Json> parse(const char* bytes, size_t size) {
  std::string why;
  auto json = Json::parseFromBytes(bytes, size, &why);
  if (!json) refuse("not JSON: " + why);
  return json;
}

// One day in milliseconds, 86,400,000, which fits easily in an int32_t. It bounds fades, key times
// and durations alike.
constexpr int32_t kMaxMsec = 24 * 60 * 60 * 1000;

// The door of every reader: runs `read` and turns a refusal or a failed allocation into nullopt
// plus a reason. The half-built result is a local of the lambda, so unwinding frees it and the
// caller sees all or nothing. `error` may be null and is left untouched on success; exceptions of
// other types pass through.
template <typename T, typename F>
std::optional<T> guarded(std::string* error, F&& read) {
  try {
    return read();
  } catch (const refused& r) {
    if (error) *error = r.why;
  } catch (const std::bad_alloc&) {
    if (error) *error = "out of memory";
  }
  return std::nullopt;
}

}  // namespace

// Parameters and parts are read before drawables because drawables refer to them by id, and the
// maps filled on the way turn those ids into vector positions.
std::optional<ModelData> readModel(const char* bytes, size_t size, std::string* error) {
  return guarded<ModelData>(error, [&] {
    auto json = parse(bytes, size);
    const Value root = root_of(json);
    ModelData m;
    m.width = number(root["canvas"]["width"], "canvas width", 0.0f);
    m.height = number(root["canvas"]["height"], "canvas height", 0.0f);
    // A width or height left out falls back to 0 and so is refused here too.
    if (!(m.width > 0.0f) || !(m.height > 0.0f)) refuse("the canvas has no size");

    // Each kind has its own map, so a part and a parameter may share an id; only repeats within
    // one kind are refused.
    std::unordered_map<std::string, int32_t> params, parts, drawables;
    const Value ps = root["parameters"];
    for (int i = 0; i < ps.size(); ++i) {
      ParamDef p;
      p.id = text(ps[i]["id"], "parameter id");
      p.min = number(ps[i]["min"], "parameter min", 0.0f);
      p.max = number(ps[i]["max"], "parameter max", 1.0f);
      // Equal bounds pass. The fallbacks take part in the test: a min of 2 with no max meets the
      // fallback max of 1 and is refused.
      if (p.max < p.min) refuse("parameter " + p.id + " has max below min");
      // A default outside the range is clamped, not refused: with the range 5 to 10 and no default
      // given, the fallback 0 becomes 5.
      p.def = std::fmin(std::fmax(number(ps[i]["default"], "parameter default", 0.0f), p.min), p.max);
      // The size before push_back is the index this parameter is about to get, so the emplace must
      // stay ahead of the push. The map copies the id, which leaves `p` free to be moved
      // afterwards.
      if (!params.emplace(p.id, static_cast<int32_t>(m.params.size())).second)
        refuse("parameter " + p.id + " given twice");
      m.params.push_back(std::move(p));
    }
    const Value pa = root["parts"];
    for (int i = 0; i < pa.size(); ++i) {
      PartDef p;
      p.id = text(pa[i]["id"], "part id");
      p.opacity = number(pa[i]["opacity"], "part opacity", 1.0f);
      if (!parts.emplace(p.id, static_cast<int32_t>(m.parts.size())).second)
        refuse("part " + p.id + " given twice");
      m.parts.push_back(std::move(p));
    }
    const Value ds = root["drawables"];
    for (int i = 0; i < ds.size(); ++i) {
      const Value d = ds[i];
      DrawableDef def;
      def.id = text(d["id"], "drawable id");
      // The loop index can stand for the position in m.drawables because each pass either appends
      // exactly one drawable or throws. The clip pass below relies on the same match.
      if (!drawables.emplace(def.id, i).second) refuse("drawable " + def.id + " given twice");
      if (!d["part"].isNull()) {
        const auto found = parts.find(text(d["part"], "drawable part"));
        if (found == parts.end()) refuse("drawable " + def.id + " names an unknown part");
        def.part = found->second;
      }
      def.texture = integer(d["texture"], "texture index", 0, 0, kMaxTextures - 1);
      def.opacity = number(d["opacity"], "drawable opacity", 1.0f);
      def.vertices = numbers(d["vertices"], "vertices");
      def.uvs = numbers(d["uvs"], "uvs");
      // Two floats make a vertex, so 8 floats give 4 vertices. The division drops an odd float,
      // hence the separate remainder test on the next line.
      const size_t count = def.vertices.size() / 2;
      if (def.vertices.size() % 2 || count > kMaxVertices)
        refuse("drawable " + def.id + " has a bad vertex count");
      if (def.uvs.size() != def.vertices.size()) refuse("drawable " + def.id + " has not one UV per vertex");
      const Value tris = d["triangles"];
      if (!tris.isArray() || tris.size() % 3) refuse("drawable " + def.id + " has a bad triangle list");
      def.triangles.resize(static_cast<size_t>(tris.size()));
      for (int t = 0; t < tris.size(); ++t)
        def.triangles[static_cast<size_t>(t)] =
            static_cast<uint16_t>(integer(tris[t], "triangle index", 0, 0, static_cast<int32_t>(count) - 1));
      const Value kfs = d["keyforms"];
      for (int k = 0; k < kfs.size(); ++k) {
        KeyForm form;
        const auto found = params.find(text(kfs[k]["param"], "key form parameter"));
        if (found == params.end()) refuse("drawable " + def.id + " keys an unknown parameter");
        form.param = found->second;
        const Value keys = kfs[k]["keys"];
        // With at least one key guaranteed, later code may take the first or last value without
        // testing for an empty list.
        if (keys.size() == 0) refuse("drawable " + def.id + " has a key form without keys");
        for (int j = 0; j < keys.size(); ++j) {
          const float value = number(keys[j]["value"], "key value", 0.0f);
          // Values must rise strictly: 0, 0.5, 0.5 is refused, since two keys at one value would
          // leave an interval of zero width. They are not compared with the parameter's own min
          // and max.
          if (!form.values.empty() && !(value > form.values.back()))
            refuse("drawable " + def.id + " has key values out of order");
          form.values.push_back(value);
          // Values and offsets grow together, so entry j of one belongs to entry j of the other.
          // Each offset list needs one float per vertex float, 8 for a drawable of 4 vertices.
          form.offsets.push_back(numbers(keys[j]["offsets"], "key offsets"));
          if (form.offsets.back().size() != def.vertices.size())
            refuse("drawable " + def.id + " has key offsets not matching its vertices");
        }
        def.keyforms.push_back(std::move(form));
      }
      m.drawables.push_back(std::move(def));
    }
    // Clip masks name drawables anywhere in the list: resolve once all are known.
    for (int i = 0; i < ds.size(); ++i) {
      const Value clips = ds[i]["clip"];
      if (!clips.isNull() && !clips.isArray()) refuse("a clip list is not an array");
      for (int c = 0; c < clips.size(); ++c) {
        const auto found = drawables.find(text(clips[c], "clip drawable"));
        // The end test must come first, as the second half dereferences the iterator.
        if (found == drawables.end() || found->second == i)
          refuse("a clip names an unknown drawable or itself");
        m.drawables[static_cast<size_t>(i)].clips.push_back(found->second);
      }
    }
    return m;
  });
}

// Curve ids stay text, since no model is at hand here to resolve them against.
std::optional<MotionData> readMotion(const char* bytes, size_t size, std::string* error) {
  return guarded<MotionData>(error, [&] {
    auto json = parse(bytes, size);
    const Value root = root_of(json);
    MotionData m;
    m.fadeIn = integer(root["fade_in"], "fade_in", 0, 0, kMaxMsec);
    m.fadeOut = integer(root["fade_out"], "fade_out", 0, 0, kMaxMsec);
    m.loop = root["loop"].toInt(0) != 0;
    // The latest key time over all curves, used as the duration when the file gives none.
    int32_t last = 0;
    const Value cs = required_list(root, "curves", "the motion");
    for (int i = 0; i < cs.size(); ++i) {
      Curve c;
      const std::string target = cs[i]["target"].isNull() ? "param" : text(cs[i]["target"], "curve target");
      if (target == "param")
        c.target = Curve::param;
      else if (target == "part_opacity")
        c.target = Curve::part_opacity;
      else
        refuse("unknown curve target " + target);
      c.id = required_text(cs[i], "id", "a curve");
      const Value keys = required_list(cs[i], "keys", "curve " + c.id);
      if (keys.size() == 0) refuse("curve " + c.id + " has no keys");
      const std::string key = "a key of curve " + c.id;
      for (int k = 0; k < keys.size(); ++k) {
        // required() has already turned away a missing time, so the fallback 0 is never used.
        const int32_t t = integer(required(keys[k], "time", key), "key time", 0, 0, kMaxMsec);
        // The comparison is made on whole milliseconds: keys at 10.2 and 10.9 both read as 10, and
        // the second is refused.
        if (!c.times.empty() && t <= c.times.back()) refuse("curve " + c.id + " has key times out of order");
        c.times.push_back(t);
        c.values.push_back(number(required(keys[k], "value", key), "key value", 0.0f));
      }
      // Times within a curve rise strictly, so its last one is its largest.
      last = std::max(last, c.times.back());
      m.curves.push_back(std::move(c));
    }
    // Curves ending at 1200 and 2000 give a duration of 2000 when none is stated. A stated one is
    // taken as it is, even if it is shorter than the last key.
    m.duration = integer(root["duration"], "duration", last, 0, kMaxMsec);
    return m;
  });
}

// Fades left out take 500 ms here, where a motion takes 0.
std::optional<ExpressionData> readExpression(const char* bytes, size_t size, std::string* error) {
  return guarded<ExpressionData>(error, [&] {
    auto json = parse(bytes, size);
    const Value root = root_of(json);
    ExpressionData e;
    e.fadeIn = integer(root["fade_in"], "fade_in", 500, 0, kMaxMsec);
    e.fadeOut = integer(root["fade_out"], "fade_out", 500, 0, kMaxMsec);
    const Value ps = required_list(root, "params", "the expression");
    for (int i = 0; i < ps.size(); ++i) {
      ExpressionParam p;
      p.id = required_text(ps[i], "id", "an expression parameter");
      const std::string calc = ps[i]["calc"].isNull() ? "add" : text(ps[i]["calc"], "calc");
      if (calc == "add")
        p.calc = ExpressionParam::add;
      else if (calc == "multiply")
        p.calc = ExpressionParam::multiply;
      else if (calc == "set")
        p.calc = ExpressionParam::set;
      else
        refuse("unknown calc " + calc);
      // The fallback depends on `calc`, so that must be settled first. It leaves the parameter
      // unchanged for "multiply" (1) and "add" (0); for "set" it means a value of 0.
      p.value = number(ps[i]["val"], "expression value", p.calc == ExpressionParam::multiply ? 1.0f : 0.0f);
      e.params.push_back(std::move(p));
    }
    return e;
  });
}

namespace {
// Serves inputs and outputs, which share one layout. `member` is the list's key in the file, while
// `entry` only words the messages. The list must exist but may be empty; an entry needs just an
// id, with kind "x" and weight 1 assumed.
std::vector<PhysicsIO> io_list(const Value& pendulum, const char* member, const char* entry) {
  const Value list = required_list(pendulum, member, "a pendulum");
  std::vector<PhysicsIO> out;
  for (int i = 0; i < list.size(); ++i) {
    PhysicsIO io;
    io.id = required_text(list[i], "id", entry);
    const std::string kind = list[i]["kind"].isNull() ? "x" : text(list[i]["kind"], "kind");
    if (kind == "x")
      io.kind = PhysicsIO::x;
    else if (kind == "angle")
      io.kind = PhysicsIO::angle;
    else
      refuse("unknown physics kind " + kind);
    io.weight = number(list[i]["weight"], "weight", 1.0f);
    out.push_back(std::move(io));
  }
  return out;
}
}  // namespace

std::optional<PhysicsData> readPhysics(const char* bytes, size_t size, std::string* error) {
  return guarded<PhysicsData>(error, [&] {
    auto json = parse(bytes, size);
    const Value root = root_of(json);
    PhysicsData p;
    const Value ps = required_list(root, "pendulums", "the physics");
    for (int i = 0; i < ps.size(); ++i) {
      Pendulum pen;
      pen.length = number(ps[i]["length"], "length", 1.0f);
      // The lower bound keeps the length clear of zero as well as of negative values.
      if (!(pen.length >= 0.01f && pen.length <= 1000.0f)) refuse("a pendulum length is out of range");
      pen.damping = number(ps[i]["damping"], "damping", 0.5f);
      if (!(pen.damping >= 0.0f && pen.damping <= 1.0f)) refuse("a pendulum damping is out of range");
      pen.gravity = number(ps[i]["gravity"], "gravity", 9.8f);
      if (!(pen.gravity >= 0.0f && pen.gravity <= 1000.0f)) refuse("a pendulum gravity is out of range");
      pen.inputs = io_list(ps[i], "inputs", "a pendulum input");
      pen.outputs = io_list(ps[i], "outputs", "a pendulum output");
      p.pendulums.push_back(std::move(pen));
    }
    return p;
  });
}

// Groups keep the file's order, both among themselves and within each group. Part ids stay text
// and are not checked against a model.
std::optional<PoseData> readPose(const char* bytes, size_t size, std::string* error) {
  return guarded<PoseData>(error, [&] {
    auto json = parse(bytes, size);
    const Value root = root_of(json);
    PoseData p;
    p.fadeIn = integer(root["fade_in"], "fade_in", 500, 0, kMaxMsec);
    const Value gs = required_list(root, "groups", "the pose");
    for (int i = 0; i < gs.size(); ++i) {
      if (!gs[i].isArray()) refuse("a pose group is not an array");
      std::vector<std::string> group;
      for (int j = 0; j < gs[i].size(); ++j) group.push_back(text(gs[i][j], "pose part id"));
      p.groups.push_back(std::move(group));
    }
    return p;
  });
}

// The readers only hand their reason back through `error`; this puts it in the log. A null or
// empty `file` is left out of the message.
void reportRefused(const char* kind, const char* file, const std::string& why) {
  if (file && *file)
    platform::Report("live2d: %s %s refused: %s", kind, file, why.c_str());
  else
    platform::Report("live2d: %s refused: %s", kind, why.c_str());
}

}  // namespace live2d::format
