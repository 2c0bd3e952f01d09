// The include check on a small program of its own: each forbidden spelling is
// reported at its file and line, and what a library may include passes.
#include "include_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/temp_folder.h"

namespace include_check_test {

using include_check::check;
using include_check::manifest_t;
using include_check::read_manifest;
using include_check::report_t;
using testing::ElementsAre;
using testing::IsEmpty;

// A base, two layers with backends, a third layer allowed into one of them,
// and the game: plib, core over plib and a layer, menu over core, script
// with the nested script_api. core skips its tools/ folder.
constexpr const char* kLibraries = R"(library platform
dir platform/base
library platform_d3d9
dir platform/d3d9
depends platform
closure platform_d3d9 platform
library platform_d3dx9
dir platform/d3dx9
depends platform_d3d9
closure platform_d3dx9 platform_d3d9 platform
library platform_dialog
dir platform/dialog
depends platform_d3d9
closure platform_dialog platform_d3d9 platform
backends platform_d3d9
library plib
dir plib
depends platform
closure plib platform
library core
dir core
depends plib platform_d3dx9
closure core plib platform platform_d3dx9 platform_d3d9
foreign core/tools
library menu
dir menu
depends core platform_d3d9
closure menu core plib platform platform_d3dx9 platform_d3d9
library script
dir script
depends core
closure script core plib platform platform_d3dx9 platform_d3d9
foreign script/api
library script_api
dir script/api
depends script
closure script_api script core plib platform platform_d3dx9 platform_d3d9
)";

class program_check : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.made()); }

  void write(const std::string& path, const std::string& text) {
    const std::filesystem::path file = folder_ / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  manifest_t manifest() {
    std::istringstream in("root " + folder_.path().string() + "\n" + kLibraries);
    std::string error;
    const std::optional<manifest_t> read = read_manifest(in, error);
    EXPECT_TRUE(read) << error;
    return read.value_or(manifest_t{});
  }

  // Every library's files with only what it may include: its own headers
  // beside it, below it and by their full names, its dependencies' faces, its
  // own backend, a backend it names, the system's headers, and a nested
  // library's reach into the library around it.
  void write_allowed_program() {
    write("src/platform/base/base.h", "#pragma once\n");
    write("src/platform/d3d9/d3d9.h", "#include \"platform/base/base.h\"\n");
    write("src/platform/d3d9/backend/gl.h", "#include <vector>\n");
    write("src/platform/d3d9/backend/device.cpp",
          "#include \"gl.h\"\n#include \"platform/d3d9/backend/gl.h\"\n#include \"../d3d9.h\"\n");
    write("src/platform/d3dx9/d3dx9.h", "#include \"platform/d3d9/d3d9.h\"\n");
    write("src/platform/d3dx9/backend/image_codec.h", "#include \"platform/d3dx9/d3dx9.h\"\n");
    write("src/platform/dialog/dialog.cpp",
          "#include <platform/d3d9/backend/gl.h>\n#include \"platform/d3d9/d3d9.h\"\n");
    write("src/plib/log.h", "#include \"platform/base/base.h\"\n");
    write("src/core/core.h", "#include \"plib/log.h\"\n#include \"platform/d3dx9/d3dx9.h\"\n");
    write("src/core/nodes/node.cpp", "#include \"../core.h\"\n#include \"core/core.h\"\n#include <string>\n");
    write("src/core/tools/tool.h", "#include \"menu/menu.h\"\n");  // skipped: no library's
    write("src/menu/menu.h", "#include \"core/core.h\"\n#include \"platform/d3d9/d3d9.h\"\n");
    write("src/script/script.h", "#include \"core/core.h\"\n");
    write("src/script/api/binding.cpp", "#include \"script/script.h\"\n#include \"../script.h\"\n");
    write("src/script/api/binding_frame.h", "#pragma once\n");
  }

  test_support::temp_folder_t folder_{"include_check"};
};

TEST_F(program_check, AProgramIncludingWhatItMayPasses) {
  write_allowed_program();
  const report_t report = check(manifest());
  EXPECT_THAT(report.findings, IsEmpty());
  EXPECT_EQ(report.files, 14u);     // all but core's skipped tools/
  EXPECT_EQ(report.includes, 18u);  // all but <vector> and <string>
}

