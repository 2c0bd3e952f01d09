// The settings file's keys and defaults, read from the kit's JSON tree.
#include "script/l2d/model_setting.h"

#include "plib/log.h"

namespace {

using live2d::Value;

// A key with a default of its own answers it when absent; a present value
// converts with the type's own default.
float number(const Value& v, float fallback) { return v.isNull() ? fallback : v.toFloat(0.0f); }
// The two defaults differ on purpose: a missing "fade_in" gives 300, while one that is present but
// not a number gives 0.
int integer(const Value& v, int fallback) { return v.isNull() ? fallback : v.toInt(0); }
// Lets a caller tell a key that was left out from one that happens to hold the default value.
bool has(const Value& v) { return !v.isNull(); }

}  // namespace

// Keeps one promise for the whole class: json is not null afterwards, whatever the bytes were.
ModelSettingJson::ModelSettingJson(const char* bytes, size_t size) {
  std::string why;
  json = live2d::Json::parseFromBytes(bytes, size, &why);
  if (!json) {
    LogPrintf("model settings: not JSON (%s)", why.c_str());
    // The empty object keeps root() usable. Counts are then 0 and file names empty, so Load finds
    // no model file and loads nothing.
    json = live2d::Json::parseFromBytes("{}", 2);
  }
}

ModelSettingJson::~ModelSettingJson() = default;

// Uses json without a test, relying on the constructor.
live2d::Value ModelSettingJson::root() const { return json->getRoot(); }

// The one lookup behind the motion getters. A null group gives an empty value, so those getters
// reach their defaults without a test of their own.
live2d::Value ModelSettingJson::motion(const char* group, int i) const {
  return group ? root()["motions"][group][i] : Value();
}

// The text is used after the temporary value is gone, so it has to live in the tree; it is good
// only as long as this object.
const char* ModelSettingJson::getModelName() { return root()["name"].c_str(); }
// Load reads the first character without a null test, so a missing key must come out as an empty
// string.
const char* ModelSettingJson::getModelFile() { return root()["model"].c_str(); }
// A missing list counts 0, so the loops in Load do not run.
int ModelSettingJson::getTextureCount() { return root()["textures"].size(); }
const char* ModelSettingJson::getTextureFile(int i) { return root()["textures"][i].c_str(); }
int ModelSettingJson::getInitParamCount() { return root()["init_param"].size(); }
float ModelSettingJson::getInitParamValue(int i) { return root()["init_param"][i]["val"].toFloat(0.0f); }
const char* ModelSettingJson::getInitParamId(int i) { return root()["init_param"][i]["id"].c_str(); }
int ModelSettingJson::getInitPartsVisibleCount() { return root()["init_parts_visible"].size(); }
// An entry without "val" gives 0, which Load applies as the part's opacity.
float ModelSettingJson::getInitPartsVisibleValue(int i) {
  return root()["init_parts_visible"][i]["val"].toFloat(0.0f);
}
const char* ModelSettingJson::getInitPartsVisibleId(int i) {
  return root()["init_parts_visible"][i]["id"].c_str();
}
int ModelSettingJson::getHitAreaCount() { return root()["hit_areas"].size(); }
// The kit's identifier for the area, while "name" is what callers of getHitAreaRect search by.
const char* ModelSettingJson::getHitAreaId(int i) { return root()["hit_areas"][i]["id"].c_str(); }
const char* ModelSettingJson::getHitAreaName(int i) { return root()["hit_areas"][i]["name"].c_str(); }
const char* ModelSettingJson::getPhysicsFile() { return root()["physics"].c_str(); }
const char* ModelSettingJson::getPoseFile() { return root()["pose"].c_str(); }
int ModelSettingJson::getExpressionCount() { return root()["expressions"].size(); }
const char* ModelSettingJson::getExpressionName(int i) { return root()["expressions"][i]["name"].c_str(); }
const char* ModelSettingJson::getExpressionFile(int i) { return root()["expressions"][i]["file"].c_str(); }

// Indexes the tree directly and not through motion(), so it tests for a null group itself.
int ModelSettingJson::getMotionCount(const char* group) {
  return group ? root()["motions"][group].size() : 0;
}
const char* ModelSettingJson::getMotionFile(const char* group, int i) {
  return motion(group, i)["file"].c_str();
}
const char* ModelSettingJson::getMotionSound(const char* group, int i) {
  return motion(group, i)["sound"].c_str();
}
// Used by PlayMotion when its caller passes a negative fade.
int ModelSettingJson::getMotionFadeIn(const char* group, int i) {
  return integer(motion(group, i)["fade_in"], 300);
}
int ModelSettingJson::getMotionFadeOut(const char* group, int i) {
  return integer(motion(group, i)["fade_out"], 0);
}

// Adds to the caller's map and leaves its other keys alone. False for a missing or empty "layout"
// lets Load skip the matrix setup; {"width": 2} stores one entry and gives true.
bool ModelSettingJson::getLayout(std::map<std::string, float>& layout) {
  const Value l = root()["layout"];
  if (!l.isMap()) return false;
  bool stored = false;
  for (const std::string& key : l.keys()) {
    layout[key] = l[key].toFloat(0.0f);
    stored = true;
  }
  return stored;
}

