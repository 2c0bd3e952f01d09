// The cursor table, the rebuild rules of the animated cursor and the
// automatic pointer movement, on a recording device side.
#include "app/cursor/cursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "platform/base/debug_output.h"
#include "plib/resource_path.h"

namespace cursor_test {

// A "mainCursor.dat" record as the file holds it.
std::vector<uint8_t> record_bytes(const char* image, int32_t cell_w, int32_t cell_h,
                                  std::vector<std::pair<uint32_t, uint32_t>> frames = {}) {
  std::vector<uint8_t> r(kCursorRecordSize, 0);
  std::strncpy(reinterpret_cast<char*>(r.data()), "display", 64);
  std::memcpy(r.data() + 64, image, std::strlen(image));
  auto put = [&r](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(96, static_cast<uint32_t>(cell_w));
  put(100, static_cast<uint32_t>(cell_h));
  for (int k = 0; k < kCursorKinds; ++k) {
    put(104 + k * 8, static_cast<uint32_t>(k));      // hot spot x = kind
    put(108 + k * 8, static_cast<uint32_t>(k * 2));  // hot spot y = 2 kind
  }
  for (size_t k = 0; k < frames.size(); ++k) {
    put(232 + k * 8, frames[k].first);
    put(236 + k * 8, frames[k].second);
  }
  return r;
}

std::vector<uint8_t> table_bytes(std::initializer_list<std::vector<uint8_t>> records) {
  std::vector<uint8_t> all;
  for (const auto& r : records) all.insert(all.end(), r.begin(), r.end());
  return all;
}

// The recording device side.
struct fake_t {
  bool device = true, disguise = false, windowed = false, inside = true, source = false, load_ok = true;
  HRESULT build_result = S_OK;
  std::vector<RECT> built;
  std::vector<POINT> hot_spots;
  std::vector<bool> device_shows;
  std::vector<int> system_cursor;  // 1 arrow, 0 none
  int releases = 0, loads = 0, failures = 0;
  POINT pointer{0, 0};
  std::vector<POINT> moves;
};
fake_t fake;

cursor_backend_t fake_backend() {
  cursor_backend_t b{};
  b.device_exists = [] { return fake.device; };
  b.disguise_active = [] { return fake.disguise; };
  b.windowed_style = [] { return fake.windowed; };
  b.dialog_box_mode = [] { return false; };
  b.pointer_in_window = [] { return fake.inside; };
  b.pointer = [] { return fake.pointer; };
  b.set_pointer = [](int x, int y) {
    fake.pointer = {x, y};
    fake.moves.push_back({x, y});
  };
  b.has_source = [] { return fake.source; };
  b.load_source = [](const char*) {
    ++fake.loads;
    fake.source = fake.load_ok;
    return fake.load_ok;
  };
  b.build_hardware = [](const RECT& r, int x, int y) {
    fake.built.push_back(r);
    fake.hot_spots.push_back({x, y});
    return fake.build_result;
  };
  b.build_software = [](const RECT& r) {
    fake.built.push_back(r);
    return fake.build_result;
  };
  b.release = [] {
    ++fake.releases;
    fake.source = false;
  };
  b.show_device_cursor = [](bool show) { fake.device_shows.push_back(show); };
  b.set_system_cursor = [](bool arrow) { fake.system_cursor.push_back(arrow ? 1 : 0); };
  b.log_failure = [](const char*, HRESULT) { ++fake.failures; };
  return b;
}

class Cursor : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppGlobals();
    ResetCursorState();
    fake = fake_t{};
    CursorBackend = fake_backend();
  }
  void TearDown() override {
    ResetCursorState();
    CursorBackend = cursor_backend_t{};
    ResetAppGlobals();
  }
  void load(const std::vector<uint8_t>& bytes) { LoadCursorTableFromBytes(bytes.data(), bytes.size()); }
};

