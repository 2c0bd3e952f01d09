// Motion events fired on a figure: the sound through the sound player, the
// call of the body's handler, and smoke at an attachment point through the
// 3-D layer's services.
#include "puppet/events/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/layer3d/scene_services.h"
#include "fixed_point.h"
#include "puppet/body/puppet.h"
#include "puppet/holder/make_holder.h"

namespace puppet_table_test {

using namespace plovik::puppet;

// Plays nothing; has one attachment point "HAND" at (1, 2, 3).
struct handed_holder_t : holder_t {
  void retain_data(retained_t&) override {}
  // Makes a new point for each successful lookup. Other names give null, which the smoke tests use
  // as the case of a point the holder lacks.
  locater_t* locater(const name_t& name) override {
    return name == "HAND" ? new fixed_point_t(D3DXVECTOR3(1, 2, 3)) : nullptr;
  }
  double variant_length(const name_t&) override { return 1; }
  double anime_length(const name_t&) override { return 1; }
  bool play(const name_t&, bool) override { return true; }
  bool play_at(const name_t&, double) override { return true; }
  bool play_times(const name_t&, double, int32_t) override { return true; }
  void stop() override {}
  void advance(double) override {}
  void pose(const plovik::render::pass_t*, const D3DXVECTOR3&, const float[2], float, D3DCOLOR) override {}
  void render(const plovik::render::pass_t&, int32_t, const render_param_t*) override {}
};

// Replaces the global holder factory, sound player and layer services with recorders for the
// length of a test. The previous ones are copied first and put back afterwards, so tests do not
// affect each other.
class EventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_factory_ = holder_factory();
    saved_player_ = sound_player();
    saved_services_ = plovik::core::layer3d::services();
    // Installed before the figure is built, so that a holder requested during construction is a
    // fake one too.
    holder_factory() = [](const holder_recipe_t&) -> std::unique_ptr<holder_t> {
      return std::make_unique<handed_holder_t>();
    };
    sound_player() = [this](const name_t& name, float volume) { sounds.emplace_back(name.c_str(), volume); };
    auto& services = plovik::core::layer3d::services();
    services.spawn_smoke = [this](const D3DXVECTOR3& at, float size) {
      smoke.push_back({"smoke", at, size});
    };
    services.spawn_smoke_puff = [this](const D3DXVECTOR3& at, float size) {
      smoke.push_back({"puff", at, size});
    };
    figure = std::make_unique<puppet_t>(nullptr, 'S', name_t("FIG"), 2.0f, false, true);
    figure->body->holder = std::make_unique<handed_holder_t>();
    // Smoke events name their point by its index in this list: 0 is FOOT, which the holder does
    // not know, and 1 is HAND.
    entry.locater_names = {"FOOT", "HAND"};
    // The body only points at the fixture's entry, so the entry must live as long as the figure
    // uses it.
    figure->body->entry = &entry;
    figure->body->width = 4.0f;
  }
  void TearDown() override {
    // The figure goes first, while the replacements are still in place. Those capture the fixture,
    // so they must be gone from the globals before it is destroyed.
    figure.reset();
    holder_factory() = saved_factory_;
    sound_player() = saved_player_;
    plovik::core::layer3d::services() = saved_services_;
  }

  struct spawn_t {
    std::string kind;
    D3DXVECTOR3 at;
    float size;
  };
  std::vector<std::pair<std::string, float>> sounds;
  std::vector<spawn_t> smoke;
  table_entry_t entry;
  std::unique_ptr<puppet_t> figure;

 private:
  holder_factory_t saved_factory_;
  sound_player_t saved_player_;
  plovik::core::layer3d::services_t saved_services_;
};

// The name reaches the player unchanged, including a leading star. A sound needs no owner, as the
// second event shows.
TEST_F(EventTest, ASoundPlaysByNameAtItsVolume) {
  sound_t("se076", 0.5f).fire(figure.get(), *figure->body);
  sound_t("*sb036", 1.0f).fire(nullptr, *figure->body);
  EXPECT_EQ(sounds, (std::vector<std::pair<std::string, float>>{{"se076", 0.5f}, {"*sb036", 1.0f}}));
}

// A callback needs both a handler and an owner. Of the three fires, the first has no handler and
// the second no owner, so just the last is recorded, with its key 7 and value 2.5.
TEST_F(EventTest, ACallbackReachesTheHandlerOnlyWithAnOwner) {
  struct call_t {
    puppet_t* owner;
    int32_t key;
    double value;
  };
  std::vector<call_t> calls;
  const callback_t event(7, 2.5);
  event.fire(figure.get(), *figure->body);  // no handler yet: nothing
  figure->body->event_handler = [&](puppet_t* owner, int32_t key, double value) {
    calls.push_back({owner, key, value});
  };
  event.fire(nullptr, *figure->body);
  event.fire(figure.get(), *figure->body);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].owner, figure.get());
  EXPECT_EQ(calls[0].key, 7);
  EXPECT_EQ(calls[0].value, 2.5);
}

// The last argument chooses the cloud or the puff service, and size and position are handed on as
// given. The call with a null point spawns nothing, so three calls leave two records.
TEST_F(EventTest, SmokeIsACloudOrAPuffAtThePoint) {
  fixed_point_t hand(D3DXVECTOR3(1, 2, 3));
  spawn_smoke_at(&hand, 2.0f, true);
  spawn_smoke_at(&hand, 1.0f, false);
  spawn_smoke_at(nullptr, 1.0f, true);
  ASSERT_EQ(smoke.size(), 2u);
  EXPECT_EQ(smoke[0].kind, "smoke");
  EXPECT_EQ(smoke[0].size, 2.0f);
  EXPECT_EQ(smoke[1].kind, "puff");
  EXPECT_EQ(smoke[1].size, 1.0f);
  for (const spawn_t& s : smoke) {
    EXPECT_EQ(s.at.x, 1);
    EXPECT_EQ(s.at.y, 2);
    EXPECT_EQ(s.at.z, 3);
  }
  // Without the services' entries smoke does nothing, and nothing breaks.
  plovik::core::layer3d::services().spawn_smoke = nullptr;
  plovik::core::layer3d::services().spawn_smoke_puff = nullptr;
  spawn_smoke_at(&hand, 1.0f, true);
  spawn_smoke_at(&hand, 1.0f, false);
  // Still the two from before: the emptied service entries were skipped for both kinds.
  EXPECT_EQ(smoke.size(), 2u);
}

// Covers three ways to have no point. Index -1 and index 2 lie outside the two names, and index 0
// is FOOT, for which the holder returns null.
TEST_F(EventTest, SmokeWithoutAnAttachmentPointDoesNothing) {
  smoke_t(-1, 1.0f, true).fire(figure.get(), *figure->body);
  smoke_t(2, 1.0f, false).fire(figure.get(), *figure->body);
  smoke_t(0, 1.0f, false).fire(figure.get(), *figure->body);  // a name the holder does not know
  EXPECT_TRUE(smoke.empty());
}

}  // namespace puppet_table_test
