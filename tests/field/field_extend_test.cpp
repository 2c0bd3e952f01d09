// Environment files of fields: defaults, each directive, the error lines, and
// the loader over a file.
#include "field/field_extend.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "field_test_support.h"
#include "plib/registry.h"
#include "support/scoped_home.h"

namespace field_extend_test {

using field_test::field_t;
using field_test::sjis;

// Degrees to radians, pi / 180. Directives give angles in degrees while the record holds radians,
// so expected angles are scaled by this.
constexpr float kDegree = 0.017453292f;

// Angles are in radians: pitch runs from 20 to 40 degrees, yaw ends at one full turn, and the
// field of view is pi / 16, or 11.25 degrees.
TEST(FieldEnvironmentDefaults, EveryFieldStartsAtItsDefault) {
  scoped_home_t home;
  const SFieldEnvironment e;
  EXPECT_EQ(e.bg_color, 0u);
  EXPECT_EQ(e.sky_extent_x, 1000.0f);
  EXPECT_EQ(e.sky_repeat, 9.0f);
  EXPECT_EQ(e.camera_min.x, -FLT_MAX);
  EXPECT_EQ(e.camera_max.z, FLT_MAX);
  EXPECT_FLOAT_EQ(e.camera_max.yaw, 6.2831855f);
  EXPECT_FLOAT_EQ(e.camera_min.pitch, 0.34906584f);
  EXPECT_FLOAT_EQ(e.camera_max.pitch, 0.69813168f);
  EXPECT_EQ(e.camera_min.distance, 80.0f);
  EXPECT_EQ(e.camera_max.distance, 240.0f);
  EXPECT_EQ(e.camera.distance, 80.0f);
  EXPECT_FLOAT_EQ(e.perspective.fov, 0.19634955f);
  EXPECT_FLOAT_EQ(e.perspective.aspect, 1280.0f / 720.0f);
  EXPECT_EQ(e.perspective.far_plane, 2000.0f);
  EXPECT_EQ(e.light_switch[0], 0);
  // Light 0 is already filled in as a directional light while its switch is off; light 1 keeps
  // type 0, which is no Direct3D light type.
  EXPECT_EQ(e.lights[0].Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(e.lights[0].Diffuse.r, 0.7f);
  EXPECT_EQ(e.lights[1].Type, 0);
  EXPECT_EQ(e.ambient, 0xFF000000u);
  EXPECT_EQ(e.shadow3, 0.1f);
  EXPECT_EQ(e.brightness, 1.0f);
}

// Each row is one text and a check of the record it produces. The lambdas capture nothing, which
// is what lets them convert to the plain function pointers of the table.
TEST(FieldExtend, DirectivesChangeOnlyWhatTheyName) {
  scoped_home_t home;
  const struct {
    const char* text;
    void (*check)(const SFieldEnvironment&);
  } cases[] = {
      {"@specular",
       [](const SFieldEnvironment& e) {
         // A second default record supplies the values that fields not named by the directive must
         // still hold.
         const SFieldEnvironment d;
         EXPECT_EQ(e.specular, 1);
         EXPECT_EQ(e.fog, d.fog);
         EXPECT_EQ(e.camera.distance, d.camera.distance);
         EXPECT_EQ(e.light_switch[0], 0);
       }},
      {"@camera_axis 350 10",
       [](const SFieldEnvironment& e) {
         EXPECT_FLOAT_EQ(e.camera_min.yaw, 350 * kDegree);
         // A maximum below the minimum means the range crosses zero, so it is raised by a turn:
         // 350 to 10 becomes 350 to 370 degrees, a range of 20.
         EXPECT_FLOAT_EQ(e.camera_max.yaw, 10 * kDegree + 6.2831855f);
       }},
      {"@camera_axis 1e30 0",
       [](const SFieldEnvironment& e) {
         // Far beyond one turn: wrapped in one step, never below the minimum.
         EXPECT_GE(e.camera_max.yaw, e.camera_min.yaw);
       }},
      {"@perspective 45 2 3000",
       [](const SFieldEnvironment& e) {
         EXPECT_FLOAT_EQ(e.perspective.fov, 45 * kDegree);
         // With three numbers the aspect comes from the configured screen size; a fourth number,
         // like the 1.5 two rows down, takes its place.
         EXPECT_FLOAT_EQ(e.perspective.aspect, 800.0f / 600.0f);  // the settings at parse time
         EXPECT_EQ(e.perspective.far_plane, 3000.0f);
       }},
      {"@perspective 45 2 3000 @specular", [](const SFieldEnvironment& e) { EXPECT_EQ(e.specular, 1); }},
      {"@perspective 45 2 3000 1.5",
       [](const SFieldEnvironment& e) { EXPECT_EQ(e.perspective.aspect, 1.5f); }},
      {"@bg_color 1 2 3 @bg_image sky.png 2 3",
       [](const SFieldEnvironment& e) {
         // The components pack as red, green, blue under an opaque alpha. Only the low eight bits
         // of each count: in the next row 257 gives 01 and -1 gives FF. An image with no colour
         // directive yields white, but one that follows a colour leaves that colour alone.
         EXPECT_EQ(e.bg_color, 0xFF010203u);
         EXPECT_EQ(e.bg_image, "sky.png");
         EXPECT_EQ(e.bg_image_value2, 3.0f);
       }},
      {"@bg_image sky.png 2 3 @bg_color 257 -1 0",
       [](const SFieldEnvironment& e) { EXPECT_EQ(e.bg_color, 0xFF01FF00u); }},
      {"@bg_image sky.png 2 3", [](const SFieldEnvironment& e) { EXPECT_EQ(e.bg_color, 0xFFFFFFFFu); }},
      {"@bg_form LANDSCAPE 0.5",
       [](const SFieldEnvironment& e) {
         // The name is in capitals here and in small letters in the next row; both are accepted.
         EXPECT_EQ(e.bg_form, 3);
         EXPECT_EQ(e.bg_form_value, 0.5f);
       }},
      {"@bg_form pipe", [](const SFieldEnvironment& e) { EXPECT_EQ(e.bg_form, 1); }},
      {"@sky clouds.png 0.1 -0.2",
       [](const SFieldEnvironment& e) {
         EXPECT_EQ(e.sky, "clouds.png");
         EXPECT_EQ(e.sky_scroll_v, -0.2f);
       }},
      {"@glare",
       [](const SFieldEnvironment& e) {
         // A bare directive still fills in all five values. When numbers are given their order is
         // b, c, a, then the two counts, as the rows below show.
         EXPECT_EQ(e.glare_count1, 4);
         EXPECT_EQ(e.glare_count2, 2);
         EXPECT_FLOAT_EQ(e.glare_a, 0.06f);
         EXPECT_FLOAT_EQ(e.glare_b, 0.3f);
         EXPECT_EQ(e.glare_c, 0.0f);
       }},
      {"@glare 0.5",
       [](const SFieldEnvironment& e) {
         // A single number replaces b alone; the rest stay at the values of the bare directive.
         EXPECT_EQ(e.glare_count1, 4);
         EXPECT_FLOAT_EQ(e.glare_a, 0.06f);
         EXPECT_FLOAT_EQ(e.glare_b, 0.5f);
       }},
      {"@glare 0.5 0.1 0.2 8 9",
       [](const SFieldEnvironment& e) {
         EXPECT_EQ(e.glare_count2, 9);
         EXPECT_FLOAT_EQ(e.glare_c, 0.1f);
         EXPECT_FLOAT_EQ(e.glare_a, 0.2f);
       }},
      {"@shadowmap @specular",
       [](const SFieldEnvironment& e) {
         // Both numbers are optional, and the directive that follows must not be swallowed as an
         // argument.
         EXPECT_FLOAT_EQ(e.shadowmap1, 0.7f);
         EXPECT_FLOAT_EQ(e.shadowmap2, 0.01f);
         EXPECT_EQ(e.specular, 1);
       }},
      {"@shadowmap 0.5",
       [](const SFieldEnvironment& e) {
         EXPECT_FLOAT_EQ(e.shadowmap1, 0.5f);
         EXPECT_FLOAT_EQ(e.shadowmap2, 0.01f);
       }},
      {"@shadow 1 2",
       [](const SFieldEnvironment& e) {
         EXPECT_EQ(e.shadow2, 2.0f);
         // The third number was left out, so the default 0.1 stays.
         EXPECT_FLOAT_EQ(e.shadow3, 0.1f);
       }},
      {"@title name 1 2 3 4 5 6 7 8 9 10 11 extra @specular",
       [](const SFieldEnvironment& e) { EXPECT_EQ(e.specular, 1); }},
      {"@camera 1 2 3 90 45 100",
       [](const SFieldEnvironment& e) {
         EXPECT_EQ(e.camera.y, 2.0f);
         // The camera's yaw is converted to radians, whereas the pitch speed in the next row keeps
         // its 5 unscaled.
         EXPECT_FLOAT_EQ(e.camera.yaw, 90 * kDegree);
         EXPECT_EQ(e.camera.distance, 100.0f);
       }},
      {"@camera_speed 1 2 3 4 5 6",
       [](const SFieldEnvironment& e) { EXPECT_EQ(e.camera_speed.pitch, 5.0f); }},
      {"@camera_pos -1 -2 -3 1 2 3 @camera_zoom 10 20 @camera_angle 10 80 @camera_offset 0 5 0",
       [](const SFieldEnvironment& e) {
         // The six numbers are the minimum corner followed by the maximum corner, so z takes the
         // third and sixth.
         EXPECT_EQ(e.camera_min.z, -3.0f);
         EXPECT_EQ(e.camera_max.distance, 20.0f);
         EXPECT_FLOAT_EQ(e.camera_max.pitch, 80 * kDegree);
         EXPECT_EQ(e.camera_offset.y, 5.0f);
       }},
      {"@light 255 0 51 0 90",
       [](const SFieldEnvironment& e) {
         EXPECT_EQ(e.light_switch[0], 1);
         EXPECT_EQ(e.lights[0].Diffuse.r, 1.0f);
         EXPECT_FLOAT_EQ(e.lights[0].Specular.b, 0.2f);
         // Colour components are divided by 255 (51 gives 0.2) and shared by diffuse and specular;
         // ambient gets a tenth of them, alpha included.
         EXPECT_FLOAT_EQ(e.lights[0].Ambient.r, 0.1f);
         EXPECT_FLOAT_EQ(e.lights[0].Ambient.a, 0.1f);
         // Angles 0 and 90 point along +y, and 90 and 0 in the next row along +z. The tolerance
         // absorbs rounding in the trigonometry.
         EXPECT_NEAR(e.lights[0].Direction.y, 1.0f, 1e-6f);
       }},
      {"@light_dir 90 0 @light_ambient 0 255 0",
       [](const SFieldEnvironment& e) {
         // Setting a direction or an ambient colour does not switch the light on, unlike @light
         // itself.
         EXPECT_EQ(e.light_switch[0], 0);
         EXPECT_NEAR(e.lights[0].Direction.z, 1.0f, 1e-6f);
         EXPECT_EQ(e.lights[0].Ambient.g, 1.0f);
       }},
      {"@ambient 16 32 48 @fog 10 20 1 2 3",
       [](const SFieldEnvironment& e) {
         EXPECT_EQ(e.ambient, 0xFF102030u);
         EXPECT_EQ(e.fog, 1);
         EXPECT_EQ(e.fog_color, 0xFF010203u);
         EXPECT_EQ(e.fog_end, 20.0f);
       }},
  };
  // Written before any parsing, because @perspective without an aspect reads these; 800 x 600 also
  // differs from the default 1280 x 720 ratio, so a stale default would show.
  WriteRegistryDword(800, "main", "ScreenWidth");
  WriteRegistryDword(600, "main", "ScreenHeight");
  for (const auto& c : cases) {
    // A fresh field for each row keeps one row's directives from leaking into the next.
    field_t f;
    EXPECT_TRUE(f.parse(c.text)) << c.text;
    EXPECT_TRUE(f.lines.empty()) << c.text;
    c.check(f.environment);
  }
}

// Every row must fail with exactly one line, which carries the line number, the message of the
// directive and the offending token.
TEST(FieldExtend, ErrorsNameTheLineAndKeepWhatWasRead) {
  scoped_home_t home;
  const std::string prefix = "CFieldExtend: error: file(*): line(";
  const struct {
    const char* text;
    int line;
    // The message ends in the token that was refused, or in "null" when the text ran out first, as
    // when @camera gets five of its six numbers. A number needs a leading digit, so .5 is refused,
    // and so are inf and nan. -1e39 exceeds the range of a float, and there the token named is the
    // following 0.
    std::string message;
  } cases[] = {
      {"@blend alpha", 1, "拡張データの記述が間違ってます。@blend"},
      {"@specular\nflat", 2, "拡張データの記述が間違ってます。flat"},
      {"@title name 1 2 3 4 5", 1, "タイトルの指定が間違ってます。null"},
      {"@title @x", 1, "タイトルの指定が間違ってます。@x"},
      {"@title t 1 2 3 4 5 6 7 x", 1, "タイトルの指定が間違ってます。x"},
      {"@bg_image a 1", 1, "バックグラウンド画像の指定が間違ってます。null"},
      {"@bg_color 1 2 x", 1, "バックグラウンド色の指定が間違ってます。x"},
      {"@bg_form round", 1, "バックグラウンド形状の指定が間違ってます。round"},
      {"@sky @fog", 1, "空の指定が間違ってます。@fog"},
      {"@camera 1 2 3 4 5", 1, "カメラの指定が間違ってます。null"},
      {"@camera_pos 1 2 3 4 5 a", 1, "カメラ位置範囲の指定が間違ってます。a"},
      {"@camera_axis 0 inf", 1, "カメラ方角範囲の指定が間違ってます。inf"},
      {"@camera_axis nan 10", 1, "カメラ方角範囲の指定が間違ってます。nan"},
      {"@camera_axis -1e39 0", 1, "カメラ方角範囲の指定が間違ってます。0"},
      {"@camera_angle 1", 1, "カメラ仰角範囲の指定が間違ってます。null"},
      {"@camera_zoom a b", 1, "カメラズーム範囲の指定が間違ってます。a"},
      {"@camera_speed 1", 1, "カメラ速度の指定が間違ってます。null"},
      {"@camera_offset 1 2", 1, "カメラオフセットの指定が間違ってます。null"},
      {"@perspective 1 2 3 x", 1, "パースの指定が間違ってます。x"},
      {"@light 1 2 3 4", 1, "ライトの指定が間違ってます。null"},
      {"@light_diffuse 1 .5 1", 1, "ライトのディフューズの指定が間違ってます。.5"},
      {"@light_specular 1", 1, "ライトのスペキュラの指定が間違ってます。null"},
      {"@light_ambient x", 1, "ライトのアンビエントの指定が間違ってます。x"},
      {"@light_dir 1", 1, "ライトの方向の指定が間違ってます。null"},
      {"@ambient 1 2", 1, "アンビエントの指定が間違ってます。null"},
      {"@fog 1 2 3 4", 1, "フォグの指定が間違ってます。null"},
      {"@shadow 1 2 z", 1, "影の指定が間違ってます。z"},
      {"@shadowmap 0.5 word", 1, "拡張データの記述が間違ってます。word"},
      {"@glare 0.3 0.1 0.06 x", 1, "グレアの指定が間違ってます。x"},
  };
  for (const auto& c : cases) {
    field_t f;
    EXPECT_FALSE(f.parse(c.text)) << c.text;
    // An assertion that ends the test, since the next check indexes the first line.
    ASSERT_EQ(f.lines.size(), 1u) << c.text;
    // The table is written in UTF-8 while the parser reports in Shift-JIS, so the message is
    // converted before comparing.
    EXPECT_EQ(f.lines[0], prefix + std::to_string(c.line) + "): " + sjis(c.message)) << c.text;
  }
  // Directives before the error have taken effect.
  field_t f;
  EXPECT_FALSE(f.parse("@specular\r\n@ambient 1 2 3\r\n@fog 1"));
  EXPECT_EQ(f.environment.specular, 1);
  EXPECT_EQ(f.environment.ambient, 0xFF010203u);
  // The incomplete @fog must not have switched the fog on, though the two directives before it
  // hold.
  EXPECT_EQ(f.environment.fog, 0);
}

TEST(FieldExtendFile, AMissingFileLeavesTheRecordAlone) {
  scoped_home_t home;
  const std::filesystem::path folder = home.path();
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // load. Binary mode keeps the \r\n exactly as written, and the first line checks that a comment
  // is skipped.
  std::ofstream((folder / "cave_env.txt").string(), std::ios::binary) << "// cave\r\n@fog 100 200 0 0 0\r\n";
  SFieldEnvironment e;
  EXPECT_TRUE(LoadFieldExtend(e, (folder / "cave_env.txt").string().c_str()));
  EXPECT_EQ(e.fog_start, 100.0f);
  // A value the file does not contain, so that any write by the failed load would be noticed.
  e.fog_start = 5.0f;
  EXPECT_FALSE(LoadFieldExtend(e, (folder / "none_env.txt").string().c_str()));
  EXPECT_EQ(e.fog_start, 5.0f);
}

}  // namespace
