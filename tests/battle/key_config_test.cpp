/*
 * Checks the key configuration record from its defaults and stored form to the queries made on it
 * while polling. Bindings that share a key, one of a held role and one of a pressed role, hold a
 * common overlap object, and its state decides whether the pressed role fires when the key is let
 * go. The states seen here are 0 for idle, 1 for armed and 2 for consumed. They carry over from
 * poll to poll, so the query tests keep one record and feed it successive device frames. Tests of
 * the process-wide record reset it before and after use.
 */
#include "battle/key_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/scene/device_frame.h"
#include "plib/pdl.h"
#include "plib/resource_path.h"
#include "support/battle_texts.h"
#include "support/scoped_home.h"

namespace key_config_test {

using plovik::battle::device_frame_t;
using plovik::battle::key_binding_t;
using plovik::battle::key_config_t;
using devices_t = key_config_t::devices_t;

// Builds a stored file as a flat array of code and value pairs. For a binding the value holds the
// key in its low byte and the pad button + 1 in the next: the pair 6, 0x32 | 3 << 8 puts 0x0332 on
// code 6, that is key 0x32 and button 2. Code -1 sets the first direction as a whole value.
std::vector<uint8_t> document(const std::vector<int32_t>& values) {
  pdlWriter writer(pdlWriter::array_root);
  for (int32_t v : values) writer.put_int(v);
  return writer.finish();
}

// Codes and indices differ because code 5 has two bindings. Codes 1 to 4 sit one below their
// number, code 5 holds indices 4 and 5, and code 6 is at index 6. Codes from 100 on belong to the
// shortcuts.
TEST(KeyConfig, DefaultsBindTheDocumentedKeysAndButtons) {
  const key_config_t config;
  struct case_t {
    int32_t code;
    key_binding_t binding;
  };
  // Pad fields hold the button number + 1.
  for (const case_t& c : {case_t{1, {0x1D, 2}},
                          {2, {0x1C, 1}},
                          {3, {0x39, 3}},
                          {4, {0x2A, 5}},
                          {5, {0x0F, 4}},
                          {6, {0x39, 3}},
                          {7, {0xC7, 0}},
                          {8, {0xCF, 6}},
                          {9, {0xC9, 7}},
                          {10, {0xD1, 0}},
                          {13, {0, 0}},
                          {100, {0x02, 0}},
                          {108, {0x0A, 0}},
                          {109, {0x0B, 0}}}) {
    // binding returns null for a code without a binding, so the pointer is checked before it is
    // read.
    ASSERT_NE(config.binding(c.code), nullptr) << c.code;
    EXPECT_EQ(*config.binding(c.code), c.binding) << c.code;
  }
  EXPECT_EQ(config.bindings[5], (key_binding_t{0x0F, 4})) << "the second binding of code 5";
  // Directions have codes of their own, starting at 50. An unknown one gives key 0, and asking
  // binding for a direction code gives null, as the checks below show.
  EXPECT_EQ(config.direction_key(50), 0xCB);
  EXPECT_EQ(config.direction_key(53), 0xD0);
  EXPECT_EQ(config.direction_key(54), 0);
  EXPECT_EQ(config.binding(14), nullptr);
  EXPECT_EQ(config.binding(50), nullptr);
}

TEST(KeyConfig, StoredFormRoundTripsAndCodeFiveSetsBothBindings) {
  key_config_t changed;
  changed.bindings[5] = {0x10, 9};  // the second binding of code 5 alone
  // A direction is one 32-bit value, and the four different bytes show that the whole of it
  // survives.
  changed.directions[1] = 0x11223344;
  changed.shortcuts[3] = {0x20, 0};
  key_config_t loaded;
  ASSERT_TRUE(loaded.load(changed.encode()));
  // Code 5 is written twice, binding 4's word first: the first pair counts.
  EXPECT_EQ(loaded.bindings[4], (key_binding_t{0x0F, 4}));
  // The change made to index 5 alone does not survive: {0x10, 9} is written, but the earlier pair
  // has already set both bindings of the code to {0x0F, 4}.
  EXPECT_EQ(loaded.bindings[5], (key_binding_t{0x0F, 4}));
  EXPECT_EQ(loaded.directions[1], 0x11223344u);
  EXPECT_EQ(loaded.shortcuts[3], (key_binding_t{0x20, 0}));
  EXPECT_EQ(loaded.bindings[0], changed.bindings[0]);
}

TEST(KeyConfig, DamagedOrShortFilesGiveTheDefaults) {
  const key_config_t defaults;
  struct case_t {
    const char* what;
    std::vector<uint8_t> bytes;
    bool used;
  };
  pdlWriter object(pdlWriter::object_root);
  const std::vector<uint8_t> truncated = [] {
    std::vector<uint8_t> bytes = document({-1, 0, 3, 0x2C});
    // Cutting two bytes off a valid array leaves a document that ends too early, with a correct
    // beginning.
    bytes.resize(bytes.size() - 2);
    return bytes;
  }();
  const case_t cases[] = {
      {"one element", document({-1}), false},
      {"an object root", object.finish(), false},
      {"no bytes", {}, false},
      {"cut short", truncated, false},
      {"unknown codes and an odd tail", document({77, 5, 0, 9, 3}), true},
  };
  for (const case_t& c : cases) {
    key_config_t config;
    // A value that is not a default is put in first. load has to bring the defaults back even when
    // it refuses the file, and not leave what was there before.
    config.bindings[0] = {0x55, 0};
    // The result says whether the file was accepted, not whether it changed something. Unknown
    // codes 77 and 0 and the unpaired 3 are skipped, and load still returns true.
    EXPECT_EQ(config.load(c.bytes), c.used) << c.what;
    EXPECT_EQ(config.bindings, defaults.bindings) << c.what;
    EXPECT_EQ(config.directions, defaults.directions) << c.what;
    EXPECT_EQ(config.shortcuts, defaults.shortcuts) << c.what;
  }

  // Only the first direction set, cleared: every other binding keeps its default.
  key_config_t config;
  ASSERT_TRUE(config.load(document({-1, 0})));
  EXPECT_EQ(config.directions[0], 0u);
  EXPECT_EQ(config.bindings, defaults.bindings);
}

// A check returns whether the key may be bound and the codes that hold it already. It changes no
// binding, so one default record serves all the cases. A key in use elsewhere is still allowed and
// merely listed.
TEST(KeyConfig, ChecksRefuseReservedKeysAndListTheCodesOfTheOtherGroupsKeys) {
  key_config_t config;
  struct case_t {
    int32_t code;
    uint8_t key;
    key_config_t::check_t expected;
  };
  const case_t cases[] = {
      {2, 0x01, {false, {}}},                                // Escape
      {2, 0x3F, {false, {}}},                                // F5
      {2, 0xB8, {false, {}}},                                // right Alt
      {1, 0x2A, {true, {4}}},                                // left Shift: another role of the first group
      {3, 0x39, {true, {}}},                                 // Space: the menu shares it by design
      {7, 0x39, {true, {6}}},                                // a second-group role lists the menu only
      {5, 0xCB, {true, {50}}},                               // code 5 lists only direction keys
      {5, 0x39, {true, {}}},    {100, 0x03, {true, {101}}},  // a shortcut's digit
      {50, 0xC8, {true, {51}}},                              // a direction key against the other directions
  };
  for (const case_t& c : cases)
    EXPECT_EQ(config.check_key(c.code, c.key), c.expected) << c.code << " " << int(c.key);

  // The pad compares the button + 1 and never refuses.
  EXPECT_EQ(config.check_button(8, 2), (key_config_t::check_t{true, {6}}));
  // Button 2 is stored as 3, which codes 3 and 6 hold by default. Code 8, of the second group, is
  // told of 6, and code 1, of the first group, is told of 3. Button 31 is stored as 32, which no
  // default binding holds.
  EXPECT_EQ(config.check_button(1, 2), (key_config_t::check_t{true, {3}}));
  EXPECT_EQ(config.check_button(1, 31), (key_config_t::check_t{true, {}}));
}

TEST(KeyConfig, KeyTextsNameTheBoundKeyOnEachDevice) {
  // Text group 5 is looked up by key code and group 6 by button number. Code 1 stores button byte
  // 2, so its pad text is entry 1, "B".
  test_support::set_battle_texts({{5, {{0x1D, {"Ctrl"}}, {0xCD, {"Right"}}}}, {6, {{1, {"B"}}}}});
  const key_config_t config;
  // Device 1 is the keyboard and device 2 the pad. Other device numbers give an empty text.
  EXPECT_EQ(config.key_text(0, 1), "");
  EXPECT_EQ(config.key_text(1, 1), "Ctrl");
  EXPECT_EQ(config.key_text(1, 2), "B");
  EXPECT_EQ(config.key_text(52, 1), "Right") << "the first set's right key";
  EXPECT_EQ(config.key_text(52, 2), "") << "no binding has code 52";
  EXPECT_EQ(config.key_text(7, 2), "") << "no button";
  EXPECT_EQ(config.key_text(1, 3), "");
  // The texts are shared by the whole process, so they are put back for the tests that follow.
  plovik::battle::texts().reset();
}

TEST(KeyConfig, SavedFileIsReadByTheNextRecord) {
  // Gives the test a user folder of its own; the files below are written and read under it.
  scoped_home_t home;
  SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
  // Drops the process-wide record, so that the next call of instance() reads the file again.
  key_config_t::reset_instance();
  EXPECT_EQ(key_config_t::instance().bindings[0], (key_binding_t{0x1D, 2})) << "no file: the defaults";

  key_config_t::instance().bindings[0] = {0x1E, 0};
  ASSERT_TRUE(key_config_t::instance().save());
  EXPECT_TRUE(std::filesystem::exists(home.user_folder() / "save" / "save910.dat"));
  // Without this reset the changed record would still be in memory, and the next check would pass
  // without reading the saved file.
  key_config_t::reset_instance();
  EXPECT_EQ(key_config_t::instance().bindings[0], (key_binding_t{0x1E, 0}));

  // A file of another shape: the defaults.
  pdlWriter object(pdlWriter::object_root);
  const std::vector<uint8_t> bytes = object.finish();
  scoped_home_t::write_file(home.user_folder() / "save" / "save910.dat",
                            std::string(bytes.begin(), bytes.end()));
  key_config_t::reset_instance();
  EXPECT_EQ(key_config_t::instance().bindings[0], (key_binding_t{0x1D, 2}));
  // The record loaded from this test's folder must not remain for the tests that follow.
  key_config_t::reset_instance();
}

// ---- Links between bindings that share a key, and the key-state queries ----

constexpr uint8_t kSpace = 0x39;
constexpr uint8_t kHome = 0xC7;
constexpr uint8_t kLeftShift = 0x2A;
constexpr uint8_t kRightShift = 0x36;
constexpr uint8_t kLeftCtrl = 0x1D;
// The right Ctrl and Alt codes are the left ones with 0x80 added, but the two Shift codes, 0x2A
// and 0x36, are not related that way. Twins therefore cannot be found by that bit alone.
constexpr uint8_t kRightCtrl = 0x9D;
constexpr uint8_t kLeftAlt = 0x38;
constexpr uint8_t kRightAlt = 0xB8;
constexpr uint8_t kM = 0x32;
// Bindings 2 (stand) and 6 (menu); index 14 + n - 1 is shortcut n.
constexpr size_t kStand = 2;
constexpr size_t kMenu = 6;
constexpr uint32_t kPadModifier1 = 1u << 16;
constexpr uint32_t kPadModifier2 = 1u << 17;

// Gives bindings and shortcuts one common index, which must stay below 24: index 15 is
// shortcuts[1], the shortcut of code 101. The reference leads to the record itself, not to a copy.
key_binding_t& nth(key_config_t& config, size_t index) {
  return index < 14 ? config.bindings[index] : config.shortcuts[index - 14];
}

using pairs_t = std::set<std::pair<size_t, size_t>>;

// The pairs of bindings (index 0-13, then 14-23 for the shortcuts) that hold
// one overlap object on a device. Every object must be held by exactly two
// bindings, carry their common key and start idle.
pairs_t linked(key_config_t& config, int32_t device) {
  pairs_t pairs;
  for (size_t i = 0; i < 24; ++i) {
    key_binding_t& a = nth(config, i);
    // The loop takes the pointer by reference. A copy would add an owner, and the count of 2
    // checked next would come out as 3.
    for (const auto& overlap : device == 1 ? a.key_overlaps : a.pad_overlaps) {
      EXPECT_EQ(overlap.use_count(), 2) << "binding " << i;
      EXPECT_EQ(overlap->key, device == 1 ? a.key : a.button) << "binding " << i;
      EXPECT_EQ(overlap->state, 0) << "binding " << i;
      for (size_t j = 0; j < 24; ++j) {
        if (j == i) continue;
        const key_binding_t& b = nth(config, j);
        const auto& list = device == 1 ? b.key_overlaps : b.pad_overlaps;
        // Two bindings are linked when they hold the same object, not when their keys are equal. A
        // link is met once from either side, and ordering the two indices makes the set keep it
        // once.
        if (std::find(list.begin(), list.end(), overlap) != list.end())
          pairs.emplace(std::min(i, j), std::max(i, j));
      }
    }
  }
  return pairs;
}

TEST(KeyConfigLinks, HeldAndPressedRolesSharingAKeyAreLinkedOnEachDevice) {
  struct case_t {
    const char* what;
    std::vector<int32_t> file;  // empty: the defaults
    pairs_t keyboard;
    pairs_t pad;
  };
  const int32_t space = kSpace;
  // A link joins a held role with a pressed role. With shortcut 1 on Space, stand is linked with
  // the menu and with the shortcut, but the menu and the shortcut are both pressed roles and get
  // no link between them. In the radar case stand's button byte changes from 3 to 6, so on the pad
  // it leaves the menu and meets indices 8 and 15.
  const case_t cases[] = {
      {"defaults: stand and menu on Space and pad button 2", {}, {{kStand, kMenu}}, {{kStand, kMenu}}},
      {"menu moved off Space, its button kept", {6, kM | 3 << 8}, {}, {{kStand, kMenu}}},
      {"shortcut 1 on the stand key", {100, space}, {{kStand, kMenu}, {kStand, 14}}, {{kStand, kMenu}}},
      // Code 5 sets turn and turn-target alike: one role, never linked to itself.
      {"turn and turn-target on Space",
       {5, space | 4 << 8},
       {{kStand, 5}, {kStand, kMenu}, {4, kMenu}},
       {{kStand, kMenu}}},
      {"two held roles on the menu's key", {4, space}, {{kStand, kMenu}, {3, kMenu}}, {{kStand, kMenu}}},
      // An unbound held role is not linked with the unbound pressed ones.
      {"action unbound on both devices", {2, 0}, {{kStand, kMenu}}, {{kStand, kMenu}}},
      {"stand's pad button shared by the radar and a shortcut",
       {3, space | 6 << 8, 101, 0x03 | 6 << 8},
       {{kStand, kMenu}},
       {{kStand, 8}, {kStand, 15}}},
      {"a damaged file: the defaults' links", {-1}, {{kStand, kMenu}}, {{kStand, kMenu}}},
  };
  for (const case_t& c : cases) {
    key_config_t config;
    // An empty list means that nothing is loaded, so the links checked are the ones the
    // constructor made.
    if (!c.file.empty()) config.load(document(c.file));
    EXPECT_EQ(linked(config, 1), c.keyboard) << c.what;
    EXPECT_EQ(linked(config, 2), c.pad) << c.what;
    // Loading again over a linked record replaces its links, never adds.
    if (!c.file.empty()) config.load(document(c.file));
    EXPECT_EQ(linked(config, 1), c.keyboard) << c.what << " (loaded twice)";
  }
}

// Copying the shared pointers as they are would let one record's polls change the state of
// another's links, and would raise the owner count that linked checks. Copies must therefore build
// new links from the copied keys.
TEST(KeyConfigLinks, CopiesAndTheStoredRecordGetLinksOfTheirOwn) {
  key_config_t source;
  source.load(document({100, kSpace}));
  key_config_t copied(source);
  key_config_t assigned;
  // The target already has the links of the defaults, which the assignment has to replace with
  // those of the source.
  assigned = source;
  for (key_config_t* copy : {&copied, &assigned}) {
    EXPECT_EQ(linked(*copy, 1), (pairs_t{{kStand, kMenu}, {kStand, 14}}));
    for (size_t i = 0; i < 24; ++i)
      for (const auto& overlap : nth(*copy, i).key_overlaps)
        for (const auto& theirs : nth(source, i).key_overlaps) EXPECT_NE(overlap, theirs) << "binding " << i;
  }

  // The process-wide record links what its file holds.
  scoped_home_t home;
  SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
  const std::vector<uint8_t> bytes = document({6, kM | 3 << 8});
  // The file has to be there before the reset, because the record is read from it at the next
  // instance().
  scoped_home_t::write_file(home.user_folder() / "save" / "save910.dat",
                            std::string(bytes.begin(), bytes.end()));
  key_config_t::reset_instance();
  // The file moves the menu from Space to M but leaves its pad button as it was, so the keyboard
  // link is gone and the pad link remains.
  EXPECT_EQ(linked(key_config_t::instance(), 1), pairs_t{});
  EXPECT_EQ(linked(key_config_t::instance(), 2), (pairs_t{{kStand, kMenu}}));
  key_config_t::reset_instance();
}

// Device frames poll by poll: each poll's "now" becomes the next one's
// "previous".
struct frames_t {
  device_frame_t frame;
  // Lists the keys and buttons that are down at this poll; those left out are up. Pad buttons are
  // given by number, not by number + 1 as a binding stores them.
  void next(std::initializer_list<uint8_t> keys, std::initializer_list<uint8_t> pad_buttons = {},
            uint32_t pad_flags = 0) {
    // The old state must be saved before the arrays are cleared, since a press or a release is
    // found by comparing the two.
    frame.keys_previous = frame.keys;
    frame.pad_previous = frame.pad;
    frame.keys.fill(0);
    frame.pad.fill(0);
    for (uint8_t k : keys) frame.keys[k] = 0x80;
    for (uint8_t b : pad_buttons) frame.pad[b] = 0x80;
    frame.pad_flags = pad_flags;
    frame.pad_present = true;
    ++frame.poll;
  }
};

// The gate turns both devices off. A pad modifier, bit 16 or 17 of the flags, turns off the pad
// and leaves the keyboard alone, and without a pad the modifier bits have no effect.
TEST(KeyConfigQueries, DevicesFollowTheDebugGateAndThePadModifiers) {
  struct case_t {
    bool gate;
    bool pad_present;
    uint32_t flags;
    uint8_t keyboard;
    uint8_t pad;
  };
  const case_t cases[] = {
      {false, true, 0, 1, 1},
      {false, true, kPadModifier1, 1, 0},
      {false, true, kPadModifier2, 1, 0},
      {false, true, 1u << 15 | 1u << 18, 1, 1},  // other bits
      {true, true, 0, 0, 0},
      {false, false, kPadModifier1, 1, 1},  // no pad: as the keyboard
      {true, false, 0, 0, 0},
  };
  for (const case_t& c : cases) {
    device_frame_t frame;
    frame.pad_present = c.pad_present;
    frame.pad_flags = c.flags;
    const devices_t d = key_config_t::devices(frame, c.gate);
    EXPECT_EQ(d.keyboard, c.keyboard) << c.gate << " " << c.pad_present << " " << c.flags;
    EXPECT_EQ(d.pad, c.pad) << c.gate << " " << c.pad_present << " " << c.flags;
  }
}

// What the stand role does at a poll, before the menu's trigger is read.
enum class stand_t { none, consume, held, held_no_device, pressed };

// The key list only refers to the braced values at the call. They live until run_polls returns, so
// polls are written directly as its arguments.
struct poll_t {
  std::initializer_list<uint8_t> keys;
  stand_t stand;
  bool gate;
  bool fires;
};

// Runs the polls over the default record, reading the trigger of `binding`
// after the stand role's action; the stand role uses the poll's devices.
void run_polls(const char* what, size_t binding, std::initializer_list<poll_t> polls) {
  // One record serves all the polls of a run, because the link's state has to last from the press
  // to the release.
  key_config_t config;
  frames_t frames;
  int n = 0;
  for (const poll_t& p : polls) {
    frames.next(p.keys);
    const devices_t devices = key_config_t::devices(frames.frame, p.gate);
    key_binding_t& stand = config.bindings[kStand];
    // The stand role acts before the trigger is read. The order matters at a release, where a
    // consume first idles the link and leaves the trigger nothing to fire on.
    switch (p.stand) {
      case stand_t::none:
        break;
      case stand_t::consume:
        stand.consume(frames.frame, devices);
        break;
      case stand_t::held:
        EXPECT_TRUE(stand.held(frames.frame, devices)) << what << " poll " << n;
        break;
      // With both devices off, held returns false, and the call still spends a press that is under
      // way: the menu does not fire on the release.
      case stand_t::held_no_device:
        EXPECT_FALSE(stand.held(frames.frame, devices_t{0, 0})) << what << " poll " << n;
        break;
      case stand_t::pressed:
        // The result is not checked here. What counts is the effect on the shared link, which the
        // trigger below makes visible.
        stand.pressed(frames.frame, devices);
        break;
    }
    // The trigger is read at each poll, also where it must not fire, because reading it is what
    // arms the link while the key is down.
    EXPECT_EQ(config.bindings[binding].triggered(frames.frame, devices), p.fires) << what << " poll " << n;
    ++n;
  }
}

TEST(KeyConfigQueries, ASharedKeyFiresThePressedRoleOnReleaseWhenTheHeldRoleLeftItAlone) {
  using enum stand_t;
  // At the first poll the menu's trigger moves the link from 0 to 1 and returns false, and while
  // Space stays down it remains at 1. At the third poll the key is up with the link armed, so the
  // trigger fires and the link returns to 0.
  run_polls("pressed, held, released", kMenu,
            {{{kSpace}, none, false, false}, {{kSpace}, none, false, false}, {{}, none, false, true}});
  run_polls("a quick tap", kMenu, {{{kSpace}, none, false, false}, {{}, none, false, true}});
  run_polls("tapped twice", kMenu,
            {{{kSpace}, none, false, false},
             {{}, none, false, true},
             {{kSpace}, none, false, false},
             {{}, none, false, true}});
  // Consuming sets the link to 2, and it keeps that state while the key is down, so the release
  // passes without firing.
  run_polls("stand consumed at the press", kMenu,
            {{{kSpace}, consume, false, false}, {{}, none, false, false}});
  run_polls("stand consumed later", kMenu,
            {{{kSpace}, none, false, false}, {{kSpace}, consume, false, false}, {{}, none, false, false}});
  // At the release poll the key is up: consuming idles the link before the read.
  run_polls("stand consumed at the release poll", kMenu,
            {{{kSpace}, none, false, false}, {{}, consume, false, false}});
  // Asking whether stand is held does not spend the key as long as its device may be read; the
  // menu still fires on the release.
  run_polls("stand held but unused", kMenu, {{{kSpace}, held, false, false}, {{}, none, false, true}});
  run_polls(
      "stand not readable while down", kMenu,
      {{{kSpace}, none, false, false}, {{kSpace}, held_no_device, false, false}, {{}, none, false, false}});
  // A press read at a later poll than the one where the key went down spends the key for the menu.
  // Read at that very poll, as in the next run, it leaves the release to the menu.
  run_polls("stand's press read late", kMenu,
            {{{kSpace}, none, false, false}, {{kSpace}, pressed, false, false}, {{}, none, false, false}});
  run_polls("stand's press read at once", kMenu,
            {{{kSpace}, pressed, false, false}, {{}, none, false, true}});
  // With the gate on at the release no device may be read, so the armed link does not fire. In the
  // next run the gate is on only in between, the link stays armed, and the release fires.
  run_polls("debug gate at the release", kMenu, {{{kSpace}, none, false, false}, {{}, none, true, false}});
  run_polls("debug gate while down, lifted before the release", kMenu,
            {{{kSpace}, none, false, false},
             {{kSpace}, none, true, false},
             {{kSpace}, none, false, false},
             {{}, none, false, true}});
  run_polls(
      "another key meanwhile", kMenu,
      {{{kSpace}, none, false, false}, {{kSpace, 0xCB}, none, false, false}, {{0xCB}, none, false, true}});
  // Binding 7 shares its key with no other role, so it has no links and fires on the press. The
  // second poll finds Home down before as well, which is no new press.
  run_polls("a key of its own fires on the press", 7,
            {{{kHome}, none, false, true}, {{kHome}, none, false, false}, {{}, none, false, false}});
}

TEST(KeyConfigQueries, AKeyAndItsOtherHandTwinCountAlike) {
  struct case_t {
    uint8_t bound;
    uint8_t down;
    bool counts;
  };
  const case_t cases[] = {
      {kLeftShift, kRightShift, true}, {kRightShift, kLeftShift, true}, {kRightCtrl, kLeftCtrl, true},
      {kLeftCtrl, kRightCtrl, true},   {kLeftAlt, kRightAlt, true},     {0xDB, 0xDC, true},
      {kLeftShift, kLeftCtrl, false},  {kSpace, kRightShift, false},    {kRightShift, kRightCtrl, false},
  };
  for (const case_t& c : cases) {
    // Button 0 means no pad button, so the answers come from the keyboard alone. The empty devices
    // value passed below allows both devices.
    key_binding_t binding{c.bound, 0};
    frames_t frames;
    frames.next({c.down});
    EXPECT_EQ(binding.pressed(frames.frame, {}), c.counts) << int(c.bound) << " by " << int(c.down);
    EXPECT_EQ(binding.held(frames.frame, {}), c.counts) << int(c.bound) << " by " << int(c.down);
    frames.next({});
    EXPECT_FALSE(binding.held(frames.frame, {}));
  }

  // Linked on left Shift (as a file may bind it), released through the right one.
  key_config_t config;
  // The pairs carry no button, so stand and menu lose their pad link. Left Shift is also the
  // default key of index 3, another held role, so the menu is linked with both held roles here.
  config.load(document({3, kLeftShift, 6, kLeftShift}));
  frames_t frames;
  key_binding_t& menu = config.bindings[kMenu];
  frames.next({kLeftShift});
  EXPECT_FALSE(menu.triggered(frames.frame, {}));
  // From here on the key counts as down through either Shift. The release comes when both are up,
  // not when the bound one is let go.
  frames.next({kLeftShift, kRightShift});
  EXPECT_FALSE(menu.triggered(frames.frame, {}));
  frames.next({kRightShift});
  EXPECT_FALSE(menu.triggered(frames.frame, {})) << "the twin still holds the key down";
  frames.next({});
  EXPECT_TRUE(menu.triggered(frames.frame, {})) << "released through the twin";
}

TEST(KeyConfigQueries, ThePadHalfReadsTheButtonNumberAndYieldsToItsModifiers) {
  // Which pad button a stored byte (button + 1) reads.
  struct field_t {
    uint8_t byte;
    std::initializer_list<uint8_t> down;
    bool held;
  };
  // The byte minus 1 is the button's index: byte 3 reads button 2, and byte 32 reads button 31,
  // the last one. Byte 0 stands for no button, and 33 and above must match nothing, although
  // buttons 0 and 31 are down in those cases.
  const field_t fields[] = {
      {3, {2}, true},          {3, {3}, false},        {1, {0}, true},
      {32, {31}, true},        {0, {0, 1, 31}, false},  // no button
      {33, {0, 1, 31}, false},                          // beyond the pad's buttons
      {255, {0, 31}, false},
  };
  for (const field_t& f : fields) {
    key_binding_t binding{0, f.byte};
    frames_t frames;
    frames.next({}, f.down);
    EXPECT_EQ(binding.pressed(frames.frame, {}), f.held) << int(f.byte);
    // These bindings are made singly and have no links, so the trigger fires on the press just as
    // pressed does.
    EXPECT_EQ(binding.triggered(frames.frame, {}), f.held) << int(f.byte);
    // Held over a second poll, so that the bytes beside the buttons are set too.
    frames.next({}, f.down);
    EXPECT_EQ(binding.held(frames.frame, {}), f.held) << int(f.byte);
    // The button was down at the previous poll too, so this is no new press.
    EXPECT_FALSE(binding.pressed(frames.frame, {})) << int(f.byte);
    // The first field is the keyboard and the second the pad, so {1, 0} shuts off the device this
    // binding uses.
    EXPECT_FALSE(binding.held(frames.frame, {1, 0})) << int(f.byte) << ": the pad not allowed";
  }

  // Stand and menu share button 2 (index 2): the menu fires on the release,
  // unless a shortcut modifier hid the pad while the button was down.
  struct poll_t {
    // Inside this test the name hides the outer poll_t, which lists keys and names an action for
    // stand.
    std::initializer_list<uint8_t> pad;
    uint32_t flags;
    bool consume_stand;
    bool fires;
  };
  struct case_t {
    const char* what;
    std::initializer_list<poll_t> polls;
  };
  // The pad must be allowed both when the link is armed and when it fires. A modifier at the press
  // keeps the link idle, so the later release finds nothing armed; a modifier at the release
  // blocks a link that was armed. One that comes and goes in between leaves the link armed.
  const case_t cases[] = {
      {"pressed and released", {{{2}, 0, false, false}, {{}, 0, false, true}}},
      {"modifier 1 at the press", {{{2}, kPadModifier1, false, false}, {{}, 0, false, false}}},
      {"modifier 2 at the release", {{{2}, 0, false, false}, {{}, kPadModifier2, false, false}}},
      {"modifier while down, let go before the release",
       {{{2}, 0, false, false},
        {{2}, kPadModifier1, false, false},
        {{2}, 0, false, false},
        {{}, 0, false, true}}},
      {"stand consumed", {{{2}, 0, true, false}, {{}, 0, false, false}}},
  };
  for (const case_t& c : cases) {
    key_config_t config;
    frames_t frames;
    int n = 0;
    for (const poll_t& p : c.polls) {
      frames.next({}, p.pad, p.flags);
      const devices_t devices = key_config_t::devices(frames.frame, false);
      // Stand consumes before the menu's trigger is read, in the same order as in run_polls.
      if (p.consume_stand) config.bindings[kStand].consume(frames.frame, devices);
      EXPECT_EQ(config.bindings[kMenu].triggered(frames.frame, devices), p.fires)
          << c.what << " poll " << n++;
    }
  }

  // The keyboard firing first leaves the pad unread; both devices' links go idle.
  key_config_t config;
  frames_t frames;
  frames.next({kSpace}, {2});
  EXPECT_FALSE(config.bindings[kMenu].triggered(frames.frame, {}));
  // The first poll armed the links of both devices. Here Space is up while the button stays down,
  // so the menu fires through the keyboard, and the pad link drops to 0 as well. Had it stayed
  // armed, letting go of the button at the next poll would fire the menu a second time.
  frames.next({}, {2});
  EXPECT_TRUE(config.bindings[kMenu].triggered(frames.frame, {}));
  EXPECT_EQ(config.bindings[kMenu].pad_overlaps[0]->state, 0);
  frames.next({}, {});
  EXPECT_FALSE(config.bindings[kMenu].triggered(frames.frame, {}))
      << "the pad's press was spent with the keyboard's";
}

// released_alone only answers, and update_overlaps moves the links on. The latter takes the
// device, whether that device may be read, and whether the role has just fired.
TEST(KeyConfigQueries, ReleasedAloneAndUpdateOverlapsAreTheHalvesOfTheTrigger) {
  key_config_t config;
  key_binding_t& menu = config.bindings[kMenu];
  key_binding_t& shortcut = config.shortcuts[0];  // key 0x02, no links
  frames_t frames;
  frames.next({kSpace, 0x02});
  EXPECT_TRUE(shortcut.released_alone(frames.frame, 1)) << "no links: the press";
  // Space went down at this poll, but the menu shares it with stand, so it has to wait for the
  // release, unlike the shortcut.
  EXPECT_FALSE(menu.released_alone(frames.frame, 1));
  menu.update_overlaps(frames.frame, 1, true, false);
  EXPECT_EQ(menu.key_overlaps[0]->state, 1) << "armed";
  menu.update_overlaps(frames.frame, 1, true, false);
  EXPECT_EQ(menu.key_overlaps[0]->state, 1);
  EXPECT_FALSE(menu.released_alone(frames.frame, 1)) << "still down";
  frames.next({});
  EXPECT_TRUE(menu.released_alone(frames.frame, 1));
  // The same question gives the same answer at this poll until update_overlaps is told that the
  // role fired.
  EXPECT_TRUE(menu.released_alone(frames.frame, 1)) << "asking changes nothing";
  menu.update_overlaps(frames.frame, 1, true, true);
  EXPECT_EQ(menu.key_overlaps[0]->state, 0) << "fired";

  frames.next({kSpace});
  // Space is freshly down, which would arm the link if the device could be read. With the device
  // off it stays at 0.
  menu.update_overlaps(frames.frame, 1, false, false);
  EXPECT_EQ(menu.key_overlaps[0]->state, 0) << "device not allowed";
  // Puts the link at 2, as a consuming held role would. The update must not arm it again while
  // Space is still down, or the release would fire after all.
  menu.set_overlap_states(1, 2);
  menu.update_overlaps(frames.frame, 1, true, false);
  EXPECT_EQ(menu.key_overlaps[0]->state, 2) << "consumed stays while down";
}

// Device 1 reaches the keyboard links, 2 the pad links and -1 both, while 3 matches neither and
// changes nothing. The state is set through stand and read through the menu, which shows that they
// share the object.
TEST(KeyConfigQueries, OverlapStatesAreSetPerDeviceOnTheSharedRecords) {
  struct case_t {
    int32_t device;
    int16_t keyboard;
    int16_t pad;
  };
  for (const case_t& c : {case_t{1, 2, 0}, {2, 0, 2}, {-1, 2, 2}, {3, 0, 0}}) {
    key_config_t config;
    config.bindings[kStand].set_overlap_states(c.device, 2);
    // The menu holds the same records.
    EXPECT_EQ(config.bindings[kMenu].key_overlaps[0]->state, c.keyboard) << c.device;
    EXPECT_EQ(config.bindings[kMenu].pad_overlaps[0]->state, c.pad) << c.device;
  }

  // Armed from outside: a release this poll fires; consumed: it does not.
  for (const auto& [state, fires] : {std::pair<int16_t, bool>{1, true}, {2, false}, {0, false}}) {
    key_config_t config;
    frames_t frames;
    // The press goes by without the menu's trigger being read, so the link is still idle and the
    // state set below is what decides. With 0 the release is not enough: an unarmed link does not
    // fire.
    frames.next({kSpace});
    frames.next({});
    config.bindings[kMenu].set_overlap_states(-1, state);
    EXPECT_EQ(config.bindings[kMenu].triggered(frames.frame, {}), fires) << state;
  }
}

}  // namespace key_config_test
