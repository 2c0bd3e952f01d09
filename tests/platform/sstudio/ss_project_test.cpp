// The project XML readers (values, defaults, enumerations, refusals of
// damaged files), key lookup by frame and the interpolation curves.
#include "platform/sstudio/ss_project.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace ss_project_test {

std::string pack_xml(const std::string& parts, const std::string& animes,
                     const std::string& settings = "<fps>30</fps><frameCount>10</frameCount>") {
  return "<?xml version=\"1.0\"?><SpriteStudioAnimePack><settings>" + settings +
         "</settings><name>pack</name><Model><partList>" + parts +
         "</partList></Model><cellmapNames><value>map.ssce</value></cellmapNames><animeList>" + animes +
         "</animeList></SpriteStudioAnimePack>";
}

// A parent of -1 makes the part a root; other values are positions in the part list. The extra
// elements go in unescaped after the indices.
std::string part_xml(const std::string& name, int index, int parent, const std::string& extra = "") {
  return "<value><name>" + name + "</name><arrayIndex>" + std::to_string(index) +
         "</arrayIndex><parentIndex>" + std::to_string(parent) + "</parentIndex>" + extra + "</value>";
}

// Gives one animation with a single part animation for "p". With empty settings the element is
// left out altogether, which is what makes an animation fall back to the pack's settings.
std::string anime_xml(const std::string& attributes, const std::string& settings = "") {
  return "<anime><name>a</name>" + settings + "<partAnimes><partAnime><partName>p</partName><attributes>" +
         attributes + "</attributes></partAnime></partAnimes></anime>";
}

// A pack that must load with nothing refused.
SsAnimePack parse_pack(const std::string& xml) {
  // The checks here are EXPECT and not ASSERT because gtest's ASSERT macros need a function
  // returning void. After a failed parse the caller still gets the pack, so tests that index into
  // it check sizes first where a wrong count would matter.
  SsAnimePack pack;
  std::string error, notice;
  EXPECT_TRUE(SsParseAnimePack(xml.data(), xml.size(), pack, &error, &notice)) << error;
  EXPECT_EQ(notice, "");
  return pack;
}

TEST(SsInterpolate, CurvesAtTheMiddle) {
  struct row_t {
    int32_t type;
    float expected;
  };
  // The curve's members are start time, start value, end time and end value. Only the values 4 and
  // 12 enter the Hermite sum below.
  const SsCurve curve{0, 4, 0, 12};
  // Hermite at 0.5: 0.5 * 0 + 0.5 * 10 + 0.125 * (4 - 0) - 0.125 * (12 - 10).
  for (const row_t& r :
       {row_t{SsInterpolationType_none, 0.0f}, row_t{SsInterpolationType_linear, 5.0f},
        row_t{SsInterpolationType_acceleration, 2.5f}, row_t{SsInterpolationType_deceleration, 7.5f},
        row_t{SsInterpolationType_hermite, 5.25f}, row_t{SsInterpolationType_invalid, 0.0f}}) {
    // Halfway from 0 to 10, acceleration gives 10 * 0.5 * 0.5 = 2.5 and deceleration the mirror
    // image, 10 * (1 - 0.25) = 7.5. An invalid type holds the start value, just as none does.
    EXPECT_FLOAT_EQ(SsInterpolate(r.type, curve, 0.5f, 0.0f, 10.0f), r.expected) << "type " << r.type;
  }
}

TEST(SsInterpolate, BezierWithoutOffsetsFollowsLinearTiming) {
  // Key times 10 and 30, all offsets 0: control times 10, 10, 30, 30.
  const SsCurve curve{10, 0, 30, 0};
  // Time and value share the weight w = 3s^2 - 2s^3, so the value follows t although neither is
  // linear in s. At s = 0.25, w is 0.15625: the time is 13.125, which is t = 0.15625, and the
  // value is 15.625. The tolerance leaves room for s being found only approximately.
  for (float t : {0.1f, 0.25f, 0.5f, 0.8f})
    EXPECT_NEAR(SsInterpolate(SsInterpolationType_bezier, curve, t, 0.0f, 100.0f, 10, 30), 100.0f * t, 0.6f)
        << t;
}

