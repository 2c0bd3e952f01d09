// The articulated player over projects written by the tests: the shared
// cache, choosing and playing animations, the clock with its end hook, and
// the evaluation of keys into matrices, vertices, colours and the draw list.
#include "field/articulated/articulated.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "articulated_fixture.h"
#include "field/articulated/project_cache.h"

namespace articulated_test_cases {

using namespace articulated_test;
using articulated::CArticulated;

// Checks loading, the clock and key evaluation by reading the player's own fields rather than
// pixels. A test builds XML with the fixture's helpers, create() writes and loads it, at_frame()
// starts an animation at a chosen frame and refreshes the figure, and drawn() fetches an evaluated
// part for its vertices and colours. Tests of the clock call Play and Update themselves. Those
// that count cached projects, or change the folder before loading, call CArticulated::Create
// directly, because create() keeps a reference in players_ until TearDown.
class ArticulatedTest : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override { open(1280, 720); }
  // Players hold their project and its textures, so they are let go before the base class takes
  // down the app.
  void TearDown() override {
    players_.clear();
    app_fixture_t::TearDown();
  }

  // Returns null when loading fails, and then stores nothing. At screen position 0, 0 the vertex
  // coordinates are plain offsets from the figure's origin: an unmoved 16 x 16 part runs from -8
  // to 8.
  std::shared_ptr<CArticulated> create(const std::vector<std::string>& packs,
                                       const std::string& map = cell_map()) {
    // A folder per project: a path already loaded would give the cached one.
    const std::string folder = "arti" + std::to_string(++projects_);
    auto player = CArticulated::Create(write_project(home_.path() / folder, packs, map).c_str());
    if (player) {
      player->SetScreenPosition(0, 0, 0.5f);
      players_.push_back(player);
    }
    return player;
  }
  // One pack "hero" whose animation "a" animates the parts given.
  std::shared_ptr<CArticulated> create_one(const std::string& parts, const std::string& part_animes,
                                           int frames = 20, const std::string& sort = "prio") {
    // At 10 fps the default 20 frames last 2 s, so frame n covers the time from n / 10 to (n + 1)
    // / 10.
    return create({pack("hero", parts, anime("a", frames, part_animes, 10, sort))});
  }
  // Plays "a" from the middle of `frame` and brings the figure up to date.
  static void at_frame(CArticulated& player, int frame, const std::string& name = "a") {
    // Half a frame is added so that rounding can't tip the time into a neighbouring frame: frame 2
    // at 10 fps starts at 0.25 s. The name must exist, as its settings are read before Play can
    // refuse it. A failed assertion here leaves this helper but not the calling test.
    ASSERT_TRUE(player.Play(player.FindAnime(name), false,
                            (frame + 0.5) / player.FindAnime(name).second->data->settings.fps));
    player.Refresh(nullptr);
  }
  // Searches the draw list, not all states, so null means that the part is not drawn at this time.
  // The pointer refers to the player's own state and must not outlive the player.
  static const articulated::part_state_t* drawn(const CArticulated& player, const std::string& name) {
    for (const articulated::part_state_t* s : player.parts.draw_list)
      if (s->part->name == name) return s;
    return nullptr;
  }

  // Keeps each created player, and with it its project, alive until TearDown even when the test
  // drops its own pointer.
  std::vector<std::shared_ptr<CArticulated>> players_;
  // Numbers the folders: arti1, arti2 and so on within one test.
  int projects_ = 0;
};

TEST_F(ArticulatedTest, PlayersShareOneProjectAndTextureUnderEitherPathForm) {
  const std::string path =
      write_project(home_.path() / "arti", {pack("hero", part("p", 0, -1), anime("a", 4, ""))});
  // Created without create(), whose extra reference would keep the cache counts from falling to 0
  // further down.
  auto first = CArticulated::Create(path.c_str());
  ASSERT_NE(first, nullptr);
  // The same file through a detour and in other letter case.
  std::string other = (home_.path() / "arti" / "img" / ".." / "PROJ.sspj").string();
  auto second = CArticulated::Create(other.c_str());
  ASSERT_NE(second, nullptr);
  // Compares the shared pointers themselves: both players must hold the same loaded object, not
  // equal copies.
  EXPECT_EQ(first->project, second->project);
  EXPECT_EQ(articulated::shared::CachedProjectCount(), 1u);
  EXPECT_EQ(articulated::shared::CachedTextureCount(), 1u);
  const auto& map = first->project->cell_maps.at(0);
  ASSERT_TRUE(map.texture);
  // The scale is one over the picture's width, so a cell edge at pixel 16 lands on u = 1.
  EXPECT_FLOAT_EQ(map.u_scale, 1.0f / 16);
  EXPECT_FLOAT_EQ(map.v_scale, 1.0f / 16);

  // Released by both players, the project is loaded again on the next request.
  const articulated::shared::project_t* before = first->project.get();
  first.reset();
  second.reset();
  // The cache must not keep a project or texture alive by itself; the players are the owners.
  EXPECT_EQ(articulated::shared::CachedProjectCount(), 0u);
  EXPECT_EQ(articulated::shared::CachedTextureCount(), 0u);
  auto third = CArticulated::Create(path.c_str());
  ASSERT_NE(third, nullptr);
  (void)before;
  EXPECT_EQ(articulated::shared::CachedProjectCount(), 1u);
}

