// Animation sets and the controller: interpolation, two-track blends keyed
// over time, speed and enable events, callback keys in order, compressed
// sets, registration order and cloning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9.h"

namespace animation_controller_test {

// A set moving "Node" along x from 0 to 10 over one second (ticks of 0.1 s),
// and optionally callback keys.
ID3DXKeyframedAnimationSet* moving_set(const char* name, D3DXVECTOR3 from, D3DXVECTOR3 to,
                                       std::vector<D3DXKEY_CALLBACK> callbacks = {}) {
  ID3DXKeyframedAnimationSet* set = nullptr;
  EXPECT_EQ(D3DXCreateKeyframedAnimationSet(name, 10.0, D3DXPLAY_LOOP, 1, static_cast<UINT>(callbacks.size()),
                                            callbacks.data(), &set),
            D3D_OK);
  // Key times are in ticks, and the set is created at 10 ticks per second, so tick 10 is the 1 s
  // mark. At 0.25 s the time is tick 2.5, a quarter of the way from `from` to `to`.
  const D3DXKEY_VECTOR3 moves[2] = {{0.0f, from}, {10.0f, to}};
  const D3DXKEY_VECTOR3 scale = {0.0f, D3DXVECTOR3(1, 1, 1)};
  D3DXKEY_QUATERNION turn;
  turn.Time = 0.0f;
  D3DXQuaternionIdentity(&turn.Value);
  EXPECT_EQ(set->RegisterAnimationSRTKeys("Node", 1, 1, 2, &scale, &turn, moves, nullptr), D3D_OK);
  // The caller owns the one reference returned here; play() takes it over, and a test that does
  // not use play() releases it itself.
  return set;
}

// Fixture with a controller that drives one matrix. Advancing the controller writes the blended
// pose of "Node" into node_, so the tests read positions from its translation row, _41 for x and
// _42 for y.
class Controller : public ::testing::Test {
 protected:
  void SetUp() override {
    // The limits are one animation output, four sets, two tracks and sixteen events.
    ASSERT_EQ(D3DXCreateAnimationController(1, 4, 2, 16, &controller_), D3D_OK);
    D3DXMatrixIdentity(&node_);
    // The name must match the one moving_set() registers its keys under, since sets and outputs
    // are joined by name. The controller keeps the pointer to node_, so the matrix has to outlive
    // it.
    ASSERT_EQ(controller_->RegisterAnimationOutput("Node", &node_, nullptr, nullptr, nullptr), D3D_OK);
  }
  void TearDown() override { controller_->Release(); }

  void play(UINT track, ID3DXAnimationSet* set, float weight) {
    ASSERT_EQ(controller_->RegisterAnimationSet(set), D3D_OK);
    controller_->SetTrackAnimationSet(track, set);
    controller_->SetTrackEnable(track, TRUE);
    controller_->SetTrackWeight(track, weight);
    // Registration gives the controller a reference of its own, so the creator's can go and the
    // set lives on with the controller.
    set->Release();
  }