TEST_F(program_check, EachForbiddenSpellingIsReportedAtItsLine) {
  write_allowed_program();
  write("outside.h", "#pragma once\n");
  // Platform code reaching the game, by a relative spelling and by name.
  write("src/platform/d3d9/backend/log_sink.cpp",
        "#include \"gl.h\"\n#include \"../../../plib/log.h\"\n#include \"core/core.h\"\n");
  // A game library reaching a backend by a climb from its folder and by name,
  // a library it reaches only through another, headers outside src/ and of
  // no library, a library it does not depend on and a climb out of its
  // include folder.
  write("src/core/core.cpp",
        "#include \"core/core.h\"\n"
        "#include \"../platform/d3dx9/backend/image_codec.h\"\n"
        "#include <platform/d3dx9/backend/image_codec.h>\n"
        "#include \"platform/base/base.h\"\n"
        "#include \"../../outside.h\"\n"
        "#include \"core/tools/tool.h\"\n"
        "#include \"../menu/menu.h\"\n"
        "#include \"../menu_view/menu/menu.h\"\n");
  // A sub-path of its own folder that is a nested library's.
  write("src/script/script.cpp", "#include \"script/script.h\"\n  #  include \"api/binding_frame.h\"\n");

  const report_t report = check(manifest());
  EXPECT_THAT(
      report.findings,
      ElementsAre(
          "src/platform/d3d9/backend/log_sink.cpp:2: platform_d3d9 includes plib/log.h of plib, which it "
          "does not "
          "depend on (platform code includes no game header) (written \"../../../plib/log.h\")",
          "src/platform/d3d9/backend/log_sink.cpp:3: platform_d3d9 includes core/core.h of core, which it "
          "does not "
          "depend on (platform code includes no game header)",
          "src/core/core.cpp:2: core includes platform/d3dx9/backend/image_codec.h of the backend of "
          "platform_d3dx9, "
          "which only that layer and a layer naming it in BACKENDS may include "
          "(written \"../platform/d3dx9/backend/image_codec.h\")",
          "src/core/core.cpp:3: core includes platform/d3dx9/backend/image_codec.h of the backend of "
          "platform_d3dx9, "
          "which only that layer and a layer naming it in BACKENDS may include",
          "src/core/core.cpp:4: core includes platform/base/base.h of platform, which it does not depend on "
          "directly "
          "(only through plib): name it in DEPENDS",
          "src/core/core.cpp:5: core includes outside.h, which is outside src/ (written \"../../outside.h\")",
          "src/core/core.cpp:6: core includes core/tools/tool.h, which belongs to no library",
          "src/core/core.cpp:7: core includes menu/menu.h of menu, which it does not depend on "
          "(written \"../menu/menu.h\")",
          "src/core/core.cpp:8: core includes \"../menu_view/menu/menu.h\", which climbs out of its include "
          "folder",
          "src/script/script.cpp:2: script includes script/api/binding_frame.h of script_api, which it does "
          "not "
          "depend on (written \"api/binding_frame.h\")"));
}

TEST_F(program_check, ADependsEntryWhoseHeadersAreNeverIncludedIsReported) {
  write_allowed_program();
  write("src/menu/menu.h", "#include \"core/core.h\"\n");
  EXPECT_THAT(
      check(manifest()).findings,
      ElementsAre("CMakeLists.txt: menu names platform_d3d9 in DEPENDS but includes none of its headers"));
}

TEST(include_check_manifest, AMalformedManifestIsRefusedWithItsLine) {
  const struct {
    const char* text;
    const char* error;
  } kCases[] = {
      {"root /r\ndir core\n", "line 2: dir before the first library"},
      {"root /r\nlibrary core\ndir core\nsources a.cpp\n", "line 4: unknown key sources"},
      {"root /r\nlibrary core plib\n", "line 2: library takes one name"},
      {"library core\ndir core\n", "line 2: no root"},
      {"root /r\nlibrary core\n", "line 2: core has no dir"},
      {"root /r\nlibrary core\ndir core\ndepends plib\n", "line 4: core names plib, which is no library"},
  };
  for (const auto& c : kCases) {
    std::istringstream in(c.text);
    std::string error;
    EXPECT_FALSE(read_manifest(in, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(include_check_manifest, ARootWithSpacesIsKeptWhole) {
  std::istringstream in("root /a folder/with spaces\nlibrary core\ndir core\nclosure core\n");
  std::string error;
  const std::optional<manifest_t> manifest = read_manifest(in, error);
  ASSERT_TRUE(manifest) << error;
  EXPECT_EQ(manifest->root, "/a folder/with spaces");
  ASSERT_EQ(manifest->libraries.size(), 1u);
  EXPECT_EQ(manifest->libraries[0].closure, std::vector<std::string>{"core"});
}

}  // namespace include_check_test
