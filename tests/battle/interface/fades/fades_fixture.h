// A screen body on a headless core with one figure whose opacity and scale
// the fade tests read back from its puppet body.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "../commands/commands_fixture.h"
#include "battle/interface/actor/actor.h"
#include "battle/interface/screen/implement.h"
#include "plib/pre_shared.h"
#include "puppet/body/puppet.h"

namespace fades_test {

using plovik::Interface::actor_t;
using plovik::Interface::implement_t;
using plovik::Interface::unit_id_t;

// A figure of `unit` listed in the body's map, drawn by a sprite puppet that
// joins none of the core's containers (its factors and scale are all the
// tests read).
inline std::shared_ptr<actor_t> make_figure(implement_t& body, unit_id_t unit, bool hideable = true) {
  actor_t::context_t context;
  context.screen = &body;
  context.puppet = std::make_shared<plovik::puppet::puppet_t>(
      body.core, 'S', plovik::puppet::name_t("UNIT\\FADE"), 1.0f, false, true);
  plovik::Interface::unit_actor_init_t init;
  init.id = unit;
  init.flag = hideable;
  auto actor = plovik::pre_shared::make_pre_shared<actor_t>(context, init);
  body.actors[unit] = actor;
  return actor;
}

// The figure's combined opacity as its next pose would use it.
inline float opacity(actor_t& actor) {
  actor.puppet->body->evaluate_factors();
  return actor.puppet->body->fade;
}

inline size_t live_alpha_factors(const actor_t& actor) { return actor.puppet->fade_factors().size(); }

class FadesFixture : public commands_test::CommandsFixture {
 public:
  void SetUp() override {
    CommandsFixture::SetUp();
    base_owned = core->owned->size();
    actor = make_figure(*body, 7);
  }
  void TearDown() override {
    actor.reset();
    CommandsFixture::TearDown();
  }
  // Frames of `seconds` each, `count` of them.
  void frames(int count, double seconds) {
    for (int i = 0; i < count; ++i) step(live(seconds));
  }

  // The self-ending nodes the core owns beyond its own.
  size_t nodes_running() const { return core->owned->size() - base_owned; }

  std::shared_ptr<actor_t> actor;
  size_t base_owned = 0;
};

}  // namespace fades_test
