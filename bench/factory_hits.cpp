// The factory's ball-and-streak hit (id 302's builder): 1,000 hits made from
// its row of block calls, beside the same 25 items with the same draws, set-up
// and sounds written out by hand with new and AddBillboardToManager. Rounds
// alternate; between rounds every item is ended untimed, so each round
// starts with the managers' slots free. Counters: microseconds and
// allocations per hit on each side, and the ratio (target: 1, the recipe
// costs nothing extra). The load is printed before and after.
#include "effect/catalogue/factory_hits/factory_hits.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <new>

#include "allocation_counter.h"
#include "effect/frame/effect_frame.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/primitive.h"
#include "effect/render/vertex_mgr.h"
#include "effect/tween/easing.h"
#include "effect/tween/random_points.h"
#include "effect/tween/tweens.h"
#include "effect_device.h"
#include "effect_pictures.h"
#include "framework/sound/play_sound_effect.h"
#include "load_average.h"
#include "paired_rounds.h"

namespace {

constexpr int kHits = 1000;
constexpr float kTwoPi = 6.2831855f;

// The device, and the hit's pictures loaded as the effect folder's, so that
// both sides bind loaded textures.
bool prepare() {
  static const bool ready = [] {
    if (!bench_support::open_effect_device()) return false;
    InstallFolderTables();
    for (const char* name : {"ball_02", "ball_03", "hit1", "hit2", "circle_11"})
      if (!bench_support::add_effect_picture(name)) return false;
    return true;
  }();
  return ready;
}

EffectRequest hit_request(int i) {
  EffectRequest q;
  q.effect_id = 302;
  q.position[0] = static_cast<float>(i % 40) - 20.0f;
  q.position[2] = static_cast<float>(i % 25) - 12.0f;
  q.size = 2.0f;
  q.parameter2 = effect_word_t::of_float(static_cast<float>(i % 8));
  return q;
}

// ---- the same items by hand ----

template <class Item>
Item* hand_over(Item* item, const char* texture) {
  if (!AddBillboardToManager(item)) return nullptr;
  LoadEffectTexture(&item->texture, texture);
  return item;
}

void set_size(CBillboard& item, EaseFunc ease, float w, float h) {
  item.size_channel.set(TweenVec2, ease);
  item.size_channel.a[0] = w;
  item.size_channel.a[1] = h;
}

void set_envelope(CBillboard& item, float a, float b) {
  item.opacity_channel.set(TweenEnvelope, EaseLinear);
  item.opacity_channel.a[0] = a;
  item.opacity_channel.b[0] = b;
}

void set_move(CBillboard& item, const D3DXVECTOR3& to) {
  item.position_channel.set(TweenVec3, EaseLinear);
  item.position_channel.a[0] = to.x;
  item.position_channel.a[1] = to.y;
  item.position_channel.a[2] = to.z;
}

void glow_by_hand(const char* texture, const D3DXVECTOR3& p, uint32_t colour, float size, double lifetime,
                  double delay) {
  BillboardParams params;
  const float at[3] = {p.x, p.y, p.z}, none[2] = {0, 0};
  InitBillboardParams(params, at, none, colour, 0.0f);
  CBillboard* item = hand_over(new (std::nothrow) CBillboard(lifetime, params, 5), texture);
  if (!item) return;
  set_size(*item, EaseSqrt, size, size);
  set_envelope(*item, 0.0f, 0.7f);
  item->elapsed = -delay;
  item->depth_test = 0;
}

CPrimitive* primitive_by_hand(double lifetime, const D3DXVECTOR3& p, float width, float rotation,
                              uint32_t colour, const char* texture) {
  BillboardParams params;
  const float at[3] = {p.x, p.y, p.z}, size[2] = {width, 0};
  InitBillboardParams(params, at, size, colour, rotation);
  auto* item = new (std::nothrow) CPrimitive(lifetime, params, 5);
  if (!item) return nullptr;
  item->align_to_axis = 1;
  item->face_camera = 1;
  return hand_over(item, texture);
}

void hit_by_hand(const EffectRequest& q) {
  const D3DXVECTOR3 p(q.position[0], q.position[1], q.position[2]);
  const float s = q.size;
  uint32_t shard = 0, ring = 0, ball = 0, streak = 0;
  HitColorsForKind(q.parameter2.truncated(), &shard, &ring, &ball, &streak);
  // The hit ball.
  glow_by_hand("ball_02", p, ball, 0.4f * s, 0.2, 0.0);
  glow_by_hand("ball_02", p, ball, 0.9f * s, 0.2, 0.0);
  glow_by_hand("hit1", p, ball, 1.2f * s, 0.2, 0.0);
  // Eight ball shards flying in from random directions.
  for (int i = 0; i < 8; ++i) {
    const float a = kTwoPi * RandomFraction();
    const float l = (1.4f + 0.7f * RandomFraction()) * 0.15f * 0.5f;
    const float w = (0.4f + 0.2f * RandomFraction()) * 1.1f * s * 1.7f;
    CPrimitive* item = primitive_by_hand(0.35 * 0.6, p, l, a, shard, "ball_03");
    if (!item) continue;
    set_size(*item, EaseLinear, l / 3.0f, w);
    const float v = -(1.2f + 0.6f * RandomFraction()) * 1.1f * s;
    const D3DXVECTOR3 d = RandomDirection();
    set_move(*item, p + v * d);
    set_envelope(*item, 0.0f, 0.8f);
    item->elapsed = -(0.05 * 0.6 * RandomFraction());
    item->set_axis(d);
    item->depth_test = 0;
  }
  // Twelve streaks rushing in along a vertical ring.
  for (int i = 0; i < 12; ++i) {
    const float a = kTwoPi * RandomFraction();
    const float l = (0.8f + 0.4f * RandomFraction()) * 1.2f * s;
    const D3DXVECTOR3 d(std::sin(a), std::cos(a), 0.0f);
    CPrimitive* item = primitive_by_hand(0.35 * 0.8, p, 0.21f * 0.5f * l, a, streak, "hit2");
    if (!item) continue;
    set_size(*item, EaseLinear, 0.07f * 0.5f * l, l);
    set_move(*item, p + -(1.2f + 0.6f * RandomFraction()) * 1.2f * s * d);
    set_envelope(*item, 0.0f, 0.7f);
    item->elapsed = -(0.05 * 0.8 * RandomFraction());
    item->set_axis(d);
    item->depth_test = 0;
  }
  // The hit circle.
  for (int i = 0; i < 2; ++i) glow_by_hand("circle_11", p, HalfAlpha(ring), 1.5f * s, 0.4, 0.05 * i);
  PlaySoundEffect("sb021", 100, 0.0);
  PlaySoundEffect("sb023", 100, 0.0);
}

void hits_from_rows() {
  for (int i = 0; i < kHits; ++i) SpawnRequestHit(request_hit_t::ball_streak_kind, hit_request(i));
}

void hits_by_hand() {
  for (int i = 0; i < kHits; ++i) hit_by_hand(hit_request(i));
}

// Ends every item (the longest lives 0.4 s after a 0.05 s delay).
void end_items() { UpdateEffects(1.0); }

void BM_BallStreakHits_VersusByHand(benchmark::State& state) {
  if (!prepare()) {
    state.SkipWithError("no device");
    return;
  }
  // Both sides once first, so that the managers' slots exist.
  hits_from_rows();
  hits_by_hand();
  end_items();
  const double rows_allocations = bench::allocations_per_call(1, hits_from_rows) / kHits;
  end_items();
  const double hand_allocations = bench::allocations_per_call(1, hits_by_hand) / kHits;
  end_items();
  bench::paired_rounds(state, "by_hand", hits_from_rows, hits_by_hand, end_items, end_items);
  state.counters["rows_us_per_hit"] = state.counters["ours_ms"] * 1e3 / kHits;
  state.counters["hand_us_per_hit"] = state.counters["by_hand_ms"] * 1e3 / kHits;
  state.counters["rows_allocs_per_hit"] = rows_allocations;
  state.counters["hand_allocs_per_hit"] = hand_allocations;
  state.counters["load"] = bench_support::load_average();
  ClearEffects();
}
BENCHMARK(BM_BallStreakHits_VersusByHand)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_MAIN_WITH_UPTIME();