  ID3DXAnimationController* controller_ = nullptr;
  D3DXMATRIX node_;
};

TEST_F(Controller, KeysInterpolateAndLoop) {
  play(0, moving_set("a", {0, 0, 0}, {10, 0, 0}), 1.0f);
  struct step_t {
    double advance;
    float x;
  } const steps[] = {{0.25, 2.5f}, {0.5, 7.5f}, {0.5, 2.5f}};  // the last wraps past the period
  // The steps add up on one controller: 0.25 s gives 2.5, 0.75 s gives 7.5, and 1.25 s wraps to
  // 0.25 s and gives 2.5 again. The controller's own time does not wrap.
  for (const step_t& s : steps) {
    ASSERT_EQ(controller_->AdvanceTime(s.advance, nullptr), D3D_OK);
    EXPECT_NEAR(node_._41, s.x, 1e-5) << controller_->GetTime();
  }
  EXPECT_DOUBLE_EQ(controller_->GetTime(), 1.25);
}

TEST_F(Controller, LinearWeightTransitionCrossFadesTwoTracks) {
  play(0, moving_set("walk", {0, 0, 0}, {10, 0, 0}), 1.0f);
  play(1, moving_set("stand", {0, 4, 0}, {0, 4, 0}), 0.0f);
  EXPECT_NE(controller_->KeyTrackWeight(0, 0.0f, 0.0, 1.0, D3DXTRANSITION_LINEAR), 0u);
  EXPECT_NE(controller_->KeyTrackWeight(1, 1.0f, 0.0, 1.0, D3DXTRANSITION_LINEAR), 0u);
  // Timed for the moment the fade-out ends, so the track is switched off just as its weight
  // reaches zero.
  EXPECT_NE(controller_->KeyTrackEnable(0, FALSE, 1.0), 0u);
  ASSERT_EQ(controller_->AdvanceTime(0.25, nullptr), D3D_OK);
  D3DXTRACK_DESC d0, d1;
  controller_->GetTrackDesc(0, &d0);
  controller_->GetTrackDesc(1, &d1);
  EXPECT_FLOAT_EQ(d0.Weight, 0.75f);
  EXPECT_FLOAT_EQ(d1.Weight, 0.25f);
  // 0.75 of (2.5, 0) and 0.25 of (0, 4).
  EXPECT_NEAR(node_._41, 1.875f, 1e-5);
  EXPECT_NEAR(node_._42, 1.0f, 1e-5);
  // Brings the time to 1.0, where both fades end and the disable event falls due together; the
  // pose is then track 1's alone.
  ASSERT_EQ(controller_->AdvanceTime(0.75, nullptr), D3D_OK);
  controller_->GetTrackDesc(0, &d0);
  EXPECT_FALSE(d0.Enable);
  EXPECT_FLOAT_EQ(d0.Weight, 0.0f);
  EXPECT_NEAR(node_._41, 0.0f, 1e-5);
  EXPECT_NEAR(node_._42, 4.0f, 1e-5);
  // Finished events are gone.
  EXPECT_EQ(controller_->GetCurrentTrackEvent(0, D3DXEVENT_TRACKWEIGHT), 0u);
}

TEST_F(Controller, SpeedTransitionAndUnkeyedEvents) {
  play(0, moving_set("a", {0, 0, 0}, {10, 0, 0}), 1.0f);
  const D3DXEVENTHANDLE speed = controller_->KeyTrackSpeed(0, 0.0f, 0.0, 2.0, D3DXTRANSITION_LINEAR);
  // Starts at 5.0, beyond the 2.0 s this test advances in total, so it is still pending when it is
  // looked up and then unkeyed.
  const D3DXEVENTHANDLE later = controller_->KeyTrackSpeed(0, 3.0f, 5.0, 1.0, D3DXTRANSITION_LINEAR);
  ASSERT_NE(speed, 0u);
  ASSERT_NE(later, speed);
  controller_->AdvanceTime(1.0, nullptr);
  D3DXTRACK_DESC d;
  controller_->GetTrackDesc(0, &d);
  // Halfway through the two-second change from 1 to 0.
  EXPECT_FLOAT_EQ(d.Speed, 0.5f);
  D3DXEVENT_DESC e;
  ASSERT_EQ(controller_->GetEventDesc(later, &e), D3D_OK);
  EXPECT_DOUBLE_EQ(e.StartTime, 5.0);
  // Drops the running transition as well as the pending one. Had the first gone on, the speed
  // would reach 0 at 2.0 s instead of staying at 0.5.
  ASSERT_EQ(controller_->UnkeyAllTrackEvents(0), D3D_OK);
  EXPECT_NE(controller_->ValidateEvent(later), D3D_OK);
  controller_->AdvanceTime(1.0, nullptr);
  controller_->GetTrackDesc(0, &d);
  EXPECT_FLOAT_EQ(d.Speed, 0.5f);  // stays where the unkeyed event left it
}

struct recorder_t final : ID3DXAnimationCallbackHandler {
  std::vector<std::pair<UINT, std::string>> calls;
  HRESULT HandleCallback(UINT track, void* data) override {
    // A key without data is recorded as "end", which keeps the null key visible in the sequence
    // and avoids building a string from null.
    calls.emplace_back(track, data ? static_cast<const char*>(data) : "end");
    return S_OK;
  }
};

TEST_F(Controller, CallbackKeysArriveInOrderEveryLoop) {
  // A callback key holds just a pointer, so the strings are static and stay valid whenever the
  // handler is called.
  static const char a[] = "a", b[] = "b", c[] = "c";
  // Given out of order; times in ticks of 0.1 s.
  play(0,
       moving_set("a", {0, 0, 0}, {10, 0, 0},
                  {{5.0f, const_cast<char*>(b)},
                   {2.0f, const_cast<char*>(a)},
                   {9.0f, nullptr},
                   {0.0f, const_cast<char*>(c)}}),
       1.0f);
  recorder_t recorder;
  // Just short of two periods, so no sum of steps lands on a key time.
  for (int i = 0; i < 58; ++i) controller_->AdvanceTime(1.0 / 30.0, &recorder);
  std::vector<std::string> names;
  for (const auto& [track, name] : recorder.calls) {
    EXPECT_EQ(track, 0u);
    names.push_back(name);
  }
  // The keys lie at 0, 0.2, 0.5 and 0.9 s of a one-second loop. The 58 steps reach about 1.93 s,
  // past the second "end" at 1.9 s and short of a third "c" at 2.0 s.
  const std::vector<std::string> expected = {"c", "a", "b", "end", "c", "a", "b", "end"};
  EXPECT_EQ(names, expected);
  // A disabled track calls nothing.
  recorder.calls.clear();
  controller_->SetTrackEnable(0, FALSE);
  // Two whole periods, so an enabled track would have passed every key.
  controller_->AdvanceTime(2.0, &recorder);
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(Controller, CompressedSetsKeepPosesAndTakeTheFreedPlace) {
  ID3DXKeyframedAnimationSet* first = moving_set("first", {0, 0, 0}, {10, 0, 0});
  ID3DXKeyframedAnimationSet* second = moving_set("second", {0, 2, 0}, {0, 2, 0});
  // Registered directly rather than through play(), which would release the references this test
  // still uses below.
  ASSERT_EQ(controller_->RegisterAnimationSet(first), D3D_OK);
  ASSERT_EQ(controller_->RegisterAnimationSet(second), D3D_OK);
  ID3DXBuffer* data = nullptr;
  ASSERT_EQ(first->Compress(D3DXCOMPRESS_DEFAULT, 0.0f, nullptr, &data), D3D_OK);
  static const char tag[] = "event";
  const D3DXKEY_CALLBACK keys[2] = {{3.0f, const_cast<char*>(tag)}, {9.0f, nullptr}};
  ID3DXCompressedAnimationSet* packed = nullptr;
  // The callback keys are passed beside the packed data; `first` has none, so the two counted
  // below come from this call.
  ASSERT_EQ(D3DXCreateCompressedAnimationSet(first->GetName(), first->GetSourceTicksPerSecond(),
                                             first->GetPlaybackType(), data, 2, keys, &packed),
            D3D_OK);
  data->Release();
  EXPECT_DOUBLE_EQ(packed->GetPeriod(), first->GetPeriod());
  EXPECT_EQ(packed->GetNumCallbackKeys(), 2u);
  D3DXVECTOR3 s1, t1, s2, t2;
  D3DXQUATERNION r1, r2;
  first->GetSRT(0.3, 0, &s1, &r1, &t1);
  packed->GetSRT(0.3, 0, &s2, &r2, &t2);
  EXPECT_EQ(t1.x, t2.x);
  // Swapping the first set keeps it first.
  ASSERT_EQ(controller_->UnregisterAnimationSet(first), D3D_OK);
  ASSERT_EQ(controller_->RegisterAnimationSet(packed), D3D_OK);
  ID3DXAnimationSet* at0 = nullptr;
  ASSERT_EQ(controller_->GetAnimationSet(0, &at0), D3D_OK);
  EXPECT_EQ(at0, static_cast<ID3DXAnimationSet*>(packed));
  // GetAnimationSet() adds a reference for the caller.
  at0->Release();
  // A damaged packing is refused.
  ID3DXBuffer* junk = nullptr;
  ASSERT_EQ(D3DXCreateBuffer(8, &junk), D3D_OK);
  ID3DXCompressedAnimationSet* bad = nullptr;
  EXPECT_NE(D3DXCreateCompressedAnimationSet("x", 10.0, D3DXPLAY_LOOP, junk, 0, nullptr, &bad), D3D_OK);
  EXPECT_EQ(bad, nullptr);
  junk->Release();
  packed->Release();
  first->Release();
  second->Release();
}

TEST_F(Controller, CloneKeepsSetsTracksAndTimeButNoOutputs) {
  play(0, moving_set("a", {0, 0, 0}, {10, 0, 0}), 1.0f);
  controller_->AdvanceTime(0.5, nullptr);
  ID3DXAnimationController* copy = nullptr;
  ASSERT_EQ(controller_->CloneAnimationController(1, 4, 2, 16, &copy), D3D_OK);
  EXPECT_EQ(copy->GetNumAnimationSets(), 1u);
  EXPECT_DOUBLE_EQ(copy->GetTime(), 0.5);
  D3DXTRACK_DESC d;
  copy->GetTrackDesc(0, &d);
  EXPECT_DOUBLE_EQ(d.Position, 0.5);
  EXPECT_TRUE(d.Enable);
  D3DXMATRIX other;
  D3DXMatrixIdentity(&other);
  // The clone starts without outputs, so it gets a matrix of its own, which also shows which
  // controller wrote what. From the copied 0.5 s, another 0.25 s puts it at x = 7.5 while the
  // source stays at 5.
  ASSERT_EQ(copy->RegisterAnimationOutput("Node", &other, nullptr, nullptr, nullptr), D3D_OK);
  copy->AdvanceTime(0.25, nullptr);
  EXPECT_NEAR(other._41, 7.5f, 1e-5);
  EXPECT_NEAR(node_._41, 5.0f, 1e-5);  // the source's output is untouched
  copy->Release();
}

}  // namespace
