// The heads-up panels over a real engine core (the screen harness with its
// recording device): image-table rows for the pictures whose ids the tests
// read back, "btActor" rows for the portraits, an optional "btConfig", and
// steps of a fixed game time.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/interface/cockpit/cockpit.h"
#include "data/battle/btConfig.h"
#include "data/bt_image.h"
#include "data/game_state.h"
#include "data/records.h"
#include "plib/pdl.h"
#include "support/data_fixture.h"
#include "support/screen_harness.h"
#include "widget/image_box.h"
#include "widget/image_text.h"

namespace panels_fixture {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kFrame = 1.0 / 60;

// The bar pictures' widths: the back is the narrower, so it sets the bar.
constexpr float kBackWidth = 200;
constexpr float kFillWidth = 240;

// "btActor" ids of the portrait rows and their character numbers.
constexpr int32_t kHeroActor = 7;
constexpr int32_t kHeroNumber = 12;
constexpr int32_t kValetActor = 8;
constexpr int32_t kValetNumber = 45;

inline data_test::record_t image_row(int32_t id, float width = 16) {
  using L = plovik::data::image_layout;
  data_test::record_t r(L{}, id);
  // Anchored at the top-left corner, so a widget's position is its corner.
  r.set(L::anchor_x, 0.0f).set(L::anchor_y, 0.0f);
  r.set(L::left, 0.0f).set(L::top, 0.0f).set(L::right, width).set(L::bottom, 8.0f);
  r.set(L::file, "battle\\hud");
  return r;
}

// Ascending by id, as the table is kept.
inline std::vector<data_test::record_t> image_rows() {
  std::vector<data_test::record_t> rows;
  for (int32_t id : {1000, 1003, 1004, 1100, 1101, 1103, 1105, 1107, 1108, 1109, 1110, 1200,
                     1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208, 1231, 1232, 1233, 1234})
    rows.push_back(image_row(id, id == 1232 ? kBackWidth : id == 1234 ? kFillWidth : 16.0f));
  return rows;
}

inline std::vector<data_test::record_t> actor_rows() {
  using L = plovik::data::actor_layout;
  return {data_test::record_t(L{}, kHeroActor).set(L::figure_kind, 'S').set(L::sprite, kHeroNumber),
          data_test::record_t(L{}, kValetActor).set(L::figure_kind, 'S').set(L::sprite, kValetNumber)};
}

// A configuration whose entries are 0 but for the block markers and
// `values`.
inline std::string config_document(const std::map<size_t, int32_t>& values, size_t size = 210) {
  pdlWriter w(pdlWriter::array_root);
  for (size_t i = 0; i < size; ++i) {
    bool marker = false;
    for (uint32_t id : plovik::battle::kConfigMarkerIds) marker |= id == i;
    if (auto it = values.find(i); it != values.end())
      w.put_int(it->second);
    else if (marker)
      w.put_uint(plovik::battle::kConfigMarker);
    else
      w.put_int(0);
  }
  return data_test::doc_bytes(w.finish());
}

// The image id a widget draws (0 without one).
inline int32_t image_of(const plovik::widget::detail::image_quad_t& widget) {
  return widget.record ? widget.record.id() : 0;
}
// The number an image text shows (nullopt when it shows none).
inline std::optional<int32_t> number_of(const plovik::widget::image_text_t& text) {
  if (!text.number_record) return std::nullopt;
  return text.number_record->number;
}

class PanelsTest : public data_test::DataTest {
 protected:
  void SetUp() override {
    data_test::DataTest::SetUp();
    file("btImage", data_test::fld1(image_rows(), plovik::data::image_layout::size));
    file("btActor", data_test::fld0(actor_rows()));
    configure();
    mount();
    drop_widget_tables();
    plovik::data::reset_all();
    harness_ = std::make_unique<screen_test::screen_harness_t>();
  }
  void TearDown() override {
    harness_.reset();
    plovik::data::reset_all();
    drop_widget_tables();
    data_test::DataTest::TearDown();
  }
  // A test that needs a configuration sets it here.
  virtual void configure() {}

  screen_test::screen_harness_t& harness() { return *harness_; }
  plovik::core::core_t* core() { return &harness_->core(); }
  plovik::Interface::cockpit_t& cockpit() { return *harness_->body().cockpit; }
  void frames(int count) { harness_->steps(count, kFrame); }

 private:
  std::unique_ptr<screen_test::screen_harness_t> harness_;
};

}  // namespace panels_fixture
