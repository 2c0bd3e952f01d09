// A running camp for the viewer tests: battle texts of our own, a
// game-state interface whose answers the test sets, the game state reset
// around each test, and readers that turn a viewer's texts into data.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "support/data_fixture.h"
#include "camp/balloons/balloon_viewer.h"
#include "camp_fixture.h"
#include "core/general/has_children.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/game_state.h"
#include "plib/pdl.h"
#include "table_archive.h"
#include "widget/font_text.h"

namespace camp_test {

// The answers of the game state the viewers ask for.
struct viewer_io_t : plovik::data::io_t {
  bool in_battle() override { return battle; }
  bool is_ready() override { return ready; }
  int32_t active_player() override { return player; }
  void party_states(std::vector<int32_t>& out) override { out = {7, 8}; }
  void player_level_info(plovik::camp::level_info_t& out) override { out = level; }
  void player_status(plovik::camp::status_display_t& out, const plovik::data::item_t* candidate, uint8_t mode,
                     int32_t colour) override {
    asked.push_back({candidate, mode, colour});
    out = candidate && with_candidate ? with_candidate(*candidate) : plain;
  }

  struct asked_t {
    const plovik::data::item_t* candidate;
    uint8_t mode;
    int32_t colour;
  };

  bool battle = false;
  bool ready = true;
  int32_t player = 1;
  plovik::camp::level_info_t level;
  plovik::camp::status_display_t plain;
  std::function<plovik::camp::status_display_t(const plovik::data::item_t&)> with_candidate;
  std::vector<asked_t> asked;
};

// What a text widget shows, where, and which edge stands at x.
struct shown_text_t {
  float x;
  float y;
  int32_t align;
  std::string text;
  friend bool operator==(const shown_text_t&, const shown_text_t&) = default;
  friend std::ostream& operator<<(std::ostream& os, const shown_text_t& t) {
    return os << "{" << t.x << ", " << t.y << ", " << t.align << ", \"" << t.text << "\"}";
  }
};

template <class Nodes>
std::vector<shown_text_t> texts_of(const Nodes& nodes) {
  std::vector<shown_text_t> out;
  for (const auto& node : nodes)
    if (auto* text = dynamic_cast<plovik::widget::font_text_t*>(node.get()))
      out.push_back({text->position.x, text->position.y, text->align.horizontal,
                     std::string(text->text.c_str(), text->text.size())});
  return out;
}

// A step of the camp's core: running, with `step` seconds of game time.
inline plovik::inputter::state_t step_state(double step = 0.0, bool running = true) {
  plovik::inputter::state_t state;
  state.running = running;
  state.advancing = running;
  state.elapsed = step;
  state.step = step;
  return state;
}

class viewer_fixture_t : public camp_fixture_t {
 protected:
  void SetUp() override {
    camp_fixture_t::SetUp();
    plovik::data::reset_all();
    io = std::make_shared<viewer_io_t>();
    link.running = true;
    link.io = io;
  }

  void TearDown() override {
    if (mounted_) unmount_table_archive();
    plovik::battle::reset_texts();
    plovik::battle::reset_config();
    plovik::data::reset_all();
    camp_fixture_t::TearDown();
  }

  // Battle texts {group, id} → text.
  static void set_texts(const std::map<std::pair<int, int>, std::string>& texts) {
    pdlWriter w(pdlWriter::object_root);
    for (int group : {0, 1}) {
      auto scope = w.open_keyed_object(std::to_string(group));
      for (const auto& [key, text] : texts) {
        if (key.first != group) continue;
        scope.put_string(std::to_string(key.second));
        scope.put_string(text);
      }
    }
    const std::vector<uint8_t> bytes = w.finish();
    pdl_status_t status = pdl_status_t::ok;
    const pdlValue root = pdl_decode_range(bytes.data(), bytes.data() + bytes.size(), false, &status);
    ASSERT_EQ(status, pdl_status_t::ok);
    plovik::battle::texts().reset();
    plovik::battle::texts().parse(root);
  }

  // Configuration values by id (0 elsewhere).
  static void set_config(const std::map<uint32_t, double>& values) {
    auto& config = plovik::battle::config();
    config.values = std::make_unique<std::vector<any::CAny>>(210, any::CAny(0));
    for (const auto& [id, value] : values) (*config.values)[id] = any::CAny(value);
  }

  // Mounts the tables ("btUnit" → its file's bytes) in an archive of our own.
  void mount_tables(const std::map<std::string, std::string>& files) {
    mounted_ = true;
    mount_table_archive(tables_home_.path(), files);
  }

  std::shared_ptr<viewer_io_t> io;

 private:
  scoped_home_t tables_home_;
  bool mounted_ = false;
};

}  // namespace camp_test
