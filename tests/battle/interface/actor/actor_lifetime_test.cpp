// How long a figure lives: replaced and removed figures, the remains a dead
// one leaves for two aging steps, the two-entry lookup cache, and what the
// screen does with every figure at once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "actor_rows.h"
#include "battle/interface/actor/actor.h"
#include "battle/interface/screen/implement.h"
#include "puppet/body/implement.h"

namespace actor_lifetime_test {

using plovik::Interface::unit_id_t;

// Drives the battle screen's figure map, the remains in residua and the lookup cache directly,
// without commands. A figure is owned by the map and by whatever shared pointers a test keeps, so
// each test picks the moment of death by holding or resetting its own pointer. Being replaced or
// removed only takes a figure out of the map; its remains are filed under the unit when the last
// owner lets go. Lookups reorder the cache, so the order of calls matters where a test reads it.
class ActorLifetime : public ::testing::Test {
 protected:
  plovik::Interface::implement_t& body() { return screen_.body(); }
  // The live fade factors of a figure's body.
  static std::vector<double> fades(const plovik::Interface::actor_t& actor) {
    std::vector<double> out;
    for (const auto& f : actor.puppet->body->fade_factor_handles()) out.push_back(*f);
    return out;
  }
  std::vector<unit_id_t> cached() const {
    // Read straight from the entries, because asking find_actor would reorder them. Entry 0 is the
    // newest, and an entry whose figure was removed shows unit 0.
    auto& cache = const_cast<actor_rows::actor_screen_t&>(screen_).body().lookup_cache;
    return {cache[0].first, cache[1].first};
  }

