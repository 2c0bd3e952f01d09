// A tooltip waiting for its delay, and the owner of a shown balloon.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class CBalloon;

namespace menu2 {

struct CBalloonDeleter {
  void operator()(CBalloon* balloon) const;
};
using balloon_ptr_t = std::unique_ptr<CBalloon, CBalloonDeleter>;

struct SBalloonRequest {
  int32_t id = 0;
  std::function<balloon_ptr_t(long x, long y)> factory;
  float x = 0.0f;
  float y = 0.0f;
  double remaining = 0.0;  // seconds
};

}  // namespace menu2
