// The model character of the scene-object tests: a skinned strip whose
// animation sets are the character's motions.
#pragma once

#include <cstring>
#include <string>

#include "../../framework/graphics/xobject/xobject_fixture.h"

namespace scene_test {

// "STAND" runs one second, "RUN" and "CAST0_1" half a second.
inline std::string hero_x() {
  std::string body = xobject_test::kStripBody;
  const auto rename = [&](const char* from, const char* to) {
    body.replace(body.find(from), std::strlen(from), to);
  };
  rename("AnimationSet Walk", "AnimationSet STAND");
  rename("AnimationSet Raise", "AnimationSet RUN");
  const size_t run = body.find("AnimationSet RUN");
  std::string cast = body.substr(run);
  cast.replace(0, std::strlen("AnimationSet RUN"), "AnimationSet CAST0_1");
  return std::string(xobject_test::kTemplates) + body + cast;
}

}  // namespace scene_test
