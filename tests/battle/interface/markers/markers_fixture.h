// A battle screen with hand-made figures whose markers the tests drive: each
// figure stands in the screen's actor map with the marker kind it was given.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>

#include "battle/battle_screen.h"
#include "battle/interface/actor/actor.h"
#include "battle/interface/actor/marker.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "plib/pdl.h"
#include "plib/pre_shared.h"
#include "support/screen_harness.h"

namespace markers_test {

using plovik::Interface::actor_t;
using plovik::Interface::implement_t;
using plovik::Interface::marker_t;
using plovik::Interface::screen_t;
using plovik::Interface::unit_id_t;
using unit_set_t = std::set<unit_id_t>;

class MarkersFixture : public ::testing::Test {
 protected:
  void SetUp() override { plovik::Interface::marker_freeze = 0; }
  void TearDown() override { plovik::Interface::marker_freeze = 0; }

  screen_t& screen() { return harness_.screen(); }
  implement_t& body() { return harness_.body(); }

  // A figure of `unit` whose marker is of `kind` (kind 3 when its record
  // asks for it), held by the screen's map.
  actor_t& figure(unit_id_t unit, int32_t kind, bool record_kind_3 = false) {
    actor_t::context_t context;
    context.screen = &body();
    plovik::Interface::unit_actor_init_t init;
    init.id = unit;
    init.kind = kind;
    auto made = plovik::pre_shared::make_pre_shared<actor_t>(context, init);
    made->marker.init(unit, kind, record_kind_3);
    body().actors[unit] = made;
    return *made;
  }
  marker_t& marker_of(unit_id_t unit) { return body().actors.at(unit)->marker; }
  // The revealed units as the set form holds them after a save round.
  unit_set_t revealed() {
    unit_set_t ids;
    for (const pdlValue& value : body().revealed_array())
      ids.insert(static_cast<unit_id_t>(value.as_int_or(0)));
    return ids;
  }
  // Runs a screen command at once.
  void run(const plovik::Interface::interface_t::command_t& command) {
    ASSERT_TRUE(command);
    plovik::driver::push(screen().driver_a(), command);
  }

  screen_test::screen_harness_t harness_;
};

}  // namespace markers_test