TEST(SsInterpolate, BezierValueOffsetsBendTheCurve) {
  // Linear timing (control times at the thirds), value pulled up at the start.
  const SsCurve bent{10 + 20.0f / 3, 30, 30 - 20.0f / 3, 0};
  // The curve's times are absolute frames, while its values are offsets from the key values. Both
  // key values are 0 here, so the whole result comes from the start offset of 30. Evenly spaced
  // control times make time linear in s, hence t = 0.5 means s = 0.5.
  const float v = SsInterpolate(SsInterpolationType_bezier, bent, 0.5f, 0.0f, 0.0f, 10, 30);
  // Bezier of 0, 30, 0, 0 at s = 0.5 is 3 * 0.25 * 0.5 * 30 = 11.25.
  EXPECT_NEAR(v, 11.25f, 0.2f);
}

TEST(SsKeys, AtAndAfterAFrame) {
  // The keys are added in rising time order, the same order in which the reader delivers them.
  SsAttribute a;
  for (int t : {0, 5, 10}) {
    SsKeyframe key;
    key.time = t;
    a.keys.push_back(key);
  }
  struct row_t {
    int frame, at, after;  // -1: none
  };
  // The key at a frame is the last one whose time is not above it; the key after is the first one
  // strictly later. Frame 5 therefore gives 5 and 10, not 5 and 5. Before the first key there is
  // nothing to hold, and past the last key that one keeps holding.
  for (const row_t& r : {row_t{-1, -1, 0}, row_t{0, 0, 5}, row_t{4, 0, 5}, row_t{5, 5, 10}, row_t{9, 5, 10},
                         row_t{10, 10, -1}, row_t{99, 10, -1}}) {
    const SsKeyframe* at = SsKeyAt(a, r.frame);
    const SsKeyframe* after = SsKeyAfter(a, r.frame);
    EXPECT_EQ(at ? at->time : -1, r.at) << "frame " << r.frame;
    EXPECT_EQ(after ? after->time : -1, r.after) << "frame " << r.frame;
  }
  // An attribute without keys gives null, so callers have to test the result before using it.
  EXPECT_EQ(SsKeyAt(SsAttribute{}, 3), nullptr);
}

TEST(SsAnimePackReader, PartsRatesAndEnumerations) {
  // The rates element must be spelled "ineheritRates", as the format has it. The unknown tag XXXX
  // inside it has to be skipped silently, because parse_pack also demands an empty notice.
  const SsAnimePack pack = parse_pack(
      pack_xml(part_xml("root", 0, -1, "<type>null</type><inheritType>self</inheritType>") +
                   part_xml("p", 1, 0,
                            "<type>normal</type><alphaBlendType>sub</alphaBlendType><show>0</"
                            "show><boundsType>invalid</boundsType>"
                            "<ineheritRates><ALPH>0.25</ALPH><HIDE>1</HIDE><XXXX>3</XXXX></ineheritRates>"),
               anime_xml("")));
  // Must stop the test on a wrong count, since parts[1] is read below.
  ASSERT_EQ(pack.parts.size(), 2u);
  EXPECT_EQ(pack.parts[0].type, SsPartType_null);
  EXPECT_EQ(pack.parts[0].inheritType, SsInheritType_self);
  const SsPart& p = pack.parts[1];
  EXPECT_EQ(p.parentIndex, 0);
  EXPECT_EQ(p.alphaBlendType, SsBlendType_sub);
  // A part's blend type and the blend code are separate enumerations, so the mapping between them
  // is checked as well as the parsed name.
  EXPECT_EQ(SsBlendCodeOf(p.alphaBlendType), SsBlend_sub);
  // "invalid" is itself a name in the format and is read as that enumerator, not refused as an
  // unreadable value.
  EXPECT_EQ(p.boundsType, SsBoundsType_invalid);
  EXPECT_EQ(p.show, 0);
  EXPECT_FLOAT_EQ(p.inheritRates[SsAttr_ALPH], 0.25f);
  EXPECT_FLOAT_EQ(p.inheritRates[SsAttr_HIDE], 1.0f);
  // Untouched tags keep their defaults: 0 for the flips and HIDE, else 1.
  EXPECT_FLOAT_EQ(pack.parts[0].inheritRates[SsAttr_HIDE], 0.0f);
  EXPECT_FLOAT_EQ(p.inheritRates[SsAttr_FLPH], 0.0f);
  EXPECT_FLOAT_EQ(p.inheritRates[SsAttr_IFLV], 0.0f);
  EXPECT_FLOAT_EQ(p.inheritRates[SsAttr_POSX], 1.0f);
  EXPECT_EQ(pack.cellmapNames, std::vector<std::string>{"map.ssce"});
  // An animation without settings takes the pack's.
  EXPECT_FALSE(pack.animations[0].hasSettings);
  // The 10 comes from the default settings in pack_xml. The settings are filled in even though
  // hasSettings stays false, so that flag is the only sign of where they came from.
  EXPECT_EQ(pack.animations[0].settings.frameCount, 10);
}

