/*
 * Checks which of a widget's geometry, content and color counters a setter advances, and that
 * setting an equal value advances none. One table of lambda pairs drives a single gauge, comparing
 * counter snapshots taken around the calls. Further tests cover setter chaining and the number
 * mode of a text widget.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "widget/image_box.h"
#include "widget/image_text.h"
#include "widget/solid_box.h"
#include "widget_fixture.h"

namespace properties_test {

using namespace plovik::widget;

// Serves both as a snapshot and as an expected increment; comparing all three fields together also
// catches a bump in the wrong counter.
struct revisions_t {
  uint32_t geometry, content, color;
  friend bool operator==(const revisions_t&, const revisions_t&) = default;
};
revisions_t revisions(const base_t& w) { return {w.geometry_revision, w.content_revision, w.color_revision}; }

class PropertiesTest : public widget_test::widget_fixture_t {};

// Each setter bumps only its own counter, and only when the value changes.
TEST_F(PropertiesTest, SettersBumpTheirCounterOnlyOnChange) {
  tables({widget_test::image_record(1, 0, 0, 8, 8, "pic")});
  image_gauge_t gauge(1, kRight, D3DXVECTOR2(10, 20), 1.0f, 1.0);
  // Rows share one gauge and run in order, so `same` must repeat the value held when its row
  // starts: the constructor's position (10, 20), for instance.
  struct case_t {
    const char* name;
    std::function<void()> same;
    std::function<void()> change;
    revisions_t bump;
  } cases[] = {
      {"position",
       [&] { gauge.set_position(D3DXVECTOR2(10, 20)); },
       [&] { gauge.set_position(D3DXVECTOR2(11, 20)); },
       {1, 0, 0}},
      {"scale",
       [&] { gauge.set_scale(D3DXVECTOR2(1, 1)); },
       [&] { gauge.set_scale(D3DXVECTOR2(1, 2)); },
       {1, 0, 0}},
      {"color", [&] { gauge.set_color(0xFFFFFFFFu); }, [&] { gauge.set_color(0x80FFFFFFu); }, {0, 0, 1}},
      {"alpha", [&] { gauge.set_alpha(1.0); }, [&] { gauge.set_alpha(0.5); }, {0, 0, 1}},
      {"round", [&] { gauge.set_round(true); }, [&] { gauge.set_round(false); }, {0, 1, 0}},
      {"value", [&] { gauge.set_value(0); }, [&] { gauge.set_value(3); }, {0, 1, 0}},
      {"range",
       [&] {
         gauge.set_range({0, 1});
       },
       [&] {
         gauge.set_range({0, 5});
       },
       {0, 1, 0}},
      {"dir (the gauge cuts by it)",
       [&] { gauge.set_dir(kRight); },
       [&] { gauge.set_dir(kDown); },
       {0, 1, 0}},
  };
  for (const case_t& c : cases) {
    // Taken anew for each row because counters keep the bumps of earlier rows.
    const revisions_t before = revisions(gauge);
    c.same();
    EXPECT_EQ(revisions(gauge), before) << c.name << ": an equal value bumps nothing";
    c.change();
    const revisions_t after = revisions(gauge);
    // For "position", {1, 0, 0} demands geometry + 1 with content and color unchanged.
    EXPECT_EQ(after, (revisions_t{before.geometry + c.bump.geometry, before.content + c.bump.content,
                                  before.color + c.bump.color}))
        << c.name;
  }
}

TEST_F(PropertiesTest, SettersChainOnTheWidget) {
  solid_box_t box({0, 0, 10, 10}, 0xFF000000u, 1.0);
  // Binding to `solid_box_t&` needs the last setter to return the concrete type; the address check
  // then rules out a copy.
  solid_box_t& same = box.set_rect({1, 2, 3, 4}).set_color(0xFF00FF00u).set_alpha(0.25);
  EXPECT_EQ(&same, &box);
  EXPECT_EQ(box.rect, (rect_t{1, 2, 3, 4}));
  EXPECT_EQ(box.color, 0xFF00FF00u);
  EXPECT_EQ(box.alpha, 0.25);
}

TEST_F(PropertiesTest, NumberModeBumpsOnlyOnChange) {
  tables({widget_test::image_record(1, 0, 0, 8, 8, "pic")});
  image_text_t text(7, D3DXVECTOR2(0, 0), 1.0, 1.0f);
  // A baseline, so the test does not depend on the count construction leaves.
  const uint32_t start = text.content_revision;
  text.set_number(5);
  text.set_number(5);
  EXPECT_EQ(text.content_revision, start + 1);
  text.set_prefix_10();
  text.set_prefix_10();
  EXPECT_EQ(text.content_revision, start + 2);
  // Switching from prefix to suffix counts as a change, hence the third bump.
  text.set_suffix_10();
  EXPECT_EQ(text.content_revision, start + 3);
}

}  // namespace
