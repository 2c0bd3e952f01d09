// The knife hit series as rows: which pattern, and the count and interval
// that replace a count or interval of 0 or below.
#include <algorithm>
#include <cmath>

#include "effect/catalogue/knife_hits/knife_recipe.h"
#include "effect/catalogue/knife_skill/knife_skill.h"
#include "effect/smoke/smoke_random.h"

namespace draw = efEffect::smoke_random;

namespace knife_series_local {

using b = knife_block_t;

enum class knife_pattern_t : uint8_t { cross, scatter };

// One row per public series. The defaults stand in only for unusable arguments; a usable count or
// interval is kept up to the caps.
struct knife_series_t {
  knife_pattern_t pattern;
  int32_t default_count;    // 0: a count of 0 or below makes nothing
  double default_interval;  // for an interval of 0 or below (or not finite)
};

constexpr knife_series_t kCrossSeries{knife_pattern_t::cross, 2, 0.2};
constexpr knife_series_t kScatterSeries{knife_pattern_t::scatter, 0, 0.0};
constexpr knife_series_t kScatterBySeries{knife_pattern_t::scatter, 6, 0.06};
constexpr knife_series_t kScatterBy16Series{knife_pattern_t::scatter, 16, 0.03};

// Fixed colours throughout, so SpawnSeries can leave the scene's colour unset.
constexpr knife_step_t kFlashes{.block = b::flashes, .colour = fixed_colour(0xA06464C8u), .size = 2.0f};
constexpr knife_step_t kShards{.block = b::shards, .colour = fixed_colour(0xC8C86432u), .k = 0.1f, .q = 1.0f};
constexpr knife_step_t kStreaks{.block = b::streaks,
                                .colour = fixed_colour(0x786464C8u),
                                .size = 0.8f,
                                .count = 16,
                                .k = 0.7f,
                                .q = 0.8f};
constexpr knife_step_t flash_line(knife_turn_t turn) {
  return {.block = b::flash_line, .colour = fixed_colour(0x786464C8u), .size = 7.5f, .k = 0.7f, .turn = turn};
}
constexpr knife_step_t kSound = knife_steps::sound("ef908");

constexpr knife_step_t kCrossHit[] = {kFlashes, kShards, flash_line(knife_turn_t::scene), kSound};
constexpr knife_step_t kScatterHit[] = {kFlashes, kShards, flash_line(knife_turn_t::random), kSound};
// The streaks come before the flash line, so any numbers they draw are taken ahead of the line's
// random turn.
constexpr knife_step_t kScatterHitStreaks[] = {kFlashes, kShards, kStreaks, flash_line(knife_turn_t::random),
                                               kSound};

// The cap applies after the default is chosen. For kScatterBySeries a count of 0 gives 6, 5 stays
// 5 and 100 becomes 64; for kScatterSeries, -3 gives 0 and the loop makes nothing.
int32_t SeriesCount(const knife_series_t& series, int32_t n) {
  return std::min(n < 1 ? series.default_count : n, kMaxKnifeSeriesHits);
}

// The finite test is needed because NaN compares false with 0 and would slip past the second test.
// Infinity therefore gets the default and not the 10 s cap, while 25 becomes 10. A default of 0
// makes all hits start together.
double SeriesInterval(const knife_series_t& series, double interval) {
  if (!std::isfinite(interval) || interval <= 0.0) return series.default_interval;
  return std::min(interval, kMaxKnifeSeriesInterval);
}

// Creates every hit at once and staggers them only by the scene's delay, so at the caps the last
// of 64 hits starts 63 × 10 = 630 s later.
void SpawnSeries(const knife_series_t& series, const D3DXVECTOR3& position, int32_t count, float s,
                 bool extra, double every) {
  const int32_t n = SeriesCount(series, count);
  const double interval = SeriesInterval(series, every);
  for (int32_t i = 0; i < n; ++i) {
    const double d = i * interval;
    if (series.pattern == knife_pattern_t::cross) {
      // Successive lines stand a quarter turn apart, 45° then 135°, so two hits form an X. This
      // branch leaves before the ring point is drawn and does not look at `extra`.
      RunKnifeRow(kCrossHit, {.p = position, .s = s, .rotation = i * 1.5707964f + 0.7853982f, .delay = d});
      continue;
    }
    // The angle is drawn before the row runs, which keeps the point's draw ahead of the hit's own.
    // At angle 0 and s = 1 the hit lands at (1.4, 0.7, 0) from the position.
    const float theta = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 p =
        position + D3DXVECTOR3(1.4f * s * std::cos(theta), 0.7f * s, 1.4f * s * std::sin(theta));
    if (extra)
      RunKnifeRow(kScatterHitStreaks, {.p = p, .s = s, .delay = d});
    else
      RunKnifeRow(kScatterHit, {.p = p, .s = s, .delay = d});
  }
}

}  // namespace knife_series_local

void SpawnKnifeCrossHits(const D3DXVECTOR3& position, int32_t n, float size, double interval) {
  knife_series_local::SpawnSeries(knife_series_local::kCrossSeries, position, n, size, false, interval);
}

void SpawnKnifeScatterHits(const D3DXVECTOR3& position, int32_t n, float size, bool extra, double interval) {
  knife_series_local::SpawnSeries(knife_series_local::kScatterSeries, position, n, size, extra, interval);
}

// Passes its count and interval outright, so the series' defaults do not come into play; the last
// hit starts at 0.45 s.
void SpawnKnifeScatterHits16(const D3DXVECTOR3& position, float size) {
  SpawnKnifeScatterHits(position, 16, size, false, 0.03);
}

void SpawnKnifeScatterHitsBy(const D3DXVECTOR3& position, int32_t n, float size, double interval) {
  knife_series_local::SpawnSeries(knife_series_local::kScatterBySeries, position, n, size, false, interval);
}

// Sixteen is only the fallback: a count of 5 makes five hits.
void SpawnKnifeScatterHitsBy16(const D3DXVECTOR3& position, int32_t n, float size, double interval) {
  knife_series_local::SpawnSeries(knife_series_local::kScatterBy16Series, position, n, size, false, interval);
}
