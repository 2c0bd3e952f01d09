// Weighted tables the battle draws from, each with engines of its own made
// from the battle's seed state, so its draws replay from the seeds and save.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/battle_holder.h"
#include "data/game_id.h"
#include "data/random.h"

namespace plovik::battle {

template <class T>
class distributer_t;
template <class T>
class hitcheck_distributer_t;

// The table and its draw range; how draws use them is the caller's.
template <>
class distributer_t<void> {
 public:
  struct entry_t {
    double weight = 0.0;
    int32_t value = 0;
  };

  explicit distributer_t(const Xorshift::xorshift_t<64>& engine) : draw_engine(engine) {}
  virtual ~distributer_t() = default;

  // A positive total makes the range [0, total - 1]; otherwise it stays.
  virtual void reset(double total);
  // After the entries changed: shuffled (three or more) with a copy of the
  // draw engine, the heaviest moved last (two or more), then reset by the sum.
  void prepare();

  Xorshift::xorshift_t<64> draw_engine;
  double low = 0.0;
  double high = 1.0;
  std::vector<entry_t> entries;
};

template <>
class hitcheck_distributer_t<void> : public distributer_t<void> {
 public:
  hitcheck_distributer_t(const Xorshift::xorshift_t<64>& draw, const Xorshift::xorshift_t<64>& check)
      : distributer_t<void>(draw), check_engine(check) {}

  // Also the hit chance: 0.1 with a positive total, else 0.
  void reset(double total) override;

  Xorshift::xorshift_t<64> check_engine;
  double hit_chance = 0.5;
};

template <>
class hitcheck_distributer_t<gameid::RACE_ID> : public hitcheck_distributer_t<void> {
 public:
  // Both engines from seed word `word` rotated by `word`, not advanced.
  hitcheck_distributer_t(const Xorshift::xorshift_t<128>& seeds, uint32_t word);
};

// The enemy races of the battle's floor.
class system_t::race_distributer_t : public hitcheck_distributer_t<gameid::RACE_ID> {
 public:
  using hitcheck_distributer_t<gameid::RACE_ID>::hitcheck_distributer_t;
};

}  // namespace plovik::battle
