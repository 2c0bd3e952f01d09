/*
 * Checks the small helpers that make the camp's widgets and change their properties. The setters
 * raise a widget's revision counter only when the value really changes, and the add_ helpers also
 * hang the new widget in a group, which does not keep it alive.
 */
#include "camp/viewers/viewer_widgets.h"

#include <gtest/gtest.h>

#include "../viewer_fixture.h"
#include "core/general/has_children.h"
#include "widget/balloon_box.h"
#include "widget/font_text.h"
#include "widget/frame_box.h"
#include "widget/image_box.h"

namespace camp_test {
namespace viewer_widgets_test {

using namespace plovik::camp;

using ViewerWidgetsTest = viewer_fixture_t;

TEST_F(ViewerWidgetsTest, PropertyChangesCountOnlyWhenTheValueChanges) {
  auto text = make_status_text(20, {3, 4});
  const uint32_t before = text->content_revision;
  const plovik::string_t words = "words";
  // The second call passes a separate string with equal characters. The comparison is by content,
  // so the counter moves once and the block of the first string stays.
  set_text(*text, words);
  set_text(*text, plovik::string_t("words"));
  EXPECT_EQ(text->content_revision, before + 1);
  EXPECT_EQ(text->text.block(), words.block()) << "the text is shared, not copied";
  set_text(*text, "other");
  EXPECT_EQ(text->content_revision, before + 2);

  auto box = make_balloon_box({1, 2, 3, 4});
  const uint32_t colour = box->color_revision;
  // A new box already has alpha 1.0, so this changes nothing; of the two calls with 0.5 only the
  // first counts.
  set_alpha(*box, 1.0);
  EXPECT_EQ(box->color_revision, colour);
  set_alpha(*box, 0.5);
  set_alpha(*box, 0.5);
  EXPECT_EQ(box->color_revision, colour + 1);
  EXPECT_EQ(box->alpha, 0.5);

  auto gauge = make_image_gauge(1013, plovik::widget::kLeft, {5, 6});
  EXPECT_TRUE(gauge->round);
  const uint32_t content = gauge->content_revision;
  clear_gauge_flag(*gauge);
  clear_gauge_flag(*gauge);
  EXPECT_FALSE(gauge->round);
  EXPECT_EQ(gauge->content_revision, content + 1);
}

TEST_F(ViewerWidgetsTest, MadeWidgetsCarryTheirStartingValuesAndJoinTheGroupWhenAsked) {
  auto text = make_status_text(24, {7, 8});
  EXPECT_EQ(text->base_height, 24);
  EXPECT_EQ(text->color, 0xFFFFFFFFu);
  EXPECT_EQ(text->alpha, 1.0);
  EXPECT_EQ(text->position.x, 7.0f);

  auto frame = make_frame_box({0, 0, 290, 14});
  EXPECT_EQ(frame->alpha, 1.0);
  EXPECT_EQ(frame->rect, (plovik::widget::rect_t{0, 0, 290, 14}));

  auto gauge = make_image_gauge(0, plovik::widget::kDown, {1, 2});
  EXPECT_EQ(gauge->dir, plovik::widget::kDown);
  EXPECT_EQ(gauge->scale.x, 1.0f);
  EXPECT_EQ(gauge->alpha, 1.0);

  plovik::draw::has_children_t group(0, 5);
  // Walks the group, so only children still linked to it are counted.
  auto count = [&] {
    size_t n = 0;
    group.children.walk([&](plovik::draw::node_t&) { ++n; });
    return n;
  };
  auto added_text = add_status_text(group, {1, 1});
  auto added_box = add_balloon_box(group, {0, 0, 10, 10});
  auto added_frame = add_frame_box(group, {0, 0, 10, 10});
  EXPECT_EQ(added_text->base_height, 20);
  EXPECT_EQ(count(), 3u);
  // added_box is what keeps the widget alive, so resetting it takes the count from 3 to 2.
  added_box.reset();
  EXPECT_EQ(count(), 2u) << "a released widget leaves the group";
}

}  // namespace
}  // namespace camp_test
