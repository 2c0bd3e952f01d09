#include "battle/key_config.h"

#include <gtest/gtest.h>

#include <vector>

#include "plib/pdl.h"
#include "plib/resource_path.h"
#include "support/battle_texts.h"
#include "support/scoped_home.h"

namespace key_config_test {

using plovik::battle::key_binding_t;
using plovik::battle::key_config_t;

std::vector<uint8_t> document(const std::vector<int32_t>& values) {
  pdlWriter writer(pdlWriter::array_root);
  for (int32_t v : values) writer.put_int(v);
  return writer.finish();
}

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
    ASSERT_NE(config.binding(c.code), nullptr) << c.code;
    EXPECT_EQ(*config.binding(c.code), c.binding) << c.code;
  }
  EXPECT_EQ(config.bindings[5], (key_binding_t{0x0F, 4})) << "the second binding of code 5";
  EXPECT_EQ(config.direction_key(50), 0xCB);
  EXPECT_EQ(config.direction_key(53), 0xD0);
  EXPECT_EQ(config.direction_key(54), 0);
  EXPECT_EQ(config.binding(14), nullptr);
  EXPECT_EQ(config.binding(50), nullptr);
}

TEST(KeyConfig, StoredFormRoundTripsAndCodeFiveSetsBothBindings) {
  key_config_t changed;
  changed.bindings[5] = {0x10, 9};  // the second binding of code 5 alone
  changed.directions[1] = 0x11223344;
  changed.shortcuts[3] = {0x20, 0};
  key_config_t loaded;
  ASSERT_TRUE(loaded.load(changed.encode()));
  // Code 5 is written twice, binding 4's word first: the first pair counts.
  EXPECT_EQ(loaded.bindings[4], (key_binding_t{0x0F, 4}));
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
    config.bindings[0] = {0x55, 0};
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
  EXPECT_EQ(config.check_button(1, 2), (key_config_t::check_t{true, {3}}));
  EXPECT_EQ(config.check_button(1, 31), (key_config_t::check_t{true, {}}));
}

TEST(KeyConfig, KeyTextsNameTheBoundKeyOnEachDevice) {
  test_support::set_battle_texts({{5, {{0x1D, {"Ctrl"}}, {0xCD, {"Right"}}}}, {6, {{1, {"B"}}}}});
  const key_config_t config;
  EXPECT_EQ(config.key_text(0, 1), "");
  EXPECT_EQ(config.key_text(1, 1), "Ctrl");
  EXPECT_EQ(config.key_text(1, 2), "B");
  EXPECT_EQ(config.key_text(52, 1), "Right") << "the first set's right key";
  EXPECT_EQ(config.key_text(52, 2), "") << "no binding has code 52";
  EXPECT_EQ(config.key_text(7, 2), "") << "no button";
  EXPECT_EQ(config.key_text(1, 3), "");
  plovik::battle::texts().reset();
}

TEST(KeyConfig, SavedFileIsReadByTheNextRecord) {
  scoped_home_t home;
  SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
  key_config_t::reset_instance();
  EXPECT_EQ(key_config_t::instance().bindings[0], (key_binding_t{0x1D, 2})) << "no file: the defaults";

  key_config_t::instance().bindings[0] = {0x1E, 0};
  ASSERT_TRUE(key_config_t::instance().save());
  EXPECT_TRUE(std::filesystem::exists(home.user_folder() / "save" / "save910.dat"));
  key_config_t::reset_instance();
  EXPECT_EQ(key_config_t::instance().bindings[0], (key_binding_t{0x1E, 0}));

  // A file of another shape: the defaults.
  pdlWriter object(pdlWriter::object_root);
  const std::vector<uint8_t> bytes = object.finish();
  scoped_home_t::write_file(home.user_folder() / "save" / "save910.dat",
                            std::string(bytes.begin(), bytes.end()));
  key_config_t::reset_instance();
  EXPECT_EQ(key_config_t::instance().bindings[0], (key_binding_t{0x1D, 2}));
  key_config_t::reset_instance();
}

}  // namespace
