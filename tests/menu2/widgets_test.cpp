// The root container: order groups, raising, focus cycling, front and top
// flags, input dispatch to the front group, and the stencil-clipped draw.
#include <gtest/gtest.h>

#include <cmath>

#include "../core/graphic/device_snapshot.h"
#include "toolkit_fixture.h"

namespace widgets_test {

using menu2::CWidgets;
using menu2::GetRootWidgets;
using toolkit_test::test_widget_t;
using toolkit_test::toolkit_fixture_t;
using strings = std::vector<std::string>;

// These tests open no device. DrawAll still calls OnDraw and marks widgets as drawn, which is all
// that input dispatch needs.
class Widgets : public toolkit_fixture_t {};

TEST_F(Widgets, NewWidgetsJoinTheFrontGroupAtItsFront) {
  auto a = add("a");
  auto b = add("b");
  auto c = add("c");
  EXPECT_EQ(names(), (strings{"c", "b", "a"}));
  EXPECT_EQ(a->order, 1u);
  EXPECT_EQ(c->order, 1u);
  EXPECT_LT(a->id, b->id);
  EXPECT_LT(b->id, c->id);
  EXPECT_TRUE(c->in_front_order);
  EXPECT_TRUE(a->in_front_order);
  EXPECT_EQ(GetRootWidgets().top_widget, c.get());
  // b was told true as the newest widget and false once c took its place.
  EXPECT_EQ(b->top_changes, (std::vector<bool>{true, false}));
  EXPECT_TRUE(c->IsFirstOfOrder());
  EXPECT_FALSE(a->IsFirstOfOrder());
}

TEST_F(Widgets, SerialsRestartWhenTheLastWidgetGoes) {
  auto a = add("a");
  auto b = add("b");
  // The fixture's vector and the locals both own the widgets, so live_count reaches 0 only after
  // all of them let go. The next widget then gets id 1 instead of 3.
  widgets.clear();
  a.reset();
  b.reset();
  EXPECT_EQ(menu2::CWidget::live_count(), 0);
  auto c = add("c");
  EXPECT_EQ(c->id, 1);
}

TEST_F(Widgets, OrderOperationsMoveGroupsAndUpdateTheFrontFlags) {
  auto a = add("a");
  auto b = add("b");
  auto c = add("c");
  CWidgets& root = GetRootWidgets();

  root.BringToFront(a.get());  // a alone in order 2
  EXPECT_EQ(names(), (strings{"a", "c", "b"}));
  EXPECT_EQ(a->order, 2u);
  EXPECT_TRUE(a->in_front_order);
  EXPECT_FALSE(b->in_front_order);
  EXPECT_EQ(b->front_changes.back(), false);
  EXPECT_EQ(root.top_widget, a.get());

  // This moves the whole group, unlike BringToFront above, which took a out of its group. c comes
  // along to order 3, and b, the widget called on, goes ahead of it.
  b->BringOrderToFront();  // b and c to order 3, b first
  EXPECT_EQ(names(), (strings{"b", "c", "a"}));
  EXPECT_EQ(c->order, 3u);
  EXPECT_FALSE(a->in_front_order);
  EXPECT_TRUE(c->in_front_order);
  EXPECT_EQ(a->top_changes.back(), false);

  // Joining changes a's order to 3 but places it behind the group's members, so the list of names
  // stays the same. Only RaiseInOrder below moves it to the front within the group. Joining null
  // is refused with false.
  EXPECT_TRUE(a->JoinOrderOf(c.get()));
  EXPECT_FALSE(a->JoinOrderOf(nullptr));
  EXPECT_EQ(names(), (strings{"b", "c", "a"}));
  EXPECT_TRUE(a->in_front_order);
  EXPECT_TRUE(a->RaiseInOrder());
  EXPECT_EQ(names(), (strings{"a", "b", "c"}));
}

TEST_F(Widgets, HiddenWidgetsCannotBeRaisedAndShowingOneRaisesIt) {
  auto a = add("a");
  auto b = add("b");
  a->SetShown(false);
  // A refused raise leaves the order alone. Showing the widget again raises it without a further
  // call.
  EXPECT_FALSE(a->RaiseInOrder());
  EXPECT_EQ(names(), (strings{"b", "a"}));
  a->SetShown(true);
  EXPECT_EQ(names(), (strings{"a", "b"}));
}

TEST_F(Widgets, FocusCyclesThroughTheShownMenusOfOneGroupById) {
  auto m1 = add("m1");
  auto m2 = add("m2");
  auto m3 = add("m3");
  auto plain = add("plain");  // not a menu: never chosen
  auto hidden = add("hidden");
  for (auto& m : {m1, m2, m3, hidden}) m->set_takes_menu_focus(true);
  hidden->SetShown(false);
  auto other_group = add("other");
  other_group->set_takes_menu_focus(true);
  GetRootWidgets().BringToFront(other_group.get());
  CWidgets& root = GetRootWidgets();

  struct step_t {
    test_widget_t* from;
    bool next;
    test_widget_t* expected;
  };
  // The cycle follows ids, which rise in order of creation, and wraps at both ends: m3 leads to
  // m1, and m1 back to m3. The steps share one root and each raises its result, so the drawing
  // order keeps changing while the cycle must not. A menu alone in its group gets itself back.
  const step_t steps[] = {
      {m1.get(), true, m2.get()},  {m2.get(), true, m3.get()},  {m3.get(), true, m1.get()},
      {m1.get(), false, m3.get()}, {m3.get(), false, m2.get()}, {other_group.get(), true, other_group.get()},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.from->name + (s.next ? " next" : " previous"));
    menu2::CWidget* got = s.next ? root.FocusNextMenu(s.from) : root.FocusPreviousMenu(s.from);
    EXPECT_EQ(got, s.expected);
    EXPECT_TRUE(s.expected->IsFirstOfOrder());
  }
}

