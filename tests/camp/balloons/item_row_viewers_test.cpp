/*
 * Checks that show_detail sends each kind of item detail to the right place and stores the
 * resulting handles in the caller's list. A recording io and a replaced balloon page hook note
 * what they were asked for, so the test can compare ids and level differences. One handle list is
 * carried through the calls, so its growing size shows how many handles each request adds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "../viewer_fixture.h"
#include "camp/balloons/balloon_viewer.h"
#include "camp/menus/item_rows.h"
#include "camp/viewers/status_viewer.h"

namespace camp_test {
namespace item_row_viewers_test {

namespace camp = plovik::camp;
using data_test::fld0;
using data_test::record_t;
using plovik::data::item_t;
using S = plovik::data::skill_layout;

constexpr int32_t kSword = 0x03000001;
constexpr int32_t kPotion = 0x02000001;

// Previews that say which records they were asked for.
struct preview_io_t : viewer_io_t {
  // A record that was not found is noted as id 0, so a failed lookup shows up in the comparison.
  camp::preview_t skill_preview(plovik::data::skill_record_t skill) override {
    asked_skills.push_back({skill ? skill.id() : 0, 0});
    return {std::make_shared<int>(1), false};
  }
  camp::preview_t item_skill_preview(plovik::data::skill_record_t action,
                                     plovik::data::skill_record_t own) override {
    asked_skills.push_back({action ? action.id() : 0, own ? own.id() : 0});
    // The true marks the preview as dim, which makes this request add a second handle for the
    // balloon.
    return {std::make_shared<int>(2), true};
  }
  std::vector<std::pair<int32_t, int32_t>> asked_skills;
};

class ItemRowViewers : public viewer_fixture_t {
 protected:
  void SetUp() override {
    viewer_fixture_t::SetUp();
    // The recording io has to be in both places before start().
    previews = std::make_shared<preview_io_t>();
    io = previews;
    link.io = previews;
    // Both skill ids need a record here, or the preview requests would be noted with id 0.
    mount_tables({{"btSkill", fld0({record_t(S{}, kPotion).set(S::type, 3),
                                    record_t(S{}, camp::kItemActionSkill).set(S::type, 2)})}});
    // The hook captures this fixture, so TearDown must reset it; otherwise a later test could call
    // into a destroyed object.
    camp::item_balloon_page() = [this](camp::balloon_viewer_t&, const item_t& item, int32_t delta) {
      pages.push_back({item.id, delta});
      return std::make_shared<int>(3);
    };
    system = start();
    ASSERT_NE(system, nullptr);
    system->status_viewer = plovik::pre_shared::make_pre_shared<camp::status_viewer_t>(*system);
    system->balloon_viewer = plovik::pre_shared::make_pre_shared<camp::balloon_viewer_t>(*system);
  }
  void TearDown() override {
    camp::reset_item_balloon_page();
    viewer_fixture_t::TearDown();
  }

  std::shared_ptr<preview_io_t> previews;
  std::vector<std::pair<int32_t, int32_t>> pages;
  camp::system_t* system = nullptr;
};

TEST_F(ItemRowViewers, EachRequestReachesItsViewerAndKeepsItsHandle) {
  item_t sword;
  sword.id = kSword;
  sword.set_level(4);
  camp::handles_t handles;
  // The final 1 is the level difference; the preview is asked for with mode 1 and the better
  // colour.
  camp::show_detail(*system, handles, {camp::item_detail_t::kCompare, 0, 0, sword, 1});
  ASSERT_EQ(handles.size(), 1u);
  ASSERT_FALSE(previews->asked.empty());
  EXPECT_EQ(previews->asked.back().mode, 1);
  EXPECT_EQ(static_cast<uint32_t>(previews->asked.back().colour), camp::status_viewer_t::kBetterColour);
  EXPECT_EQ(system->status_viewer->comparisons.size(), 1u);

  // The list is not cleared between requests, so the comparison's handle stays and the count goes
  // to 2.
  camp::show_detail(*system, handles, {camp::item_detail_t::kBalloon, 0, 0, sword, 2});
  EXPECT_EQ(pages, (std::vector<std::pair<int32_t, int32_t>>{{kSword, 2}}));
  EXPECT_EQ(handles.size(), 2u);

  camp::show_detail(*system, handles, {camp::item_detail_t::kSkillPreview, kPotion, 0, {}, 0});
  EXPECT_EQ(handles.size(), 3u) << "a plain preview keeps one handle";
  // The two skill ids arrive in this order, action first and the item's own second. The dim
  // preview takes the count from 3 to 5.
  camp::show_detail(*system, handles,
                    {camp::item_detail_t::kItemSkillPreview, camp::kItemActionSkill, kPotion, {}, 0});
  EXPECT_EQ(handles.size(), 5u) << "a dim preview also keeps the balloon translucent";
  EXPECT_EQ(previews->asked_skills,
            (std::vector<std::pair<int32_t, int32_t>>{{kPotion, 0}, {camp::kItemActionSkill, kPotion}}));

  // Emptying the list restarts the count at zero, and resetting the hook makes the last request
  // use the built-in page.
  handles.clear();
  camp::reset_item_balloon_page();
  camp::show_detail(*system, handles, {camp::item_detail_t::kBalloon, 0, 0, sword, 0});
  EXPECT_EQ(handles.size(), 1u) << "the viewer's own item page";
}

}  // namespace
}  // namespace camp_test
