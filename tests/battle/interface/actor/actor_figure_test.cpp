// A figure's changes: another row's figure in its place, the hidden template
// figures, the hungry motion and the aura the initialiser starts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "actor_rows.h"
#include "battle/interface/actor/actor.h"
#include "battle/interface/screen/implement.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"
#include "puppet/motion/anime.h"

namespace actor_figure_test {

// The screen is a member, so each test gets a new one with its own actors and template cache.
class ActorFigure : public ::testing::Test {
 protected:
  plovik::Interface::implement_t& body() { return screen_.body(); }

  actor_rows::actor_screen_t screen_;
};

// change_actor builds a new figure from the other row and moves the old one's state onto it. Name,
// scale and shadow come from the new row; position, anchor, facing, yaw offset, depth bias and
// live factors come from the old figure.
TEST_F(ActorFigure, AChangedFigureKeepsPlaceFacingAndEveryFactor) {
  const auto actor = screen_.add(5, actor_rows::kSlime, {2, 3}, 2);
  ASSERT_TRUE(actor);
  // Held so the old figure can be prepared and compared. This reference has to go before the final
  // check that the actor released it.
  std::shared_ptr<plovik::puppet::puppet_t> old = actor->puppet;
  old->body->position = {1, 2, 3};
  old->body->anchor = {0, 7, 1};
  old->body->holder->yaw_offset = -0.5f;
  old->body->depth_bias = 0.6f;
  // A factor lasts as long as its returned handle is held. The 0.9 below is dropped at once, so
  // 0.5 and 0.25 are the two handed over, in the order they were added.
  const auto faded = old->add_factor(0.5);
  const auto bright = old->body->add_brightness_factor(2.0f);
  old->add_factor(0.9);  // its holder let go: not handed over
  const auto later = old->add_factor(0.25);
  const std::weak_ptr<plovik::puppet::implement_t> old_body = old->shared;

  actor->change_actor(actor_rows::kSprite, 3.0f, 0);
  ASSERT_NE(actor->puppet, old);
  const plovik::puppet::implement_t& now = *actor->puppet->body;
  const actor_rows::logged_holder_t& holder = actor_rows::holder_of(*actor);
  EXPECT_EQ(holder.recipe.name, "UNIT\\CH007");
  // The requested scale multiplies the scale of the new row and does not replace it.
  EXPECT_FLOAT_EQ(now.base_scale, actor_rows::kSpriteScale * 3.0f);
  EXPECT_EQ(now.position, D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(now.anchor, D3DXVECTOR3(0, 7, 1)) << "the old anchor, not the new row's";
  EXPECT_FLOAT_EQ(now.lean, 0.01f);
  EXPECT_FLOAT_EQ(now.holder->facing, 3.14159265f / 2);
  EXPECT_FLOAT_EQ(now.holder->yaw_offset, -0.5f);
  EXPECT_GE(holder.snaps, 1) << "the new figure shows the facing at once";
  EXPECT_GE(holder.stops, 1) << "and stands still";
  EXPECT_FLOAT_EQ(now.glow_lift, 1.0f);
  EXPECT_FLOAT_EQ(now.base_bias, 0.6f) << "the old depth bias";
  EXPECT_TRUE(now.shadow) << "the new row's shadow";
  EXPECT_EQ(actor->actor_kind, actor_rows::kSprite);
  EXPECT_EQ(actor->record().id(), actor_rows::kSprite);
  EXPECT_FLOAT_EQ(actor->scale_now, 3.0f);
  EXPECT_FLOAT_EQ(actor->scale_ratio, 3.0f) << "against the scale it was made with";

  std::vector<double> fades;
  for (const auto& f : now.fade_factor_handles()) fades.push_back(*f);
  EXPECT_EQ(fades, (std::vector<double>{0.5, 0.25}));
  ASSERT_EQ(now.brightness_factor_handles().size(), 1u);
  // The same handle is handed over and not a copy of its value, so whoever holds it still controls
  // the brightness of the new figure.
  EXPECT_EQ(now.brightness_factor_handles()[0], bright);
  old.reset();
  EXPECT_TRUE(old_body.expired()) << "the actor let the old figure go";
}

// The row is looked up before anything is replaced, so a failed change leaves the figure, kind and
// scale ratio whole.
TEST_F(ActorFigure, AKindWithoutARowChangesNothing) {
  const auto actor = screen_.add(5, actor_rows::kSlime);
  const auto old = actor->puppet;
  actor->change_actor(actor_rows::kMissing, 2.0f, 0);
  actor->change_actor(actor_rows::kEscaping, 2.0f, 0);
  EXPECT_EQ(actor->puppet, old);
  EXPECT_EQ(actor->actor_kind, actor_rows::kSlime);
  EXPECT_FLOAT_EQ(actor->scale_ratio, 1.0f);
}

// value_a picks the aura slot and value_b gives the strength, so add_actor has to fill slot 5 and
// no other.
TEST_F(ActorFigure, TheInitialisersAuraStartsWithItsStrength) {
  plovik::Interface::unit_actor_init_t init(5, actor_rows::kSlime, 7, {2, 3}, false, 0.0);
  init.value_a = 5;
  init.value_b = 1.75f;
  const auto actor = body().add_actor(&init);
  ASSERT_TRUE(actor);
  EXPECT_FLOAT_EQ(actor->last_aura_strength, 1.75f);
  for (size_t kind = 0; kind < actor->auras.size(); ++kind)
    EXPECT_EQ(actor->auras[kind] != nullptr, kind == 5) << "slot " << kind;
  // Strength 9 is passed in both calls so that a wrongly stored value would show against 1.75.
  actor->set_aura(8, 9.0f, true);
  actor->set_aura(2, 9.0f, false);
  EXPECT_FLOAT_EQ(actor->last_aura_strength, 1.75f) << "kinds above 7 and removals leave it";
  EXPECT_TRUE(actor->auras[5]);
}

// Starting the hungry motion drops the parts already playing and adds a looping one. A repeated
// call must do neither, or it would restart the motion and throw away parts added since.
TEST_F(ActorFigure, HungryStartsOnceAndStopsWhenDropped) {
  const auto actor = screen_.add(5, actor_rows::kSlime);
  actor->motion_parts.push_back(std::make_shared<int>(1));
  actor->hungry(true);
  ASSERT_TRUE(actor->hungry_part);
  const auto part = std::static_pointer_cast<plovik::puppet::passive_t>(actor->hungry_part);
  EXPECT_EQ(part->name, "HUNGRY");
  EXPECT_EQ(part->priority, 2);
  EXPECT_TRUE(part->loop);
  EXPECT_TRUE(actor->motion_parts.empty());
  // A new part is added between the two calls; its survival shows that the second one returned
  // before clearing the list.
  actor->motion_parts.push_back(std::make_shared<int>(2));
  actor->hungry(true);
  EXPECT_EQ(actor->hungry_part, part) << "already hungry";
  EXPECT_EQ(actor->motion_parts.size(), 1u);
  actor->hungry(false);
  EXPECT_FALSE(actor->hungry_part);
}

// actor_template stores the figure it builds and returns that same one next time, while
// find_template builds a new one for the caller. Both have to come out equally hidden, so the loop
// puts them through the same checks.
TEST_F(ActorFigure, TemplatesAreHiddenParkedAndTheCachedOneIsKept) {
  const auto cached = body().actor_template(actor_rows::kSprite);
  ASSERT_TRUE(cached);
  EXPECT_EQ(body().actor_template(actor_rows::kSprite), cached);
  const auto fresh = body().find_template(actor_rows::kSprite);
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, cached);
  for (const auto* figure : {cached.get(), fresh.get()}) {
    const plovik::puppet::implement_t& b = *figure->body;
    EXPECT_EQ(b.position, D3DXVECTOR3(0, -1000, 0));
    // The factor is the smallest normal float, so the figure shrinks to practically nothing while
    // its scale stays above zero.
    EXPECT_FLOAT_EQ(b.base_scale, actor_rows::kSpriteScale * 1.1754944e-38f);
    std::vector<double> fades;
    for (const auto& f : b.fade_factor_handles()) fades.push_back(*f);
    EXPECT_EQ(fades, std::vector<double>{0.0}) << "never shows";
    EXPECT_FALSE(b.motion.running);
    EXPECT_GE(actor_rows::holder_of(*figure).stops, 1);
    EXPECT_TRUE(actor_rows::holder_of(*figure).recipe.quick_turn) << "never mirrored";
  }
  EXPECT_FALSE(body().actor_template(actor_rows::kMissing));
  EXPECT_FALSE(body().find_template(actor_rows::kMissing));
  // Neither the separately built figure nor the failed lookups may leave an entry in the cache.
  EXPECT_EQ(body().templates->size(), 1u);
}

}  // namespace actor_figure_test