TEST_F(ArticulatedTest, RefusedProjectsLogTheirErrorLine) {
  struct row_t {
    const char* name;
    std::string pack_text;
  };
  // Each row breaks one thing. The first 150 bytes end inside the pack's opening name tag, so the
  // XML is cut off; p and q name each other as parent; an fps of 0 would leave the duration
  // without a meaning; the last is well-formed but has the wrong root element.
  const row_t rows[] = {
      {"damaged", pack("hero", part("p", 0, -1), anime("a", 4, "")).substr(0, 150)},
      {"parent cycle", pack("hero", part("p", 0, 1) + part("q", 1, 0), anime("a", 4, ""))},
      {"fps 0", pack("hero", part("p", 0, -1), anime("a", 4, "", 0))},
      {"other root", "<SpriteStudioCellMap/>"},
  };
  for (const row_t& r : rows) {
    // Cleared for each row, so the count of 1 can't include a line from an earlier project.
    log_.clear();
    const std::string path = write_project(home_.path() / r.name, {r.pack_text});
    EXPECT_EQ(CArticulated::Create(path.c_str()), nullptr) << r.name;
    EXPECT_EQ(log_.count("articulated::shared::GetProject: error: Articulated project load error. \""), 1u)
        << r.name;
  }
  log_.clear();
  EXPECT_EQ(CArticulated::Create(nullptr), nullptr);
  EXPECT_EQ(CArticulated::Create(""), nullptr);
  // Null and the empty string are both refused before any loading and share one message, hence 2.
  EXPECT_EQ(log_.count("articulated::CArticulated::Create: error: path is null."), 2u);
}

TEST_F(ArticulatedTest, RefusedValuesAreLoggedOnceForEachFile) {
  log_.clear();
  // The first pack holds two bad values: text after a number in locked, and 1e41, which is beyond
  // the float limit of about 3.4e38. The second pack has none, and the cell map has one, to cover
  // the singular wording.
  const std::string path = write_project(
      home_.path() / "refused",
      {pack("hero", part("p", 0, -1, "<locked>30abc</locked>"),
            anime("a", 4, part_anime("p", shown() + attribute("POSX", key(0, "1e41") + key(2, "5"))))),
       pack("clean", part("p", 0, -1), anime("a", 4, ""))},
      cell_map("<overrideTexSettings>1x</overrideTexSettings>"));
  auto player = CArticulated::Create(path.c_str());
  ASSERT_NE(player, nullptr);
  // Two lines in all: one for pack0, although it has two bad values, one for the cell map, and
  // none for the clean pack.
  EXPECT_EQ(log_.count("articulated::shared::GetProject: "), 2u);
  EXPECT_EQ(
      log_.count("anim\\pack0.ssae: 2 values refused (defaults used), the first: line 1, locked \"30abc\": "
                 "text after the number"),
      1u);
  EXPECT_EQ(
      log_.count("anim\\map.ssce: 1 value refused (default used): line 1, overrideTexSettings \"1x\": text "
                 "after the number"),
      1u);
  // The rest of the pack plays as written.
  at_frame(*player, 2);
  ASSERT_NE(drawn(*player, "p"), nullptr);
}

TEST_F(ArticulatedTest, MissingPictureLeavesTheCellMapWithoutTexture) {
  const std::string path = write_project(
      home_.path() / "bare", {pack("hero", part("p", 0, -1), anime("a", 4, part_anime("p", shown())))});
  // The picture is removed after writing and before loading, which is why create() can't be used
  // here.
  std::filesystem::remove(home_.path() / "bare" / "img" / "pic.bmp");
  auto bare = CArticulated::Create(path.c_str());
  ASSERT_NE(bare, nullptr);
  const auto& map = bare->project->cell_maps.at(0);
  EXPECT_FALSE(map.texture);
  EXPECT_EQ(map.u_scale, 0.0f);
  bare->SetScreenPosition(0, 0, 0.5f);
  at_frame(*bare, 0);
  const auto* s = drawn(*bare, "p");
  ASSERT_NE(s, nullptr);  // drawn without a texture
  // Vertex 3 is the right bottom corner, whose u would be 1 with the picture; a scale of 0 brings
  // it down to 0.
  EXPECT_EQ(s->vertices[3].u, 0.0f);
}

