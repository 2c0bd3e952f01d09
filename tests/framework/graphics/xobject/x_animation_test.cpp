// X-file object animation: the two-track cross-fade at given times, holding
// at the end, callback keys from the file's events, and sound events.
#include "framework/graphics/xobject/x_animation.h"

#include <fstream>
#include <string>
#include <vector>

#include "../../sound/sound_test_util.h"
#include "xobject_fixture.h"

namespace xobject_test {
namespace x_animation_test {

D3DXVECTOR3 bone1(D3DObject* object) {
  auto* f = static_cast<D3DObjectFrame*>(FindFrame(object->frame_root, "Bone1", false));
  return D3DXVECTOR3(f->combined._41, f->combined._42, f->combined._43);
}

void expect_near(const D3DXVECTOR3& actual, float x, float y) {
  EXPECT_NEAR(actual.x, x, 1e-4f);
  EXPECT_NEAR(actual.y, y, 1e-4f);
}

TEST_F(XObjectTest, CrossFadeBlendsTheFrozenOldPoseIntoTheNewOne) {
  D3DObject* object = load(kStripBody);
  ASSERT_NE(object, nullptr);
  // The first change never fades, whatever is asked.
  ASSERT_EQ(object->SetAnimation("Walk", 0.3), D3D_OK);
  object->Update(0.5);
  expect_near(bone1(object), 2, 0);
  const UINT old_track = object->current_track;

  // Walk freezes at x = 2 while Raise (x 1, y 0 -> 4 over 0.5 s) fades in
  // over 0.25 s: halfway through, half of each.
  ASSERT_EQ(object->SetAnimation("raise", 0.25), D3D_OK);
  EXPECT_NE(object->current_track, old_track);
  EXPECT_EQ(object->track_active[old_track], 0);
  EXPECT_EQ(object->track_active[object->current_track], 1);
  EXPECT_EQ(object->current_animation, 1);
  EXPECT_DOUBLE_EQ(object->current_period, 0.5);
  object->Update(0.125);
  expect_near(bone1(object), 0.5f * 2 + 0.5f * 1, 0.5f * 0 + 0.5f * 1);
  object->Update(0.175);
  // Past the fade only Raise remains; the old track is switched off.
  expect_near(bone1(object), 1, 2.4f);
  D3DXTRACK_DESC desc{};
  ASSERT_EQ(object->controller->GetTrackDesc(old_track, &desc), D3D_OK);
  EXPECT_FALSE(desc.Enable);
  EXPECT_DOUBLE_EQ(object->animation_time, 0.3);
}

TEST_F(XObjectTest, AFadeIsShortenedToTheNewPeriodAndAnEndedPoseStaysAtItsEnd) {
  D3DObject* object = load(kStripBody);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->SetAnimation("walk", 0.0), D3D_OK);
  const UINT walk_track = object->current_track;
  // Walk sits exactly at its end (x = 3); switching must not wrap it to x = 1.
  ASSERT_EQ(object->controller->SetTrackPosition(walk_track, 1.0), D3D_OK);
  ASSERT_EQ(object->SetAnimation("raise", 5.0), D3D_OK);
  D3DXTRACK_DESC desc{};
  ASSERT_EQ(object->controller->GetTrackDesc(walk_track, &desc), D3D_OK);
  EXPECT_LT(desc.Position, 1.0);
  EXPECT_GT(desc.Position, 0.999999);
  object->Update(0.0);
  expect_near(bone1(object), 3, 0);
  // The five-second fade became Raise's half second.
  object->Update(0.5 + 1.0 / 60);
  ASSERT_EQ(object->controller->GetTrackDesc(walk_track, &desc), D3D_OK);
  EXPECT_FALSE(desc.Enable);
}

TEST_F(XObjectTest, SetAnimationFailuresAreLoggedAndChangeNothing) {
  D3DObject* object = load(kStripBody);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->SetAnimation(1, 0.0), D3D_OK);
  EXPECT_EQ(object->SetAnimation("nothing", 0.0), E_FAIL);
  EXPECT_EQ(log_.count("D3DObject::SetAnimation: E_FAIL \"model.x:nothing\""), 1u);
  EXPECT_TRUE(FAILED(object->SetAnimation(9, 0.0)));
  EXPECT_EQ(log_.count("\"model.x:9\""), 1u);
  EXPECT_EQ(object->current_animation, 1);
  // A null name is the first set.
  ASSERT_EQ(object->SetAnimation(static_cast<const char*>(nullptr), 0.0), D3D_OK);
  EXPECT_EQ(object->current_animation, 0);
  EXPECT_DOUBLE_EQ(object->GetAnimationPeriod(nullptr), 1.0);
}

// Events of "Walk" (kind 1, at 0.25 s and 0.75 s) and of "Raise" (at 0.05
// s), which holds at its end.
const std::string kEvents = R"(
AnimationEvents { "Walk"; 0; 2; 1200;1;7;, 3600;1;8;; }
AnimationEvents { "Raise"; 1; 1; 240;1;5;; }
)";

