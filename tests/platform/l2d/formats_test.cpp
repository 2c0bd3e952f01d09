/*
 * Feeds short JSON texts to the JSON reader, to the format readers built on it and to the loaders,
 * and checks both what is read and what is refused. A reader answers an empty optional and fills
 * in a reason; a loader answers null and logs that reason with the file name. Broken input comes
 * from tables: one alters a single spot of a good model text, the other leaves out one needed
 * member at a time.
 */
#include "platform/l2d/backend/formats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/l2d/l2d_framework.h"
#include "platform/l2d/l2d_json.h"
#include "platform/l2d/l2d_motion.h"
#include "support/log_lines.h"

namespace formats_test {

using namespace live2d;
using namespace live2d::format;

// Callers that don't want the reason may leave out `why`; the reader then writes it into a local
// string that is dropped.
std::optional<ModelData> model(const std::string& text, std::string* why = nullptr) {
  std::string local;
  return readModel(text.data(), text.size(), why ? why : &local);
}

// A good model that the refusal cases alter. The default of 5 lies outside -1..1 on purpose, "A"
// is clipped by "B", which comes later in the list, and "B" shows that a drawable without vertices
// is allowed. Each key of "A" carries six offsets, an x and a y for each of its three vertices.
const char* const kTriangle = R"({
  "canvas": {"width": 200, "height": 100},
  "parameters": [{"id": "P", "min": -1, "max": 1, "default": 5}],
  "parts": [{"id": "BODY", "opacity": 0.5}],
  "drawables": [
    {"id": "A", "part": "BODY", "texture": 1, "vertices": [0,0, 10,0, 0,10], "uvs": [0,0, 1,0, 0,1],
     "triangles": [0,1,2], "clip": ["B"],
     "keyforms": [{"param": "P", "keys": [{"value": -1, "offsets": [0,0,0,0,0,0]},
                                          {"value": 1, "offsets": [1,1,1,1,1,1]}]}]},
    {"id": "B", "vertices": [], "uvs": [], "triangles": []}
  ]})";

TEST(L2dJson, ValuesAnswerDefaultsForAbsentAndMistypedNodes) {
  const std::string text =
      R"({"s": "x", "n": 2.75, "i": -7, "big": 1e20, "a": [1, "two"], "o": {"k": 1, "b": 2}})";
  auto json = Json::parseFromBytes(text.data(), text.size());
  ASSERT_TRUE(json);
  const Value root = json->getRoot();
  EXPECT_STREQ(root["s"].c_str(), "x");
  EXPECT_STREQ(root["n"].c_str(), "");
  EXPECT_FLOAT_EQ(root["n"].toFloat(), 2.75f);
  // toInt drops the fraction, so 2.75 gives 2, and holds numbers past the 32-bit range at its end,
  // so 1e20 gives INT32_MAX. A string isn't converted: the caller's default comes back.
  EXPECT_EQ(root["n"].toInt(), 2);
  EXPECT_EQ(root["i"].toInt(), -7);
  EXPECT_EQ(root["big"].toInt(), INT32_MAX);
  EXPECT_EQ(root["s"].toInt(9), 9);
  EXPECT_TRUE(root["missing"].isNull());
  // An index past either end, or a name asked of an array, gives a null value and no failure, so
  // lookups can be chained without a check at each step.
  EXPECT_TRUE(root["a"][5].isNull());
  EXPECT_TRUE(root["a"][-1].isNull());
  EXPECT_TRUE(root["a"]["k"].isNull());
  EXPECT_STREQ(root["a"][1].c_str(), "two");
  EXPECT_EQ(root["a"].size(), 2);
  EXPECT_EQ(root["s"].size(), 0);
  EXPECT_EQ(root["o"].keys(), (std::vector<std::string>{"k", "b"}));  // document order
  // A repeated name keeps its first place in the order but takes the last value: "k" is listed
  // once, ahead of "j", and holds 3.
  const std::string twice = R"({"k": 1, "j": 2, "k": 3})";
  auto dup = Json::parseFromBytes(twice.data(), twice.size());
  ASSERT_TRUE(dup);
  EXPECT_EQ(dup->getRoot().keys(), (std::vector<std::string>{"k", "j"}));
  EXPECT_EQ(dup->getRoot()["k"].toInt(), 3);  // the last value given
}