TEST_F(ArticulatedTest, FindAnimeByPackAndColonNames) {
  auto player = create({pack("Hero", part("p", 0, -1), anime("walk", 4, "") + anime("run", 4, "")),
                        pack("Solo", part("p", 0, -1), anime("only", 4, "")),
                        pack("Other", part("p", 0, -1), anime("walk2", 4, "") + anime("Run", 4, ""))});
  ASSERT_NE(player, nullptr);
  const auto& packs = player->project->packs;
  ASSERT_EQ(player->pack, &packs[0]);  // the first pack with an animation
  struct row_t {
    const char* name;
    int pack;  // -1 none
    const char* anime;
  };
  // A name with a colon looks in the named pack alone: "ghost:run" finds nothing although other
  // packs have a "run". "hero:" gives the pack without an animation. Without a colon, animation
  // names are tried across the packs, and "RUN" takes pack 0 before pack 2. "solo" is a pack name
  // that leads to its single animation, while "other" has two and gives none. Letter case doesn't
  // matter in either part.
  for (const row_t& r :
       {row_t{"hero:run", 0, "run"}, row_t{"OTHER:run", 2, "Run"}, row_t{"hero:", 0, nullptr},
        row_t{":run", -1, nullptr}, row_t{"ghost:run", -1, nullptr}, row_t{"RUN", 0, "run"},
        row_t{"solo", 1, "only"}, row_t{"walk2", 2, "walk2"}, row_t{"other", -1, nullptr},
        row_t{"nothing", -1, nullptr}}) {
    const auto found = player->FindAnime(r.name);
    EXPECT_EQ(found.first, r.pack < 0 ? nullptr : &packs[r.pack]) << r.name;
    if (r.anime) {
      ASSERT_NE(found.second, nullptr) << r.name;
      // Compared with the spelling in the file, which differs from the request in "OTHER:run" and
      // "RUN".
      EXPECT_EQ(found.second->data->name, r.anime) << r.name;
    } else {
      EXPECT_EQ(found.second, nullptr) << r.name;
    }
  }
  // A pair with a pack but no animation is refused by Play, which returns false.
  EXPECT_FALSE(player->Play(player->FindAnime("hero:"), true, 0));
}

TEST_F(ArticulatedTest, PlayClampsStartTimesAndOneFrameAnimationsEnd) {
  auto player = create({pack("hero", part("p", 0, -1), anime("one", 1, "") + anime("three", 3, ""))});
  ASSERT_NE(player, nullptr);
  // Creation leaves the first animation pending: the first update starts it, looping.
  player->Update(0);
  EXPECT_TRUE(player->playing);
  EXPECT_TRUE(player->loop);
  EXPECT_EQ(player->animation->data->name, "one");

  ASSERT_TRUE(player->Play(player->FindAnime("one"), false, 0));
  EXPECT_EQ(player->last_frame, 0);
  // One frame at 10 fps lasts 0.1 s, although the last frame's index is 0.
  EXPECT_DOUBLE_EQ(player->duration, 0.1);
  player->Update(0.05);
  EXPECT_TRUE(player->playing);
  // The clock reaches 0.05 + 0.06 = 0.11 s, past the 0.1 s duration, so the animation ends here.
  player->Update(0.06);
  EXPECT_FALSE(player->playing);
  EXPECT_EQ(player->current_frame, 0);
  // An animation that runs out leaves its time below the duration, unlike a start past the end,
  // which sets the time to the duration itself.
  EXPECT_LT(player->time, player->duration);

  // 5 s is far past the 0.3 s of three frames: without looping, Play succeeds but leaves the
  // figure stopped on its last frame.
  ASSERT_TRUE(player->Play(player->FindAnime("three"), false, 5.0));
  EXPECT_FALSE(player->playing);
  EXPECT_DOUBLE_EQ(player->time, player->duration);
  EXPECT_EQ(player->current_frame, 2);

  // A looping start wraps instead of stopping: 0.75 less two rounds of 0.3 leaves 0.15 s, which is
  // in frame 1.
  ASSERT_TRUE(player->Play(player->FindAnime("three"), true, 0.75));
  EXPECT_TRUE(player->playing);
  EXPECT_NEAR(player->time, 0.15, 1e-9);
  EXPECT_EQ(player->current_frame, 1);
  player->Update(0.2);  // 0.35 wraps to 0.05
  EXPECT_TRUE(player->playing);
  EXPECT_NEAR(player->time, 0.05, 1e-9);
  EXPECT_EQ(player->current_frame, 0);
}