TEST_F(Widgets, InputGoesOnlyToDrawnWidgetsOfTheFrontGroup) {
  auto back = add("back");
  auto front = add("front");
  GetRootWidgets().BringToFront(front.get());
  frame();  // both drawn; no input yet (nothing was drawn before)
  EXPECT_TRUE(front->events.empty());
  press(0x1C);  // Enter
  frame();
  ASSERT_FALSE(front->events.empty());
  EXPECT_EQ(front->events.back().id, menu2::INPUT_DECIDE);
  EXPECT_TRUE(back->events.empty());

  // A widget made this frame was not drawn last frame: no input for it yet.
  auto late = add("late");
  // late has to be in the front group, so that not having been drawn is the only reason left for
  // it to get no input.
  GetRootWidgets().BringOrderToFront(late.get());
  late->JoinOrderOf(front.get());
  press(0x1C, false);
  frame();
  EXPECT_TRUE(late->events.empty());
  EXPECT_FALSE(front->events.empty());
}

TEST_F(Widgets, WidgetsRemovedOrAddedDuringDispatchAreHandledSafely) {
  auto a = add("a");
  auto b = add("b");
  auto c = add("c");  // front first: c b a
  std::shared_ptr<test_widget_t> born;
  // c is in front and gets the event first, so b is destroyed before the walk reaches it. The
  // lambda holds b and born by reference, and both outlive the frames that call it.
  c->on_input = [&](const menu2::SInputEvent& e, uint32_t flags) {
    if (e.id == menu2::INPUT_DECIDE && e.is_press()) {
      // Close b and open a new widget from inside the walk.
      widgets.erase(std::find(widgets.begin(), widgets.end(), b));
      // This drops the last reference, and b is destroyed inside the dispatch. The erase has to
      // come first, because it finds the vector entry by comparing with b. The single press in
      // this test makes the branch run once; a second run would find no entry to erase.
      b.reset();
      born = add("born");
    }
    return flags;
  };
  frame();
  press(0x1C);
  frame();
  EXPECT_EQ(b, nullptr);
  ASSERT_NE(born, nullptr);
  // a still gets the event once; the newcomer was not drawn and gets none.
  int decides = 0;
  // The comparison adds 1 for each matching event, so a widget visited twice because the list
  // changed would show up as 2.
  for (const auto& e : a->events) decides += e.id == menu2::INPUT_DECIDE;
  EXPECT_EQ(decides, 1);
  EXPECT_TRUE(born->events.empty());
}