  actor_rows::actor_screen_t screen_;
};

TEST_F(ActorLifetime, ASecondFigureForAUnitReplacesTheFirstWhichLeavesRemainsWhenReleased) {
  std::shared_ptr<plovik::Interface::actor_t> first = screen_.add(5, actor_rows::kSlime, {1, 1});
  const auto second = screen_.add(5, actor_rows::kCrate, {4, 4});
  ASSERT_TRUE(first && second);
  EXPECT_EQ(body().find_actor(5), second);
  EXPECT_EQ(body().actors.size(), 1u);
  EXPECT_TRUE(body().residua->empty()) << "the first still lives";
  // Copied out first: the reset below drops the last reference, and the actor's own fields go with
  // it.
  const D3DXVECTOR3 where = first->position;
  first.reset();
  ASSERT_EQ(body().residua->count(5), 1u);
  const auto& remains = *body().residua->at(5).first;
  EXPECT_EQ(remains.figure_position(), where);
  EXPECT_EQ(remains.record().id(), actor_rows::kSlime);
  EXPECT_EQ(body().find_informer(5), second.get()) << "the live figure answers first";
}

TEST_F(ActorLifetime, ARemovedFigureVanishesAtOnceAndAnswersThroughItsRemainsForTwoSteps) {
  // Size 3 moves the figure off its base point, so position and ground differ and remains that
  // mixed them up would fail below.
  std::shared_ptr<plovik::Interface::actor_t> held = screen_.add(5, actor_rows::kSlime, {1, 2}, 8, 3);
  ASSERT_TRUE(held);
  // Only the x scale changes, so the remains must report (2, 1) and keep the two axes apart.
  held->puppet->body->scale_x = 2.0f;
  held->puppet->body->depth_bias = 0.75f;
  body().remove_actor(5);
  EXPECT_FALSE(body().find_actor(5)) << "gone from the map while a command still holds it";
  EXPECT_EQ(fades(*held), std::vector<double>{0.0}) << "its figure is faded out";
  EXPECT_EQ(body().find_informer(5), nullptr) << "no remains before it dies";
  const D3DXVECTOR3 position = held->position, ground = held->base_position;
  const plovik::Interface::actor_t* dead = held.get();
  held.reset();
  const plovik::Interface::action_informer_t* informer = body().find_informer(5);
  ASSERT_NE(informer, nullptr);
  EXPECT_NE(informer, static_cast<const plovik::Interface::action_informer_t*>(dead));
  EXPECT_EQ(informer->figure_position(), position);
  EXPECT_EQ(informer->ground_position(), ground);
  EXPECT_EQ(informer->figure_scale(), std::make_pair(2.0f, 1.0f));
  EXPECT_FLOAT_EQ(informer->depth_bias(), 0.75f);
  EXPECT_EQ(informer->record().id(), actor_rows::kSlime);
  body().age_residua();
  body().age_residua();
  EXPECT_EQ(body().find_informer(5), informer) << "two aging steps";
  body().age_residua();
  EXPECT_EQ(body().find_informer(5), nullptr) << "gone at the third";
}

TEST_F(ActorLifetime, OlderRemainsOfAUnitStay) {
  screen_.add(5, actor_rows::kSlime, {1, 1});
  screen_.add(5, actor_rows::kCrate, {4, 4});  // the slime dies here
  body().age_residua();
  body().remove_actor(5);  // and the crate here
  ASSERT_EQ(body().residua->count(5), 1u);
  // Unit 5 already has an entry when the crate dies, so the crate leaves none of its own. The
  // slime's entry also keeps its age instead of starting afresh.
  EXPECT_EQ(body().residua->at(5).first->record().id(), actor_rows::kSlime);
  EXPECT_EQ(body().residua->at(5).second, 1);
  // Removing a unit without a figure, or unit 0, changes nothing.
  body().remove_actor(6);
  body().remove_actor(0);
  EXPECT_EQ(body().residua->size(), 1u);
}

TEST_F(ActorLifetime, FiguresDyingWithTheScreenLeaveNothingBehind) {
  std::shared_ptr<plovik::Interface::actor_t> held = screen_.add(5, actor_rows::kSlime);
  // The actor's link must not own the map: held is still alive when the map is expected to be
  // gone.
  const std::weak_ptr<void> map = held->residuum_link;
  ASSERT_FALSE(map.expired());
  screen_.harness().release_screen();
  EXPECT_TRUE(map.expired());
  held.reset();  // its remains have nowhere to go
}

TEST_F(ActorLifetime, TheCacheKeepsTheLastTwoFiguresFoundNewestFirst) {
  const auto a = screen_.add(1, actor_rows::kSlime);
  const auto b = screen_.add(2, actor_rows::kCrate);
  EXPECT_EQ(cached(), (std::vector<unit_id_t>{2, 1})) << "making a figure caches it";
  EXPECT_EQ(body().find_actor(1), a);
  EXPECT_EQ(cached(), (std::vector<unit_id_t>{1, 2})) << "a hit on the second entry swaps";
  // A new figure takes the front, 1 moves back and 2 drops out, so the next lookup of 2 has to go
  // to the map.
  const auto c = screen_.add(3, actor_rows::kItem);
  EXPECT_EQ(cached(), (std::vector<unit_id_t>{3, 1}));
  EXPECT_EQ(body().find_actor(2), b) << "found in the map";
  EXPECT_EQ(cached(), (std::vector<unit_id_t>{2, 3}));
  EXPECT_FALSE(body().find_actor(4));
  EXPECT_FALSE(body().find_actor(0));
  EXPECT_EQ(cached(), (std::vector<unit_id_t>{2, 3})) << "misses change nothing";
  body().remove_actor(2);
  // Removal blanks the entry in place; unit 3 is not moved to the front.
  EXPECT_EQ(cached(), (std::vector<unit_id_t>{0, 3}));
  EXPECT_FALSE(body().find_actor(2)) << "a removed figure is not found through the cache either";
  EXPECT_EQ(body().find_actor(3), c);
}

TEST_F(ActorLifetime, AReplacedFigureIsNeverFoundThroughTheCache) {
  const auto first = screen_.add(1, actor_rows::kSlime);
  EXPECT_EQ(body().find_actor(1), first);
  const auto second = screen_.add(1, actor_rows::kCrate);
  ASSERT_NE(first, second);
  EXPECT_EQ(body().find_actor(1), second);
  // Asked twice because a lookup can itself change the cache, and the second answer must be the
  // new figure too.
  EXPECT_EQ(body().find_actor(1), second);
}

TEST_F(ActorLifetime, ScreenWideFigureWork) {
  const auto a = screen_.add(1, actor_rows::kSlime, {3, 4}, 8, 3);
  const auto b = screen_.add(2, actor_rows::kWisp);
  a->carry_over = 0.5;
  b->carry_over = 2.0;
  body().clear_busy_times();
  EXPECT_EQ(a->carry_over, 0.0);
  EXPECT_EQ(b->carry_over, 0.0);

  EXPECT_EQ(body().actor_point(1), a->position);
  // Comparing addresses shows that the answer refers to the actor's own position and is no copy. A
  // unit without a figure gets the origin.
  EXPECT_EQ(&body().actor_point(1), &a->position);
  EXPECT_EQ(body().actor_point(9), D3DXVECTOR3(0, 0, 0));

  // Starts with one entry to show that the figures' parts are appended and the list is not
  // cleared.
  std::vector<std::shared_ptr<void>> parts{std::make_shared<int>(1)};
  body().collect_figure_parts(parts);
  ASSERT_EQ(parts.size(), 3u) << "one part from each figure's holder after what was there";
  EXPECT_EQ(parts[1], actor_rows::holder_of(*a).data);
  EXPECT_EQ(parts[2], actor_rows::holder_of(*b).data);
}

TEST_F(ActorLifetime, WhatIsKeptWithAFigureGoesLastInFirstOut) {
  std::vector<int> released;
  struct note_t {
    std::vector<int>* out;
    int id;
    ~note_t() { out->push_back(id); }
  };
  std::shared_ptr<plovik::Interface::actor_t> actor = screen_.add(1, actor_rows::kSlime);
  // Each note is copied from a temporary whose destructor also writes its id, so the list already
  // reads 1, 2, 3 before anything kept is released.
  for (int id : {1, 2, 3}) actor->kept.push_back(std::make_shared<note_t>(note_t{&released, id}));
  released.clear();  // the temporaries
  body().remove_actor(1);
  // The map let go in remove_actor, so this is the last owner and the kept objects are released
  // here, from the back of the list.
  actor.reset();
  EXPECT_EQ(released, (std::vector<int>{3, 2, 1}));
}

}  // namespace actor_lifetime_test
