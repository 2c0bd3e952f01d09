// A double of the title's services that records what the title asks for, and
// builders of item and animation records.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "framework/graphics/d3d_texture.h"
#include "system/title_balloon_services.h"
#include "system/title_data.h"
#include "system/title_device_services.h"
#include "system/title_effect_services.h"
#include "system/title_menu_services.h"
#include "system/title_process.h"
#include "system/title_records.h"
#include "system/title_script_services.h"
#include "system/title_state.h"

namespace title_test {

// Stands in for the title's device, balloon, effect, menu and script services, and builds the
// binary records that the tests feed in. A test sets the double's fields as input, such as the
// pointer or the pad, runs title code, and reads back the lists of what was requested. The record
// builders start from zeroed bytes and write fields through the layouts, so the tests go through
// the real parser. The fixture installs the double globally before it creates a state and removes
// it after the state is gone.
struct posted_t {
  UINT message;
  WPARAM wparam;
  bool operator==(const posted_t&) const = default;
};

class recording_services_t : public title_device_services_t,
                             public title_balloon_services_t,
                             public title_effect_services_t,
                             public title_menu_services_t,
                             public title_script_services_t {
 public:
  // Pictures are 256 × 128; a name beginning with "bad" fails.
  D3DTexture* LoadPicture(const char* name) override {
    // Null is how a load reports failure, which lets a test make a chosen picture fail by its name
    // alone.
    if (std::strncmp(name, "bad", 3) == 0) return nullptr;
    // Each call makes a new texture, so releasing one item's picture does not touch another's.
    auto* texture = new D3DTexture();
    texture->used_width = texture->texture_width = 256;
    texture->used_height = texture->texture_height = 128;
    return texture;
  }
  void PlaySound(const char* name) override { sounds.push_back(name); }
  void SetCursorKind(int32_t kind) override { cursor_kind = kind; }
  bool FramesSuspended() override { return suspended; }
  bool ListMenuActive() override { return false; }
  POINT CursorPos() override { return pointer; }
  // A move made by the title shows up in CursorPos, as both use the same field.
  void SetCursorPos(POINT client) override { pointer = client; }
  // The LPARAM is dropped, so tests can compare only the message and its WPARAM.
  void PostToWindow(UINT message, WPARAM wparam, LPARAM) override { posted.push_back({message, wparam}); }
  bool FastForward() override { return fast_forward; }
  bool TypedWord(const char* word) override { return typed == word; }
  title_pad_poll_t PollPad() override { return pad; }
  bool WheelEnabled() override { return true; }
  int32_t BalloonTimeMs() override { return 500; }
  void CreateBalloon(int32_t x, int32_t y, const char* text) override {
    // Marks a balloon as present until DeleteBalloon; BalloonExists reports this, and the title
    // must not create a second one meanwhile. The text is kept as "x,y:text", for example
    // "150,200:...".
    balloon = true;
    balloons.push_back(std::to_string(x) + "," + std::to_string(y) + ":" + text);
  }
  void DeleteBalloon() override { balloon = false; }
  bool BalloonExists() override { return balloon; }
  void DrawBalloon() override {}
  // A null name is recorded as "BG", since a std::string cannot be built from null.
  void CaptureLayer(const char* name) override { captures.push_back(name ? name : "BG"); }
  void OpenMemoryMenu(const std::vector<memory_menu_entry_t>& entries) override {
    memory_entries = entries;
    memory_open = true;
  }
  bool MemoryMenuOpen() override { return memory_open; }
  void CloseMemoryMenu() override { memory_open = false; }
  int32_t TakeMemoryChoice() override {
    // Hands a choice out once: the field goes back to -1, so a second call finds none until the
    // test sets another.
    const int32_t choice = memory_choice;
    memory_choice = -1;
    return choice;
  }
  void SetResult(int32_t value) override { results.push_back(value); }
  bool CallScriptLabel(const char* script, const char* label) override {
    // Calls are kept as "script:label" and succeed whether or not the label is listed in labels.
    calls.push_back(std::string(script) + ":" + label);
    return true;
  }
  bool ScriptHasLabel(const char* script, const char* label) override {
    // Looks for the same "script:label" form in the list the test has filled; an empty list means
    // no script has a label.
    for (const std::string& known : labels)
      if (known == std::string(script) + ":" + label) return true;
    return false;
  }

  std::vector<std::string> sounds, captures, calls, balloons, labels;
  std::vector<int32_t> results;
  std::vector<posted_t> posted;
  std::vector<memory_menu_entry_t> memory_entries;
  POINT pointer{-1, -1};
  int32_t cursor_kind = 0;
  int32_t memory_choice = -1;
  bool suspended = false, balloon = false, memory_open = false, fast_forward = false;
  std::string typed;
  title_pad_poll_t pad;
};

// Installs the double in every title service; null puts the defaults back.
inline void install_services(recording_services_t* services) {
  // One object serves as five interfaces, and a null pointer stays null through each conversion.
  // The double must be uninstalled before it is destroyed.
  SetTitleDeviceServices(services);
  SetTitleBalloonServices(services);
  SetTitleEffectServices(services);
  SetTitleMenuServices(services);
  SetTitleScriptServices(services);
}

// One item record with a 1 × 1 grid of 100 × 50 cells at (x, y).
struct item_record_t {
  uint8_t bytes[title_item_layout::size] = {};