TEST_F(Widgets, AConsumedEventStopsAtTheWidgetThatTookIt) {
  auto a = add("a");
  auto b = add("b");
  // b is newer and so comes first in the walk. Setting the consumed bit while keeping the others
  // ends the walk there.
  b->on_input = [](const menu2::SInputEvent&, uint32_t flags) { return flags | menu2::kPassConsumed; };
  a->on_input = [](const menu2::SInputEvent&, uint32_t flags) {
    EXPECT_TRUE(flags & menu2::kPassSeen);
    return flags;
  };
  frame();
  press(0xC8);
  frame();
  EXPECT_FALSE(b->events.empty());
  // OnInput logs an event before it calls the lambda, so an empty list means that a was not called
  // at all.
  EXPECT_TRUE(a->events.empty());
}

// What the stencil states were while each widget drew.
struct draw_log_t {
  std::string name;
  bool stencil_pass;
  DWORD ref;
  DWORD func;
  DWORD z_func;
};

class WidgetsDraw : public toolkit_fixture_t {
 protected:
  void log_draws(const std::shared_ptr<test_widget_t>& w) {
    // The lambda keeps a plain pointer. A captured shared_ptr would make the widget own itself
    // through on_draw, and it would never be destroyed.
    w->on_draw = [this, w = w.get()](bool stencil_pass) {
      DWORD ref = 0, func = 0, z = 0;
      device_->GetRenderState(D3DRS_STENCILREF, &ref);
      device_->GetRenderState(D3DRS_STENCILFUNC, &func);
      device_->GetRenderState(D3DRS_ZFUNC, &z);
      log.push_back({w->name, stencil_pass, ref, func, z});
    };
  }
  int stencil_clears() {
    int n = 0;
    // For a clear call the field a carries the clear flags. The count covers the calls recorded
    // since the last clear_recorded_calls, so tests reset the recording just before DrawAll.
    for (const auto& call : platform::d3d9::recorded_calls(device_))
      n += call.call == platform::d3d9::call_t::clear && (call.a & D3DCLEAR_STENCIL);
    return n;
  }
  std::vector<draw_log_t> log;
};