TEST_F(ArticulatedTest, EndHookSeesOnlyTheLastStepsOvershoot) {
  auto player = create({pack("hero", part("p", 0, -1), anime("three", 3, "") + anime("loop", 4, ""))});
  ASSERT_NE(player, nullptr);
  std::vector<double> overshoots;
  player->end_hook = [&](const std::shared_ptr<CArticulated>&, double overshoot) {
    overshoots.push_back(overshoot);
  };
  ASSERT_TRUE(player->Play(player->FindAnime("three"), false, 0));
  player->Update(0.5);  // steps of 1/15 s: the fifth reaches 1/3 s, past 0.3 s
  ASSERT_EQ(overshoots.size(), 1u);
  // The overshoot is 0.0333 s, measured from the step that crossed the end. Measured from the
  // whole Update it would be 0.5 - 0.3 = 0.2 s.
  EXPECT_NEAR(overshoots[0], 1.0 / 3 - 0.3, 1e-9);
  EXPECT_FALSE(player->playing);
  EXPECT_EQ(player->current_frame, 2);

  // A hook that starts a looping animation keeps the player running through
  // the rest of the elapsed time.
  overshoots.clear();
  // The hook may call Play on the player that is in the middle of its Update.
  player->end_hook = [&](const std::shared_ptr<CArticulated>& p, double overshoot) {
    overshoots.push_back(overshoot);
    p->Play(p->FindAnime("loop"), true, 0);
  };
  ASSERT_TRUE(player->Play(player->FindAnime("three"), false, 0));
  player->Update(0.5);
  EXPECT_EQ(overshoots.size(), 1u);
  EXPECT_TRUE(player->playing);
  EXPECT_EQ(player->animation->data->name, "loop");
  // The loop starts at 0 as the hook asked and gets the steps still to come, 0.5 - 0.3333 = 0.1667
  // s. The overshoot is not added for the hook: that would give 0.2 s.
  EXPECT_NEAR(player->time, 0.5 - 1.0 / 3, 1e-9);
}

TEST_F(ArticulatedTest, PositionKeysInterpolateByTheirCurves) {
  // A key's type shapes the stretch from it to the next key, so the four stretches are linear,
  // hermite, bezier and linear. Both last keys hold 30, and so do the frames after them.
  const std::string posx =
      attribute("POSX", key(0, "0", "linear") + key(4, "10", "hermite", "0 4 0 12") +
                            key(8, "20", "bezier", "0 0 0 0") + key(12, "30", "linear") + key(14, "30"));
  auto player =
      create_one(part("p", 0, -1), part_anime("p", shown() + posx + attribute("POSY", key(0, "3"))));
  ASSERT_NE(player, nullptr);
  struct row_t {
    int frame;
    float x;
    float tolerance;
  };
  // Corner LT sits at (posx - 8, -posy - 8): the 16 x 16 cell around its centre.
  for (const row_t& r : {row_t{0, 0, 1e-4f}, row_t{2, 5, 1e-4f}, row_t{4, 10, 1e-4f}, row_t{6, 15.25f, 1e-4f},
                         row_t{10, 25, 0.6f}, row_t{12, 30, 1e-4f}, row_t{19, 30, 1e-4f}}) {
    at_frame(*player, r.frame);
    const auto* s = drawn(*player, "p");
    ASSERT_NE(s, nullptr) << r.frame;
    EXPECT_NEAR(s->vertices[0].x, r.x - 8, r.tolerance) << "frame " << r.frame;
    // POSY counts upwards and the screen downwards, so a value of 3 puts the centre at -3 and the
    // top corner at -11.
    EXPECT_FLOAT_EQ(s->vertices[0].y, -3 - 8) << "frame " << r.frame;
    EXPECT_FLOAT_EQ(s->vertices[0].z, 0.5f);
  }
}

TEST_F(ArticulatedTest, HidingByKeysInheritanceAndShow) {
  const std::string parts =
      part("root", 0, -1) + part("kept", 1, 0) +
      part("follows", 2, 0, "<inheritType>self</inheritType><ineheritRates><HIDE>1</HIDE></ineheritRates>") +
      part("late", 3, -1) + part("off", 4, -1, "<show>0</show>");
  // root carries two HIDE attributes, 0 from shown() and then 1, and the 1 has to prevail. late
  // has its first HIDE key at frame 5. off has the keys of a visible part, but its show value of 0
  // overrules them.
  const std::string animes =
      part_anime("root", shown() + attribute("HIDE", key(0, "1"))) + part_anime("kept", shown()) +
      part_anime("follows", shown()) +
      part_anime("late", attribute("CELL", key(0, cell("c0"))) + attribute("HIDE", key(5, "0"))) +
      part_anime("off", shown());
  auto player = create_one(parts, animes);
  ASSERT_NE(player, nullptr);
  at_frame(*player, 2);
  EXPECT_EQ(drawn(*player, "root"), nullptr);
  EXPECT_NE(drawn(*player, "kept"), nullptr);     // its own HIDE decides
  EXPECT_EQ(drawn(*player, "follows"), nullptr);  // hidden by its parent
  EXPECT_EQ(drawn(*player, "late"), nullptr);     // before its first HIDE key
  EXPECT_EQ(drawn(*player, "off"), nullptr);
  // Frame 5 is the very frame of late's HIDE key, so a key takes effect on its own frame.
  at_frame(*player, 5);
  EXPECT_NE(drawn(*player, "late"), nullptr);
}