struct seen_t {
  std::string set;
  int value;  // -1: the end key
};

void record(D3DObject*, const char* set, const x_event_data_t* data, void* user) {
  static_cast<std::vector<seen_t>*>(user)->push_back({set, data ? static_cast<int>(data->value) : -1});
}

// Runs `seconds` in frames of 1/60 s.
void run(D3DObject* object, double seconds) {
  for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) object->Update(1.0 / 60);
}

TEST_F(XObjectTest, EventKeysReachTheCallbackInOrderAndLoopingSetsRepeat) {
  D3DObject* object = load(std::string(kStripBody) + kEvents);
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object->event_map, nullptr);
  EXPECT_EQ(object->event_map->size(), 2u);
  EXPECT_NE(object->flags & kObjectSetsCompressed, 0u);
  std::vector<seen_t> seen;
  object->event_callback = record;
  object->event_user_data = &seen;
  ASSERT_EQ(object->SetAnimation("walk", 0.0), D3D_OK);
  run(object, 1.3);
  // 0.25, 0.75, the end key at 1 - 1/30 s, then 0.25 of the next loop.
  ASSERT_EQ(seen.size(), 4u);
  const int expected[] = {7, 8, -1, 7};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(seen[i].set, "Walk") << i;
    EXPECT_EQ(seen[i].value, expected[i]) << i;
  }
  EXPECT_EQ(object->track_active[object->current_track], 1);

  // Raise holds: after its end key the track stops and the pose stays.
  seen.clear();
  ASSERT_EQ(object->SetAnimation("raise", 0.0), D3D_OK);
  run(object, 0.6);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].set, "Raise");
  EXPECT_EQ(seen[0].value, 5);
  EXPECT_EQ(seen[1].value, -1);
  EXPECT_EQ(object->track_active[object->current_track], 0);
  const D3DXVECTOR3 held = bone1(object);
  EXPECT_GT(held.y, 3.5f);
  run(object, 1.0);
  EXPECT_EQ(seen.size(), 2u);
  expect_near(bone1(object), held.x, held.y);
}

TEST_F(XObjectTest, WithoutEventsTheTopFlagBitsDecideTheHold) {
  D3DObject* object = load(kStripBody);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->event_map, nullptr);
  std::vector<seen_t> seen;
  object->event_callback = record;
  object->event_user_data = &seen;
  ASSERT_EQ(object->SetAnimation("raise", 0.0), D3D_OK);
  run(object, 0.6);
  EXPECT_EQ(object->track_active[object->current_track], 1);  // loops
  object->flags |= kObjectStopAtEnd;
  run(object, 0.5);
  EXPECT_EQ(object->track_active[object->current_track], 0);  // held
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(XObjectTest, PlayOnceHoldsWhateverTheEventsSayAndQuietRaisesNothing) {
  D3DObject* object = load(std::string(kStripBody) + kEvents);
  ASSERT_NE(object, nullptr);
  std::vector<seen_t> seen;
  object->event_callback = record;
  object->event_user_data = &seen;
  // Walk's events say loop; played once it holds at its end all the same.
  ASSERT_EQ(object->SetAnimation("walk", 0.0), D3D_OK);
  object->flags |= kObjectPlayOnce | kObjectQuiet;
  run(object, 1.1);
  EXPECT_EQ(object->track_active[object->current_track], 0);
  EXPECT_TRUE(seen.empty());
  const D3DXVECTOR3 held = bone1(object);
  EXPECT_GT(held.x, 2.8f);
  // Heard again once the quiet bit goes.
  object->flags &= ~(kObjectPlayOnce | kObjectQuiet);
  ASSERT_EQ(object->SetAnimation("walk", 0.0), D3D_OK);
  run(object, 0.3);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].value, 7);
}

TEST_F(XObjectTest, SetsAreFoundByNameAndTheTrackTimeMoves) {
  D3DObject* object = load(kStripBody);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->FindAnimation("RAISE"), 1);
  EXPECT_EQ(object->FindAnimation("walk"), 0);
  EXPECT_EQ(object->FindAnimation("Run"), -1);
  EXPECT_EQ(object->FindAnimation(nullptr), -1);
  ASSERT_EQ(object->SetAnimation("walk", 0.0), D3D_OK);
  object->Update(0.25);
  EXPECT_DOUBLE_EQ(object->GetTrackTime(), 0.25);
  // Halfway through Walk: bone 1 at x = 2.
  ASSERT_EQ(object->SetTrackTime(0.5), D3D_OK);
  object->Update(0.0);
  expect_near(bone1(object), 2, 0);
  EXPECT_DOUBLE_EQ(object->GetTrackTime(), 0.5);
  // Looping, the track's time runs past the period.
  object->Update(0.75);
  EXPECT_DOUBLE_EQ(object->GetTrackTime(), 1.25);
  expect_near(bone1(object), 1.5f, 0);
}