// The back group draws no shape (none of it could hide anything): the front
// writes its reference, then both draw, the back one clipped by it.
TEST_F(WidgetsDraw, TwoGroupsDrawTheFrontShapeThenBothWithTheBackClipped) {
  open_device(D3DFMT_D24S8);
  auto back = add("back");
  auto front = add("front");
  GetRootWidgets().BringToFront(front.get());
  log_draws(back);
  log_draws(front);
  const auto before = graphic_test::take_snapshot(device_);
  platform::d3d9::clear_recorded_calls(device_);
  CWidgets::DrawAll(GetRootWidgets());
  // One shape for the front group plus one colour draw for each of the two widgets.
  ASSERT_EQ(log.size(), 3u);
  // Pass 1 writes the front's reference (nothing visible: depth never passes).
  EXPECT_EQ(log[0].name, "front");
  EXPECT_TRUE(log[0].stencil_pass);
  EXPECT_EQ(log[0].ref, 255u);
  EXPECT_EQ(log[0].func, static_cast<DWORD>(D3DCMP_ALWAYS));
  // With the stencil test passing everywhere and the depth test passing nowhere, each pixel ends
  // as a depth failure. The reference can therefore reach the stencil only through the depth-fail
  // operation, and no colour is written.
  EXPECT_EQ(log[0].z_func, static_cast<DWORD>(D3DCMP_NEVER));
  // Pass 2: the back group only where its reference is not below the stencil.
  EXPECT_EQ(log[1].name, "back");
  EXPECT_FALSE(log[1].stencil_pass);
  EXPECT_EQ(log[1].func, static_cast<DWORD>(D3DCMP_GREATEREQUAL));
  // Direct3D compares the reference with the stored value, so GREATEREQUAL passes where reference
  // >= stencil. Where the front wrote 255, 253 >= 255 is false and the back is hidden; where the
  // stencil holds 0, it draws.
  EXPECT_EQ(log[1].ref, 253u);  // 255 - 2 groups
  EXPECT_EQ(log[1].z_func, static_cast<DWORD>(D3DCMP_ALWAYS));
  EXPECT_EQ(log[2].name, "front");
  EXPECT_EQ(log[2].func, static_cast<DWORD>(D3DCMP_ALWAYS));
  EXPECT_EQ(stencil_clears(), 2);
  graphic_test::expect_same(before, graphic_test::take_snapshot(device_));
  // The frame numbers have not been advanced since DrawAll, so the current number is still the one
  // the widgets were marked with.
  EXPECT_EQ(front->last_drawn_frame, GetRootWidgets().current_draw_frame);
  EXPECT_EQ(back->last_drawn_frame, GetRootWidgets().current_draw_frame);
}

TEST_F(WidgetsDraw, ThreeGroupsStepTheReferenceUpToTheCap) {
  open_device();
  ASSERT_NE(device_, nullptr);
  // A 4-bit stencil (as D24X4S4 gives): maximum 15.
  GetRootWidgets().stencil_state = 1;
  // Set by hand together with stencil_state, so DrawAll works with a maximum of 15 although the
  // device opened above has an 8-bit stencil.
  GetRootWidgets().stencil_max = 15;
  auto a = add("a");
  auto b = add("b");
  GetRootWidgets().BringToFront(b.get());
  auto b2 = add("b2");  // joins b's group
  auto c = add("c");
  GetRootWidgets().BringToFront(c.get());
  for (auto& w : {a, b, b2, c}) log_draws(w);
  CWidgets::DrawAll(GetRootWidgets());
  // Three shapes (b, b2 and c, but none for the back group) and then four colour draws. The colour
  // draws start at index 3: a, b, b2, c.
  ASSERT_EQ(log.size(), 7u);
  // The references count up from the maximum less the number of groups: 15 - 3 = 12 for a and 13
  // for b's group. The front group takes the maximum itself, 15. Widgets of one group share a
  // reference, so they do not clip each other.
  const std::pair<std::string, DWORD> pass1[] = {{"b", 13}, {"b2", 13}, {"c", 15}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(log[i].stencil_pass);
    EXPECT_EQ(log[i].name, pass1[i].first);
    EXPECT_EQ(log[i].ref, pass1[i].second) << pass1[i].first;
  }
  EXPECT_EQ(log[3].name, "a");
  EXPECT_EQ(log[3].ref, 12u);
  EXPECT_EQ(log[4].ref, 13u);
  // Nothing lies in front of the last group, so it draws without being clipped.
  EXPECT_EQ(log[6].func, static_cast<DWORD>(D3DCMP_ALWAYS));
}

TEST_F(WidgetsDraw, OneGroupOrNoStencilDrawsOncePerWidgetWithoutStencilWork) {
  struct case_t {
    D3DFORMAT depth;
    bool two_groups;
  };
  // Two separate reasons to skip the stencil: a single group has nothing to hide, and D16 has no
  // stencil bits even with two groups.
  for (const case_t& k : {case_t{D3DFMT_D24S8, false}, case_t{D3DFMT_D16, true}}) {
    SCOPED_TRACE(k.depth);
    open_device(k.depth);
    log.clear();
    auto a = add("a");
    auto b = add("b");
    if (k.two_groups) GetRootWidgets().BringToFront(b.get());
    log_draws(a);
    log_draws(b);
    platform::d3d9::clear_recorded_calls(device_);
    CWidgets::DrawAll(GetRootWidgets());
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].name, "a");
    EXPECT_FALSE(log[0].stencil_pass);
    EXPECT_EQ(stencil_clears(), 0);
    // The root has to be empty before the next round, so both owners let go before reset_root.
    // That call also forgets the stencil depth found on this round's device, and destroying the
    // application lets open_device build another with a different format.
    widgets.clear();
    a.reset();
    b.reset();
    reset_root();
    DestroyD3DApplication();
  }
}

