// What the pop-up tests share: the catalogue's fixture with the pop-ups'
// three pictures mounted, and a camera placed at a distance from a target.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../status/status_fixture.h"
#include "effect/catalogue/popups/popup.h"
#include "support/effect_pictures.h"

namespace popup_test {

class popup_fixture_t : public status_test::catalogue_fixture_t {
 protected:
  void SetUp() override {
    catalogue_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "popups.pak", {"bt_miss", "B_lvup"}));
    if (mount_plain_sheet()) {
      ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "sheet.pak", {"bt_number"}));
    }
  }
  virtual bool mount_plain_sheet() const { return true; }

  // The camera `distance` units from the origin, looking along +z.
  void look_from(float distance) { look(D3DXVECTOR3(0, 0, -distance), D3DXVECTOR3(0, 0, 0)); }

  // The items the pop-up made: one frame runs its only update.
  const std::vector<test_support::traced_item_t>& fire() {
    trace.clear();
    frames.step(0.0);
    return trace.items();
  }
};

}  // namespace popup_test