TEST(SsAnimePackReader, KeyValuesOfEveryForm) {
  // Besides the values, this pins what passes without a notice: an attribute tag nobody knows, the
  // blend type "odd" and a corner with a single number.
  const SsAnimePack pack = parse_pack(pack_xml(
      part_xml("p", 0, -1),
      anime_xml(R"(<attribute tag="POSX"><key time="8" ipType="linear"><value>3.5</value></key>
                   <key time="2" ipType="bezier"><curve>1 2 -3 4</curve><value>-1</value></key></attribute>
                 <attribute tag="HIDE"><key time="0"><value>1</value></key></attribute>
                 <attribute tag="CELL"><key time="0"><value><mapId>2</mapId><name>hand</name></value></key></attribute>
                 <attribute tag="VCOL"><key time="0" ipType="linear"><value><target>vertex</target><blendType>mul</blendType>
                   <LT><rgba>ff336699</rgba><rate>1</rate></LT><RT><rgba>4278190335</rgba><rate>0.5</rate></RT>
                   <LB><rgba>0x80FFFFFF</rgba><rate>0</rate></LB><RB><rgba>0</rgba><rate>1</rate></RB></value></key>
                   <key time="4"><value><target>whole</target><blendType>odd</blendType><color><rgba>FF00FF00</rgba><rate>0.5</rate></color></value></key></attribute>
                 <attribute tag="VERT"><key time="0"><value><LT>1 -2</LT><RT><value>3</value><value>4</value></RT><LB>0 0</LB><RB>5</RB></value></key></attribute>
                 <attribute tag="ZZZZ"><key time="0"><value>1</value></key></attribute>)",
                "<settings><fps>12</fps><frameCount>3</frameCount><sortMode>z</sortMode></settings>")));
  const SsAnimation& anime = pack.animations[0];
  // The animation's own fps of 12 wins over the 30 that pack_xml puts in the pack's settings.
  EXPECT_TRUE(anime.hasSettings);
  EXPECT_FLOAT_EQ(anime.settings.fps, 12);
  EXPECT_EQ(anime.settings.sortMode, SsSortMode_z);
  const auto& attrs = anime.partAnimes[0].attributes;
  // The unknown ZZZZ is counted too: attributes keep the file's order and none is dropped, which
  // the fixed indices below depend on.
  ASSERT_EQ(attrs.size(), 6u);

  // Keys come out in time order whatever the file's order.
  ASSERT_EQ(attrs[0].kind, SsAttr_POSX);
  // The file has the key for frame 8 before the one for frame 2, so index 0 must now be the second
  // one written.
  ASSERT_EQ(attrs[0].keys.size(), 2u);
  EXPECT_EQ(attrs[0].keys[0].time, 2);
  EXPECT_EQ(attrs[0].keys[0].ipType, SsInterpolationType_bezier);
  EXPECT_FLOAT_EQ(attrs[0].keys[0].number, -1);
  // "1 2 -3 4" fills start time, start value, end time and end value in that order, so the third
  // number lands here.
  EXPECT_FLOAT_EQ(attrs[0].keys[0].curve.endTime, -3);
  EXPECT_FLOAT_EQ(attrs[0].keys[0].curve.endValue, 4);
  EXPECT_FLOAT_EQ(attrs[0].keys[1].number, 3.5);

  EXPECT_FLOAT_EQ(attrs[1].keys[0].number, 1);
  // A CELL value is a structure, so it goes into the key's cell member, while single numbers and
  // flags such as HIDE go into number.
  EXPECT_EQ(attrs[2].keys[0].cell.mapId, 2);
  EXPECT_EQ(attrs[2].keys[0].cell.name, "hand");

  const SsColorBlendValue& v = attrs[3].keys[0].color;
  // The target "vertex" selects four separate colours. LT, RT and LB are found at indices 0, 1 and
  // 2, the same corner order the vertex offsets use.
  EXPECT_TRUE(v.per_vertex);
  EXPECT_EQ(v.blend_code, SsBlend_mul);
  // Colours are written as alpha, red, green, blue: ff336699 has alpha ff, red 33, green 66 and
  // blue 99, each divided by 255.
  EXPECT_FLOAT_EQ(v.colors[0].r, 0x33 / 255.0f);
  EXPECT_FLOAT_EQ(v.colors[0].b, 0x99 / 255.0f);
  // These ten digits have to be taken as decimal; read as hexadecimal they would not fit into 32
  // bits.
  EXPECT_FLOAT_EQ(v.colors[1].a, 1.0f);  // 4278190335 = 0xFF0000FF
  EXPECT_FLOAT_EQ(v.colors[1].b, 1.0f);
  EXPECT_FLOAT_EQ(v.colors[1].r, 0.0f);
  EXPECT_FLOAT_EQ(v.colors[1].rate, 0.5f);
  EXPECT_FLOAT_EQ(v.colors[2].a, 0x80 / 255.0f);
  const SsColorBlendValue& whole = attrs[3].keys[1].color;
  EXPECT_FALSE(whole.per_vertex);
  // An unknown blend name turns into SsBlend_none and the key is kept.
  EXPECT_EQ(whole.blend_code, SsBlend_none);
  // The last corner is checked because a reader that filled only the first would leave it at its
  // default.
  EXPECT_FLOAT_EQ(whole.colors[3].g, 1.0f);  // one colour for every corner

  // A corner may be written as text with two numbers (LT) or as two value elements (RT). RB has
  // just "5", so its second coordinate stays 0.
  const SsVertexOffsets& o = attrs[4].keys[0].vertices;
  EXPECT_FLOAT_EQ(o[0][0], 1);
  EXPECT_FLOAT_EQ(o[0][1], -2);
  EXPECT_FLOAT_EQ(o[1][0], 3);
  EXPECT_FLOAT_EQ(o[1][1], 4);
  EXPECT_FLOAT_EQ(o[3][0], 5);
  EXPECT_FLOAT_EQ(o[3][1], 0);
  // The attribute survives with kind unknown, so code walking the list must be ready to meet that
  // kind.
  EXPECT_EQ(attrs[5].kind, SsAttr_unknown);
}