TEST_F(XObjectTest, ADuplicateFiresItsEventsAfterTheOriginalIsGone) {
  D3DObject* original = load(std::string(kStripBody) + kEvents);
  ASSERT_NE(original, nullptr);
  D3DObject* copy = keep(original->Duplicate());
  ASSERT_NE(copy, nullptr);
  original->DropReference();
  objects_.erase(objects_.begin());
  std::vector<seen_t> seen;
  copy->event_callback = record;
  copy->event_user_data = &seen;
  ASSERT_EQ(copy->SetAnimation("walk", 0.0), D3D_OK);
  run(copy, 0.5);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].value, 7);
}

TEST(XEventRecordTest, ParsesOnlyWhatTheDataHolds) {
  auto bytes = [](const std::string& name, std::vector<uint32_t> words) {
    std::vector<uint8_t> out(name.begin(), name.end());
    out.push_back(0);
    for (uint32_t w : words)
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return out;
  };
  struct case_t {
    const char* what;
    std::vector<uint8_t> data;
    bool ok;
    size_t events;
  } const cases[] = {
      {"two events", bytes("Walk", {1, 2, 10, 0, 3, 20, 1, 4}), true, 2},
      {"none", bytes("", {0, 0}), true, 0},
      {"count beyond the data", bytes("Walk", {0, 2, 10, 0, 3}), false, 0},
      {"huge count", bytes("Walk", {0, 0xFFFFFFFFu, 1, 2, 3}), false, 0},
      {"header cut short", bytes("Walk", {1}), false, 0},
      {"no terminator", std::vector<uint8_t>{'W', 'a', 'l', 'k'}, false, 0},
  };
  for (const case_t& c : cases) {
    std::string name;
    uint32_t stop = 9;
    std::vector<x_event_t> events;
    EXPECT_EQ(ParseXEventRecord(c.data.data(), c.data.size(), &name, &stop, &events), c.ok) << c.what;
    EXPECT_EQ(events.size(), c.events) << c.what;
  }
  std::string name;
  uint32_t stop = 0;
  std::vector<x_event_t> events;
  const std::vector<uint8_t> data = bytes("Walk", {1, 2, 10, 0, 3, 20, 1, 4});
  ASSERT_TRUE(ParseXEventRecord(data.data(), data.size(), &name, &stop, &events));
  EXPECT_EQ(name, "Walk");
  EXPECT_EQ(stop, 1u);
  EXPECT_EQ(events[1].time, 20u);
  EXPECT_EQ(events[1].data.kind, 1u);
  EXPECT_EQ(events[1].data.value, 4u);
}

// Sound events need the sound device as well as the graphics device.
class XObjectSoundTest : public sound_test::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    platform::d3d9::set_hal_backend(platform::d3d9::backend_t::recording);
    ASSERT_TRUE(CreateD3DApplication());
    PresentParameters = DefaultPresentParameters();
    ASSERT_EQ(g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL), D3D_OK);
  }
  void TearDown() override {
    DestroyD3DApplication();
    EXPECT_TRUE(D3DObjectList().empty());
    platform::d3d9::set_hal_backend(platform::d3d9::backend_t::gl);
    SoundTest::TearDown();
  }
};

TEST_F(XObjectSoundTest, SoundEventsPlayTheirSoundEachTimeTheKeyIsPassed) {
  mount({{"sound\\se001.wav",
          sound_test::wav(1, 22050, 16, sound_test::pcm16(sound_test::constant(22050, 1, 900)))}});
  const std::string path = (home_.path() / "voiced.x").string();
  std::ofstream(path) << kTemplates << kStripBody
                      << "AnimationEvents { \"Walk\"; 0; 2; 1200;0;1;, 3600;0;2;; }\n";
  D3DObject* object = nullptr;
  ASSERT_EQ(D3DObject::Load(&object, path.c_str()), D3D_OK);
  const x_event_list_t& list = *object->event_map->at("Walk");
  DSSound* sound = list.events[0].data.sound;
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(list.events[1].data.sound, nullptr);  // se002 does not exist
  std::vector<seen_t> seen;
  object->event_callback = record;
  object->event_user_data = &seen;
  ASSERT_EQ(object->SetAnimation("walk", 0.0), D3D_OK);
  DWORD status = 0;
  run(object, 0.2);
  sound->Buffer()->GetStatus(&status);
  EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);
  run(object, 0.1);
  sound->Buffer()->GetStatus(&status);
  EXPECT_NE(status & DSBSTATUS_PLAYING, 0u);
  // The sound event does not reach the callback; the one without a sound does.
  run(object, 0.5);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].value, 2);
  object->DropReference();
}

}  // namespace x_animation_test
}  // namespace xobject_test
