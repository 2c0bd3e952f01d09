/*
 * Drives the debug overlay through a whole core: words are typed, the gesture key is held, an
 * input step is dispatched and the draw list is walked. The first fixture runs on a recording
 * device, so its tests compare the overlay's own state with the Direct3D calls of the last frame.
 * The second draws on a real back buffer and reads the pixels. In both, text lines come from
 * pushed functions whose returned handles must be kept for as long as the line should show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../balloon/balloon_fixture.h"
#include "../core_fixture.h"
#include "app/window/typed_words.h"
#include "core/debug/debug.h"
#include "core/input/core_registry.h"
#include "core/layer3d/layer3d.h"
#include "framework/graphics/font/d3d_font.h"
#include "platform/d3d9/device_extras.h"
#include "plib/pre_shared.h"

namespace debug_overlay_test {

using platform::d3d9::call_t;
using plovik::quillomex::debug_t;

class DebugOverlayTest : public core_test::core_fixture_t {
 protected:
  // The base goes first because it points g_DIApplication at devices, whose keys the gestures set.
  // A failed ASSERT leaves this method early and skips the test body, but TearDown still runs.
  void SetUp() override {
    core_test::core_fixture_t::SetUp();
    ASSERT_TRUE(CreateD3DApplication());
    PresentParameters = DefaultPresentParameters();
    ASSERT_EQ(g_D3DApp->SetDevice(0, D3DDEVTYPE_RECORDING), D3D_OK);
    device_ = g_D3DApp->device;
    ASSERT_TRUE(GDIPLUS::Initialize());
    SceneRect = RECT{0, 0, 1280, 720};
    TypedTextEndsWith(nullptr);
    saved_player_ = plovik::quillomex::sound_player();
    // The lambda captures this, so TearDown must put the saved player back before the fixture is
    // destroyed.
    plovik::quillomex::sound_player() = [this](const char* name) { sounds.emplace_back(name); };
    core = make_core();
    // A borrowed pointer, valid only as long as the core is.
    overlay = core->debug.get();
    ASSERT_NE(overlay, nullptr);
  }
  void TearDown() override {
    core.reset();
    plovik::quillomex::sound_player() = saved_player_;
    TypedTextEndsWith(nullptr);
    D3DFont::ReleaseAll();
    GDIPLUS::Shutdown();
    DestroyD3DApplication();
    core_test::core_fixture_t::TearDown();
  }

  void type(const std::string& text) {
    for (char c : text) AppendTypedChar(c);
  }
  // 0x80 is the high bit that DirectInput sets for a key that is down.
  void hold_gesture_key(bool held) { devices.keys[plovik::quillomex::kGestureKey] = held ? 0x80 : 0; }
  // One input step of the core, as its sub-steps serve the receivers.
  void input_step(bool active = true) {
    plovik::inputter::state_t state;
    // Both flags follow the argument, so input_step(false) gives the receivers a state that is
    // neither active nor accepting input.
    state.active = active;
    state.accept_input = active;
    core->inputters->dispatch(state);
  }
  // Types the word with the gesture key held and runs one input step.
  void gesture(const std::string& word) {
    // The key stays down when this returns. A later input step in the same test therefore still
    // sees it held, unless the test releases it.
    hold_gesture_key(true);
    type(word);
    input_step();
  }
  void draw_frame() {
    // Clearing first means calls_of reports the calls of this one frame and none from the device
    // setup or earlier frames.
    platform::d3d9::clear_recorded_calls(device_);
    plovik::draw::state_t state(plovik::draw::root);
    core->draws->draw_all(state);
  }
  // Returns copies, so a result stays usable after the next draw_frame clears the record.
  std::vector<platform::d3d9::recorded_call_t> calls_of(call_t kind) {
    std::vector<platform::d3d9::recorded_call_t> out;
    for (const auto& call : platform::d3d9::recorded_calls(device_))
      if (call.call == kind) out.push_back(call);
    return out;
  }
  // Copies the lines the overlay kept from its last draw. A newly pushed or dropped line shows up
  // here only after another draw_frame.
  std::vector<std::string> drawn_lines() {
    return std::vector<std::string>(overlay->implement->text->lines.begin(),
                                    overlay->implement->text->lines.end());
  }
  // The handle keeps the line alive: dropping it takes the line out of the next frame. The text is
  // captured by value, so the caller's string may go at once.
  std::shared_ptr<void> push_text(const std::string& text) {
    return overlay->raw_push([text](plovik::basic_string_t<char>& out) { out = text.c_str(); });
  }

  std::shared_ptr<plovik::core::core_t> core;
  debug_t* overlay = nullptr;
  std::vector<std::string> sounds;
  IDirect3DDevice9* device_ = nullptr;

 private:
  std::function<void(const char*)> saved_player_;
};

// The word is typed once and offered three times: with the key up, with the key held but the state
// inactive, and with both right. That the last step matches without retyping shows the inactive
// step left the word in place too.
TEST_F(DebugOverlayTest, AccessWordNeedsTheKeyAndAnActiveState) {
  type("quillomex");
  input_step();
  EXPECT_FALSE(overlay->implement->on);
  EXPECT_EQ(std::string(TypedText()), "quillomex") << "the word stays typed while the key is up";

  hold_gesture_key(true);
  input_step(false);
  EXPECT_FALSE(overlay->implement->on);
  EXPECT_TRUE(sounds.empty());

  input_step();
  EXPECT_TRUE(overlay->implement->on);
  EXPECT_STREQ(TypedText(), "") << "a match consumes the typed word";
}

TEST_F(DebugOverlayTest, AccessWordTogglesTheOverlayWithItsSounds) {
  EXPECT_FALSE(overlay->is_visible());
  // The mixed case is deliberate: matching has to ignore it.
  gesture("QuilLomex");
  EXPECT_TRUE(overlay->is_visible());
  gesture("quillomex");
  EXPECT_FALSE(overlay->is_visible());
  // Switching on plays se001 and switching off se002.
  EXPECT_EQ(sounds, (std::vector<std::string>{"se001", "se002"}));
}

TEST_F(DebugOverlayTest, EntryWordsToggleTheTextEntryOnlyWhileOn) {
  gesture("t_visible");
  EXPECT_TRUE(sounds.empty()) << "entry words do nothing while the overlay is off";
  EXPECT_TRUE(overlay->implement->text->visible);

  gesture("quillomex");
  sounds.clear();
  gesture("t_visible");
  // The overlay itself is still on here. is_visible also asks for a visible entry, and hiding the
  // text entry leaves none.
  EXPECT_FALSE(overlay->is_visible());
  EXPECT_FALSE(overlay->implement->text->visible);
  gesture("t_visible");
  EXPECT_TRUE(overlay->is_visible());
  // The sounds follow the direction of the switch, not its target: hiding the entry plays se002,
  // showing it again se001.
  EXPECT_EQ(sounds, (std::vector<std::string>{"se002", "se001"}));

  // A key nobody answers to clears the typed text and plays nothing.
  sounds.clear();
  gesture("x_visible");
  EXPECT_STREQ(TypedText(), "");
  EXPECT_TRUE(sounds.empty());
  EXPECT_TRUE(overlay->is_visible());
}

// The overlay's switch and the entry's are kept apart, so turning the overlay off and on must not
// bring back an entry that was hidden by its own word.
TEST_F(DebugOverlayTest, HiddenEntryKeepsItsSwitchAcrossTheOverlaySwitch) {
  gesture("quillomex");
  gesture("t_visible");  // the entry hidden while on
  gesture("quillomex");  // off
  gesture("quillomex");  // on again: the entry stays hidden
  EXPECT_TRUE(overlay->implement->on);
  EXPECT_FALSE(overlay->is_visible());
}

TEST_F(DebugOverlayTest, LinesStackUpFromTheBottomOverAHalfBlackBand) {
  auto a = push_text("first");
  auto b = push_text("second");
  auto c = push_text("third");
  gesture("quillomex");
  draw_frame();

  EXPECT_EQ(drawn_lines(), (std::vector<std::string>{"first", "second", "third"}));
  const auto& band = overlay->implement->text->background;
  // Three 14-pixel lines make 42, so the top is 720 - 42 - 1.5 = 676.5. With the bottom at 719.5
  // the band is 43 high, one pixel more than the text. The half-pixel shift of the corners fits
  // Direct3D 9, where pixel centres lie on whole coordinates.
  const float top = 720.0f - 3 * 14 - 1.5f;
  const float expected[4][2] = {{-0.5f, top}, {1279.5f, top}, {1279.5f, 719.5f}, {-0.5f, 719.5f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(band[i].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(band[i].y, expected[i][1]) << i;
    // Alpha 0x80 over zero colour: half-transparent black.
    EXPECT_EQ(band[i].color, 0x80000000u) << i;
    EXPECT_FLOAT_EQ(band[i].rhw, 1.0f);
  }
  const auto fans = calls_of(call_t::draw_primitive_up);
  ASSERT_EQ(fans.size(), 1u);
  EXPECT_EQ(fans[0].a, static_cast<DWORD>(D3DPT_TRIANGLEFAN));
  // Two triangles of a fan cover the four corners. The 20 bytes are the vertex stride: four floats
  // for x, y, z and rhw, and a 4-byte colour.
  EXPECT_EQ(fans[0].b, 2u);
  EXPECT_EQ(fans[0].c, 20u);
  // The band is drawn untextured with the coloured vertex format, which is
  // put back afterwards.
  const auto fvfs = calls_of(call_t::set_fvf);
  ASSERT_GE(fvfs.size(), 2u);
  // 0x44 is D3DFVF_XYZRHW (0x4) with D3DFVF_DIFFUSE (0x40): ready-made screen positions and a
  // colour, no texture coordinates.
  EXPECT_EQ(fvfs[0].a, 0x44u);
  const auto textures = calls_of(call_t::set_texture);
  ASSERT_FALSE(textures.empty());
  EXPECT_EQ(textures[0].b, 0u);
  // Glyphs were drawn, so the text block rises 14 pixels per line.
  EXPECT_FALSE(calls_of(call_t::draw_indexed_primitive_up).empty());
  EXPECT_EQ(overlay->implement->text->text_height, 42);

  // Dropping the middle handle must close the gap. Two lines are left, and the band's top moves
  // down to 720 - 28 - 1.5 = 690.5. band is a reference, so it shows the new corners without being
  // fetched again.
  b.reset();
  draw_frame();
  EXPECT_EQ(drawn_lines(), (std::vector<std::string>{"first", "third"}));
  EXPECT_FLOAT_EQ(band[0].y, 720.0f - 2 * 14 - 1.5f);
}

TEST_F(DebugOverlayTest, EmptyLinesDrawNoBand) {
  // The handle is held throughout, so the line is missing because its function wrote no text, not
  // because the entry has gone.
  auto empty = overlay->raw_push([](plovik::basic_string_t<char>&) {});
  EXPECT_EQ(overlay->raw_push(nullptr), nullptr) << "an empty function adds nothing";
  gesture("quillomex");
  draw_frame();
  EXPECT_TRUE(drawn_lines().empty());
  EXPECT_TRUE(calls_of(call_t::draw_primitive_up).empty());
  EXPECT_EQ(overlay->implement->text->text_height, 0);
}

TEST_F(DebugOverlayTest, NothingIsDrawnWhileOffAndHidingForgetsTheText) {
  auto line = push_text("line");
  // While the overlay is off, a draw neither emits calls nor gathers the lines.
  draw_frame();
  EXPECT_TRUE(calls_of(call_t::draw_primitive_up).empty());
  EXPECT_TRUE(drawn_lines().empty());

  gesture("quillomex");
  draw_frame();
  EXPECT_EQ(calls_of(call_t::draw_primitive_up).size(), 1u);
  EXPECT_GT(overlay->implement->text->text_height, 0);

  gesture("quillomex");
  // Checked before any further draw: the gesture itself has to clear the height and the lines.
  EXPECT_EQ(overlay->implement->text->text_height, 0);
  EXPECT_TRUE(drawn_lines().empty());
  draw_frame();
  EXPECT_TRUE(calls_of(call_t::draw_primitive_up).empty());
}

TEST_F(DebugOverlayTest, TheThreeDLayerSuppliesItsCameraLines) {
  auto layer = std::make_shared<plovik::core::has_3d_t::implement_t>();
  layer->attach_to_core(*core);
  gesture("quillomex");
  draw_frame();
  const std::vector<std::string> lines = drawn_lines();
  ASSERT_EQ(lines.size(), 2u);
  // rfind with position 0 can only match at the start, so this tests the prefix and leaves the
  // camera's numbers open.
  EXPECT_EQ(lines[0].rfind("At(", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("Fov:", 0), 0u) << lines[1];

  layer.reset();
  draw_frame();
  EXPECT_TRUE(drawn_lines().empty()) << "the layer's lines go with the layer";
}

}  // namespace

namespace debug_overlay_test {

// The overlay on a GL device: what reaches the back buffer.
class DebugOverlayPixelsTest : public balloon_test::balloon_fixture_t {
 protected:
  // The core is released first, while devices and the graphics device still stand. Left to the
  // destructor, it would outlive devices, which is declared after it and so destroyed before it.
  void TearDown() override {
    core.reset();
    g_DIApplication = saved_devices_;
    plovik::quillomex::sound_player() = saved_player_;
    TypedTextEndsWith(nullptr);
    D3DFont::ReleaseAll();
    GDIPLUS::Shutdown();
    plovik::input::core_registry().reset();
    plovik::core::reset_host();
    balloon_fixture_t::TearDown();
  }

  std::shared_ptr<plovik::core::core_t> core;
  DIApplication devices;

 private:
  // Saved while the fixture is constructed, before the test body replaces either global, so
  // TearDown has the right values even if the body stops early.
  DIApplication* saved_devices_ = g_DIApplication;
  std::function<void(const char*)> saved_player_ = plovik::quillomex::sound_player();
};

TEST_F(DebugOverlayPixelsTest, GreenLinesRiseFromTheBottomOverAHalfBlackBand) {
  open(false, 320, 240);
  SceneRect = RECT{0, 0, 320, 240};
  ASSERT_TRUE(GDIPLUS::Initialize());
  plovik::core::reset_host();
  plovik::quillomex::sound_player() = [](const char*) {};
  g_DIApplication = &devices;
  core = plovik::pre_shared::make_pre_shared<plovik::core::core_t>(nullptr, nullptr);
  // Holds the three handles until the test ends; without them the lines would be gone before the
  // draw.
  std::vector<std::shared_ptr<void>> lines;
  for (int i = 0; i < 3; ++i)
    lines.push_back(core->debug->raw_push([](plovik::basic_string_t<char>& s) { s = "WWWWWWWW"; }));
  devices.keys[plovik::quillomex::kGestureKey] = 0x80;
  TypedTextEndsWith(nullptr);
  for (char c : std::string("quillomex")) AppendTypedChar(c);
  plovik::inputter::state_t state;
  state.active = true;
  core->inputters->dispatch(state);
  ASSERT_TRUE(core->debug->is_visible());

  // A white ground makes the band measurable: half black over 0xFF leaves 255 - 128 = 127, which
  // is 0x7F.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // Standard alpha blending, set by the test itself, lets the band darken the white instead of
  // covering it.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  plovik::draw::state_t draw_state(plovik::draw::root);
  core->draws->draw_all(draw_state);
  ASSERT_EQ(device_->EndScene(), D3D_OK);

  UINT width = 0;
  const std::vector<D3DCOLOR> pixels = back_buffer(&width);
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };
  auto green_in_rows = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 200; ++x) {
        const D3DCOLOR c = at(x, y);
        // Needs strong green and weak red. White fails on its red of 0xFF and the darkened band on
        // its green of about 0x7F, so only glyph pixels count.
        if (((c >> 8) & 0xFF) > 0xC0 && ((c >> 16) & 0xFF) < 0x40) return true;
      }
    return false;
  };
  // The band: white darkened to half; above it the scene is untouched.
  const D3DCOLOR band = at(310, 235);
  EXPECT_NEAR(static_cast<int>(band & 0xFF), 0x7F, 2);
  // Row 240 - 42 - 4 = 194 lies just above the band, whose top is at 196.5.
  EXPECT_EQ(at(310, 240 - 3 * 14 - 4), 0xFFFFFFu);
  // Each line's 14-pixel row holds green glyph pixels; nothing above.
  for (int line = 0; line < 3; ++line)
    EXPECT_TRUE(green_in_rows(240 - 14 * (line + 1), 240 - 14 * line)) << line;
  // Stops before row 196, just short of the band; the three lines above cover rows 198 to 239.
  EXPECT_FALSE(green_in_rows(0, 240 - 3 * 14 - 2));
}

}  // namespace