TEST_F(Cursor, RecordsAreReadFieldByFieldAndARemainderIsIgnored) {
  auto bytes = table_bytes({record_bytes("arrow", 32, 48, {{1, 0}, {4, 100}}), record_bytes("*", 0, 0)});
  bytes.resize(bytes.size() + 100, 0xEE);  // a partial third record
  const auto table = ParseCursorTable(bytes.data(), bytes.size());
  ASSERT_EQ(table.size(), 2u);
  EXPECT_STREQ(table[0].image_name, "arrow");
  EXPECT_STREQ(table[0].display_name, "display");
  EXPECT_EQ(table[0].cell_width, 32);
  EXPECT_EQ(table[0].cell_height, 48);
  EXPECT_EQ(table[0].hot_spot[3][0], 3);
  EXPECT_EQ(table[0].hot_spot[3][1], 6);
  EXPECT_EQ(table[0].frames[1][0], 4u);
  EXPECT_EQ(table[0].frames[1][1], 100u);
  EXPECT_TRUE(ParseCursorTable(bytes.data(), kCursorRecordSize - 1).empty());

  // Names that fill their whole field are cut, never read past.
  std::vector<uint8_t> full(kCursorRecordSize, 'x');
  const auto cut = ParseCursorTable(full.data(), full.size());
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(std::strlen(cut[0].display_name), 63u);
  EXPECT_EQ(std::strlen(cut[0].image_name), 31u);
}

// A file without a whole record (an empty one too) is said in the log, as
// is a remainder after whole records; a whole table is not.
TEST_F(Cursor, ShortAndEmptyTablesAreLogged) {
  struct case_t {
    size_t size;
    const char* logged;  // null: nothing
    size_t records;
  };
  const case_t cases[] = {
      {0, "0 bytes hold no whole record", 0},
      {100, "100 bytes hold no whole record", 0},
      {kCursorRecordSize + 1, "not a whole number of records", 1},
      {2 * kCursorRecordSize, nullptr, 2},
  };
  std::string log;
  platform::set_debug_output_hook([&log](std::string_view text) { log.append(text); });
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.size);
    log.clear();
    std::vector<uint8_t> bytes = table_bytes({record_bytes("a", 8, 8), record_bytes("b", 8, 8)});
    bytes.resize(c.size);
    load(bytes);
    EXPECT_EQ(CursorTable.size(), c.records);
    if (c.logged) {
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    } else {
      EXPECT_EQ(log.find("mainCursor.dat"), std::string::npos) << log;
    }
  }
  platform::set_debug_output_hook(nullptr);
}

TEST_F(Cursor, TheChosenImageIsClampedIntoTheTable) {
  load(table_bytes({record_bytes("a", 8, 8), record_bytes("b", 8, 8), record_bytes("c", 8, 8)}));
  struct case_t {
    int32_t setting;
    int32_t chosen;
  };
  for (const case_t c : {case_t{0, 0}, {2, 2}, {3, 2}, {-1, 0}, {-2147483647 - 1, 0}, {1000, 2}}) {
    AppSettings.CursorImage = c.setting;
    EXPECT_EQ(ChosenCursorIndex(), c.chosen) << c.setting;
    EXPECT_NE(ChosenCursorRecord(), nullptr);
  }
  // Loading limits the setting from above, as stored.
  AppSettings.CursorImage = 7;
  load(table_bytes({record_bytes("a", 8, 8), record_bytes("b", 8, 8)}));
  EXPECT_EQ(AppSettings.CursorImage, 1);
  ResetCursorState();
  AppSettings.CursorImage = 5;
  EXPECT_EQ(ChosenCursorIndex(), -1);
  EXPECT_EQ(ChosenCursorRecord(), nullptr);
  EXPECT_FALSE(CursorTableVisible());
}

TEST_F(Cursor, FramesAdvanceEveryDurationAndWrap) {
  struct case_t {
    double clock;
    uint32_t count, ms, frame;
  };
  const case_t cases[] = {
      {0.35, 0, 100, 0}, {0.35, 1, 100, 0},  // one frame or none never animates
      {0.0, 4, 100, 0},  {0.099, 4, 100, 0}, {0.1, 4, 100, 1}, {0.35, 4, 100, 3}, {0.45, 4, 100, 0},  // wraps
      {5.0, 3, 0, 0},     // no duration: frame 0
      {-1.0, 3, 100, 0},  // a clock before zero
  };
  for (const auto& c : cases)
    EXPECT_EQ(CursorFrameAt(c.clock, c.count, c.ms), c.frame) << c.clock << " " << c.count << " " << c.ms;
  // Huge counts and clocks stay in range.
  EXPECT_LT(CursorFrameAt(1e15, 0xFFFFFFFFu, 1), 0xFFFFFFFFu);
  EXPECT_EQ(CursorFrameAt(1e15, 7, 1), static_cast<uint32_t>(static_cast<uint64_t>(1e18) % 7));
}

