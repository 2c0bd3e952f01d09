// The battle mode object: its seeding from the script integers, what its
// construction sets, the resources its destruction parks, the cached player
// and the advance rate while the skip input is held.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <set>
#include <utility>

#include "app/app_globals.h"
#include "battle/mode/scene_control.h"
#include "battle/mode/seeding.h"
#include "support/battle_mode_fixture.h"
#include "support/test_unit.h"
#include "data/game_state.h"
#include "stratum/grid/stratum.h"

namespace battle_test {
namespace {

namespace battle = plovik::battle;
using engine64_t = plovik::Xorshift::xorshift_t<64>;
using engine128_t = plovik::Xorshift::xorshift_t<128>;

// The rules written out on plain words, as a reader of the seeding would.
struct reference_t {
  uint32_t w[4];

  // A state of zero would stay zero under these shifts, so the starting state must not be zero.
  static uint64_t step64(uint64_t s) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  // Moves the words down one place and builds the new last word from the old first and last ones.
  // `t` has to be taken before w[0] is overwritten. Four zero words give four zero words again.
  void step128() {
    const uint32_t t = w[0] ^ (w[0] << 11);
    w[0] = w[1];
    w[1] = w[2];
    w[2] = w[3];
    w[3] = w[3] ^ (w[3] >> 19) ^ t ^ (t >> 8);
  }
  // The first 32-bit output of the engine of word i, rotation r, advance n.
  uint32_t first_draw(int i, int r, int n) const {
    // Rotation 0 has its own branch because a 32-bit shift by 32 is undefined. Rotation 30 gives w
    // << 30 | w >> 2.
    const uint32_t high = r == 0 ? w[i] : (w[i] << r | w[i] >> (32 - r));
    // The constant low half keeps the state non-zero even when the seed word is 0.
    uint64_t s = (uint64_t{high} << 32) | 0xCBBF7A44u;
    // The loop runs n + 1 times: n steps are passed over and the last one is the draw, so advance
    // 3 takes four steps.
    for (int k = 0; k <= n; ++k) s = step64(s);
    return static_cast<uint32_t>(s);
  }
};

// Turns the two control integers and the four words into the final seeds; a negative swap_x means
// that no words are swapped.
reference_t reference_seeds(int32_t a, int32_t b, const uint32_t (&w)[4], int swap_x, int swap_y) {
  reference_t r{{w[0], w[1], w[2], w[3]}};
  // Between 3 and 34 steps. For a = 0x00050000 and b = 7, 5 ^ 7 = 2 gives 5 steps; for a = 0 and b
  // = -8 the low five bits are 24 and give 27. The casts to unsigned keep the sign of a out of the
  // shift.
  const int n = static_cast<int>(((static_cast<uint32_t>(a) >> 16) ^ static_cast<uint32_t>(b)) & 31) + 3;
  for (int k = 0; k < n; ++k) r.step128();
  // The swap sits between two runs of equal length, so it changes what the second run mixes and
  // not just the order of the result.
  if (swap_x >= 0) std::swap(r.w[swap_x], r.w[swap_y]);
  for (int k = 0; k < n; ++k) r.step128();
  return r;
}

// How one engine is derived from the finished seeds: which word it starts from, how far that word
// is rotated left and how many steps are passed over before the first draw. The member pointer
// lets one loop check every engine in the table.
struct engine_rule_t {
  engine64_t mode_t::*engine;
  int word;
  int rotation;
  int advance;
  const char* name;
};
// reloc and racq start from the same word with the same rotation, so only their advances, 11 and
// 7, keep them apart.
const engine_rule_t kEngines[] = {
    {&mode_t::rlocate, 0, 0, 3, "rlocate"}, {&mode_t::rtrap, 2, 30, 13, "rtrap"},
    {&mode_t::reloc, 0, 16, 11, "reloc"},   {&mode_t::ritem, 2, 2, 5, "ritem"},
    {&mode_t::racq, 0, 16, 7, "racq"},      {&mode_t::rbomb, 2, 22, 17, "rbomb"},
};

TEST_F(BattleModeTest, SeedsAndEnginesFollowTheScriptIntegers) {
  struct case_t {
    // The first two are the control integers a and b; the other four become the seed words.
    int32_t vars[6];  // integers 6 to 11
    int swap_x, swap_y;
  };
  // k is the second integer modulo 7. 0 swaps nothing, and 1 to 6 pick the pairs (0,1), (0,2),
  // (0,3), (1,2), (1,3), (2,3). The remainder of a negative integer is not positive in C++, so -8
  // gives -1 and no swap.
  const case_t cases[] = {
      {{0x00050000, 7, 1, 2, 3, 4}, -1, -1},          // 7 mod 7 = 0
      {{0x00010000, 8, 11, 22, 33, 44}, 0, 1},        // k 1
      {{0, 12, -5, 600, 70000, 8}, 1, 3},             // k 5
      {{0x7FFF0000, 13, 0x12345678, 0, 0, 9}, 2, 3},  // k 6
      {{0, -8, 1, 2, 3, 4}, -1, -1},                  // negative: k = -1
      {{0, -1, 0x0139408D, 5, 6, 7}, -1, -1},         // negative: k = -1
      {{0x00230000, 0x25100003, 9, 9, 9, 9}, 0, 2},   // k 2
      {{0x00010000, 11, 3, 1, 4, 1}, 1, 2},           // k 4
      {{0, 10, 5, 6, 7, 8}, 0, 3},                    // k 3
  };
  for (const case_t& c : cases) {
    // The integers have to be in place before make_mode(), since the seeds are derived while the
    // mode is constructed.
    set_variables(c.vars);
    const uint32_t w[4] = {static_cast<uint32_t>(c.vars[2]), static_cast<uint32_t>(c.vars[3]),
                           static_cast<uint32_t>(c.vars[4]), static_cast<uint32_t>(c.vars[5])};
    const reference_t expected = reference_seeds(c.vars[0], c.vars[1], w, c.swap_x, c.swap_y);
    std::shared_ptr<mode_t> mode = make_mode();
    const engine128_t& s = mode->seeds;
    // The extra parentheses keep the commas of the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array<uint32_t, 4>{s.x, s.y, s.z, s.w}),
              (std::array<uint32_t, 4>{expected.w[0], expected.w[1], expected.w[2], expected.w[3]}))
        << c.vars[1];
    // next() moves the engine, so each one is drawn from once on a fresh mode; a second draw would
    // no longer match first_draw().
    for (const engine_rule_t& rule : kEngines)
      EXPECT_EQ(((*mode).*rule.engine).next(), expected.first_draw(rule.word, rule.rotation, rule.advance))
          << rule.name << " of " << c.vars[1];
  }
}

// Four zero words are a fixed point of the 128-bit step, so the derivation has to supply some
// other state for them.
TEST_F(BattleModeTest, AllZeroIntegersGiveARandomStateWhoseEnginesStillDiffer) {
  const uint32_t zero[4] = {0, 0, 0, 0};
  const engine128_t first = battle::derive_seeds(0, 0, zero);
  EXPECT_NE(first.x | first.y | first.z | first.w, 0u);
  std::shared_ptr<mode_t> mode = make_mode();
  EXPECT_NE(mode->seeds.x | mode->seeds.y | mode->seeds.z | mode->seeds.w, 0u);
  // A set drops equal values, so its size reaches the number of engines only if every first draw
  // differs.
  std::set<uint32_t> draws;
  for (const engine_rule_t& rule : kEngines) draws.insert(((*mode).*rule.engine).next());
  EXPECT_EQ(draws.size(), std::size(kEngines));
}

TEST_F(BattleModeTest, ConstructionSetsTheFloorTheHoldsAndTheScriptState) {
  // The script variable "Difficulty" below answers 2, which picks the second row; its 0x01 is what
  // the full reveal mask 0x7F comes from.
  file("btDifficulty", data_test::fld0({difficulty_row(1, 0x00), difficulty_row(2, 0x01)}));
  mount();
  plovik::battle::scenario_table().get_script_var = [](const char* name) {
    return std::string(name) == "Difficulty" ? 2 : 0;
  };
  plovik::battle::scenario_table().saved_label = [] { return std::string("label_7"); };
  // The hooks and values from here to the construction are set to something other than what is
  // expected afterwards, so that a reset that did not happen would show.
  plovik::data::set_ivalue(12, 0x25100007);
  plovik::data::set_ivalue(19, 5);
  plovik::data::set_ivalue(25, 1);
  plovik::data::battle_bytes() = {1, 2, 3};
  plovik::data::result_section().for_write().result = 2;

  std::shared_ptr<mode_t> mode = make_mode(true, true);
  EXPECT_EQ(mode->general->combined(), 0x7Fu) << "difficulty 2 reveals everything";
  EXPECT_EQ(mode->floor->mode, 3);
  EXPECT_FALSE(mode->floor->record);
  EXPECT_FALSE(mode->stratum->built());
  EXPECT_EQ(*mode->object_counter, 1);
  EXPECT_EQ(mode->turn, 1);
  EXPECT_EQ(mode->step_no, 1u);
  EXPECT_FALSE(mode->cockpit_pending);
  EXPECT_TRUE(mode->mp_rose);
  // NaN compares unequal to itself, so an equality check could not be used here.
  EXPECT_TRUE(std::isnan(mode->stopper_factor));
  EXPECT_EQ(mode->start_label, "label_7");
  EXPECT_EQ(plovik::data::get_ivalue(19), INT32_MIN);
  EXPECT_EQ(plovik::data::get_ivalue(20), INT32_MIN);
  EXPECT_EQ(plovik::data::get_ivalue(21), 4);
  EXPECT_EQ(plovik::data::get_ivalue(25), 0);
  EXPECT_TRUE(plovik::data::battle_bytes().empty());
  EXPECT_EQ(plovik::data::result().result, -1);
  EXPECT_EQ(mode->layer3d, mode->layer.get());
  EXPECT_EQ(mode->layer->core, mode.get()) << "attached at construction";
  EXPECT_EQ(mode->layer->view->target_camera->distance, 11.0f);

  // The two hold tokens keep the core busy until they are released.
  std::weak_ptr<int> intro = mode->intro_hold, run = mode->run_hold;
  bool intro_held = false, run_held = false;
  for (const std::weak_ptr<void>& entry : mode->busy->entries) {
    // Two weak references share an owner when neither orders before the other. This compares the
    // control blocks, so it works between weak_ptr<void> and weak_ptr<int> without locking either.
    intro_held |= !entry.owner_before(intro) && !intro.owner_before(entry);
    run_held |= !entry.owner_before(run) && !run.owner_before(entry);
  }
  EXPECT_TRUE(intro_held && run_held);

  // Integer 12 still holds 0x25100007, so the floor mode is 3 without the two arguments as well;
  // 0x25100005 then gives 1 and 0x25100008 gives 0.
  mode = make_mode();
  EXPECT_EQ(mode->floor->mode, 3);
  plovik::data::set_ivalue(12, 0x25100005);
  EXPECT_EQ(make_mode()->floor->mode, 1);
  plovik::data::set_ivalue(12, 0x25100008);
  EXPECT_EQ(make_mode()->floor->mode, 0);
}

// A floor whose scene loader puts one model in; the layer also has a field.
class BattleDestructionTest : public BattleModeTest {
 protected:
  void SetUp() override {
    BattleModeTest::SetUp();
    // The services are shared by the whole program, so a copy is kept and put back in TearDown().
    saved_services_ = plovik::core::layer3d::services();
    plovik::core::layer3d::services().make_field = [] { return std::make_shared<field_t>(); };
    plovik::stratum::scene_loader() = [](plovik::core::has_3d_t::view_t&, const auto&, auto& models,
                                         const plovik::stratum::scene_request_t&) {
      models.push_back(std::make_shared<stub_model_t>());
      return true;
    };
  }
  void TearDown() override {
    plovik::core::layer3d::services() = saved_services_;
    BattleModeTest::TearDown();
  }
  // Loads a room floor and ends the battle; the weak references of its field
  // and model.
  std::pair<std::weak_ptr<void>, std::weak_ptr<void>> end_a_floor() {
    std::shared_ptr<mode_t> mode = make_mode();
    EXPECT_TRUE(mode->load_room(5, 5, "map\\f", 2, false));
    // Only weak references leave this function. The mode goes with the local pointer on return, so
    // whatever has not expired afterwards is owned by something else.
    std::pair<std::weak_ptr<void>, std::weak_ptr<void>> held{mode->layer->field, mode->layer->models().at(0)};
    return held;
  }

