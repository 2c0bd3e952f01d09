// The content compiler's "field-way" family: a walkable floor described by its
// ground and holes becomes the .x mesh the collision walker reads, and a
// faulty description stops the build with the line at fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/content_tool.h"

#ifdef MAKE_CONTENT_TOOL

namespace field_way_tool_test {

class FieldWayToolTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.made()); }

  // Runs the tool on `text`; its exit status, with what it reported in `errors_`.
  int run(const std::string& text) {
    const int status = temp_.run("field-way", text, "way.x");
    errors_ = temp_.errors();
    return status;
  }
  std::string read(const char* name) const { return temp_.read(name); }

  test_support::content_tool_t temp_{MAKE_CONTENT_TOOL, "field-way"};
  std::string errors_;
};

TEST_F(FieldWayToolTest, SquaresGoColumnByColumnAroundTheHoles) {
  // Three squares in a row, the middle one left out: two separate squares.
  ASSERT_EQ(run("# a comment\nground = 0 0 3 1\nhole = 1 0 2 1  # the gap\n"), 0) << errors_;
  EXPECT_EQ(read("way.x"),
            "xof 0303txt 0032\n"
            "# A field's walkable floor in one-unit squares, made by the content compiler.\n"
            "Mesh Way {\n"
            " 8;\n"
            " 0;0;0;,\n 0;0;1;,\n 1;0;1;,\n 1;0;0;,\n 2;0;0;,\n 2;0;1;,\n 3;0;1;,\n 3;0;0;;\n"
            " 4;\n"
            " 3;0,1,2;,\n 3;0,2,3;,\n 3;4,5,6;,\n 3;4,6,7;;\n"
            " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }\n"
            "}\n");
}

TEST_F(FieldWayToolTest, AFaultyDescriptionNamesItsLineAndWritesNothing) {
  const struct {
    const char* text;
    const char* report;
  } cases[] = {
      {"hole = 0 0 1 1\n", "in.txt:1: no ground"},
      {"ground = 0 0 2 2\nground = 0 0 2 2\n", "in.txt:2: the ground is given twice"},
      {"ground = 0 0 2 2\nwall = 0 0 1 1\n", "in.txt:2: unknown field 'wall'"},
      {"ground = 2 0 0 2\n", "in.txt:1: ground = X0 Z0 X1 Z1 with X0 < X1"},
      {"ground = 0 0 2\n", "in.txt:1: ground needs 4 numbers, got 3"},
      {"ground = 0 0 2 x\n", "in.txt:1: ground: 'x' is not a 32-bit integer"},
      {"ground = -2147483648 0 2147483647 1\n", "in.txt:1: the ground is larger than"},
      {"ground = 0 0 2 2\nhole = -1 -1 3 3\n", "in.txt:2: the holes leave no ground"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::filesystem::remove(temp_ / "way.x");
    EXPECT_EQ(run(c.text), 1);
    EXPECT_NE(errors_.find(c.report), std::string::npos) << errors_;
    EXPECT_FALSE(std::filesystem::exists(temp_ / "way.x"));
  }
}

}  // namespace field_way_tool_test

#endif  // MAKE_CONTENT_TOOL