TEST_F(ArticulatedTest, ImageFlipsApplyIndependently) {
  struct row_t {
    const char* h;
    const char* v;
    float x, y;  // corner LT
  };
  // A flip mirrors the corner's position about the centre on one axis: with IFLH set, LT moves
  // from x -8 to 8 and keeps its y.
  for (const row_t& r :
       {row_t{"0", "0", -8, -8}, row_t{"1", "0", 8, -8}, row_t{"0", "1", -8, 8}, row_t{"1", "1", 8, 8}}) {
    auto player = create_one(part("p", 0, -1), part_anime("p", shown() + attribute("IFLH", key(0, r.h)) +
                                                                   attribute("IFLV", key(0, r.v))));
    ASSERT_NE(player, nullptr);
    at_frame(*player, 0);
    const auto* s = drawn(*player, "p");
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->vertices[0].x, r.x) << r.h << r.v;
    EXPECT_FLOAT_EQ(s->vertices[0].y, r.y) << r.h << r.v;
    // Texture coordinates stay with the corners' names.
    EXPECT_FLOAT_EQ(s->vertices[0].u, 0.0f);
    // Because positions move while u and v stay with their corner, the picture itself appears
    // mirrored.
    EXPECT_FLOAT_EQ(s->vertices[3].u, 1.0f);
  }
}

TEST_F(ArticulatedTest, ColourBlendsOverThePlayerColour) {
  // Builds a VCOL key that gives the whole part one colour; the rate says how far the blend goes,
  // from 0 for not at all to 1 for fully.
  auto whole = [](const char* blend, const char* rgba, const char* rate) {
    return attribute(
        "VCOL", key(0, std::string("<target>whole</target><blendType>") + blend +
                           "</blendType><color><rgba>" + rgba + "</rgba><rate>" + rate + "</rate></color>"));
  };
  struct row_t {
    const char* name;
    std::string vcol;
    D3DCOLOR expected;
  };
  // The base is 0x20, 0x40, 0x60. Multiplying by 0x80 / 0xFF halves it to 0x10, 0x20, 0x30;
  // subtracting 0x10 from each gives 0x10, 0x30, 0x50; adding 0xFF stops at 0xFF instead of
  // wrapping. The sub colour's own alpha of 00 leaves the result opaque.
  const row_t rows[] = {
      {"mix rate 0", whole("mix", "ff000000", "0"), 0xFF204060},
      {"add rate 0", whole("add", "ffffffff", "0"), 0xFF204060},
      {"mix rate 1", whole("mix", "ff0000ff", "1"), 0xFF0000FF},
      {"mul", whole("mul", "ff808080", "1"), 0xFF102030},
      {"sub", whole("sub", "00101010", "1"), 0xFF103050},
      {"add clamps", whole("add", "ffffffff", "1"), 0xFFFFFFFF},
      {"no blend", "", 0xFF204060},
  };
  for (const row_t& r : rows) {
    auto player = create_one(part("p", 0, -1), part_anime("p", shown() + r.vcol));
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->SetColor(0xFF204060));
    // SetColor reports whether the colour changed, so setting the same one again returns false.
    EXPECT_FALSE(player->SetColor(0xFF204060));
    at_frame(*player, 0);
    const auto* s = drawn(*player, "p");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->vertices[0].color, r.expected) << r.name;
    EXPECT_EQ(s->vertices[3].color, r.expected) << r.name;
  }
  // Part and player alpha scale the alpha byte; a colour change between
  // evaluations recolours at once.
  auto player = create_one(part("p", 0, -1), part_anime("p", shown() + attribute("ALPH", key(0, "0.5"))));
  ASSERT_NE(player, nullptr);
  at_frame(*player, 0);
  // 255 x 0.5 = 127.5 is rounded up to 0x80.
  EXPECT_EQ(drawn(*player, "p")->vertices[0].color, 0x80FFFFFFu);
  player->SetColor(0xFF102030);
  // No Refresh comes between SetColor and this read. The new colour replaces the red, green and
  // blue bytes, while the alpha keeps the part's 0.5.
  EXPECT_EQ(drawn(*player, "p")->vertices[0].color, 0x80102030u);
}

