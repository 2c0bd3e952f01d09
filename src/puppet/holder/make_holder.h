// Makes the holder of a figure from its kind letter and its table entry;
// tests put a holder of their own behind the factory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "puppet/holder/holder.h"

namespace plovik::puppet {

// What a holder is made from. Figures: kind 'S', 'A' or 'M' (any other
// letter: a sprite holder without a sprite) with the figure's name; effects:
// kind 'E' with the effect id and its parameters.
struct holder_recipe_t {
  int32_t kind = 'S';
  name_t name;
  int32_t digit_mode = 0;
  int32_t model_flag = 0;
  bool quick_turn = false;
  int32_t effect_id = 0;
  int32_t effect_params[2] = {0, 0};
  float effect_real = 0;
};

using holder_factory_t = std::function<std::unique_ptr<holder_t>(const holder_recipe_t&)>;

// The program's factory; an empty one makes the holders of the kinds.
holder_factory_t& holder_factory();
// The kinds' own holders.
std::unique_ptr<holder_t> make_holder(const holder_recipe_t& recipe);

}  // namespace plovik::puppet
