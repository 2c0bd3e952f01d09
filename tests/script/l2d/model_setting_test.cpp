#include "script/l2d/model_setting.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/log_lines.h"

namespace model_setting_test {

ModelSettingJson settings(const std::string& text) { return ModelSettingJson(text.data(), text.size()); }

const char* const kFull = R"({
  "name": "shione", "model": "shione.model.l2d", "textures": ["tex/a.png", "tex/b.png"],
  "init_param": [{"id": "PARAM_X", "val": 0.5}], "init_parts_visible": [{"id": "ARM", "val": 0}],
  "hit_areas": [{"id": "D_HEAD", "name": "head", "offset_x": 3, "offset_y": -2, "scale_x": 1.5, "scale_y": 2},
                {"id": "D_BODY", "name": "body"}],
  "physics": "p.json", "pose": "pose.json",
  "expressions": [{"name": "angry", "file": "e/angry.json", "parts_index": 2, "lip_id": "PARAM_MOUTH",
                   "lip_offset": 0.25, "lip_weight": 0.75, "lip_scale": 2},
                  {"name": "smile", "file": "e/smile.json"}],
  "motions": {"idle": [{"file": "m/idle0.json", "sound": "v.ogg", "fade_in": 100, "fade_out": 200, "jump_index": 0,
                        "lip_id": "PARAM_M", "lip_offset": 0.5, "lip_weight": 1, "lip_scale": 3, "memo": "hello"},
                       {"file": "m/idle1.json"}]},
  "layout": {"width": 2, "center_x": 0, "width": 3}
})";

TEST(ModelSettingJson, ReadsEveryKeyGiven) {
  auto s = settings(kFull);
  EXPECT_STREQ(s.getModelName(), "shione");
  EXPECT_STREQ(s.getModelFile(), "shione.model.l2d");
  EXPECT_EQ(s.getTextureCount(), 2);
  EXPECT_STREQ(s.getTextureFile(1), "tex/b.png");
  EXPECT_EQ(s.getInitParamCount(), 1);
  EXPECT_STREQ(s.getInitParamId(0), "PARAM_X");
  EXPECT_FLOAT_EQ(s.getInitParamValue(0), 0.5f);
  EXPECT_EQ(s.getInitPartsVisibleCount(), 1);
  EXPECT_STREQ(s.getInitPartsVisibleId(0), "ARM");
  EXPECT_EQ(s.getHitAreaCount(), 2);
  EXPECT_STREQ(s.getHitAreaId(0), "D_HEAD");
  EXPECT_STREQ(s.getHitAreaName(0), "head");
  EXPECT_FLOAT_EQ(s.getHitAreaOffsetX(0), 3.0f);
  EXPECT_FLOAT_EQ(s.getHitAreaOffsetY(0), -2.0f);
  EXPECT_FLOAT_EQ(s.getHitAreaScaleX(0), 1.5f);
  EXPECT_FLOAT_EQ(s.getHitAreaScaleY(0), 2.0f);
  EXPECT_STREQ(s.getPhysicsFile(), "p.json");
  EXPECT_STREQ(s.getPoseFile(), "pose.json");
  EXPECT_EQ(s.getExpressionCount(), 2);
  EXPECT_STREQ(s.getExpressionName(0), "angry");
  EXPECT_STREQ(s.getExpressionFile(0), "e/angry.json");
  EXPECT_EQ(s.getExpressionPartsIndex(0), 2);
  EXPECT_STREQ(s.getExpressionLipId(0), "PARAM_MOUTH");
  EXPECT_FLOAT_EQ(s.getExpressionLipOffset(0), 0.25f);
  EXPECT_FLOAT_EQ(s.getExpressionLipWeight(0), 0.75f);
  EXPECT_FLOAT_EQ(s.getExpressionLipScale(0), 2.0f);
  EXPECT_TRUE(s.hasExpressionLipId(0) && s.hasExpressionLipOffset(0) && s.hasExpressionLipWeight(0) &&
              s.hasExpressionLipScale(0));

  EXPECT_TRUE(s.hasMotionGroup("idle"));
  EXPECT_EQ(s.getMotionCount("idle"), 2);
  EXPECT_STREQ(s.getMotionFile("idle", 0), "m/idle0.json");
  EXPECT_STREQ(s.getMotionSound("idle", 0), "v.ogg");
  EXPECT_EQ(s.getMotionFadeIn("idle", 0), 100);
  EXPECT_EQ(s.getMotionFadeOut("idle", 0), 200);
  EXPECT_EQ(s.getMotionJumpIndex("idle", 0), 0);
  EXPECT_STREQ(s.getMotionLipId("idle", 0), "PARAM_M");
  EXPECT_FLOAT_EQ(s.getMotionLipOffset("idle", 0), 0.5f);
  EXPECT_FLOAT_EQ(s.getMotionLipWeight("idle", 0), 1.0f);
  EXPECT_FLOAT_EQ(s.getMotionLipScale("idle", 0), 3.0f);
  EXPECT_STREQ(s.getMotionMemo("idle", 0), "hello");
  EXPECT_TRUE(s.hasMotionSound("idle", 0) && s.hasMotionFadeIn("idle", 0) && s.hasMotionFadeOut("idle", 0) &&
              s.hasMotionJumpIndex("idle", 0) && s.hasMotionLipId("idle", 0) &&
              s.hasMotionLipOffset("idle", 0) && s.hasMotionLipWeight("idle", 0) &&
              s.hasMotionLipScale("idle", 0) && s.hasMotionMemo("idle", 0));
}