TEST_F(Cursor, TheCellOfKindAndFrameIsBuiltAndRebuiltOnlyOnChange) {
  HWCursor = 1;
  load(table_bytes({record_bytes("img", 32, 40, {{1, 0}, {2, 0}, {3, 100}})}));
  AppSettings.CursorImage = 0;
  CursorKind = 2;
  ShowDeviceCursor(true, false);
  ASSERT_TRUE(UpdateMouseCursor(0.0));
  ASSERT_EQ(fake.built.size(), 1u);
  EXPECT_EQ(fake.built[0].left, 64);  // column 2
  EXPECT_EQ(fake.built[0].top, 0);
  EXPECT_EQ(fake.built[0].right - fake.built[0].left, 32);
  EXPECT_EQ(fake.built[0].bottom - fake.built[0].top, 40);
  EXPECT_EQ(fake.hot_spots[0].x, 2);
  EXPECT_EQ(fake.hot_spots[0].y, 4);
  ASSERT_FALSE(fake.device_shows.empty());
  EXPECT_TRUE(fake.device_shows.back());

  ASSERT_TRUE(UpdateMouseCursor(0.05));  // same frame: nothing rebuilt
  EXPECT_EQ(fake.built.size(), 1u);
  ASSERT_TRUE(UpdateMouseCursor(0.06));  // 0.11 s: frame 1
  ASSERT_EQ(fake.built.size(), 2u);
  EXPECT_EQ(fake.built[1].top, 40);

  // A new kind takes effect at the next update, from its own column.
  CursorKind = 1;
  ASSERT_TRUE(UpdateMouseCursor(0.0));
  ASSERT_EQ(fake.built.size(), 3u);
  EXPECT_EQ(fake.built[2].left, 32);
  // Kind 4 asks for a rebuild at once.
  SetMouseCursorKind(kCursorKindRebuild);
  EXPECT_EQ(fake.built.size(), 4u);
}

TEST_F(Cursor, KindZeroDisguiseAndSystemImages) {
  HWCursor = 0;
  load(table_bytes({record_bytes("img", 16, 16), record_bytes("*arrow", 16, 16)}));
  AppSettings.CursorImage = 0;
  ShowDeviceCursor(true, false);
  // Kind 0 builds column 0 and keeps the device cursor hidden.
  CursorKind = 0;
  ASSERT_TRUE(UpdateMouseCursor(0.0));
  ASSERT_FALSE(fake.built.empty());
  EXPECT_EQ(fake.built.back().left, 0);
  EXPECT_TRUE(fake.device_shows.empty() || !fake.device_shows.back());
  // A disguise builds column 0 whatever the kind.
  CursorKind = 2;
  fake.disguise = true;
  ASSERT_TRUE(UpdateMouseCursor(0.0));
  EXPECT_EQ(fake.built.back().left, 0);
  fake.disguise = false;

  // A "*" image: the system arrow for kind 1, none for kind 0; no device work.
  AppSettings.CursorImage = 1;
  CursorKind = 1;
  const size_t built = fake.built.size();
  ASSERT_TRUE(UpdateMouseCursor(0.0));
  EXPECT_EQ(fake.built.size(), built);
  ASSERT_FALSE(fake.system_cursor.empty());
  EXPECT_EQ(fake.system_cursor.back(), 1);
  CursorKind = 0;
  ASSERT_TRUE(UpdateMouseCursor(0.0));
  EXPECT_EQ(fake.system_cursor.back(), 0);
}

TEST_F(Cursor, ChangingTheImageReleasesAndKeepsTheKind) {
  load(table_bytes({record_bytes("a", 16, 16), record_bytes("b", 16, 16)}));
  AppSettings.CursorImage = 0;
  CursorKind = 2;
  ASSERT_TRUE(UpdateMouseCursor(0.0));
  const int releases = fake.releases;
  AppSettings.CursorImage = 1;
  ASSERT_TRUE(UpdateMouseCursor(0.0));
  EXPECT_EQ(fake.releases, releases + 1);
  EXPECT_EQ(CursorKind, 2);
  EXPECT_EQ(fake.built.back().left, 32);
  EXPECT_EQ(fake.loads, 2) << "the new image is loaded";
}