// An area without offsets is still moved, by minus half its left and top edges.
float ModelSettingJson::getHitAreaOffsetX(int i) { return number(root()["hit_areas"][i]["offset_x"], 0.0f); }
float ModelSettingJson::getHitAreaOffsetY(int i) { return number(root()["hit_areas"][i]["offset_y"], 0.0f); }
// Without the key the width scale is 0 and the rectangle shrinks to its left edge, so an area has
// to state both scales to have a size.
float ModelSettingJson::getHitAreaScaleX(int i) { return number(root()["hit_areas"][i]["scale_x"], 0.0f); }
float ModelSettingJson::getHitAreaScaleY(int i) { return number(root()["hit_areas"][i]["scale_y"], 0.0f); }

// Gives -1 for a missing key as well as for a written -1; getExpressionPart keeps the two apart.
int ModelSettingJson::getExpressionPartsIndex(int i) {
  return integer(root()["expressions"][i]["parts_index"], -1);
}
bool ModelSettingJson::hasExpressionPartsIndex(int i) { return has(root()["expressions"][i]["parts_index"]); }
int ModelSettingJson::getExpressionPart(int i, int partCount) {
  // Has to come before the range test, which would take the -1 of a missing key for a bad index.
  // For 3 parts: no key gives 0, 2 gives 2, and both 3 and -1 give -1.
  if (!hasExpressionPartsIndex(i)) return 0;
  const int part = getExpressionPartsIndex(i);
  return part >= 0 && part < partCount ? part : -1;
}
const char* ModelSettingJson::getExpressionLipId(int i) { return root()["expressions"][i]["lip_id"].c_str(); }
// A negative offset tells Update to use 1 minus the weight instead.
float ModelSettingJson::getExpressionLipOffset(int i) {
  return number(root()["expressions"][i]["lip_offset"], -1.0f);
}
// Weight 0 is how lip sync is switched off, also when the key is written out.
float ModelSettingJson::getExpressionLipWeight(int i) {
  return number(root()["expressions"][i]["lip_weight"], 0.0f);
}
// Scale 1 leaves the parameter's value as it is, both when read and when written.
float ModelSettingJson::getExpressionLipScale(int i) {
  return number(root()["expressions"][i]["lip_scale"], 1.0f);
}
bool ModelSettingJson::hasExpressionLipId(int i) { return has(root()["expressions"][i]["lip_id"]); }
bool ModelSettingJson::hasExpressionLipOffset(int i) { return has(root()["expressions"][i]["lip_offset"]); }
bool ModelSettingJson::hasExpressionLipWeight(int i) { return has(root()["expressions"][i]["lip_weight"]); }
bool ModelSettingJson::hasExpressionLipScale(int i) { return has(root()["expressions"][i]["lip_scale"]); }

// -1 is below every index, so Update simply goes on to the next entry, in a sequence as in the
// idle loop.
int ModelSettingJson::getMotionJumpIndex(const char* group, int i) {
  return integer(motion(group, i)["jump_index"], -1);
}
// An empty id makes Update fall back to PARAM_MOUTH_OPEN_Y.
const char* ModelSettingJson::getMotionLipId(const char* group, int i) {
  return motion(group, i)["lip_id"].c_str();
}
float ModelSettingJson::getMotionLipOffset(const char* group, int i) {
  return number(motion(group, i)["lip_offset"], -1.0f);
}
// A motion that does not mention lip sync therefore turns it off when PlayMotion starts it.
float ModelSettingJson::getMotionLipWeight(const char* group, int i) {
  return number(motion(group, i)["lip_weight"], 0.0f);
}
float ModelSettingJson::getMotionLipScale(const char* group, int i) {
  return number(motion(group, i)["lip_scale"], 1.0f);
}
const char* ModelSettingJson::getMotionMemo(const char* group, int i) {
  return motion(group, i)["memo"].c_str();
}
// The null test comes first because the group indexes the tree directly here.
bool ModelSettingJson::hasMotionGroup(const char* group) { return group && has(root()["motions"][group]); }
// This and the tests below go through motion(), so a null group answers false.
bool ModelSettingJson::hasMotionSound(const char* group, int i) { return has(motion(group, i)["sound"]); }
bool ModelSettingJson::hasMotionFadeIn(const char* group, int i) { return has(motion(group, i)["fade_in"]); }
bool ModelSettingJson::hasMotionFadeOut(const char* group, int i) {
  return has(motion(group, i)["fade_out"]);
}
// Needed to tell a written -1 from no key, since getMotionJumpIndex gives -1 for both.
bool ModelSettingJson::hasMotionJumpIndex(const char* group, int i) {
  return has(motion(group, i)["jump_index"]);
}
bool ModelSettingJson::hasMotionLipId(const char* group, int i) { return has(motion(group, i)["lip_id"]); }
bool ModelSettingJson::hasMotionLipOffset(const char* group, int i) {
  return has(motion(group, i)["lip_offset"]);
}
bool ModelSettingJson::hasMotionLipWeight(const char* group, int i) {
  return has(motion(group, i)["lip_weight"]);
}
bool ModelSettingJson::hasMotionLipScale(const char* group, int i) {
  return has(motion(group, i)["lip_scale"]);
}
bool ModelSettingJson::hasMotionMemo(const char* group, int i) { return has(motion(group, i)["memo"]); }