TEST_F(ArticulatedTest, PerVertexColoursAndTheirAverageAtTheCentre) {
  const std::string vcol = attribute(
      "VCOL",
      key(0,
          "<target>vertex</target><blendType>mix</blendType>"
          "<LT><rgba>ffff0000</rgba><rate>1</rate></LT><RT><rgba>ff00ff00</rgba><rate>1</rate></RT>"
          "<LB><rgba>ff0000ff</rgba><rate>1</rate></LB><RB><rgba>ffffffff</rgba><rate>1</rate></RB>"));
  // One corner offset that isn't zero is enough to add the fifth vertex at the centre.
  const std::string vert = attribute("VERT", key(0, "<LT>0 0</LT><RT>2 0</RT><LB>0 0</LB><RB>0 0</RB>"));
  auto player = create_one(part("p", 0, -1), part_anime("p", shown() + vcol + vert));
  ASSERT_NE(player, nullptr);
  at_frame(*player, 0);
  const auto* s = drawn(*player, "p");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->vertex_count(), 5);
  // The vertices are ordered LT, RT, LB, RB and then the centre.
  EXPECT_EQ(s->vertices[0].color, 0xFFFF0000u);
  EXPECT_EQ(s->vertices[1].color, 0xFF00FF00u);
  EXPECT_EQ(s->vertices[2].color, 0xFF0000FFu);
  // Each component is 0xFF in two of the four corners, so the average is 510 / 4 = 127.5, rounded
  // to 0x80.
  EXPECT_EQ(s->vertices[4].color, 0xFF808080u);
  // The right edge at 16 - 8 = 8 is moved by the offset of 2 to 10.
  EXPECT_FLOAT_EQ(s->vertices[1].x, 16 - 8 + 2);
  EXPECT_FLOAT_EQ(s->vertices[4].u, 0.5f);
}

TEST_F(ArticulatedTest, ColourKeysInterpolateAcrossTargets) {
  const std::string whole_black =
      "<target>whole</target><blendType>mix</blendType><color><rgba>ff000000</rgba><rate>1</rate></color>";
  const std::string whole_white =
      "<target>whole</target><blendType>mix</blendType><color><rgba>ffffffff</rgba><rate>1</rate></color>";
  const std::string corners =
      "<target>vertex</target><blendType>mix</blendType>"
      "<LT><rgba>ffff0000</rgba><rate>1</rate></LT><RT><rgba>ff00ff00</rgba><rate>1</rate></RT>"
      "<LB><rgba>ff0000ff</rgba><rate>1</rate></LB><RB><rgba>ff000000</rgba><rate>1</rate></RB>";
  struct row_t {
    const char* name;
    std::string first, second;
    D3DCOLOR lt, rb;  // halfway
  };
  // The corners' maximum is white, so black towards it is 0x80 in each component at halfway; their
  // average would give about 0x20 instead. In the second row LT goes from red to white, so its red
  // stays 0xFF while green and blue reach 0x80.
  const row_t rows[] = {
      // Whole towards per-vertex: towards the corners' component-wise maximum.
      {"whole to vertex", whole_black, corners, 0xFF808080, 0xFF808080},
      // Per-vertex towards whole: every corner towards the one colour.
      {"vertex to whole", corners, whole_white, 0xFFFF8080, 0xFF808080},
      {"whole to whole", whole_black, whole_white, 0xFF808080, 0xFF808080},
  };
  for (const row_t& r : rows) {
    auto player = create_one(
        part("p", 0, -1),
        part_anime("p", shown() + attribute("VCOL", key(0, r.first, "linear") + key(2, r.second))));
    ASSERT_NE(player, nullptr);
    // Frame 1 lies halfway between the keys at 0 and 2.
    at_frame(*player, 1);
    const auto* s = drawn(*player, "p");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->vertices[0].color, r.lt) << r.name;
    EXPECT_EQ(s->vertices[3].color, r.rb) << r.name;
  }
}

TEST_F(ArticulatedTest, AllZeroVertexOffsetsDrawFourVertices) {
  const std::string vert = attribute("VERT", key(0, "<LT>0 0</LT><RT>0 0</RT><LB>0 0</LB><RB>0 0</RB>"));
  auto player = create_one(part("p", 0, -1), part_anime("p", shown() + vert));
  ASSERT_NE(player, nullptr);
  at_frame(*player, 0);
  ASSERT_NE(drawn(*player, "p"), nullptr);
  // Having a VERT key is not enough for the centre vertex: offsets that are all zero leave a plain
  // quad.
  EXPECT_EQ(drawn(*player, "p")->vertex_count(), 4);
}

