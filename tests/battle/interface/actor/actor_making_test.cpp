// Making a figure from its "btActor" row: the name the puppet layer loads,
// the refused names, where the figure stands and which way it faces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "actor_rows.h"
#include "battle/interface/actor/actor.h"
#include "battle/interface/actor/puppet_name.h"
#include "battle/interface/screen/implement.h"
#include "data/records.h"
#include "platform/base/debug_output.h"
#include "plib/xorshift.h"
#include "puppet/body/implement.h"
#include "puppet/motion/anime.h"

namespace actor_making_test {

using actor_rows::L;
using data_test::record_t;
using plovik::Interface::figure_source_t;
using plovik::Interface::puppet_name;

// Follows a row on its way to a standing figure. puppet_name turns the row's kind, number and name
// into a file name, an effect or a refusal; add_actor then has a holder made from that, puts the
// row's look on the body and places and turns it as the initialiser says. The PuppetName tests
// work on a record's bytes alone, while the ActorMaking tests use a whole screen and read the
// recipe its logged holder received. Angles are in radians.
constexpr float kPi = 3.14159265f;

// A record's bytes held for a view that reads them in place.
struct row_t {
  explicit row_t(const record_t& r) : bytes(r.bytes()) {}
  // The view points into bytes, so it must not outlive this row or a change in the string's
  // length.
  plovik::data::actor_record_t view() const {
    return plovik::data::actor_record_t(reinterpret_cast<const uint8_t*>(bytes.data()));
  }
  std::string bytes;
};

std::string name_of(const record_t& r, figure_source_t expected = figure_source_t::file) {
  char buffer[256];
  // Filled with a letter so that a name without its terminator would show. An empty result then
  // proves that the function wrote the terminator itself, for effects and refused names too.
  std::memset(buffer, 'x', sizeof buffer);
  const row_t row(r);
  EXPECT_EQ(puppet_name(row.view(), buffer), expected);
  return buffer;
}

TEST(PuppetName, EachKindNamesItsFigure) {
  struct case_t {
    int32_t kind;
    int32_t number;
    const char* name;
    int32_t folder;
    const char* expected;
  };
  // Numbers are padded to three places and longer ones are kept whole: 7 gives 007, 1234 stays,
  // and -1 gives -01 with the sign counted. For models a folder switch of -1 picks OBJ, while 0
  // and 7 both give ENEMY.
  const case_t cases[] = {
      {'S', 7, "", 0, "UNIT\\CH007"},
      {'S', 1234, "", 0, "UNIT\\CH1234"},
      {'S', -1, "", 0, "BATTLE\\ITEM"},
      {'A', -1, "", 0, "UNIT\\CH-01"},  // only a sprite's -1 is the item
      {'M', 5, "crate", -1, "OBJ\\CRATE"},
      {'M', 5, "Slime_2", 0, "ENEMY\\SLIME_2"},
      {'M', 5, "Slime_2", 7, "ENEMY\\SLIME_2"},
      // One double-byte character whose trail byte is '\' and one whose trail
      // byte is 'a': neither is a separator or a letter to upper-case.
      {'M', 5, "\x83\x5C\x83\x61z", 0, "ENEMY\\\x83\x5C\x83\x61Z"},
  };
  for (const case_t& c : cases) {
    record_t r(L{}, 1);
    r.set(L::figure_kind, c.kind)
        .set(L::sprite, c.number)
        .set(L::name, c.name)
        .set(L::folder_switch, c.folder);
    EXPECT_EQ(name_of(r), c.expected) << c.name << " " << c.number;
  }
  record_t effect(L{}, 1);
  effect.set(L::figure_kind, 'E').set(L::sprite, 77);
  EXPECT_EQ(name_of(effect, figure_source_t::effect), "");
}

TEST(PuppetName, ModelNamesThatLeaveTheirFolderAreRefused) {
  // "\x81" is a lead byte: the dots after it are still dots.
  for (const char* bad : {"..\\save", "a/b", "c:d", "sub\\dir", "a..b", "..", "x\\", "\x81..", "\x81\x81/"}) {
    record_t r(L{}, 1);
    r.set(L::figure_kind, 'M').set(L::name, bad);
    EXPECT_EQ(name_of(r, figure_source_t::refused), "") << bad;
  }
  // Sprites never read the name field.
  record_t sprite(L{}, 1);
  sprite.set(L::figure_kind, 'S').set(L::sprite, 3).set(L::name, "..\\x");
  EXPECT_EQ(name_of(sprite), "UNIT\\CH003");
}

TEST(PuppetName, AFullNameFieldStopsAtItsEnd) {
  record_t r(L{}, 1);
  // This field lies right behind the name, so a reader running past the name's 24 bytes would add
  // WALK to the result.
  r.set(L::figure_kind, 'M').set(L::idle_motion, "walk");
  row_t row(r);
  // 24 letters and no terminator: the idle motion's bytes follow at once.
  std::memset(row.bytes.data() + L::name.offset, 'n', L::name.width);
  char buffer[256];
  ASSERT_EQ(puppet_name(row.view(), buffer), figure_source_t::file);
  EXPECT_EQ(std::string(buffer), "ENEMY\\" + std::string(24, 'N'));
  EXPECT_EQ(row.view().name().size(), 24u);
  EXPECT_EQ(row.view().idle_motion(), "walk");
}

TEST(FacingOfDirection, EightStepsAroundAndNothingElse) {
  EXPECT_FLOAT_EQ(plovik::Interface::facing_of_direction(0), 0.0f);
  EXPECT_FLOAT_EQ(plovik::Interface::facing_of_direction(2), kPi / 2);
  EXPECT_FLOAT_EQ(plovik::Interface::facing_of_direction(4), kPi);
  EXPECT_FLOAT_EQ(plovik::Interface::facing_of_direction(7), 7 * kPi / 4);
  // NaN keeps "no direction" apart from direction 0, whose facing is a real 0. The valid steps are
  // pi / 4 each, so 7 gives 7 * pi / 4.
  for (int32_t none : {8, 9, -1, INT32_MIN, INT32_MAX})
    EXPECT_TRUE(std::isnan(plovik::Interface::facing_of_direction(none))) << none;
}

// Each test gets a fresh screen and table, so units can be reused between tests. The random engine
// is global and not part of this, so the test that seeds it handles it itself.
class ActorMaking : public ::testing::Test {
 protected:
  actor_rows::actor_screen_t screen_;
};

TEST_F(ActorMaking, ASpriteStandsOnItsCellWithTheRowsLook) {
  plovik::Interface::unit_actor_init_t init(5, actor_rows::kSprite, 7, {2, 3}, true, 40.0);
  init.scale = 2.0f;
  init.direction = 2;
  const auto actor = screen_.body().add_actor(&init);
  ASSERT_TRUE(actor);
  const plovik::puppet::implement_t& body = *actor->puppet->body;
  const actor_rows::logged_holder_t& holder = actor_rows::holder_of(*actor);
  EXPECT_EQ(holder.recipe.kind, 'S');
  EXPECT_EQ(holder.recipe.name, "UNIT\\CH007");
  EXPECT_TRUE(holder.recipe.quick_turn) << "the loader gets the mirror flag inverted";
  // The row's scale and the initialiser's multiply: 2 * 2 = 4.
  EXPECT_FLOAT_EQ(body.base_scale, actor_rows::kSpriteScale * 2.0f);
  EXPECT_EQ(actor->unit, 5u);
  EXPECT_EQ(actor->actor_kind, actor_rows::kSprite);
  EXPECT_TRUE(actor->hideable);
  EXPECT_DOUBLE_EQ(actor->shadow_value, 40.0);
  // Cell (2, 3) of a 10 x 8 floor.
  EXPECT_EQ(actor->base_position, D3DXVECTOR3(-15, 0, 0));
  EXPECT_EQ(actor->position, actor->base_position);
  EXPECT_EQ(body.position, actor->position);
  // Only the height of the anchor is scaled, 3 * 2 = 6; the depth stays at the row's 0.5.
  EXPECT_EQ(body.anchor, D3DXVECTOR3(0, actor_rows::kAnchorHeight * 2.0f, actor_rows::kAnchorDepth));
  EXPECT_FLOAT_EQ(body.lean, 0.01f);
  EXPECT_FLOAT_EQ(body.base_bias, 0.25f);
  EXPECT_FLOAT_EQ(body.glow_lift, 1.0f);
  EXPECT_TRUE(body.shadow) << "the row's shadow radius is above 0";
  EXPECT_FLOAT_EQ(body.holder->facing, kPi / 2);
  // The actor's own facing holds only the random part, which this row lacks. The holder gets that
  // part plus the direction, 0 + pi / 2, and facing_read_back repeats the holder's value.
  EXPECT_FLOAT_EQ(actor->facing, 0.0f);
  EXPECT_FLOAT_EQ(actor->facing_read_back, kPi / 2);
  EXPECT_FLOAT_EQ(actor->yaw_offset, body.holder->yaw_offset);
  // The idle motion runs under everything, upper-cased, for as long as the actor lives.
  ASSERT_EQ(actor->kept.size(), 1u);
  // The kept list has lost the object's type and this cast checks nothing, so the entry must
  // really be the idle motion.
  const auto idle = std::static_pointer_cast<plovik::puppet::passive_t>(actor->kept[0]);
  EXPECT_EQ(idle->name, "WAIT");
  // As a signed number this is -2147450881, only 32767 above the smallest int32_t, which puts it
  // below ordinary priorities.
  EXPECT_EQ(idle->priority, static_cast<int32_t>(0x80007FFFu));
  EXPECT_TRUE(idle->loop);
  EXPECT_EQ(actor->marker.base_kind, 7);
  EXPECT_EQ(screen_.body().find_actor(5), actor);
}

TEST_F(ActorMaking, EachKindOfRowGivesItsFigure) {
  const auto item = screen_.add(1, actor_rows::kItem);
  const auto crate = screen_.add(2, actor_rows::kCrate);
  const auto slime = screen_.add(3, actor_rows::kSlime);
  const auto wisp = screen_.add(4, actor_rows::kWisp);
  ASSERT_TRUE(item && crate && slime && wisp);
  EXPECT_EQ(actor_rows::holder_of(*item).recipe.name, "BATTLE\\ITEM");
  EXPECT_EQ(actor_rows::holder_of(*crate).recipe.name, "OBJ\\CRATE");
  EXPECT_EQ(actor_rows::holder_of(*crate).recipe.kind, 'M');
  EXPECT_EQ(actor_rows::holder_of(*slime).recipe.name, "ENEMY\\SLIME");
  EXPECT_TRUE(slime->kept.empty()) << "no idle motion in the row";
  const actor_rows::logged_holder_t& effect = actor_rows::holder_of(*wisp);
  EXPECT_EQ(effect.recipe.kind, 'E');
  // For an effect the row's fields change their meaning: sprite is the effect's id, and
  // folder_switch (3) and effect_param (9) become its two parameters.
  EXPECT_EQ(effect.recipe.effect_id, 77);
  EXPECT_EQ(effect.recipe.effect_params[0], 3);
  EXPECT_EQ(effect.recipe.effect_params[1], 9);
  EXPECT_FLOAT_EQ(effect.recipe.effect_real, 0.0f);
  EXPECT_FLOAT_EQ(wisp->puppet->body->base_scale, 1.5f);
  // No shadow radius: no shadow; the slime's radius gives one.
  EXPECT_FALSE(item->puppet->body->shadow);
  EXPECT_TRUE(slime->puppet->body->shadow);
}

TEST_F(ActorMaking, AFootprintOfThreeCellsStandsOnItsCentre) {
  const auto actor = screen_.add(5, actor_rows::kSlime, {2, 3}, 8, 3);
  ASSERT_TRUE(actor);
  // The middle of three cells is one cell of 5 units away from the first along both axes. Added to
  // the base point (-15, 0, 0), this gives (-10, 0, -5).
  EXPECT_EQ(actor->centre_offset, D3DXVECTOR3(5, 0, -5));
  EXPECT_EQ(actor->position, D3DXVECTOR3(-10, 0, -5));
  EXPECT_EQ(actor->puppet->body->position, actor->position);
  actor->set_base_position({1, 2, 3});
  // The offset is added again to every new base point: (1, 2, 3) + (5, 0, -5) = (6, 2, -2).
  EXPECT_EQ(actor->position, D3DXVECTOR3(6, 2, -2));
  EXPECT_EQ(actor->puppet->body->position, actor->position);
  // A figure placed directly keeps its place until the actor places it again.
  actor->puppet->body->position = {0, 9, 0};
  actor->set_base_position({1, 2, 3});
  EXPECT_EQ(actor->puppet->body->position, D3DXVECTOR3(0, 9, 0)) << "an unchanged point writes nothing";
  // Unlike set_base_position, this writes the body's position even though the base point has not
  // changed.
  actor->update_position();
  EXPECT_EQ(actor->puppet->body->position, D3DXVECTOR3(6, 2, -2));
}

TEST_F(ActorMaking, AnUnsetCellLeavesTheFigureWhereItWasMade) {
  // INT32_MIN in the first coordinate is enough to mark the cell as unset; the valid 3 beside it
  // is ignored.
  const auto actor = screen_.add(5, actor_rows::kSlime, {INT32_MIN, 3});
  ASSERT_TRUE(actor);
  EXPECT_EQ(actor->base_position, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(actor->puppet->body->position, D3DXVECTOR3(0, 0, 0));
}

TEST_F(ActorMaking, DirectionsBeyondSevenGiveNoFacing) {
  // facing_of_direction gives NaN for these, and it must not reach the holder, whose facing stays
  // 0.
  for (int32_t direction : {8, 9, -1}) {
    const auto actor = screen_.add(5, actor_rows::kSlime, {2, 3}, direction);
    ASSERT_TRUE(actor);
    EXPECT_FLOAT_EQ(actor->puppet->body->holder->facing, 0.0f) << direction;
  }
}

TEST_F(ActorMaking, ARandomFacingRowFacesWithinSixtyDegreesOfThreeHalvesPi) {
  // Seeded here so the run is the same every time.
  auto& engine = plovik::Xorshift::global();
  const auto saved = engine;
  engine = {};
  // One counter for each whole step from -6 to +6, stored at r + 6, so -60 degrees lands in 0 and
  // +60 in 12.
  std::vector<int> seen(13, 0);
  for (plovik::Interface::unit_id_t unit = 1; unit <= 200; ++unit) {
    const auto actor = screen_.add(unit, actor_rows::kWanderer);
    ASSERT_TRUE(actor);
    // 4.712389 is 3 * pi / 2 and 0.17453292 is 10 degrees. A facing of 3.665191 therefore gives
    // -6.
    const float steps = (actor->facing - 4.712389f) / 0.17453292f;
    const long r = std::lround(steps);
    ASSERT_NEAR(steps, static_cast<float>(r), 1e-3f) << "whole 10-degree steps";
    ASSERT_TRUE(r >= -6 && r <= 6) << r;
    ++seen[static_cast<size_t>(r + 6)];
    // Without a direction the holder takes the random facing as it is.
    EXPECT_FLOAT_EQ(actor->puppet->body->holder->facing, actor->facing);
  }
  engine = saved;
  EXPECT_GT(seen.front(), 0) << "-60 degrees is reached";
  EXPECT_GT(seen.back(), 0) << "+60 degrees is reached";
  // Drawn after the engine is restored, so the random part can be any step; the check compares
  // with the actor's own facing and needs no fixed value.
  const auto turned = screen_.add(300, actor_rows::kWanderer, {2, 3}, 2);
  EXPECT_FLOAT_EQ(turned->puppet->body->holder->facing, turned->facing + kPi / 2) << "a direction adds to it";
}

TEST_F(ActorMaking, InitialisersThatNameNoFigureMakeNothing) {
  // Unit 5 has a figure beforehand, so the failing call for the same unit shows that nothing is
  // replaced until the new row has been found.
  const auto kept = screen_.add(5, actor_rows::kSprite);
  ASSERT_TRUE(kept);
  plovik::Interface::actor_init_t base;
  EXPECT_FALSE(screen_.body().add_actor(&base));
  EXPECT_FALSE(screen_.body().add_actor(nullptr));
  EXPECT_FALSE(screen_.add(0, actor_rows::kSprite)) << "unit 0 has no figure";
  EXPECT_FALSE(screen_.add(5, actor_rows::kMissing));
  EXPECT_EQ(screen_.body().actors.size(), 1u);
  EXPECT_EQ(screen_.body().find_actor(5), kept) << "the older figure stays";
}

TEST_F(ActorMaking, AModelNameLeavingItsFolderGivesNoActorAndOneLogLine) {
  std::vector<std::string> lines;
  platform::set_debug_output_hook([&lines](std::string_view text) { lines.emplace_back(text); });
  const auto actor = screen_.add(5, actor_rows::kEscaping);
  // The hook writes into the local list, so it is taken off before that list goes and before other
  // output could be counted.
  platform::set_debug_output_hook(nullptr);
  EXPECT_FALSE(actor);
  EXPECT_TRUE(screen_.body().actors.empty());
  ASSERT_EQ(lines.size(), 1u);
  // The line must name both the row's id and the name as the row spells it, so that the bad row
  // can be found.
  EXPECT_NE(lines[0].find("107"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("..\\..\\save"), std::string::npos) << lines[0];
}

TEST(MotionName, TheNineNames) {
  const std::vector<std::string> expected{"",       "STAND", "HUNGRY", "DAMAGE", "DEAD",
                                          "CHARGE", "CAST",  "DAMAGE", "RUN"};
  // Entries 3 and 7 share one name, so a name does not lead back to one index. Index 0 is empty
  // just like an index out of range.
  for (int32_t i = 0; i < 9; ++i)
    EXPECT_EQ(plovik::Interface::motion_name(i), expected[static_cast<size_t>(i)]);
  for (int32_t i : {9, 100, -1}) EXPECT_EQ(plovik::Interface::motion_name(i), "") << i;
}

}  // namespace actor_making_test
