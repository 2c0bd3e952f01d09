// The sprite-animation project data: projects, anime packs with their parts and
// keyed animations, cell maps with their cells, as read from the project XML
// files, plus key lookup and the interpolation curves.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Enumerations: every one also accepts "invalid", read as -1 like any
// unrecognised text.
enum SsPartType : int32_t {
  SsPartType_invalid = -1,
  SsPartType_null,
  SsPartType_normal,
  SsPartType_text,
  SsPartType_instance
};
enum SsSortMode : int32_t { SsSortMode_invalid = -1, SsSortMode_prio, SsSortMode_z };
enum SsBoundsType : int32_t {
  SsBoundsType_invalid = -1,
  SsBoundsType_none,
  SsBoundsType_quad,
  SsBoundsType_aabb,
  SsBoundsType_circle,
  SsBoundsType_circle_smin,
  SsBoundsType_circle_smax,
};
enum SsInheritType : int32_t { SsInheritType_invalid = -1, SsInheritType_parent, SsInheritType_self };
enum SsBlendType : int32_t {
  SsBlendType_invalid = -1,
  SsBlendType_mix,
  SsBlendType_mul,
  SsBlendType_add,
  SsBlendType_sub
};
enum SsInterpolationType : int32_t {
  SsInterpolationType_invalid = -1,
  SsInterpolationType_none,
  SsInterpolationType_linear,
  SsInterpolationType_hermite,
  SsInterpolationType_bezier,
  SsInterpolationType_acceleration,
  SsInterpolationType_deceleration,
};
enum SsTexWrapMode : int32_t {
  SsTexWrapMode_invalid = -1,
  SsTexWrapMode_clamp,
  SsTexWrapMode_repeat,
  SsTexWrapMode_mirror
};
enum SsTexFilterMode : int32_t {
  SsTexFilterMode_invalid = -1,
  SsTexFilterMode_nearest,
  SsTexFilterMode_linear
};

// Attribute tags in the order the player indexes them.
enum SsAttributeKind : int32_t {
  SsAttr_CELL,
  SsAttr_POSX,
  SsAttr_POSY,
  SsAttr_POSZ,
  SsAttr_ROTX,
  SsAttr_ROTY,
  SsAttr_ROTZ,
  SsAttr_SCLX,
  SsAttr_SCLY,
  SsAttr_ALPH,
  SsAttr_PRIO,
  SsAttr_FLPH,
  SsAttr_FLPV,
  SsAttr_HIDE,
  SsAttr_VCOL,
  SsAttr_VERT,
  SsAttr_PVTX,
  SsAttr_PVTY,
  SsAttr_ANCX,
  SsAttr_ANCY,
  SsAttr_SIZX,
  SsAttr_SIZY,
  SsAttr_IFLH,
  SsAttr_IFLV,
  SsAttr_UVTX,
  SsAttr_UVTY,
  SsAttr_UVRZ,
  SsAttr_UVSX,
  SsAttr_UVSY,
  SsAttr_BNDR,
  SsAttr_USER,
  SsAttr_count,
  SsAttr_unknown = -1,
};
// The tag text of an index ("CELL" for 0), null outside 0..30.
const char* SsAttributeTag(int32_t kind);
// The index of a tag text, SsAttr_unknown when it is none of them.
int32_t SsAttributeKindOf(const char* tag);

// Colour-blend codes the player uses: absent or unrecognised 0.
enum SsColorBlendCode : int32_t {
  SsBlend_none = 0,
  SsBlend_mix = 1,
  SsBlend_add = 2,
  SsBlend_sub = 3,
  SsBlend_mul = 4
};
// The code of a part blend type (mix 1, mul 4, add 2, sub 3, invalid 0).
int32_t SsBlendCodeOf(int32_t blend_type);

struct SsColor {
  float r = 0, g = 0, b = 0, a = 0;  // each byte / 255
  float rate = 0;
};
// "VCOL": target whole (one colour in corner 0) or per vertex (LT, RT, LB, RB).
struct SsColorBlendValue {
  bool per_vertex = false;
  int32_t blend_code = SsBlend_none;
  std::array<SsColor, 4> colors{};
};
// "CELL": the pack's cell-map index and the cell name.
struct SsCellValue {
  int32_t mapId = 0;
  std::string name;
};
// "VERT": the offsets (x, y) of LT, RT, LB, RB as written (y downward is the
// player's business).
using SsVertexOffsets = std::array<std::array<float, 2>, 4>;

struct SsCurve {
  float startTime = 0, startValue = 0, endTime = 0, endValue = 0;
};

struct SsKeyframe {
  int32_t time = 0;
  int32_t ipType = SsInterpolationType_none;
  SsCurve curve;
  float number = 0;  // numeric and boolean tags
  SsCellValue cell;
  SsColorBlendValue color;
  SsVertexOffsets vertices{};
};