 private:
  struct field_t : plovik::core::layer3d::field_t {
    void draw(SFieldEnvironment&, const D3DVIEWPORT9&) override {}
    void advance(double) override {}
    plovik::core::layer3d::model_t* model() override { return nullptr; }
  };
  plovik::core::layer3d::services_t saved_services_;
};

TEST_F(BattleDestructionTest, WithALuaStateTheFloorsResourcesStayParked) {
  // Static, so that the hook's lambda can name it without a capture.
  static lua_State* state = nullptr;
  std::unique_ptr<lua_State, void (*)(lua_State*)> lua(luaL_newstate(), lua_close);
  state = lua.get();
  plovik::data::backup_script_state = [] { return state; };
  plovik::data::set_ivalue(8, 1);
  const auto [field, model] = end_a_floor();
  EXPECT_FALSE(field.expired());
  EXPECT_FALSE(model.expired());
  // The parked resources hang on a global of the Lua state as userdata, which is the owner that
  // keeps the field and the model alive.
  lua_getfield(lua.get(), LUA_GLOBALSINDEX, "btl_backuped_resource");
  EXPECT_TRUE(lua_isuserdata(lua.get(), -1));
  lua_pop(lua.get(), 1);

  plovik::data::drop_backuped_battle_resources();
  EXPECT_TRUE(field.expired());
  EXPECT_TRUE(model.expired());
}

TEST_F(BattleDestructionTest, WithoutALuaStateNothingIsKept) {
  plovik::data::battle_bytes() = {9};
  const auto [field, model] = end_a_floor();
  EXPECT_TRUE(field.expired());
  EXPECT_TRUE(model.expired());
  EXPECT_TRUE(plovik::data::battle_bytes().empty());
}

TEST_F(BattleModeTest, ThePlayerIsFoundOnceAndCachedWeakly) {
  std::shared_ptr<mode_t> mode = make_mode();
  int32_t* counter = mode->object_counter.get();
  const auto first = unit_test_support::make_test_unit(mode.get(), counter);
  const auto second = unit_test_support::make_test_unit(mode.get(), counter, {}, 1);
  const auto third = unit_test_support::make_test_unit(mode.get(), counter, {}, 1);
  // Ids are 0x20000000 plus the counter, which starts at 1, so the three units get 1, 2 and 3 in
  // the order they are made.
  ASSERT_EQ(first->id(), 0x20000001u);
  mode->units[0x20000001] = first;
  EXPECT_EQ(mode->player(), nullptr);
  EXPECT_TRUE(mode->player_ref.expired()) << "an empty answer is not cached";
  EXPECT_EQ(mode->player_id(), 0u);

  // The third unit goes in before the second, so the answer below cannot come from the order of
  // insertion.
  mode->units[0x20000003] = third;
  mode->units[0x20000002] = second;
  EXPECT_EQ(mode->player_id(), 0x20000002u) << "the first in id order";
  // The cache answers while its unit lives, even after the map changed.
  const std::shared_ptr<plovik::battle::unit::unit_t> cached = mode->units[0x20000002];
  // The third unit is still in the map and would be found by a new search, so getting the erased
  // one back shows that the cache answered.
  mode->units.erase(0x20000002);
  EXPECT_EQ(mode->player(), cached);
  EXPECT_FALSE(mode->player_ref.expired());
}

struct control_t : plovik::battle::scene_control_t {
  bool skip_allowed() const override { return allowed; }
  bool allowed = false;
};

TEST_F(BattleModeTest, TheBoostRateFollowsTheControllerUnlessSkippingIsAlwaysOn) {
  std::shared_ptr<mode_t> mode = make_mode();
  const int32_t saved = AppSettings.BtlSkipEnable;
  auto control = std::make_shared<control_t>();
  struct case_t {
    int32_t skip_enable;
    bool controller;
    bool allowed;
    double rate;
  };
  // The rate is 1.0 in one row only: setting 0 and a live controller whose skip_allowed() is true.
  // Without a controller, or with one that answers false, it is 5.0, and with setting 1 it is 5.0
  // in both rows.
  const case_t cases[] = {{0, false, false, 5.0},
                          {0, true, false, 5.0},
                          {0, true, true, 1.0},
                          {1, true, true, 5.0},
                          {1, false, false, 5.0}};
  for (const case_t& c : cases) {
    AppSettings.BtlSkipEnable = c.skip_enable;
    control->allowed = c.allowed;
    // The mode holds its controller weakly, so `control` has to outlive the loop; an empty
    // reference stands for no controller.
    mode->main = c.controller ? std::weak_ptr<plovik::battle::scene_control_t>(control)
                              : std::weak_ptr<plovik::battle::scene_control_t>();
    EXPECT_EQ(mode->boost_rate(), c.rate) << c.skip_enable << c.controller << c.allowed;
  }
  AppSettings.BtlSkipEnable = saved;
}

}  // namespace
}  // namespace battle_test