TEST_F(Cursor, FailuresChangeNothingOrFailOnceUntilSomethingChanges) {
  AppSettings.CursorImage = 0;
  load(table_bytes({record_bytes("a", 16, 16), record_bytes("b", 16, 16)}));
  CursorKind = 1;
  // Outside the window in windowed style: nothing happens.
  fake.windowed = true;
  fake.inside = false;
  EXPECT_FALSE(UpdateMouseCursor(0.0));
  EXPECT_EQ(fake.loads, 0);
  fake.inside = true;

  // A picture that does not load is tried once, logged once, and the system
  // arrow stands in for every frame after it.
  std::string log;
  platform::set_debug_output_hook([&log](std::string_view text) { log.append(text); });
  fake.load_ok = false;
  for (int frame = 0; frame < 30; ++frame) EXPECT_FALSE(UpdateMouseCursor(1.0 / 60.0));
  EXPECT_EQ(fake.loads, 1);
  EXPECT_EQ(fake.releases, 1);
  size_t lines = 0;
  for (size_t at = log.find("cannot be loaded"); at != std::string::npos;
       at = log.find("cannot be loaded", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << log;
  ASSERT_FALSE(fake.system_cursor.empty());
  EXPECT_EQ(fake.system_cursor.back(), 1);
  EXPECT_EQ(CursorKind, 1) << "the kind survives the failure";
  // The stand-in follows the kind without touching the picture again.
  CursorKind = 0;
  EXPECT_FALSE(UpdateMouseCursor(0.0));
  EXPECT_EQ(fake.system_cursor.back(), 0);
  EXPECT_EQ(fake.loads, 1);
  CursorKind = 1;

  // A rebuild request (a display switch, a dialog) tries again.
  fake.load_ok = true;
  SetMouseCursorKind(kCursorKindRebuild);
  EXPECT_EQ(fake.loads, 2);
  EXPECT_FALSE(fake.built.empty());

  // A failing device call: logged once, released once, not retried per frame.
  fake.build_result = E_FAIL;
  SetMouseCursorKind(kCursorKindRebuild);
  for (int frame = 0; frame < 30; ++frame) UpdateMouseCursor(1.0 / 60.0);
  EXPECT_EQ(fake.failures, 1);
  const size_t builds = fake.built.size();
  // Choosing another image is a change: it is tried at once.
  fake.build_result = S_OK;
  AppSettings.CursorImage = 1;
  EXPECT_TRUE(UpdateMouseCursor(0.0));
  EXPECT_EQ(fake.built.size(), builds + 1);
  EXPECT_EQ(fake.built.back().left, 16);
  platform::set_debug_output_hook(nullptr);

  // Without the device nothing can be built.
  fake.device = false;
  SetMouseCursorKind(kCursorKindRebuild);
  EXPECT_FALSE(UpdateMouseCursor(0.0));
}

// The device side looks the picture up in the picture folder once: the
// folder's own path row supplies "bmp\", the record names only the picture.
TEST_F(Cursor, TheDeviceSideLooksThePictureUpInThePictureFolderOnce) {
  InstallFolderTables();
  std::string log;
  platform::set_debug_output_hook([&log](std::string_view text) { log.append(text); });
  const cursor_backend_t device_side = DefaultCursorBackend();
  EXPECT_FALSE(device_side.load_source("no_such_cursor"));
  platform::set_debug_output_hook(nullptr);
  EXPECT_NE(log.find("\\bmp\\no_such_cursor"), std::string::npos) << log;
  EXPECT_EQ(log.find("bmp\\bmp"), std::string::npos) << log;
}

TEST_F(Cursor, DamagedRecordsFallBackToTheSystemArrow) {
  for (auto cells : {std::pair{0, 16}, {16, -3}, {100000, 16}}) {
    ResetCursorState();
    fake = fake_t{};
    load(table_bytes({record_bytes("a", cells.first, cells.second)}));
    CursorKind = 1;
    EXPECT_TRUE(UpdateMouseCursor(0.0));
    EXPECT_TRUE(fake.built.empty());
    ASSERT_FALSE(fake.system_cursor.empty());
    EXPECT_EQ(fake.system_cursor.back(), 1);
  }
  // A frame row beyond any image: refused before the device sees it.
  ResetCursorState();
  fake = fake_t{};
  load(table_bytes({record_bytes("a", 1000, 1000, {{0, 0}, {0xFFFFFFFFu, 1}})}));
  CursorKind = 1;
  EXPECT_TRUE(UpdateMouseCursor(0.0));
  UpdateMouseCursor(3e6);
  for (const RECT& r : fake.built) EXPECT_GE(r.top, 0);
}

TEST_F(Cursor, HotSpotsOutsideTheCellAreKeptInsideIt) {
  HWCursor = 1;
  auto bytes = record_bytes("a", 16, 24);
  const int32_t hot[2] = {-5, 1000};  // kind 1
  std::memcpy(bytes.data() + 104 + 8, hot, sizeof(hot));
  load(bytes);
  CursorKind = 1;
  ASSERT_TRUE(UpdateMouseCursor(0.0));
  ASSERT_EQ(fake.hot_spots.size(), 1u);
  EXPECT_EQ(fake.hot_spots[0].x, 0);
  EXPECT_EQ(fake.hot_spots[0].y, 23);
}

TEST_F(Cursor, AutomaticMovementCoversAQuarterPerTickAndSnaps) {
  AppSettings.CursorAutoMove = 1;
  AppSettings.CursorSpeed = 4;
  fake.pointer = {0, 0};
  MoveCursorTowardTarget(0.0);  // records the pointer
  SetCursorTarget(100, 8);
  MoveCursorTowardTarget(1.0 / 60.0);
  ASSERT_EQ(fake.moves.size(), 1u);
  EXPECT_EQ(fake.moves[0].x, 25);
  EXPECT_EQ(fake.moves[0].y, 2);
  MoveCursorTowardTarget(1.0 / 60.0);
  EXPECT_EQ(fake.moves.back().x, 43);  // 25 + 75/4
  EXPECT_EQ(fake.moves.back().y, 3);   // 2 + 6/4
  for (int i = 0; i < 40 && CursorTargetSet(); ++i) MoveCursorTowardTarget(1.0 / 60.0);
  EXPECT_FALSE(CursorTargetSet()) << "arrived";
  EXPECT_EQ(fake.pointer.x, 100);
  EXPECT_EQ(fake.pointer.y, 8);
}

// The grid menus set the target themselves and hit nothing while it stands:
// it is the target the frame walks the pointer to and clears on arrival.
TEST_F(Cursor, TheMenusGlideTargetIsTheOneTheFrameWalksAndClears) {
  AppSettings.CursorAutoMove = 1;
  AppSettings.CursorSpeed = 1;
  fake.pointer = {0, 0};
  MoveCursorTowardTarget(0.0);
  PointerGlideTarget = {30, 40};
  EXPECT_TRUE(CursorTargetSet());
  MoveCursorTowardTarget(1.0 / 60.0);
  EXPECT_EQ(fake.pointer.x, 30);
  EXPECT_EQ(fake.pointer.y, 40);
  MoveCursorTowardTarget(1.0 / 60.0);
  EXPECT_FALSE(PointerGlideTarget.set()) << "arrived: the menus hit again";
}

TEST_F(Cursor, MovingTheMouseByHandCancelsTheMove) {
  AppSettings.CursorAutoMove = 1;
  AppSettings.CursorSpeed = 4;
  fake.pointer = {0, 0};
  MoveCursorTowardTarget(0.0);
  SetCursorTarget(400, 400);
  MoveCursorTowardTarget(1.0 / 60.0);
  const size_t moves = fake.moves.size();
  fake.pointer = {7, 300};  // the user
  MoveCursorTowardTarget(3.0 / 60.0);
  EXPECT_FALSE(CursorTargetSet());
  EXPECT_EQ(fake.moves.size(), moves) << "no move after the target was dropped";

  // Switched off: nothing moves; a speed of 0 is taken as 1 (one step).
  AppSettings.CursorAutoMove = 0;
  SetCursorTarget(10, 10);
  MoveCursorTowardTarget(1.0);
  EXPECT_EQ(fake.moves.size(), moves);
  AppSettings.CursorAutoMove = 1;
  AppSettings.CursorSpeed = 0;
  MoveCursorTowardTarget(1.0 / 60.0);
  EXPECT_EQ(fake.pointer.x, 10);
  EXPECT_EQ(fake.pointer.y, 10);
}

}  // namespace cursor_test