TEST_F(ArticulatedTest, PriorityTiesKeepPartOrder) {
  const std::string parts = part("a", 0, -1) + part("b", 1, -1) + part("c", 2, -1);
  // a and b differ by 0.0005, which counts as a tie. An exact comparison would put b before a.
  const std::string animes = part_anime("a", shown() + attribute("PRIO", key(0, "2.0"))) +
                             part_anime("b", shown() + attribute("PRIO", key(0, "1.9995"))) +
                             part_anime("c", shown() + attribute("PRIO", key(0, "1")));
  auto player = create_one(parts, animes);
  ASSERT_NE(player, nullptr);
  at_frame(*player, 0);
  std::vector<std::string> order;
  for (const auto* s : player->parts.draw_list) order.push_back(s->part->name);
  // Lower priority comes first in the list: c with 1, then the tied a and b in part order.
  EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "b"}));

  // Depth sorting: the part's origin depth replaces the priority.
  const std::string by_depth = part_anime("a", shown() + attribute("POSZ", key(0, "3"))) +
                               part_anime("b", shown() + attribute("POSZ", key(0, "-1"))) +
                               part_anime("c", shown() + attribute("POSZ", key(0, "1")));
  auto sorted = create_one(parts, by_depth, 20, "z");
  ASSERT_NE(sorted, nullptr);
  at_frame(*sorted, 0);
  order.clear();
  for (const auto* s : sorted->parts.draw_list) order.push_back(s->part->name);
  // Ascending depth: b at -1, c at 1, a at 3. With sort mode "prio" the parts would tie and keep
  // the order a, b, c.
  EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(ArticulatedTest, CellKeysThatFindNothingKeepThePreviousCell) {
  struct row_t {
    const char* name;
    std::string second;
    float width;  // of the cell in force at frame 3
  };
  // Cell c0 is 16 wide and c1 is 8, so the width tells which cell is in force. When the mapId is
  // out of range the name alone is looked up; when the name isn't found either, or the map in
  // range lacks it, c0 stays.
  const row_t rows[] = {
      {"found", cell("c1"), 8},
      {"mapId out of range, name elsewhere", cell("c1", 7), 8},
      {"mapId out of range, no such name", cell("zz", 7), 16},
      {"no such name", cell("zz"), 16},
      {"negative mapId", cell("zz", -4), 16},
  };
  for (const row_t& r : rows) {
    auto player = create_one(part("p", 0, -1),
                             part_anime("p", attribute("CELL", key(0, cell("c0")) + key(3, r.second)) +
                                                 attribute("HIDE", key(0, "0"))));
    ASSERT_NE(player, nullptr);
    at_frame(*player, 0);
    // The clock goes from 0.05 to 0.35 s. Calling at_frame() for frame 3 would start the animation
    // again, and the cell taken at frame 0 would not be carried over by playing.
    player->Update(0.3);  // on to frame 3 without starting over
    player->Refresh(nullptr);
    ASSERT_EQ(player->current_frame, 3);
    const auto* s = drawn(*player, "p");
    ASSERT_NE(s, nullptr) << r.name;
    EXPECT_FLOAT_EQ(s->vertices[1].x - s->vertices[0].x, r.width) << r.name;
  }
  // A part whose first cell is never found has none and is not drawn.
  auto player = create_one(part("p", 0, -1), part_anime("p", attribute("CELL", key(0, cell("zz", 3))) +
                                                                 attribute("HIDE", key(0, "0"))));
  ASSERT_NE(player, nullptr);
  at_frame(*player, 0);
  EXPECT_EQ(drawn(*player, "p"), nullptr);
}

TEST_F(ArticulatedTest, ChildrenFollowTheNearestAnimatedAncestor) {
  // "mid" has no part animation: "leaf" hangs on "root" directly.
  const std::string parts = part("root", 0, -1) + part("mid", 1, 0) + part("leaf", 2, 1);
  // leaf is listed before root on purpose: the states must come out in part order, parent before
  // child, whatever the order of the part animations.
  const std::string animes =
      part_anime("leaf", shown() + attribute("POSX", key(0, "5"))) +
      part_anime("root", shown() + attribute("POSX", key(0, "100")) + attribute("ALPH", key(0, "0.5"))) +
      part_anime("ghost", shown());
  auto player = create_one(parts, animes);
  ASSERT_NE(player, nullptr);
  at_frame(*player, 0);
  ASSERT_EQ(player->parts.states.size(), 2u);  // "ghost" names no part
  EXPECT_EQ(player->parts.states[0].part->name, "root");
  // The parent is an index into states, where root is 0, and not the arrayIndex of the part list,
  // where leaf names mid as 1.
  EXPECT_EQ(player->parts.states[1].parent, 0);
  const auto* leaf = drawn(*player, "leaf");
  ASSERT_NE(leaf, nullptr);
  // Positions add up along the chain: 100 from root and 5 from leaf, less half the cell.
  EXPECT_FLOAT_EQ(leaf->vertices[0].x, 105 - 8);
  // leaf has no ALPH key of its own; the 128 comes from root's 0.5.
  EXPECT_EQ(leaf->vertices[0].color >> 24, 128u);
}

