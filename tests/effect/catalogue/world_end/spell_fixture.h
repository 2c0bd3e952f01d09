// What the tests of the world end, the magic circle spells and the fire
// spiral family share: the catalogue fixture with the pictures these spells
// name mounted, the sounds recorded, and the start delays of effects.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "../combo/glow_fixture.h"
#include "support/effect_pictures.h"

namespace spell_test {

class spell_fixture_t : public glow_test::glow_fixture_t {
 protected:
  void SetUp() override {
    glow_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(
        home_.path() / "spells.pak", {"ring00", "magic_00", "magic_01", "magic_02", "cross_00", "ball_05"}));
  }

  using glow_fixture_t::items_of;
  // The traced items of picture `name` that pass `keep`.
  std::vector<test_support::traced_item_t> items_of(
      const char* name, const std::function<bool(const test_support::traced_item_t&)>& keep) {
    std::vector<test_support::traced_item_t> out;
    for (const auto& item : items_of(name))
      if (keep(item)) out.push_back(item);
    return out;
  }

  // The start delays of the effects of class T in the table (−elapsed),
  // taken before any frame ran.
  template <class T>
  static std::vector<double> delays() {
    std::vector<double> found;
    for (const T* effect : in_table<T>()) found.push_back(-effect->elapsed);
    return found;
  }
};

}  // namespace spell_test