TEST(L2dJson, RefusesBrokenAndDeepDocumentsWithAReason) {
  // Cut short, empty, and nested 200 deep. The brackets of the last one balance, so only its depth
  // can get it refused.
  for (const std::string& text :
       {std::string("{\"a\": "), std::string(""), std::string(200, '[') + std::string(200, ']')}) {
    std::string why;
    EXPECT_EQ(Json::parseFromBytes(text.data(), text.size(), &why), nullptr) << text;
    EXPECT_FALSE(why.empty());
  }
  // The three bytes of a UTF-8 byte order mark are skipped ahead of the document.
  const std::string bom = "\xEF\xBB\xBF{\"a\": 1}";
  auto json = Json::parseFromBytes(bom.data(), bom.size());
  ASSERT_TRUE(json);
  EXPECT_EQ(json->getRoot()["a"].toInt(), 1);
}

TEST(L2dFormats, ModelReadsEveryFieldAndResolvesNames) {
  const auto m = model(kTriangle);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->width, 200.0f);
  EXPECT_EQ(m->height, 100.0f);
  ASSERT_EQ(m->params.size(), 1u);
  EXPECT_EQ(m->params[0].def, 1.0f);  // the default is kept inside the range
  ASSERT_EQ(m->drawables.size(), 2u);
  // Names become positions in the model's lists: "BODY" is part 0 and the clip "B" is drawable 1,
  // found although it is defined after "A". A drawable that names no part gets -1.
  const DrawableDef& a = m->drawables[0];
  EXPECT_EQ(a.part, 0);
  EXPECT_EQ(a.texture, 1);
  EXPECT_EQ(a.triangles, (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_EQ(a.clips, (std::vector<int32_t>{1}));
  ASSERT_EQ(a.keyforms.size(), 1u);
  EXPECT_EQ(a.keyforms[0].values, (std::vector<float>{-1.0f, 1.0f}));
  EXPECT_EQ(m->drawables[1].part, -1);
}

TEST(L2dFormats, ModelRefusesWhatWouldIndexOutOfRange) {
  // `from` has to occur in kTriangle as written, spaces included; its first occurrence is replaced
  // by `to`, and the rest of the text stays good, so the refusal is due to that one change.
  struct Case {
    const char* what;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {"triangle index past the vertices", "\"triangles\": [0,1,2]", "\"triangles\": [0,1,3]"},
      {"negative triangle index", "\"triangles\": [0,1,2]", "\"triangles\": [0,1,-1]"},
      {"triangle list not in threes", "\"triangles\": [0,1,2]", "\"triangles\": [0,1]"},
      {"one UV short", "\"uvs\": [0,0, 1,0, 0,1]", "\"uvs\": [0,0, 1,0]"},
      {"unknown part", "\"part\": \"BODY\"", "\"part\": \"HEAD\""},
      {"texture index too large", "\"texture\": 1", "\"texture\": 64"},
      {"unknown key form parameter", "\"param\": \"P\"", "\"param\": \"Q\""},
      {"key values not ascending", "\"value\": 1,", "\"value\": -1,"},
      {"key offsets short", "\"offsets\": [1,1,1,1,1,1]", "\"offsets\": [1,1]"},
      {"clip of itself", "\"clip\": [\"B\"]", "\"clip\": [\"A\"]"},
      {"clip of nothing", "\"clip\": [\"B\"]", "\"clip\": [\"Z\"]"},
      {"no canvas", "\"width\": 200", "\"width\": 0"},
      {"max below min", "\"max\": 1", "\"max\": -2"},
      {"number as text", "\"opacity\": 0.5", "\"opacity\": \"0.5\""},
  };
  for (const Case& c : cases) {
    std::string text = kTriangle;
    const size_t at = text.find(c.from);
    // Stops the test when kTriangle no longer holds the text to replace; the case would otherwise
    // read an unaltered model.
    ASSERT_NE(at, std::string::npos) << c.what;
    text.replace(at, std::strlen(c.from), c.to);
    std::string why;
    EXPECT_FALSE(model(text, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

TEST(L2dFormats, MotionKeysAndDuration) {
  const std::string text = R"({"fade_in": 200, "curves": [
      {"id": "P", "keys": [{"time": 0, "value": 0}, {"time": 900, "value": 1}]},
      {"target": "part_opacity", "id": "BODY", "keys": [{"time": 1500, "value": 0}]}]})";
  std::string why;
  const auto m = readMotion(text.data(), text.size(), &why);
  ASSERT_TRUE(m) << why;
  EXPECT_EQ(m->fadeIn, 200);
  EXPECT_EQ(m->fadeOut, 0);
  // The duration is the latest key time over all curves: 900 on the first, 1500 on the second. A
  // fade left out is 0 for a motion.
  EXPECT_EQ(m->duration, 1500);
  ASSERT_EQ(m->curves.size(), 2u);
  EXPECT_EQ(m->curves[1].target, Curve::part_opacity);

  // In turn: two keys at the same time, a time below zero, a curve without keys, an unknown
  // target, and a fade too large for 32 bits, which is refused here where toInt would clamp it.
  for (const char* bad :
       {R"({"curves": [{"id": "P", "keys": [{"time": 5, "value": 0}, {"time": 5, "value": 1}]}]})",
        R"({"curves": [{"id": "P", "keys": [{"time": -1, "value": 0}]}]})",
        R"({"curves": [{"id": "P", "keys": []}]})",
        R"({"curves": [{"target": "bone", "id": "P", "keys": [{"time": 0, "value": 0}]}]})",
        R"({"fade_in": 1e12, "curves": []})"})
    EXPECT_FALSE(readMotion(bad, std::strlen(bad), &why)) << bad;
}

TEST(L2dFormats, ExpressionPhysicsAndPose) {
  std::string why;
  const std::string ex =
      R"({"fade_in": 100, "params": [{"id": "A", "val": 2}, {"id": "B", "calc": "multiply"},
                                                         {"id": "C", "val": 0.5, "calc": "set"}]})";
  const auto e = readExpression(ex.data(), ex.size(), &why);
  ASSERT_TRUE(e) << why;
  EXPECT_EQ(e->fadeIn, 100);
  // Expressions and poses fade over 500 ms when the file gives no time, unlike motions. An entry
  // without "calc" adds its value.
  EXPECT_EQ(e->fadeOut, 500);
  ASSERT_EQ(e->params.size(), 3u);
  EXPECT_EQ(e->params[0].calc, ExpressionParam::add);
  EXPECT_EQ(e->params[1].value, 1.0f);  // a factor without a value changes nothing
  EXPECT_EQ(e->params[2].calc, ExpressionParam::set);

  const std::string ph = R"({"pendulums": [{"length": 2, "inputs": [{"id": "X", "weight": 0.5}],
                                            "outputs": [{"id": "H", "kind": "angle"}]}]})";
  const auto p = readPhysics(ph.data(), ph.size(), &why);
  ASSERT_TRUE(p) << why;
  ASSERT_EQ(p->pendulums.size(), 1u);
  EXPECT_EQ(p->pendulums[0].outputs[0].kind, PhysicsIO::angle);
  const std::string bad_ph = R"({"pendulums": [{"length": 0}]})";
  EXPECT_FALSE(readPhysics(bad_ph.data(), bad_ph.size(), &why));

  const std::string po = R"({"groups": [["ARM_A", "ARM_B"], ["X"]]})";
  const auto q = readPose(po.data(), po.size(), &why);
  ASSERT_TRUE(q) << why;
  EXPECT_EQ(q->fadeIn, 500);
  // A group may hold a single part, but it has to be a list: the bare name below is refused.
  EXPECT_EQ(q->groups.size(), 2u);
  const std::string bad_po = R"({"groups": ["ARM_A"]})";
  EXPECT_FALSE(readPose(bad_po.data(), bad_po.size(), &why));
}

