// Links on scene objects: _setlink / _startlink / _haslink, hovering by the
// pointer (groups by code, sprites and layers), choosing and cancelling with
// the chosen animations waited for, and the arrow keys' move between links.
#include "../../framework/graphics/sprite/sprite_fixture.h"
#include "choice_fixture.h"
#include "platform/win32/virtual_keys.h"
#include "script/choice_services.h"
#include "script/choices/choice_commands.h"

namespace choice_test {
namespace scenario_link_test {

// A sprite object at (x, y) whose last draw covered 40 x 40 around it, with
// the animations "n", "h", "c" (one frame each).
CSprite* add_sprite(const char* name, float x, float y) {
  sprite_file_desc_t desc;
  desc.textures = {{"t.png", 0}};
  desc.cells = {{0, 1, 0, 0, 4, 4, 0, 0}};
  desc.animations = {{"n", "p1"}, {"h", "p1"}, {"c", "p1"}};
  auto* sprite = new CSprite;
  sprite->definition = sprite_test::ParseDefinition(desc);
  sprite->name = name;
  sprite->x = x;
  sprite->y = y;
  // No draw runs here, so the rectangle that hovering tests against is written by hand. A sprite
  // at (100, 100) covers 80 to 120 on both axes.
  sprite->bounds = {static_cast<LONG>(x) - 20, static_cast<LONG>(y) - 20, static_cast<LONG>(x) + 20,
                    static_cast<LONG>(y) + 20};
  SceneList().push_back(std::make_unique<SceneEntry>(name, sprite));
  return sprite;
}

void setlink(const char* object, int32_t code, std::vector<const char*> animations) {
  // The script function gets a bare pointer without a length, so the array must have every slot
  // filled. {"n", "h"} arrives as those two names followed by empty strings; names beyond the slot
  // count would be cut off.
  animations.resize(kLinkAnimationSlots, "");
  Script_setlink(object, code, animations.data());
}

std::string animation_of(const CSprite* sprite) { return sprite->animation_name.c_str(); }

using Links = ChoiceFixture;

TEST_F(Links, SetlinkNeedsAnExistingSpriteAndStartsItsNormalAnimation) {
  setlink("missing", 1, {"n"});
  // An empty name asks whether there is any link at all, so this also shows that the failed
  // _setlink left nothing behind.
  EXPECT_FALSE(Script_haslink(""));
  CSprite* door = add_sprite("Door", 100, 100);
  setlink("door", 1, {"n", "h"});
  EXPECT_TRUE(Script_haslink(""));
  // Objects are found whatever the case of their name: the sprite is "Door", the link was made
  // with "door" and the question uses "DOOR".
  EXPECT_TRUE(Script_haslink("DOOR"));
  EXPECT_FALSE(Script_haslink("window"));
  EXPECT_EQ(animation_of(door), "n");
  // The empty padding slots are not kept; only "n" and "h" remain.
  EXPECT_EQ(LinkState().links[0]->animations.size(), 2u);
  EXPECT_EQ(ChoiceServices().LinkCount(), 1);
}

// Links are numbered in the order of their _setlink calls, so a, b and c are 0, 1 and 2. The
// hovered index names one link, while the animation change goes to every link with the same code,
// here a and b with 7.
TEST_F(Links, HoveringOneLinkOfACodeHoversTheWholeGroup) {
  CSprite* a = add_sprite("a", 100, 100);
  CSprite* b = add_sprite("b", 300, 100);
  CSprite* c = add_sprite("c", 500, 100);
  setlink("a", 7, {"n", "h"});
  setlink("b", 7, {"n", "h"});
  setlink("c", 8, {"n", "h"});
  Script_startlink(false, "", "");
  // Inside a's rectangle, 80 to 120 on both axes, but off its centre.
  ChoiceServices().HoverLinkAt(105, 95);
  EXPECT_EQ(LinkState().hovered_link, 0);
  EXPECT_EQ(animation_of(a), "h");
  EXPECT_EQ(animation_of(b), "h");
  EXPECT_EQ(animation_of(c), "n");
  ChoiceServices().HoverLinkAt(300, 100);  // the same group: nothing restarts
  EXPECT_EQ(LinkState().hovered_link, 1);
  ChoiceServices().HoverLinkAt(700, 700);
  EXPECT_EQ(LinkState().hovered_link, -1);
  EXPECT_EQ(animation_of(a), "n");
  EXPECT_EQ(animation_of(b), "n");
}

// The backlog is closed again before the window goes inactive, so each condition is shown to block
// hovering by itself.
TEST_F(Links, NoHoverWhileTheBacklogIsOpenOrTheWindowIsInactive) {
  add_sprite("a", 100, 100);
  setlink("a", 1, {"n", "h"});
  Script_startlink(false, "", "");
  services.backlog_open = true;
  ChoiceServices().HoverLinkAt(100, 100);
  EXPECT_EQ(LinkState().hovered_link, -1);
  services.backlog_open = false;
  pointer_state().active = false;
  ChoiceServices().HoverLinkAt(100, 100);
  EXPECT_EQ(LinkState().hovered_link, -1);
}

TEST_F(Links, ALayerLinkShakesWhileHovered) {
  add_sprite("s", 900, 600);  // _setlink wants a sprite; the layer comes under the same name after
  setlink("s", 3, {});
  // The link stays when its sprite goes. It is looked up by name later, so the layer added as "s"
  // takes the sprite's place under link 0.
  SceneList().clear();
  auto* layer = new CLayer;
  layer->x = 200;
  layer->y = 200;
  layer->origin_x = 50;
  layer->origin_y = 30;
  SceneList().push_back(std::make_unique<SceneEntry>(kSceneLayer, "s", layer, 10));
  Script_startlink(false, "", "");
  // The layer's rectangle starts at position minus origin, (200 - 50, 200 - 30) = (150, 170), and
  // is 100 wide. x = 160 lies inside it and 260 lies past its right edge at 250.
  ChoiceServices().HoverLinkAt(160, 180);
  EXPECT_EQ(LinkState().hovered_link, 0);
  EXPECT_FLOAT_EQ(layer->shake.x, 3.0f);
  ChoiceServices().HoverLinkAt(260, 180);  // right of the 100-wide rectangle
  EXPECT_EQ(LinkState().hovered_link, -1);
  EXPECT_FLOAT_EQ(layer->shake.y, 0.5f);
}

TEST_F(Links, ChoosingPlaysTheChosenAnimationOnTheGroupAndWaitsForIt) {
  CSprite* a = add_sprite("a", 100, 100);
  CSprite* b = add_sprite("b", 300, 100);
  // The link with another code must stay out of the choice: if it took part, three animations
  // would be waited for below instead of two.
  add_sprite("c", 500, 100);
  setlink("a", 7, {"n", "h", "c"});
  setlink("b", 7, {"n", "h", "c"});
  setlink("c", 9, {"n", "h", "c"});
  Script_startlink(false, "", "");
  EXPECT_EQ(Scenario().wait_count, 1);
  ChoiceServices().HoverLinkAt(300, 100);
  ChoiceServices().ChooseHoveredLink();
  EXPECT_EQ(GetScriptVar("Code"), 7);
  // The record holds the index of the hovered link and its code. The pointer was on b, so the
  // index is 1, although a has the same code.
  EXPECT_EQ(recorded(), (std::vector<std::pair<int32_t, int32_t>>{{1, 7}}));
  EXPECT_EQ(services.sounds, (std::vector<std::string>{"se001"}));
  EXPECT_FALSE(Script_haslink(""));
  EXPECT_FALSE(LinkState().links_active);
  EXPECT_EQ(Scenario().wait_count, 2) << "startlink's wait gone, one per chosen animation";
  // Each animation has one frame, so a second is enough to end it. Each end lowers the wait count
  // by one, from 2 to 0, and the callback is then removed so that a later animation's end cannot
  // lower it again.
  a->Advance(1.0);
  b->Advance(1.0);
  EXPECT_EQ(Scenario().wait_count, 0);
  EXPECT_EQ(a->on_end, nullptr);
}

// The cancel label must match exactly, unlike the name given to _haslink. "no" finds link 1 and
// chooses it with code 5 and the choosing sound; "No" finds nothing and cancels with -1 just as an
// empty label does.
TEST_F(Links, CancelEndsWithMinusOneOrChoosesTheCancelLabelsLink) {
  struct case_t {
    const char* label;
    int32_t code;
    std::pair<int32_t, int32_t> record;
    const char* sound;
  };
  for (const case_t& c : {case_t{"", -1, {-1, -1}, "se002"}, case_t{"no", 5, {1, 5}, "se001"},
                          case_t{"No", -1, {-1, -1}, "se002"}}) {
    // Without this, the record, the links and the wait count of the previous case would run into
    // the next one.
    reset_decisions();
    services.sounds.clear();
    SceneList().clear();
    add_sprite("yes", 100, 100);
    add_sprite("no", 300, 100);
    setlink("yes", 4, {"n"});
    setlink("no", 5, {"n"});
    Script_startlink(true, "", c.label);
    ChoiceServices().CancelLinks(false);
    EXPECT_EQ(GetScriptVar("Code"), c.code) << "label " << c.label;
    EXPECT_EQ(recorded(), (std::vector<std::pair<int32_t, int32_t>>{c.record}));
    EXPECT_EQ(services.sounds, (std::vector<std::string>{c.sound}));
    // The links have no chosen animation, so nothing is waited for after the decision and only the
    // wait of _startlink has to go.
    EXPECT_EQ(Scenario().wait_count, 0) << "lowered once";
    EXPECT_FALSE(Script_haslink(""));
  }
}

// The first argument of _startlink forbids cancelling. The refused cancel must leave everything as
// it was: the link, the empty record and the one wait that holds the script until an answer comes.
TEST_F(Links, LinksThatMayNotBeCancelledIgnoreTheCancelKeys) {
  add_sprite("a", 100, 100);
  setlink("a", 1, {"n"});
  Script_startlink(false, "", "");
  ChoiceServices().CancelLinks(true);
  EXPECT_TRUE(Script_haslink("a"));
  EXPECT_EQ(Scenario().wait_count, 1);
  EXPECT_TRUE(recorded().empty());
}

TEST_F(Links, ReplayTakesTheRecordedCodeAndKeepsLinksOnlyForAKeptCancel) {
  add_sprite("a", 100, 100);
  ChoiceReplay().replaying = true;
  // Each _startlink takes the next pair. The first is a cancel, which leaves the link in place, so
  // the second call needs no new _setlink and takes {0, 12}.
  ChoiceReplay().choices = {{-1, -1}, {0, 12}};
  setlink("a", 12, {"n"});
  Script_startlink(true, "", "");
  EXPECT_TRUE(Script_haslink("a")) << "kept after a recorded cancel";
  EXPECT_EQ(GetScriptVar("Code"), -1);
  Script_startlink(true, "", "");
  EXPECT_FALSE(Script_haslink("a"));
  EXPECT_EQ(GetScriptVar("Code"), 12);
  EXPECT_EQ(Scenario().wait_count, 0);
  // Replayed decisions are read from the record but not appended to it again.
  EXPECT_EQ(ChoiceReplay().choices.size(), 2u);
}

TEST(LinkNavigation, ArrowsPickTheNearestLinkInTheirQuarter) {
  // The third point is switched off and must be passed over. It would otherwise win from (100,
  // 100) to the right, being 20 away where link 1 is 100 away.
  const std::vector<link_point_t> points = {{true, 100, 100}, {true, 200, 110}, {false, 120, 100}};
  struct case_t {
    POINT start;
    int32_t hovered;
    int32_t key;
    int32_t expected;
  };
  // With nothing hovered, an arrow with no link on its side still gives one: down from (150, 500)
  // gives 1, although both usable links lie above. With link 0 hovered, up from (100, 100) gives
  // -1. In the last case 100 - INT_MIN does not fit 32 bits, so distances need a wider type.
  const case_t cases[] = {
      {{0, 100}, -1, VK_RIGHT, 0},  {{150, 100}, -1, VK_RIGHT, 1}, {{150, 100}, -1, VK_LEFT, 0},
      {{100, 100}, 0, VK_RIGHT, 1}, {{100, 100}, 0, VK_UP, -1},    {{150, 500}, -1, VK_DOWN, 1},
      {{150, 500}, -1, VK_UP, 1},   {{90, 300}, -1, VK_UP, 0},     {{INT_MIN, INT_MIN}, -1, VK_LEFT, 0},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(PickNextLink(points, c.hovered, c.start, c.key), c.expected)
        << "from " << c.start.x << "," << c.start.y << " key " << c.key << " hovered " << c.hovered;
}

TEST_F(Links, AnArrowMovesThePointerOntoTheNextLink) {
  add_sprite("a", 100, 100);
  add_sprite("b", 200, 110);
  setlink("a", 1, {"n"});
  setlink("b", 2, {"n"});
  Script_startlink(false, "", "");
  pointer_state().at = {150, 100};
  ChoiceServices().MoveToNextLink(VK_RIGHT);
  // The pointer goes to the sprite's own position, which is the middle of its rectangle.
  EXPECT_EQ(pointer_state().moves, (std::vector<std::pair<int32_t, int32_t>>{{200, 110}}));
  // Link a lies to the left of (150, 100), so only the lock can be the reason that no second move
  // is recorded.
  Scenario().input_locked = true;
  ChoiceServices().MoveToNextLink(VK_LEFT);
  EXPECT_EQ(pointer_state().moves.size(), 1u);
}

}  // namespace scenario_link_test
}  // namespace choice_test