  // Fields not written here stay zero, among them page, layer, flags and the other pictures, so a
  // plain record appears on each page with only its normal look.
  item_record_t(int32_t id, int32_t x, int32_t y, int32_t result) {
    using L = title_item_layout;
    namespace layout = plovik::layout;
    layout::write(bytes, L::id, id);
    layout::write(bytes, L::picture[0], "pic");
    layout::write(bytes, L::columns, 1);
    layout::write(bytes, L::rows, 1);
    layout::write(bytes, L::max_cells, 1);
    layout::write(bytes, L::layout, 1);
    layout::write(bytes, L::cell_width, 100);
    layout::write(bytes, L::cell_height, 50);
    layout::write(bytes, L::x, x);
    layout::write(bytes, L::y, y);
    layout::write(bytes, L::script, "*");
    layout::write(bytes, L::result, result);
    layout::write(bytes, L::right_value, -1);
    // -1 means no tie to a name, and the item then gets a name index of -1.
    layout::write(bytes, L::name_tie, -1);
  }
  template <class Field, class Value>
  item_record_t& set(const Field& field, Value value) {
    plovik::layout::write(bytes, field, value);
    return *this;
  }
  // Writes one element of an array field: set(L::source, 300, 2) changes element 2 and leaves the
  // others.
  item_record_t& set(const plovik::layout::field_t<int32_t>& field, int32_t value, size_t index) {
    plovik::layout::write(bytes, field, value, index);
    return *this;
  }
};

inline std::vector<uint8_t> join(const std::vector<item_record_t>& records) {
  std::vector<uint8_t> out;
  // Records follow each other with no gap, as in a data file, because only the byte arrays are
  // copied.
  for (const item_record_t& r : records) out.insert(out.end(), r.bytes, r.bytes + sizeof r.bytes);
  return out;
}

struct animation_record_t {
  uint8_t bytes[title_animation_layout::size] = {};
  animation_record_t(int32_t item, int32_t kind, float start, float duration, int32_t easing, int32_t reverse,
                     float p1, float p2 = 0, float p3 = 0, float p4 = 0, int32_t flags = 3) {
    using A = title_animation_layout;
    namespace layout = plovik::layout;
    layout::write(bytes, A::item_id, item);
    layout::write(bytes, A::flags, flags);
    layout::write(bytes, A::start, start);
    layout::write(bytes, A::duration, duration);
    layout::write(bytes, A::kind, kind);
    layout::write(bytes, A::easing, easing);
    layout::write(bytes, A::reverse, reverse);
    const float values[4] = {p1, p2, p3, p4};
    // The four parameters fill the elements of one array field in order; those a caller leaves out
    // are 0.
    for (size_t k = 0; k < 4; ++k) layout::write(bytes, A::value, values[k], k);
  }
};

// Installs the double and a fresh state and title data; undoes it all.
class TitleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The double goes in before the state exists, so nothing the state does can reach the default
    // services. The busy time and pad input are globals outside the state and have to be reset
    // separately, or one test would affect the next.
    install_services(&services);
    Title() = TitleData{};
    ResetTitleState(std::make_unique<TitleState>());
    TitleBusyTime = 0;
    ResetTitlePadInput();
  }
  void TearDown() override {
    // The state is destroyed while the double is still installed; the reverse order would leave
    // its clean-up with the default services.
    ResetTitleState(nullptr);
    Title() = TitleData{};
    install_services(nullptr);
  }
  TitleState& state() { return *CurrentTitleState(); }
  bool add(const std::vector<item_record_t>& records,
           const std::vector<animation_record_t>& animations = {}) {
    const std::vector<uint8_t> items = join(records);
    std::vector<uint8_t> anim;
    for (const animation_record_t& a : animations) anim.insert(anim.end(), a.bytes, a.bytes + sizeof a.bytes);
    // Without animations a null pointer and a size of 0 are passed. The items are appended to the
    // state, and the result is false when a record fails.
    return AddTitleItemsFromBytes(state(), items.data(), items.size(),
                                  animations.empty() ? nullptr : anim.data(), anim.size());
  }

  recording_services_t services;
};

}  // namespace title_test