enum class Kind { motion, expression, physics, pose };

// The four readers return different types; this cuts each result down to read or refused, so that
// one table can drive them all. The return after the switch serves a value outside the enum.
bool read(Kind kind, const std::string& text, std::string* why) {
  switch (kind) {
    case Kind::motion:
      return readMotion(text.data(), text.size(), why).has_value();
    case Kind::expression:
      return readExpression(text.data(), text.size(), why).has_value();
    case Kind::physics:
      return readPhysics(text.data(), text.size(), why).has_value();
    case Kind::pose:
      return readPose(text.data(), text.size(), why).has_value();
  }
  return false;
}

// Each kind without each member it cannot do without; `member` empty for a
// file that leaves out only members with defaults and is read.
struct MemberCase {
  Kind kind;
  const char* text;
  const char* member;
};
// A member of the wrong type counts as lacking: "curves" as an object, "groups" as a string. An
// empty list counts as present, so a motion without curves and a pose without groups are read. For
// nested entries the reason has to name the inner member, such as the "id" of one output.
const MemberCase kMemberCases[] = {
    {Kind::motion, R"({"fade_in": 100, "fade_out": 100, "loop": 1})", "curves"},
    {Kind::motion, R"({"curves": {"id": "P"}})", "curves"},
    {Kind::motion, R"({"curves": [{"keys": [{"time": 0, "value": 1}]}]})", "id"},
    {Kind::motion, R"({"curves": [{"id": "P"}]})", "keys"},
    {Kind::motion, R"({"curves": [{"id": "P", "keys": {"time": 0, "value": 1}}]})", "keys"},
    {Kind::motion, R"({"curves": [{"id": "P", "keys": [{"value": 1}]}]})", "time"},
    {Kind::motion, R"({"curves": [{"id": "P", "keys": [{"time": 0}]}]})", "value"},
    {Kind::motion, R"({"curves": []})", ""},
    {Kind::motion, R"({"curves": [{"id": "P", "keys": [{"time": 0, "value": 1}]}]})", ""},
    {Kind::expression, R"({"fade_in": 100})", "params"},
    {Kind::expression, R"({"params": [{"calc": "set", "val": 1}]})", "id"},
    {Kind::expression, R"({"params": [{"id": "A"}]})", ""},
    {Kind::physics, R"({})", "pendulums"},
    {Kind::physics, R"({"pendulums": [{"outputs": [{"id": "H"}]}]})", "inputs"},
    {Kind::physics, R"({"pendulums": [{"inputs": [{"id": "X"}]}]})", "outputs"},
    {Kind::physics, R"({"pendulums": [{"inputs": [{"weight": 1}], "outputs": [{"id": "H"}]}]})", "id"},
    {Kind::physics, R"({"pendulums": [{"inputs": [{"id": "X"}], "outputs": [{"kind": "angle"}]}]})", "id"},
    {Kind::physics, R"({"pendulums": [{"inputs": [{"id": "X"}], "outputs": [{"id": "H"}]}]})", ""},
    {Kind::pose, R"({"fade_in": 300})", "groups"},
    {Kind::pose, R"({"groups": "ARM_A"})", "groups"},
    {Kind::pose, R"({"groups": []})", ""},
};

