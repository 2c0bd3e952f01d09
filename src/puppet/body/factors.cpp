// The figure's shared factors: colour, brightness, fade and depth bias
// requests that effects place on it and end by dropping their handle, and the
// combined values the pose uses.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "plib/saturate.h"
#include "puppet/body/implement.h"
#include "puppet/body/units.h"

namespace plovik::puppet {

namespace {

// Drops the dead entries of a factor list; frees the list once it is empty.
template <class T>
bool prune_factors(std::unique_ptr<std::vector<std::weak_ptr<T>>>& list) {
  // False means there was no list, and evaluate_factors() then leaves the stored value alone. When
  // the last handle has just gone, the result is true with the list freed, so the value falls back
  // to its default once and is not rewritten on later frames.
  if (!list) return false;
  std::erase_if(*list, [](const std::weak_ptr<T>& entry) { return entry.expired(); });
  if (list->empty()) list.reset();
  return true;
}

// The returned handle is the sole owner: the list holds a weak pointer, so a caller that discards
// the result ends the factor at once.
template <class T>
std::shared_ptr<T> add_to_factors(std::unique_ptr<std::vector<std::weak_ptr<T>>>& list, const T& value) {
  auto handle = std::make_shared<T>(value);
  if (!list) list = std::make_unique<std::vector<std::weak_ptr<T>>>();
  list->push_back(handle);
  return handle;
}

// The handles returned are owning ones, so a factor lives at least as long as the caller keeps
// them. Dead entries are passed over but stay in the list, which is const here.
template <class T>
std::vector<std::shared_ptr<T>> live_factors(const std::unique_ptr<std::vector<std::weak_ptr<T>>>& list) {
  std::vector<std::shared_ptr<T>> handles;
  if (!list) return handles;
  for (const std::weak_ptr<T>& entry : *list)
    if (std::shared_ptr<T> handle = entry.lock()) handles.push_back(std::move(handle));
  return handles;
}

// Adds to whatever the list already holds. The factors themselves are shared, not duplicated, so a
// value changed through a handle changes for each body listing it. The list is made only at the
// first non-null handle, so an empty input creates nothing.
template <class T>
void copy_into_factors(std::unique_ptr<std::vector<std::weak_ptr<T>>>& list,
                       const std::vector<std::shared_ptr<T>>& handles) {
  for (const std::shared_ptr<T>& handle : handles) {
    if (!handle) continue;
    if (!list) list = std::make_unique<std::vector<std::weak_ptr<T>>>();
    list->push_back(handle);
  }
}

// The product of the live entries (the caller has pruned the list).
template <class T>
double factor_product(const std::vector<std::weak_ptr<T>>& list) {
  // Factors of 0.5 and 0.5 give 0.25; with no live entry the product is 1.
  double product = 1.0;
  for (const std::weak_ptr<T>& entry : list)
    if (std::shared_ptr<T> value = entry.lock()) product *= static_cast<double>(*value);
  return product;
}

// Red, green and blue take the smallest request and alpha the product, packed as ARGB. Requests (r
// 1, g 0.5, b 0.2, a 0.5) and (0.4, 1, 1, 0.5) combine to r 0.4, g 0.5, b 0.2, a 0.25, which is
// 0x40668033. Bounds are applied only by unit_byte() at the end, so an alpha of 2 can still offset
// one of 0.5.
uint32_t combined_colour(const std::vector<std::weak_ptr<implement_t::colour_factor_t>>& list) {
  double r = 1, g = 1, b = 1, a = 1;
  bool first = true;
  for (const auto& entry : list) {
    const std::shared_ptr<implement_t::colour_factor_t> factor = entry.lock();
    if (!factor) continue;
    if (first) {
      r = factor->r, g = factor->g, b = factor->b, a = factor->a;
      first = false;
      continue;
    }
    r = std::min(r, static_cast<double>(factor->r));
    g = std::min(g, static_cast<double>(factor->g));
    b = std::min(b, static_cast<double>(factor->b));
    a *= factor->a;
  }
  return (static_cast<uint32_t>(unit_byte(a)) << 24) | (static_cast<uint32_t>(unit_byte(r)) << 16) |
         (static_cast<uint32_t>(unit_byte(g)) << 8) | static_cast<uint32_t>(unit_byte(b));
}

}  // namespace

// pose() calls this first, so values changed through a handle, and handles dropped since the last
// frame, show up there. A list that has just emptied resets its value to opaque white or 1.
void implement_t::evaluate_factors() {
  if (prune_factors(colour_factors)) colour = colour_factors ? combined_colour(*colour_factors) : 0xFFFFFFFFu;
  if (prune_factors(brightness_factors))
    brightness = brightness_factors ? saturate_float(factor_product(*brightness_factors)) : 1.0f;
  if (prune_factors(fade_factors)) fade = fade_factors ? saturate_float(factor_product(*fade_factors)) : 1.0f;
}

// The largest live request replaces the bias, even when it is smaller: requests 0.5 and 2 give 2
// although bias is 3. `any` tells a request of 0 from no request, so a lone negative one yields 0
// and not the bias. Expired entries are erased on the same walk.
void implement_t::refresh_depth_bias() {
  float largest = 0;
  bool any = false;
  std::erase_if(bias_factors, [&](const std::weak_ptr<float>& entry) {
    const std::shared_ptr<float> value = entry.lock();
    if (!value) return true;
    // A NaN asks for nothing; a negative pull counts as none.
    if (!std::isnan(*value)) {
      largest = any ? std::max(largest, std::max(*value, 0.0f)) : std::max(*value, 0.0f);
      any = true;
    }
    return false;
  });
  depth_bias = any ? largest : bias;
}

// A NaN motion_bias means the running motion sets none. A new bias reaches depth_bias only while
// no bias factor is in force, because refresh_depth_bias() prefers the factors.
void implement_t::refresh_bias() {
  const float next = std::isnan(motion_bias) ? base_bias : motion_bias;
  if (next == bias) return;
  bias = next;
  refresh_depth_bias();
}

// A NaN base bias keeps the present one, so base_bias cannot become NaN here. A NaN lift counts as
// 0, at which pose() discards the glow record.
void implement_t::set_scale_alpha(float new_base_bias, float lift) {
  glow_lift = std::isnan(lift) ? 0.0f : lift;
  if (!std::isnan(new_base_bias)) base_bias = new_base_bias;
  refresh_bias();
}

std::shared_ptr<double> implement_t::add_factor(double value) { return add_to_factors(fade_factors, value); }

// Takes effect at once, unlike the fade, colour and brightness factors, which wait for
// evaluate_factors(). Dropping the handle shows only at the next refresh, which advance() makes
// while the game state is running.
std::shared_ptr<float> implement_t::add_bias_factor(float value) {
  auto handle = std::make_shared<float>(value);
  bias_factors.push_back(handle);
  refresh_depth_bias();
  return handle;
}

std::shared_ptr<implement_t::colour_factor_t> implement_t::add_colour_factor(const colour_factor_t& value) {
  return add_to_factors(colour_factors, value);
}

std::shared_ptr<float> implement_t::add_brightness_factor(float value) {
  return add_to_factors(brightness_factors, value);
}

std::vector<std::shared_ptr<implement_t::colour_factor_t>> implement_t::colour_factor_handles() const {
  return live_factors(colour_factors);
}
std::vector<std::shared_ptr<float>> implement_t::brightness_factor_handles() const {
  return live_factors(brightness_factors);
}
std::vector<std::shared_ptr<double>> implement_t::fade_factor_handles() const {
  return live_factors(fade_factors);
}

void implement_t::copy_colour_factors(const std::vector<std::shared_ptr<colour_factor_t>>& handles) {
  copy_into_factors(colour_factors, handles);
}
void implement_t::copy_brightness_factors(const std::vector<std::shared_ptr<float>>& handles) {
  copy_into_factors(brightness_factors, handles);
}
void implement_t::copy_fade_factors(const std::vector<std::shared_ptr<double>>& handles) {
  copy_into_factors(fade_factors, handles);
}

}  // namespace plovik::puppet