// A widget draws a stencil shape only where it could hide a widget of a group
// behind; one that does not declare its bounds counts as reaching everywhere,
// so it draws one unless it is of the back group. With no shape at all the
// frame takes no stencil clear and leaves the stencil test off.
TEST_F(WidgetsDraw, DeclaredBoundsLeaveOutShapesThatHideNothing) {
  using box_t = std::optional<std::array<float, 4>>;
  struct widget_row_t {
    const char* name;
    int group;  // 0 is the back group
    box_t bounds;
  };
  struct case_t {
    const char* what;
    std::vector<widget_row_t> widgets;  // back to front
    strings shapes;                     // widgets drawing a shape, in draw order
  };
  // The boxes are {left, top, right, bottom}. across covers x from 5 to 25 and so meets left from
  // 5 to 10 and right from 20 to 25. far_right starts at 30, where right ends, and meets none of
  // the others. nothing has equal left and right edges and covers no pixel.
  const box_t left = std::array<float, 4>{0, 0, 10, 10};
  const box_t right = std::array<float, 4>{20, 0, 30, 10};
  const box_t across = std::array<float, 4>{5, 0, 25, 10};
  const box_t touching = std::array<float, 4>{10, 0, 20, 10};  // half-open: meets neither
  const box_t far_right = std::array<float, 4>{30, 0, 40, 10};
  const box_t nothing = std::array<float, 4>{40, 40, 40, 50};
  // A group's shape matters only for groups behind it, so overlap within one group asks for none.
  // In the last case a comparison with NaN is false, and a plain overlap test would find nothing
  // hidden; the expected shape shows that such bounds have to count as reaching everywhere.
  const case_t cases[] = {
      {"apart", {{"back", 0, left}, {"front", 1, right}}, {}},
      {"edges touch", {{"back", 0, left}, {"front", 1, touching}}, {}},
      {"front over back", {{"back", 0, left}, {"front", 1, across}}, {"front"}},
      {"same group overlaps", {{"a", 0, left}, {"b", 0, across}, {"front", 1, far_right}}, {}},
      {"middle apart, front over both",
       {{"back", 0, left}, {"middle", 1, right}, {"front", 2, across}},
       {"front"}},
      {"front meets only the middle",
       {{"back", 0, left}, {"middle", 1, across}, {"front", 2, right}},
       {"middle", "front"}},
      {"undeclared back", {{"back", 0, std::nullopt}, {"front", 1, right}}, {"front"}},
      {"all undeclared",
       {{"back", 0, std::nullopt},
        {"back2", 0, std::nullopt},
        {"middle", 1, std::nullopt},
        {"front", 2, std::nullopt}},
       {"middle", "front"}},
      {"undeclared front", {{"back", 0, left}, {"front", 1, std::nullopt}}, {"front"}},
      {"empty bounds", {{"back", 0, left}, {"front", 1, nothing}}, {}},
      {"bounds not a number count as undeclared",
       {{"back", 0, left}, {"front", 1, std::array<float, 4>{std::nanf(""), 0, 40, 10}}},
       {"front"}},
  };
  for (const case_t& k : cases) {
    SCOPED_TRACE(k.what);
    open_device(D3DFMT_D24S8);
    log.clear();
    std::vector<std::shared_ptr<test_widget_t>> made;
    for (const widget_row_t& row : k.widgets) {
      auto w = add(row.name);
      w->bounds = row.bounds;
      // made does not hold the current widget yet, so made.size() - 1 is the index of the previous
      // row. A change of group number starts a new front group, and an equal number joins the
      // previous widget's group. Rows of one group must therefore stand next to each other, back
      // to front.
      if (!made.empty() && row.group != k.widgets[made.size() - 1].group)
        GetRootWidgets().BringToFront(w.get());
      else if (!made.empty())
        GetRootWidgets().SetSameOrder(w.get(), made.back().get());
      log_draws(w);
      made.push_back(w);
    }
    std::vector<DWORD> stencil_on;
    // Each lambda is wrapped in one that first notes whether the stencil test is on. The capture
    // copies the old on_draw before the assignment replaces it, so log_draws has to run earlier,
    // in the loop above.
    for (auto& w : made)
      w->on_draw = [this, &stencil_on, inner = w->on_draw](bool stencil_pass) {
        DWORD on = 0;
        device_->GetRenderState(D3DRS_STENCILENABLE, &on);
        stencil_on.push_back(on);
        inner(stencil_pass);
      };
    platform::d3d9::clear_recorded_calls(device_);
    CWidgets::DrawAll(GetRootWidgets());
    strings shapes;
    size_t colour_draws = 0;
    for (const draw_log_t& entry : log) {
      if (entry.stencil_pass)
        shapes.push_back(entry.name);
      else
        ++colour_draws;
    }
    EXPECT_EQ(shapes, k.shapes);
    // Leaving out a shape must not cost a widget its visible draw: each one still draws in colour.
    EXPECT_EQ(colour_draws, made.size());
    EXPECT_EQ(stencil_clears(), k.shapes.empty() ? 0 : 2);
    // There is one entry for each OnDraw call, shapes included, so the test has to be on or off
    // for the whole frame.
    for (DWORD on : stencil_on) EXPECT_EQ(on, k.shapes.empty() ? FALSE : TRUE);
    // The shapes come first, then every widget's colour draw, back to front.
    for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].stencil_pass, i < k.shapes.size()) << i;
    // made and the fixture's vector both own the widgets, and both must be empty before the next
    // case builds its groups.
    made.clear();
    widgets.clear();
    reset_root();
    DestroyD3DApplication();
  }
}