TEST(L2dFormats, KitFilesWithoutAMemberTheirKindNeedsAreRefused) {
  for (const MemberCase& c : kMemberCases) {
    std::string why;
    const bool read_ok = read(c.kind, c.text, &why);
    if (!*c.member) {
      EXPECT_TRUE(read_ok) << c.text << ": " << why;
      continue;
    }
    EXPECT_FALSE(read_ok) << c.text;
    // The quotes are part of the search: a bare id would also be found inside a longer word such
    // as width.
    EXPECT_NE(why.find(std::string("\"") + c.member + "\""), std::string::npos) << c.text << ": " << why;
  }
}

// The kit's loaders answer null, as for bytes that are not JSON, and report
// the file and the member.
TEST(L2dFormats, LoadersNameTheFileAndTheMissingMember) {
  test_support::log_lines_t log;
  // "{}" is good JSON, so each refusal comes from the missing member and not from the parser. Each
  // one has to be logged exactly once.
  EXPECT_EQ(Live2DMotion::loadMotion("{}", 2, "m\\idle.json"), nullptr);
  EXPECT_EQ(framework::L2DExpressionMotion::loadJson("{}", 2, "e\\smile.json"), nullptr);
  EXPECT_EQ(framework::L2DPhysics::load("{}", 2, "a.physics.json"), nullptr);
  EXPECT_EQ(framework::L2DPose::load("{}", 2, "a.pose.json"), nullptr);
  EXPECT_EQ(log.count("live2d: motion m\\idle.json refused: the motion lacks the member \"curves\""), 1u);
  EXPECT_EQ(log.count("live2d: expression e\\smile.json refused: the expression lacks the member \"params\""),
            1u);
  EXPECT_EQ(log.count("live2d: physics a.physics.json refused: the physics lacks the member \"pendulums\""),
            1u);
  EXPECT_EQ(log.count("live2d: pose a.pose.json refused: the pose lacks the member \"groups\""), 1u);
  EXPECT_EQ(Live2DMotion::loadMotion("{}", 2), nullptr);  // bytes without a file name
  EXPECT_EQ(log.count("live2d: motion refused: the motion lacks the member \"curves\""), 1u);
}

}  // namespace formats_test