TEST(SsAnimePackReader, RefusesDamagedAndUnplayableFiles) {
  // A valid root and child, so that each case built on them can fail only for the fault in its
  // name.
  const std::string good_parts = part_xml("a", 0, -1) + part_xml("b", 1, 0);
  // Only -1 marks a root, so -3 is refused just like index 7 in a list of two parts. The cycles
  // would make a walk up the parents endless, and a part that is its own parent is the shortest
  // one. The 120 bytes of the truncated case end inside the closing tag of the pack's name.
  // Dropping 21 bytes removes the XML declaration, which leaves a complete pack nested under a
  // foreign root.
  const std::map<std::string, std::string> cases = {
      {"parent out of range", pack_xml(part_xml("a", 0, -1) + part_xml("b", 1, 7), anime_xml(""))},
      {"negative parent", pack_xml(part_xml("a", 0, -3), anime_xml(""))},
      {"parent cycle", pack_xml(part_xml("a", 0, 1) + part_xml("b", 1, 0), anime_xml(""))},
      {"own parent", pack_xml(part_xml("a", 0, 0), anime_xml(""))},
      {"fps 0", pack_xml(good_parts, anime_xml(""), "<fps>0</fps><frameCount>1</frameCount>")},
      {"fps negative", pack_xml(good_parts, anime_xml(""), "<fps>-5</fps><frameCount>1</frameCount>")},
      {"fps not a number", pack_xml(good_parts, anime_xml(""), "<fps>nan</fps><frameCount>1</frameCount>")},
      {"negative frameCount",
       pack_xml(good_parts, anime_xml("", "<settings><fps>30</fps><frameCount>-1</frameCount></settings>"))},
      {"animation fps 0", pack_xml(good_parts, anime_xml("", "<settings><fps>0</fps></settings>"))},
      {"truncated", pack_xml(good_parts, anime_xml("")).substr(0, 120)},
      {"other root", "<SpriteStudioCellMap/>"},
      {"other root, pack inside", "<Pack>" + pack_xml(good_parts, anime_xml("")).substr(21) + "</Pack>"},
      {"fps with text after it",
       pack_xml(good_parts, anime_xml(""), "<fps>30abc</fps><frameCount>1</frameCount>")},
      {"empty", ""},
  };
  // The notice argument is left out here, so the refusal and its reason must not depend on the
  // caller asking for notices.
  for (const auto& [name, xml] : cases) {
    SsAnimePack pack;
    std::string error;
    EXPECT_FALSE(SsParseAnimePack(xml.data(), xml.size(), pack, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
  // A value refused on the way is named with the reason for the file's.
  const std::string xml = cases.at("fps with text after it");
  // "30abc" is refused first and fps falls back to its default, which is not above 0; only that
  // makes the file fail. The message has to carry both facts, otherwise the reader would look for
  // a zero the file does not contain.
  SsAnimePack pack;
  std::string error;
  ASSERT_FALSE(SsParseAnimePack(xml.data(), xml.size(), pack, &error));
  EXPECT_EQ(
      error,
      "anime pack \"pack\": fps is not above 0; 1 value refused (default used): line 1, fps \"30abc\": text "
      "after the number");
}

TEST(SsReaders, AFileUnderAnotherRootIsRefusedAndNamed) {
  const std::string xml = "<?xml version=\"1.0\"?><SpriteStudioCellMap><name>m</name></SpriteStudioCellMap>";
  SsProject project;
  SsAnimePack pack;
  SsCellMap map;
  std::string error;
  // The same error string goes through both failing calls. The exact comparisons show that each
  // refusal replaces the earlier text and does not append to it.
  EXPECT_FALSE(SsParseProject(xml.data(), xml.size(), project, &error));
  EXPECT_EQ(error, "the root element SpriteStudioCellMap is not SpriteStudioProject");
  EXPECT_FALSE(SsParseAnimePack(xml.data(), xml.size(), pack, &error));
  EXPECT_EQ(error, "the root element SpriteStudioCellMap is not SpriteStudioAnimePack");
  // The bytes are a valid cell map, which proves that the two refusals were about the root's name
  // alone. A map with only a name is enough to load.
  EXPECT_TRUE(SsParseCellMap(xml.data(), xml.size(), map, &error));
}

// Values that cannot be read are left at their defaults, and the file says
// so in one line naming the first.
TEST(SsReaders, RefusedValuesFallBackAndAreNamedOncePerFile) {
  struct row_t {
    const char* name;
    std::string xml;  // a pack or a cell map
    // Gets both results although only one was parsed for the row; each function reads just the one
    // its XML fills.
    std::function<float(const SsAnimePack&, const SsCellMap&)> value;
    // The default that must remain: 0 in each row but the inherit rate, where ALPH starts at 1.
    float expected;
    // Only a part of the full notice, searched for as a substring, so most rows need not state the
    // line.
    std::string notice;
  };
  const std::string parts = part_xml("p", 0, -1);
  // Makes the given key the only one of the only attribute, which is exactly where first_key
  // looks.
  auto key_of = [](const std::string& tag, const std::string& key) {
    return pack_xml(part_xml("p", 0, -1),
                    anime_xml("<attribute tag=\"" + tag + "\">" + key + "</attribute>"));
  };
  // Uses at() so that a key missing from the result throws and fails the test instead of reading
  // out of bounds. The rows below capture this lambda by reference, so it has to be declared
  // before them and outlive them.
  auto first_key = [](const SsAnimePack& p, const SsCellMap&) -> const SsKeyframe& {
    return p.animations.at(0).partAnimes.at(0).attributes.at(0).keys.at(0);
  };
  auto cells = [](const std::string& inside) {
    return "<SpriteStudioCellMap><name>m</name>" + inside + "</SpriteStudioCellMap>";
  };
  // 1e39 fits a double but not a float, whose largest value is about 3.4e38, while 1e999 overflows
  // even the double; both must be refused and not become infinity. A list is refused as a whole:
  // "64 32 16" leaves the width at 0 although 64 could be read. Quoted text is cut after 40
  // characters, here "1 " and 38 of the 100 letters, followed by three dots.
  const row_t rows[] = {
      {"integer with text after it",
       pack_xml(parts, anime_xml(""), "<fps>30</fps><frameCount>30abc</frameCount>"),
       [](const SsAnimePack& p, const SsCellMap&) { return float(p.settings.frameCount); }, 0,
       "line 1, frameCount \"30abc\": text after the number"},
      {"integer out of range",
       pack_xml(parts, anime_xml(""), "<fps>30</fps><frameCount>99999999999</frameCount>"),
       [](const SsAnimePack& p, const SsCellMap&) { return float(p.settings.frameCount); }, 0,
       "frameCount \"99999999999\": out of range"},
      {"integer with a fraction",
       pack_xml(part_xml("p", 0, -1) + "<value><name>q</name><arrayIndex>1.5</arrayIndex></value>",
                anime_xml("")),
       [](const SsAnimePack& p, const SsCellMap&) { return float(p.parts.at(1).arrayIndex); }, 0,
       "arrayIndex \"1.5\": not a whole number"},
      {"key time with text after it", key_of("POSX", "<key time=\"12abc\"><value>3</value></key>"),
       [&](const SsAnimePack& p, const SsCellMap& m) { return float(first_key(p, m).time); }, 0,
       "key time \"12abc\": text after the number"},
      {"number with a unit", key_of("POSX", "<key time=\"0\"><value>3.5px</value></key>"),
       [&](const SsAnimePack& p, const SsCellMap& m) { return first_key(p, m).number; }, 0,
       "value \"3.5px\": text after the number"},
      {"number out of range", key_of("POSX", "<key time=\"0\"><value>1e39</value></key>"),
       [&](const SsAnimePack& p, const SsCellMap& m) { return first_key(p, m).number; }, 0,
       "value \"1e39\": out of range"},
      {"number overflowing a double", key_of("ROTZ", "<key time=\"0\"><value>1e999</value></key>"),
       [&](const SsAnimePack& p, const SsCellMap& m) { return first_key(p, m).number; }, 0,
       "value \"1e999\": out of range"},
      {"not a number", key_of("POSX", "<key time=\"0\"><value>abc</value></key>"),
       [&](const SsAnimePack& p, const SsCellMap& m) { return first_key(p, m).number; }, 0,
       "value \"abc\": not a number"},
      {"flag that is no number", key_of("HIDE", "<key time=\"0\"><value>yes</value></key>"),
       [&](const SsAnimePack& p, const SsCellMap& m) { return first_key(p, m).number; }, 0,
       "value \"yes\": not a number"},
      {"curve with a fifth number",
       key_of("POSX", "<key time=\"0\"><curve>1 2 3 4 5</curve><value>1</value></key>"),
       [&](const SsAnimePack& p, const SsCellMap& m) { return first_key(p, m).curve.endValue; }, 0,
       "curve \"1 2 3 4 5\": text after the number"},
      {"colour with a stray letter",
       key_of(
           "VCOL",
           "<key time=\"0\"><value><target>whole</target><color><rgba>ff3366zz</rgba></color></value></key>"),
       [&](const SsAnimePack& p, const SsCellMap& m) { return first_key(p, m).color.colors[0].a; }, 0,
       "rgba \"ff3366zz\": text after the number"},
      {"colour of nine digits",
       key_of("VCOL",
              "<key "
              "time=\"0\"><value><target>whole</target><color><rgba>1ffffffff</rgba></color></value></key>"),
       [&](const SsAnimePack& p, const SsCellMap& m) { return first_key(p, m).color.colors[0].a; }, 0,
       "rgba \"1ffffffff\": out of range"},
      {"inherit rate with text after it",
       pack_xml(part_xml("p", 0, -1, "<ineheritRates><ALPH>0.5x</ALPH></ineheritRates>"), anime_xml("")),
       [](const SsAnimePack& p, const SsCellMap&) { return p.parts.at(0).inheritRates[SsAttr_ALPH]; }, 1,
       "ALPH \"0.5x\": text after the number"},
      {"pair with a third number", cells("<pixelSize>64 32 16</pixelSize>"),
       [](const SsAnimePack&, const SsCellMap& m) { return m.pixelWidth; }, 0,
       "pixelSize \"64 32 16\": text after the number"},
      {"pair with a word", cells("<cells><cell><pos>8 abc</pos></cell></cells>"),
       [](const SsAnimePack&, const SsCellMap& m) { return m.cells.at(0).x; }, 0,
       "pos \"8 abc\": text after the number"},
      {"long text is cut", cells("<pixelSize>1 " + std::string(100, 'x') + "</pixelSize>"),
       [](const SsAnimePack&, const SsCellMap& m) { return m.pixelWidth; }, 0,
       ("pixelSize \"1 " + std::string(38, 'x') + "...\": text after the number")},
  };
  for (const row_t& r : rows) {
    // Fresh objects for each row, since the check is that a refused value leaves the initial
    // default in place.
    SsAnimePack pack;
    SsCellMap map;
    std::string error, notice;
    // Tells the two kinds of row apart by the opening root tag, so a cell map row must write it
    // without attributes.
    const bool is_map = r.xml.find("<SpriteStudioCellMap>") != std::string::npos;
    const bool ok = is_map ? SsParseCellMap(r.xml.data(), r.xml.size(), map, &error, &notice)
                           : SsParseAnimePack(r.xml.data(), r.xml.size(), pack, &error, &notice);
    // A refused value must not fail the file. The test stops here otherwise, because the row's
    // function goes on to index into the result.
    ASSERT_TRUE(ok) << r.name << ": " << error;
    EXPECT_FLOAT_EQ(r.value(pack, map), r.expected) << r.name;
    // With a single refusal the notice uses the singular and has no "the first".
    EXPECT_TRUE(notice.starts_with("1 value refused (default used): line ")) << r.name << ": " << notice;
    EXPECT_NE(notice.find(r.notice), std::string::npos) << r.name << ": " << notice;
  }
}

TEST(SsReaders, ManyRefusedValuesMakeOneLineNamingTheFirst) {
  const std::string xml = "<SpriteStudioCellMap>\n<name>m</name>\n<pixelSize>16 16</pixelSize>\n<cells>\n" +
                          std::string("<cell><pos>1x 2</pos><size>3 4y</size></cell>\n") +
                          "<cell><pos>5 6</pos><pivot>0 -0.5z</pivot><rotated>1</rotated></cell>\n" +
                          "</cells></SpriteStudioCellMap>";
  SsCellMap map;
  std::string error, notice;
  ASSERT_TRUE(SsParseCellMap(xml.data(), xml.size(), map, &error, &notice)) << error;
  EXPECT_EQ(notice,
            "3 values refused (defaults used), the first: line 5, pos \"1x 2\": text after the number");
  // What could be read is kept.
  EXPECT_FLOAT_EQ(map.pixelWidth, 16);
  // A cell with refused values stays in the list; dropping it would shift the cells after it.
  ASSERT_EQ(map.cells.size(), 2u);
  EXPECT_FLOAT_EQ(map.cells[1].x, 5);
  EXPECT_TRUE(map.cells[1].rotated);
}

TEST(SsReaders, WhatTheAuthoringToolsWriteIsTakenWithoutNotice) {
  // Blanks and line ends around numbers, whole numbers with a zero fraction,
  // decimal and hexadecimal colours, words for flags.
  const SsAnimePack pack = parse_pack(pack_xml(
      part_xml("p", 0, -1,
               "<show>true</show><locked>false</locked><ineheritRates><ALPH> 0.5 </ALPH></ineheritRates>"),
      anime_xml(R"(<attribute tag="POSX"><key time=" 4 "><curve>
                     0 1.5 -2 3e2
                   </curve><value>
                     -12.25
                   </value></key></attribute>
                 <attribute tag="VCOL"><key time="5"><value><target>whole</target>
                   <color><rgba> 4278190335 </rgba><rate>1</rate></color></value></key></attribute>)"),
      "<fps> 24 </fps><frameCount>12.0</frameCount>"));
  EXPECT_FLOAT_EQ(pack.settings.fps, 24);
  // "12.0" counts as whole because its fraction is zero, while "1.5" is refused for an integer in
  // the table above.
  EXPECT_EQ(pack.settings.frameCount, 12);
  // "true" is accepted for a flag and becomes 1, unlike "yes", which the table above expects to be
  // refused.
  EXPECT_EQ(pack.parts[0].show, 1);
  EXPECT_FLOAT_EQ(pack.parts[0].inheritRates[SsAttr_ALPH], 0.5f);
  const SsKeyframe& key = pack.animations[0].partAnimes[0].attributes[0].keys[0];
  EXPECT_EQ(key.time, 4);
  EXPECT_FLOAT_EQ(key.number, -12.25f);
  // The exponent form 3e2 is read as 300, with line breaks around the four numbers.
  EXPECT_FLOAT_EQ(key.curve.endValue, 300);
  EXPECT_FLOAT_EQ(pack.animations[0].partAnimes[0].attributes[1].keys[0].color.colors[0].a, 1);
}

TEST(SsCellMapReader, CellsAndTextureSettings) {
  const std::string xml = R"(<SpriteStudioCellMap><name>body</name><imagePath>img/body.png</imagePath>
    <pixelSize>64 32</pixelSize><overrideTexSettings>1</overrideTexSettings><wrapMode>mirror</wrapMode>
    <filterMode>nearest</filterMode><cells><cell><name>hand</name><pos>8 4</pos><size>16 12</size>
    <pivot>0.25 -0.5</pivot><rotated>1</rotated></cell></cells></SpriteStudioCellMap>)";
  // The text has no XML declaration, so the reader must accept a file that starts directly with
  // the root element.
  SsCellMap map;
  std::string error, notice;
  ASSERT_TRUE(SsParseCellMap(xml.data(), xml.size(), map, &error, &notice)) << error;
  EXPECT_EQ(notice, "");
  // The path is kept as the file has it; no folder is put in front at this stage.
  EXPECT_EQ(map.imagePath, "img/body.png");
  EXPECT_FLOAT_EQ(map.pixelWidth, 64);
  EXPECT_TRUE(map.overrideTexSettings);
  EXPECT_EQ(map.wrapMode, SsTexWrapMode_mirror);
  EXPECT_EQ(map.filterMode, SsTexFilterMode_nearest);
  ASSERT_EQ(map.cells.size(), 1u);
  // Each pair is split in order: pos into x and y, size into width and height, pivot into its X
  // and Y. The checks take members from both halves, so swapped halves would show up.
  const SsCell& c = map.cells[0];
  EXPECT_FLOAT_EQ(c.x, 8);
  EXPECT_FLOAT_EQ(c.height, 12);
  EXPECT_FLOAT_EQ(c.pivotY, -0.5f);
  EXPECT_TRUE(c.rotated);
}

TEST(SsLoadProject, ReadsListedFilesFromTheirBaseFolders) {
  // Stands in for the disk, keyed by full path. The loader has to join the project's folder, the
  // base directory and the listed name with backslashes: "d", "anim" and "p.ssae" must give
  // exactly "d\anim\p.ssae", or the lookup fails.
  std::map<std::string, std::string> files = {
      {"d\\proj.sspj", R"(<SpriteStudioProject><settings><animeBaseDirectory>anim</animeBaseDirectory>
        <cellMapBaseDirectory>maps</cellMapBaseDirectory><imageBaseDirectory>img</imageBaseDirectory></settings>
        <cellmapNames><value>m.ssce</value></cellmapNames><animepackNames><value>p.ssae</value></animepackNames>
        </SpriteStudioProject>)"},
      {"d\\anim\\p.ssae", pack_xml(part_xml("p", 0, -1), anime_xml(""))},
      {"d\\maps\\m.ssce", "<SpriteStudioCellMap><name>m</name></SpriteStudioCellMap>"},
  };
  // Captures the map by reference, so the later removal and replacement of a file are seen by the
  // next load. Returning false means the file could not be read.
  auto reader = [&files](const std::string& path, std::string& bytes) {
    auto it = files.find(path);
    if (it == files.end()) return false;
    bytes = it->second;
    return true;
  };
  std::string error;
  auto project = SsLoadProject("d\\proj.sspj", reader, &error);
  // Failure is reported by a null project, so this has to stop the test before the pointer is
  // used.
  ASSERT_NE(project, nullptr) << error;
  EXPECT_EQ(project->path, "d\\proj.sspj");
  EXPECT_EQ(project->settings.imageBaseDirectory, "img");
  ASSERT_EQ(project->animePacks.size(), 1u);
  ASSERT_EQ(project->cellMaps.size(), 1u);
  // The name stays as the project lists it, without the base folder.
  EXPECT_EQ(project->cellMaps[0].fileName, "m.ssce");

  // One listed file that cannot be read fails the whole project, and the error has to name it.
  files.erase("d\\maps\\m.ssce");
  EXPECT_EQ(SsLoadProject("d\\proj.sspj", reader, &error), nullptr);
  EXPECT_NE(error.find("m.ssce"), std::string::npos);
  // The root element is never closed. A file that is present but damaged must fail the load as
  // well, not leave a project with one map fewer.
  files["d\\maps\\m.ssce"] = "<SpriteStudioCellMap><name>m</name>";
  EXPECT_EQ(SsLoadProject("d\\proj.sspj", reader, &error), nullptr);
}

}  // namespace ss_project_test
