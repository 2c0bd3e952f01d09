/*
 * Builds figures and looks at what their bodies took from the shared table, the holder factory and
 * the core. Table entries are filled in before the figure that needs them is made; the recorded
 * recipes and asked names then show what was passed on. Further tests cover the containers, the
 * link between handle and body, shadows and attachment points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "body_fixture.h"
#include "puppet/body/puppet.h"
#include "puppet/table/puppet_table.h"

namespace creation_test {

using body_fixture::BodyFixture;
using plovik::puppet::name_t;
using plovik::puppet::puppet_t;

class BodyCreation : public BodyFixture {};

TEST_F(BodyCreation, AFigureTakesItsEntryAndHoldsTheBaseRequests) {
  auto table = plovik::puppet::shared_puppet_table();
  plovik::puppet::table_entry_t& entry = table->entry('S', "UNIT\\CH007");
  // Set before the figure exists, since the recipe picks it up during construction.
  entry.digit_mode = 1;
  puppet_t puppet(nullptr, 'S', name_t("unit\\ch007"), 1.5f, true, true);
  EXPECT_EQ(puppet.body->table, table) << "every figure shares the live table";
  EXPECT_EQ(puppet.body->entry, &entry) << "the entry is found under the upper-case name";
  EXPECT_EQ(puppet.body->base_scale, 1.5f);
  EXPECT_EQ(puppet.body->kind, 'S');

  ASSERT_EQ(recipes.size(), 1u);
  EXPECT_EQ(recipes[0].kind, 'S');
  EXPECT_EQ(recipes[0].digit_mode, 1);
  EXPECT_TRUE(recipes[0].quick_turn);

  ASSERT_NE(puppet.body->basic_request, nullptr);
  ASSERT_NE(puppet.body->stand_request, nullptr);
  EXPECT_EQ(puppet.body->basic_request->name, "BASIC");
  // BASIC takes the lowest int32_t and STAND the one above it, so any other priority value is
  // higher than both.
  EXPECT_EQ(puppet.body->basic_request->priority, std::numeric_limits<int32_t>::min());
  EXPECT_TRUE(puppet.body->basic_request->loop);
  EXPECT_EQ(puppet.body->stand_request->name, "STAND");
  EXPECT_EQ(puppet.body->stand_request->priority, std::numeric_limits<int32_t>::min() + 1);
  EXPECT_TRUE(puppet.body->stand_request->loop);
}

TEST_F(BodyCreation, AnEffectFigureLooksItsMotionsUpUnderItsEffectName) {
  auto table = plovik::puppet::shared_puppet_table();
  // The id 42 becomes the name .EFFECT_42 and also reaches the recipe as a number; 7 and -3 arrive
  // as effect_params 0 and 1, and 0.75 as effect_real.
  puppet_t puppet(nullptr, 42, 7, 2.0f, -3, 0.75f, true);
  EXPECT_EQ(puppet.body->kind, 'E');
  EXPECT_EQ(puppet.body->entry, &table->entry('E', ".EFFECT_42"));
  ASSERT_EQ(recipes.size(), 1u);
  EXPECT_EQ(recipes[0].kind, 'E');
  EXPECT_EQ(recipes[0].name, ".EFFECT_42");
  EXPECT_EQ(recipes[0].effect_id, 42);
  EXPECT_EQ(recipes[0].effect_params[0], 7);
  EXPECT_EQ(recipes[0].effect_params[1], -3);
  EXPECT_EQ(recipes[0].effect_real, 0.75f);
  EXPECT_EQ(puppet.body->basic_request, nullptr) << "effects have no base requests";
  EXPECT_EQ(puppet.body->stand_request, nullptr);
}

TEST_F(BodyCreation, FiguresJoinTheCoreAndTheLayerUnlessAskedNotTo) {
  core_with_layer();
  auto joined = figure("UNIT\\JOINED", 'M', layer_core.get());
  auto apart = std::make_unique<puppet_t>(layer_core.get(), 'M', name_t("UNIT\\APART"), 1.0f, false, true);
  auto no_core = figure("UNIT\\NOWHERE", 'M');
  EXPECT_EQ(joined->body->layer, layer.get());
  EXPECT_EQ(joined->body->plovik::advancer::node_t::order, 0x7FFFFFFA);
  EXPECT_EQ(no_core->body->layer, nullptr);

  plovik::inputter::state_t state;
  state.running = true;
  // 0.01 stays below the 0.02 limit for a model's step, so the holder sees it as a single step.
  state.step = 0.01;
  layer_core->advancers->advance_all(state);
  plovik::render::pass_t pass;
  pass.pass = 3;
  layer->renders.render(pass);
  EXPECT_EQ(holder_of(*joined).steps, std::vector<double>{0.01});
  EXPECT_EQ(holder_of(*joined).renders.size(), 1u);
  EXPECT_TRUE(holder_of(*apart).steps.empty());
  EXPECT_TRUE(holder_of(*apart).renders.empty());

  // The containers keep the body only weakly.
  std::weak_ptr<plovik::puppet::implement_t> body = joined->shared;
  // joined held the last strong reference, so the body dies with it. The two calls that follow
  // must pass over the expired entry.
  joined.reset();
  EXPECT_TRUE(body.expired());
  layer_core->advancers->advance_all(state);
  layer->renders.render(pass);
}

TEST_F(BodyCreation, TheHandleDetachesFromTheBody) {
  auto puppet = figure("UNIT\\OWNED");
  // This copy keeps the body alive past its handle, so owner can be read afterwards.
  std::shared_ptr<plovik::puppet::implement_t> body = puppet->shared;
  EXPECT_EQ(body->owner, puppet.get());
  puppet.reset();
  EXPECT_EQ(body->owner, nullptr);

  // A handle leaves alone a body that another handle owns by now.
  auto first = figure("UNIT\\FIRST");
  auto second = figure("UNIT\\SECOND");
  // Imitates a takeover: a handle may clear owner only while owner still points to that handle.
  // keep holds the body so that it can be read after first is gone.
  first->body->owner = second.get();
  plovik::puppet::implement_t* shared_body = first->body;
  auto keep = first->shared;
  first.reset();
  EXPECT_EQ(shared_body->owner, second.get());
}

TEST_F(BodyCreation, TheShadowFollowsTheEntrysShadowPoints) {
  auto core = make_core();
  auto table = plovik::puppet::shared_puppet_table();
  plovik::puppet::table_entry_t& entry = table->entry('M', "UNIT\\SHADE");
  entry.locater_names = {name_t("HEAD"), name_t("MISSING"), name_t("TAIL")};
  // 5 and -1 fall outside the three names and are skipped unasked. Point 1 is asked for, but the
  // holder returns null for MISSING, so three asks leave two locaters.
  entry.shadow_points = {0, 1, 2, 5, -1};
  auto puppet = figure("UNIT\\SHADE", 'M', core.get());
  plovik::puppet::implement_t& body = *puppet->body;

  body.set_shadow(0.8f, D3DXVECTOR3(0, 0, -1), 60.0f);
  ASSERT_NE(body.shadow, nullptr);
  EXPECT_EQ(holder_of(*puppet).asked_points, (std::vector<std::string>{"HEAD", "MISSING", "TAIL"}))
      << "indices past the names are never asked for";
  ASSERT_NE(body.shadow->locaters, nullptr);
  EXPECT_EQ(body.shadow->locaters->size(), 2u);

  // A size not above 0 removes it; so does a body without a core.
  body.set_shadow(0.0f, D3DXVECTOR3(0, 0, 0), 60.0f);
  EXPECT_EQ(body.shadow, nullptr);
  // NaN fails every ordered comparison, so a test for size <= 0 would let it through; the
  // condition has to be "not above 0".
  body.set_shadow(std::nanf(""), D3DXVECTOR3(0, 0, 0), 60.0f);
  EXPECT_EQ(body.shadow, nullptr);
  // The entry is the same as before and the size is valid, so only the lack of a core prevents the
  // shadow.
  auto loose = figure("UNIT\\SHADE", 'M');
  loose->body->set_shadow(1.0f, D3DXVECTOR3(0, 0, 0), 60.0f);
  EXPECT_EQ(loose->body->shadow, nullptr);
}

TEST_F(BodyCreation, AttachmentPointsAreFoundByIndex) {
  auto table = plovik::puppet::shared_puppet_table();
  table->entry('M', "UNIT\\POINTS").locater_names = {name_t("HAND"), name_t("FOOT")};
  auto puppet = figure("UNIT\\POINTS", 'M');
  auto foot = puppet->body->locater_at(1);
  ASSERT_NE(foot, nullptr);
  EXPECT_EQ(static_cast<body_fixture::named_locater_t&>(*foot).name, "FOOT");
  EXPECT_EQ(puppet->body->locater_at(2), nullptr);
  EXPECT_EQ(puppet->body->locater_at(-1), nullptr);
  // Only the valid lookup reached the holder: HAND was not requested, and 2 and -1 ended before
  // any ask.
  EXPECT_EQ(holder_of(*puppet).asked_points, std::vector<std::string>{"FOOT"});
}

}  // namespace creation_test
