// Condition marks on a battle unit: a poison cloud with rising bubbles, a
// smoke cloud alone, a series of smoke bursts and a rain of falling streaks
// (a lowered value), with the spawners the effect ids name as variant rows.
#pragma once

#include <array>
#include <cstdint>

#include "effect/recipes/variant_table.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/preload_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// A cloud of smoke falling around the foot, once per 0.04 s; from 0.6 s on a
// bubble rising in the bubble pass instead. Keeps "smoke_00" loaded; ends at
// 1.2 s. Registered in pass 16.
class CBatPoison : public CPreloadEmitter {
 public:
  static constexpr double kBubblesFrom = 0.6;
  static constexpr double kDuration = 1.2;

  CBatPoison(const D3DXVECTOR3& position, float scale, float vertical, uint32_t smoke_colour,
             uint32_t bubble_colour, int32_t bubble_pass);

  D3DXVECTOR3 position;
  float scale;
  float vertical;
  uint32_t smoke_colour;
  uint32_t bubble_colour;
  int32_t bubble_pass;

 protected:
  // The branch follows the elapsed time of the update: every tick of one
  // update makes the same kind.
  void Emit(unsigned tick, double step) override;
};

// The poison's smoke alone, once per 0.02 s until 1.2 s; plays its three
// sounds in the update that passes 0.01 s. Registered in pass 16.
class CBatFailItem : public CTickEmitter {
 public:
  static constexpr double kDuration = 1.2;

  CBatFailItem(const D3DXVECTOR3& position, float scale, float vertical, uint32_t smoke_colour);

  D3DXVECTOR3 position;
  float scale;
  float vertical;
  uint32_t smoke_colour;

 protected:
  bool Prepare(double step) override;
  void Emit(unsigned tick, double step) override;
};

// Ten smoke bursts without bubbles: one at the first update, then one in
// every update that passes a multiple of 0.1 s (one only, however many it
// passed). Ends in the update of the tenth. Registered in pass 16.
class CBatBlind : public CTickEmitter {
 public:
  static constexpr uint32_t kBursts = 10;

  CBatBlind(const D3DXVECTOR3& position, float size);

  bool Update(double step) override;

  D3DXVECTOR3 position;
  float size;
  uint32_t colour = 0xA0C86432u;

 protected:
  // One burst.
  void Emit(unsigned tick, double step) override;
};

// Streaks falling from 3 to 3.5 heights above the position to 1 to 1.5
// below it, one per 0.015 s; ends in the update of the 60th, even when that
// update's ticks would make more. Plays "ef064" and "ef098" when made.
// Registered in pass 16.
class CDowner : public CTickEmitter {
 public:
  static constexpr uint32_t kStreaks = 60;

  CDowner(const D3DXVECTOR3& position, uint32_t colour, float height, float size);

  // Later streaks start around the new point.
  void SetPosition(const float* position) override;

  D3DXVECTOR3 position;
  float height;
  float size;
  uint32_t colour;

 protected:
  void Emit(unsigned tick, double step) override;
};

}  // namespace efEffect

// 30 sparks rising from a disc of radius `size` around p, 0.01 s apart after
// `delay` seconds, starting at 0.6 of the colour's alpha.
void SpawnBall02Rise(const D3DXVECTOR3& p, uint32_t colour, float size, double delay);

// `bubbles` bubbles rising over a disc (0.02 s apart), two smoke billboards
// and four smoke rings of growing size. Counts below 0 make no bubbles.
void SpawnPoisonBurst(const D3DXVECTOR3& p, uint32_t colour, float size, int bubbles);

// The spawners of the effect ids, each (position, size). The sound lists end
// at the first null.
using status_sounds_t = std::array<const char*, 4>;

struct poison_row_t {
  const char* builder;  // the name the effect id table gives the variant
  uint32_t smoke;
  uint32_t bubble;
  status_sounds_t sounds;
};
enum class poison_t : uint8_t { green, violet };
extern const variant_table_t<poison_row_t, 2> kPoisonRows;
efEffect::CBatPoison* SpawnBatPoison(poison_t variant, const D3DXVECTOR3& p, float size);

struct poison_burst_row_t {
  const char* builder;
  uint32_t colour;
  status_sounds_t sounds;
};
enum class poison_burst_t : uint8_t { green, violet };
extern const variant_table_t<poison_burst_row_t, 2> kPoisonBurstRows;
void SpawnBatPoisonBurst(poison_burst_t variant, const D3DXVECTOR3& p, float size);

struct fail_item_row_t {
  const char* builder;
  uint32_t smoke;
};
enum class fail_item_t : uint8_t { orange, grey };
extern const variant_table_t<fail_item_row_t, 2> kFailItemRows;
efEffect::CBatFailItem* SpawnBatFailItem(fail_item_t variant, const D3DXVECTOR3& p, float size);

struct downer_row_t {
  const char* builder;
  uint32_t colour;
};
enum class downer_t : uint8_t { red, orange };
extern const variant_table_t<downer_row_t, 2> kDownerRows;
// CDowner(p, colour, 3, size + 1): what the factory's own rows make too.
efEffect::CDowner* SpawnDowner(uint32_t colour, const D3DXVECTOR3& p, float size);

// The green poison with rising sparks.
void SpawnBatPoisonRise(const D3DXVECTOR3& p, float size);
// The enlarged green poison with sparks and a smoke ring.
void SpawnBatPoisonLarge(const D3DXVECTOR3& p, float size);
efEffect::CBatBlind* SpawnBatBlind(const D3DXVECTOR3& p, float size);
// 40 sparkles descending a column, then violet-blue streaks.
void SpawnDownerSparkle(const D3DXVECTOR3& p, float size);
