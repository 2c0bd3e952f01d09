// The portrait model's settings file: the abstract reader and its JSON
// implementation, with every key's default.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/l2d/l2d_json.h"

// Answers what a portrait model is made of, from model data and textures to expressions and motion
// groups, out of one parsed JSON tree. The abstract class sets the questions, and ModelSettingJson
// looks the key up again on each call, so nothing is cached and nothing changes after
// construction. Lists are read by asking the count and then each index; motions need a group name
// as well. A missing entry gives a default instead of an error, and the "has" methods tell a
// default from a written value.
class ModelSetting {
 public:
  virtual ~ModelSetting() = default;
  virtual const char* getModelName() = 0;
  virtual const char* getModelFile() = 0;
  virtual int getTextureCount() = 0;
  virtual const char* getTextureFile(int i) = 0;
  virtual int getInitParamCount() = 0;
  virtual float getInitParamValue(int i) = 0;
  virtual const char* getInitParamId(int i) = 0;
  virtual int getInitPartsVisibleCount() = 0;
  virtual float getInitPartsVisibleValue(int i) = 0;
  virtual const char* getInitPartsVisibleId(int i) = 0;
  virtual int getHitAreaCount() = 0;
  virtual const char* getHitAreaId(int i) = 0;
  virtual const char* getHitAreaName(int i) = 0;
  virtual const char* getPhysicsFile() = 0;
  virtual const char* getPoseFile() = 0;
  virtual int getExpressionCount() = 0;
  virtual const char* getExpressionName(int i) = 0;
  virtual const char* getExpressionFile(int i) = 0;
  virtual int getMotionCount(const char* group) = 0;
  virtual const char* getMotionFile(const char* group, int i) = 0;
  virtual const char* getMotionSound(const char* group, int i) = 0;
  virtual int getMotionFadeIn(const char* group, int i) = 0;
  virtual int getMotionFadeOut(const char* group, int i) = 0;
  virtual bool getLayout(std::map<std::string, float>& layout) = 0;
};

// Adds the hit area adjustments, expression parts, motion jumps and lip sync keys to the abstract
// reader. They are not part of the base class, so code that needs them has to hold this type, as
// CLive2DModel does.
class ModelSettingJson : public ModelSetting {
 public:
  // The bytes may be freed afterwards. Text that is not JSON leaves an empty
  // document (every getter answers its default) and is reported.
  ModelSettingJson(const char* bytes, size_t size);
  ~ModelSettingJson() override;

  // Text getters here return pointers that must not be used once this object is gone; a second
  // Load of the model replaces it.
  const char* getModelName() override;
  const char* getModelFile() override;
  int getTextureCount() override;
  const char* getTextureFile(int i) override;
  int getInitParamCount() override;
  float getInitParamValue(int i) override;
  const char* getInitParamId(int i) override;
  int getInitPartsVisibleCount() override;
  float getInitPartsVisibleValue(int i) override;
  const char* getInitPartsVisibleId(int i) override;
  int getHitAreaCount() override;
  const char* getHitAreaId(int i) override;
  const char* getHitAreaName(int i) override;
  const char* getPhysicsFile() override;
  const char* getPoseFile() override;
  int getExpressionCount() override;
  const char* getExpressionName(int i) override;
  const char* getExpressionFile(int i) override;
  int getMotionCount(const char* group) override;
  const char* getMotionFile(const char* group, int i) override;
  const char* getMotionSound(const char* group, int i) override;
  int getMotionFadeIn(const char* group, int i) override;
  int getMotionFadeOut(const char* group, int i) override;
  // Merges into the map it is given and returns false when it stored nothing.
  bool getLayout(std::map<std::string, float>& layout) override;

  // Offsets and scales default to 0. The scale multiplies the area's width or height, so 0 leaves
  // no area.
  float getHitAreaOffsetX(int i);
  float getHitAreaOffsetY(int i);
  float getHitAreaScaleX(int i);
  float getHitAreaScaleY(int i);

  // -1 for a missing key; use getExpressionPart for an index that is checked against the model.
  int getExpressionPartsIndex(int i);
  bool hasExpressionPartsIndex(int i);
  // The part whose motion manager plays expression i in a model of
  // `partCount` parts: its "parts_index", part 0 without one; -1 when the
  // index is negative or the model has no such part.
  int getExpressionPart(int i, int partCount);
  const char* getExpressionLipId(int i);
  // Defaults to -1, meaning the rest of the weight; the weight defaults to 0 (off) and the scale
  // to 1.
  float getExpressionLipOffset(int i);
  float getExpressionLipWeight(int i);
  float getExpressionLipScale(int i);
  bool hasExpressionLipId(int i);
  bool hasExpressionLipOffset(int i);
  bool hasExpressionLipWeight(int i);
  bool hasExpressionLipScale(int i);

  // The entry to play after entry i, or -1 to go on in order.
  int getMotionJumpIndex(const char* group, int i);
  const char* getMotionLipId(const char* group, int i);
  float getMotionLipOffset(const char* group, int i);
  float getMotionLipWeight(const char* group, int i);
  float getMotionLipScale(const char* group, int i);
  const char* getMotionMemo(const char* group, int i);
  bool hasMotionGroup(const char* group);
  bool hasMotionSound(const char* group, int i);
  bool hasMotionFadeIn(const char* group, int i);
  bool hasMotionFadeOut(const char* group, int i);
  bool hasMotionJumpIndex(const char* group, int i);
  bool hasMotionLipId(const char* group, int i);
  bool hasMotionLipOffset(const char* group, int i);
  bool hasMotionLipWeight(const char* group, int i);
  bool hasMotionLipScale(const char* group, int i);
  bool hasMotionMemo(const char* group, int i);

 private:
  // Valid on every constructed object, since the constructor replaces unreadable text with an
  // empty object.
  live2d::Value root() const;
  // An empty value for a null group, which the getters turn into their defaults.
  live2d::Value motion(const char* group, int i) const;
  // Owns the tree that the returned text belongs to.
  std::unique_ptr<live2d::Json> json;
};