TEST_F(WidgetsDraw, SkipsWidgetsDrawnAlreadyHiddenOrBelowTheMinimumOrder) {
  open_device();
  auto a = add("a");
  auto b = add("b");
  auto c = add("c");
  GetRootWidgets().BringToFront(c.get());
  b->visible = false;
  // DrawNow draws a outside the walk and marks it with the current frame number. DrawAll then
  // passes over it, and its count stays at 1.
  a->DrawNow();
  CWidgets::DrawAll(GetRootWidgets());
  EXPECT_EQ(a->draws.size(), 1u);
  EXPECT_TRUE(b->draws.empty());
  EXPECT_EQ(c->draws.size(), 1u);  // one drawable group: plain walk

  GetRootWidgets().AdvanceFrameNumbers();
  // The new frame number makes a due again, but its order 1 is below c's order 2, so only c is
  // drawn a second time.
  GetRootWidgets().minimum_drawn_order = c->order;
  CWidgets::DrawAll(GetRootWidgets());
  EXPECT_EQ(a->draws.size(), 1u);
  EXPECT_EQ(c->draws.size(), 2u);
}

TEST_F(Widgets, FrameNumbersSkipZero) {
  CWidgets& root = GetRootWidgets();
  // Adding 1 to -1 would give 0, which is skipped in favour of 1. The previous number is still the
  // plain old value, -1.
  root.current_draw_frame = -1;
  root.AdvanceFrameNumbers();
  EXPECT_EQ(root.previous_draw_frame, -1);
  EXPECT_EQ(root.current_draw_frame, 1);
}

}  // namespace widgets_test