struct SsAttribute {
  int32_t kind = SsAttr_unknown;
  std::vector<SsKeyframe> keys;  // ordered by time (stable)
};

struct SsPartAnime {
  std::string partName;
  std::vector<SsAttribute> attributes;
};

struct SsAnimationSettings {
  float fps = 30;
  int32_t frameCount = 0;
  int32_t sortMode = SsSortMode_prio;
  std::string canvasSize, pivot;
};

struct SsAnimation {
  std::string name;
  bool hasSettings = false;  // else the pack's apply
  SsAnimationSettings settings;
  std::vector<SsPartAnime> partAnimes;
};

struct SsPart {
  std::string name;
  int32_t arrayIndex = 0;
  int32_t parentIndex = -1;
  int32_t type = SsPartType_normal;
  int32_t boundsType = SsBoundsType_none;
  int32_t inheritType = SsInheritType_parent;
  int32_t alphaBlendType = SsBlendType_mix;
  int32_t show = 1;
  int32_t locked = 0;
  std::array<float, SsAttr_count> inheritRates{};  // defaults: see SsDefaultInheritRate
};
// 0 for "FLPH", "FLPV", "HIDE", "IFLH" and "IFLV", else 1.
float SsDefaultInheritRate(int32_t kind);

struct SsAnimePack {
  std::string name;
  SsAnimationSettings settings;
  std::vector<SsPart> parts;  // parents are checked: in range, no cycles
  std::vector<std::string> cellmapNames;
  std::vector<SsAnimation> animations;
};

struct SsCell {
  std::string name;
  float x = 0, y = 0, width = 0, height = 0;
  float pivotX = 0, pivotY = 0;
  bool rotated = false;
};

struct SsCellMap {
  std::string fileName;  // as listed by the project
  std::string name;
  std::string imagePath;
  float pixelWidth = 0, pixelHeight = 0;
  bool overrideTexSettings = false;
  int32_t wrapMode = SsTexWrapMode_clamp;
  int32_t filterMode = SsTexFilterMode_linear;
  std::vector<SsCell> cells;
};

struct SsProjectSettings {
  std::string animeBaseDirectory, cellMapBaseDirectory, imageBaseDirectory, exportBaseDirectory,
      queryExportBaseDirectory;
};

struct SsProject {
  std::string path;  // the project file as it was loaded
  SsProjectSettings settings;
  std::vector<std::string> cellmapNames;
  std::vector<std::string> animepackNames;
  std::vector<SsAnimePack> animePacks;  // in animepackNames order
  std::vector<SsCellMap> cellMaps;      // in cellmapNames order
};

// Reads a whole file into `bytes`: false when it cannot be read.
using SsFileReader = std::function<bool(const std::string& path, std::string& bytes)>;

// The folder of `path` (through its last '\' or '/') joined with `folder` and
// `name`, with '\' between them.
std::string SsJoinPath(const std::string& path, const std::string& folder, const std::string& name);

// Readers of one file from memory: false with a reason in `error` on a
// damaged, truncated or refused file (`out` is then unspecified), among them
// a file whose root element is not the reader's. A value the reader cannot
// take (not a number, text after it, out of range) is left at its default,
// and `notice` then says in one line how many were and which was the first
// ("1 value refused (default used): line 7, fps \"30abc\": text after the
// number"); it is empty when none was. Project files hold no numbers.
bool SsParseProject(const char* bytes, size_t size, SsProject& out, std::string* error);
bool SsParseAnimePack(const char* bytes, size_t size, SsAnimePack& out, std::string* error,
                      std::string* notice = nullptr);
bool SsParseCellMap(const char* bytes, size_t size, SsCellMap& out, std::string* error,
                    std::string* notice = nullptr);

// Loads a project and every pack and cell map it lists through `reader`. Null
// with a reason in `error` when any of them cannot be read or parsed. Each
// file that had values refused adds its notice to `notices`, after its path
// and ": ".
std::shared_ptr<SsProject> SsLoadProject(const std::string& path, const SsFileReader& reader,
                                         std::string* error, std::vector<std::string>* notices = nullptr);

// The last key at or before `frame`; null before the first key or without keys.
const SsKeyframe* SsKeyAt(const SsAttribute& attribute, int32_t frame);
// The first key after `frame`, or null.
const SsKeyframe* SsKeyAfter(const SsAttribute& attribute, int32_t frame);

// The value at t (0 to 1) between `start` and `end`. For "bezier" the curve's
// times must already be absolute (key time + start offset, next key time +
// end offset), with `start_time` and `end_time` the two key times.
float SsInterpolate(int32_t ipType, const SsCurve& curve, float t, float start, float end,
                    float start_time = 0, float end_time = 1);