TEST_F(ArticulatedTest, PlacementScalesTurnsAndFlipsTheFigure) {
  auto player = create_one(part("p", 0, -1), part_anime("p", shown()));
  ASSERT_NE(player, nullptr);
  player->SetScreenPosition(100, 200, 0.25f);
  player->SetScale(2, 3);
  at_frame(*player, 0);
  const auto* s = drawn(*player, "p");
  ASSERT_NE(s, nullptr);
  // Scaling works about the figure's position, so the half size of 8 becomes 16 across and 24
  // down.
  EXPECT_FLOAT_EQ(s->vertices[0].x, 100 - 16);
  EXPECT_FLOAT_EQ(s->vertices[0].y, 200 - 24);
  EXPECT_FLOAT_EQ(s->vertices[3].z, 0.25f);
  player->SetFlip(true, false);
  // Placement changes reach the vertices on Refresh. The pointer s is read again afterwards, so
  // Refresh has to update the states in place.
  player->Refresh(nullptr);
  EXPECT_FLOAT_EQ(s->vertices[0].x, 100 + 16);
  // A quarter turn about a pivot 0 above the position.
  player->SetFlip(false, false);
  player->SetScale(1, 1);
  player->SetRotation(static_cast<float>(M_PI / 2));
  player->Refresh(nullptr);
  // The turn is clockwise on the screen: the corner at (-8, -8) moves to (8, -8).
  EXPECT_NEAR(s->vertices[0].x, 100 + 8, 1e-3);
  EXPECT_NEAR(s->vertices[0].y, 200 - 8, 1e-3);
  const auto bounds = player->GetBounds(nullptr, nullptr);
  // The bounds lie half a pixel beyond the vertex coordinates: 92 becomes 92.5 and 208 becomes
  // 208.5.
  EXPECT_FLOAT_EQ(bounds.left, 92.5f);
  EXPECT_FLOAT_EQ(bounds.bottom, 208.5f);
  // A filter without the part's code leaves the screen position.
  const std::vector<int> only_add{2};
  const auto none = player->GetBounds(nullptr, &only_add);
  EXPECT_FLOAT_EQ(none.left, 100);
  EXPECT_FLOAT_EQ(none.bottom, 200);
}

TEST_F(ArticulatedTest, ExtremeKeysEvaluateWithoutUndefinedArithmetic) {
  // Key times at both ends of the integer range and values near the float
  // limit, whose curves overflow to infinities and NaN.
  const std::string wild =
      attribute("POSX",
                key(-2147483647 - 1, "3e38", "hermite", "0 -3e38 0 3e38") + key(2147483647, "-3e38")) +
      attribute("PRIO",
                key(-2147483647 - 1, "3e38", "hermite", "0 -3e38 0 3e38") + key(2147483647, "-3e38")) +
      attribute("ALPH", key(0, "3e38")) + attribute("SCLX", key(0, "3e38", "linear") + key(2, "-3e38"));
  // q is a child of p with the same keys, so inherited scales multiply to overflow as well.
  auto player = create_one(part("p", 0, -1) + part("q", 1, 0),
                           part_anime("p", shown() + wild) + part_anime("q", shown() + wild));
  ASSERT_NE(player, nullptr);
  // Frame 0 is on the first SCLX key, frame 1 halfway between the two, and frame 5 past the last.
  for (int frame : {0, 1, 5}) {
    at_frame(*player, frame);
    // Both parts must stay in the list even if their priority is NaN, which gives a sort no
    // consistent order to go by.
    EXPECT_EQ(player->parts.draw_list.size(), 2u);
    // Alternates half-transparent and opaque colours. With a part alpha of 3e38 the product is far
    // outside a byte, and converting such a float to an integer is undefined unless it is limited
    // first.
    player->SetColor(frame % 2 ? 0x80FFFFFF : 0xFFFFFFFF);
    (void)player->GetBounds(nullptr, nullptr);
    articulated::CRenderPreprocess pre(nullptr, 0);
    player->Draw(pre, 0, 0);
  }
}

}  // namespace articulated_test_cases
