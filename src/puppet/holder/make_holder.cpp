#include "puppet/holder/make_holder.h"

namespace plovik::puppet {

holder_factory_t& holder_factory() {
  static holder_factory_t factory;
  return factory;
}

std::unique_ptr<holder_t> make_holder(const holder_recipe_t& recipe) {
  if (holder_factory()) return holder_factory()(recipe);
  return nullptr;
}

}  // namespace plovik::puppet
