/*
 * Turns a recipe into the holder its kind letter asks for, unless a factory has been installed,
 * which then answers for every kind.
 */
#include "puppet/holder/make_holder.h"

#include <memory>

#include "puppet/holder/articulated_holder.h"
#include "puppet/holder/effect_holder.h"
#include "puppet/holder/model_holder.h"
#include "puppet/holder/sprite_holder.h"

namespace plovik::puppet {

holder_factory_t& holder_factory() {
  static holder_factory_t factory;
  return factory;
}

std::unique_ptr<holder_t> make_holder(const holder_recipe_t& recipe) {
  // The installed factory is asked before the switch, so one that calls make_holder itself would
  // come straight back here and recurse without end.
  if (holder_factory()) return holder_factory()(recipe);
  switch (recipe.kind) {
    case 'S':
      return std::make_unique<sprite_t>(recipe.name, recipe.digit_mode);
    case 'A':
      return std::make_unique<articulated_t>(recipe.name, recipe.digit_mode);
    case 'M':
      return std::make_unique<model_t>(recipe.name, recipe.model_flag, recipe.quick_turn);
    case 'E':
      return std::make_unique<effect_t>(recipe.effect_id, recipe.effect_params[0], recipe.effect_params[1],
                                        recipe.effect_real);
    default:
      // An unknown kind still gets a holder, one that shows nothing.
      return std::make_unique<sprite_t>(name_t(), recipe.digit_mode);
  }
}

}  // namespace plovik::puppet