TEST(ModelSettingJson, AbsentKeysGiveTheirDefaults) {
  auto s = settings(kFull);
  // A motion entry with only "file".
  EXPECT_EQ(s.getMotionFadeIn("idle", 1), 300);
  EXPECT_EQ(s.getMotionFadeOut("idle", 1), 0);
  EXPECT_EQ(s.getMotionJumpIndex("idle", 1), -1);
  EXPECT_FLOAT_EQ(s.getMotionLipWeight("idle", 1), 0.0f);
  EXPECT_FLOAT_EQ(s.getMotionLipOffset("idle", 1), -1.0f);
  EXPECT_FLOAT_EQ(s.getMotionLipScale("idle", 1), 1.0f);
  EXPECT_STREQ(s.getMotionMemo("idle", 1), "");
  EXPECT_STREQ(s.getMotionSound("idle", 1), "");
  EXPECT_FALSE(s.hasMotionFadeIn("idle", 1) || s.hasMotionMemo("idle", 1) || s.hasMotionLipWeight("idle", 1));
  // An expression without "parts_index" or lip keys; a hit area without scales.
  EXPECT_EQ(s.getExpressionPartsIndex(1), -1);
  EXPECT_FLOAT_EQ(s.getExpressionLipOffset(1), -1.0f);
  EXPECT_FLOAT_EQ(s.getExpressionLipScale(1), 1.0f);
  EXPECT_FALSE(s.hasExpressionLipId(1) || s.hasExpressionLipWeight(1));
  EXPECT_FLOAT_EQ(s.getHitAreaScaleX(1), 0.0f);
  EXPECT_FLOAT_EQ(s.getHitAreaScaleY(1), 0.0f);
  EXPECT_FLOAT_EQ(s.getHitAreaOffsetX(1), 0.0f);
  // An absent group, an index past an array, a null group name.
  EXPECT_FALSE(s.hasMotionGroup("tap"));
  EXPECT_EQ(s.getMotionCount("tap"), 0);
  EXPECT_STREQ(s.getMotionFile("tap", 0), "");
  EXPECT_EQ(s.getMotionFadeIn("tap", 0), 300);
  EXPECT_STREQ(s.getMotionFile("idle", 2), "");
  EXPECT_STREQ(s.getMotionFile("idle", -1), "");
  EXPECT_EQ(s.getMotionCount(nullptr), 0);
  EXPECT_STREQ(s.getTextureFile(2), "");
  EXPECT_STREQ(s.getExpressionName(5), "");

  auto empty = settings("{}");
  EXPECT_STREQ(empty.getModelFile(), "");
  EXPECT_EQ(empty.getTextureCount(), 0);
  EXPECT_STREQ(empty.getPhysicsFile(), "");
  std::map<std::string, float> layout;
  EXPECT_FALSE(empty.getLayout(layout));
  EXPECT_TRUE(layout.empty());
}

TEST(ModelSettingJson, ValuesOfTheWrongTypeConvertWithTheTypesDefault) {
  auto s = settings(R"({"model": 5, "textures": "a.png",
      "motions": {"idle": [{"fade_in": "slow", "jump_index": 2.9, "lip_weight": "x"}], "tap": {"file": "t"}},
      "expressions": [{"parts_index": "3"}]})");
  EXPECT_STREQ(s.getModelFile(), "");
  EXPECT_EQ(s.getTextureCount(), 0);
  EXPECT_EQ(s.getMotionFadeIn("idle", 0), 0);     // present, so not 300
  EXPECT_EQ(s.getMotionJumpIndex("idle", 0), 2);  // read as an integer
  EXPECT_FLOAT_EQ(s.getMotionLipWeight("idle", 0), 0.0f);
  EXPECT_STREQ(s.getMotionFile("tap", 0), "");  // a group that is no array has no entries
  EXPECT_EQ(s.getExpressionPartsIndex(0), 0);
}

TEST(ModelSettingJson, LayoutKeepsTheLastOfAKeyGivenTwice) {
  auto s = settings(kFull);
  std::map<std::string, float> layout{{"top", 1.0f}};
  EXPECT_TRUE(s.getLayout(layout));
  EXPECT_EQ(layout, (std::map<std::string, float>{{"center_x", 0.0f}, {"top", 1.0f}, {"width", 3.0f}}));
  auto not_object = settings(R"({"layout": [1, 2]})");
  EXPECT_FALSE(not_object.getLayout(layout));
  auto empty_object = settings(R"({"layout": {}})");
  EXPECT_FALSE(empty_object.getLayout(layout));
}

TEST(ModelSettingJson, TextThatIsNotJsonIsLoggedAndReadsAsEmpty) {
  test_support::log_lines_t log;
  auto s = settings("{\"model\": \"a\"");
  EXPECT_EQ(log.count("model settings: not JSON"), 1u);
  EXPECT_STREQ(s.getModelFile(), "");
  EXPECT_EQ(s.getMotionCount("idle"), 0);
}

}  // namespace model_setting_test
