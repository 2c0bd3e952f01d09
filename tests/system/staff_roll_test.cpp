// The staff roll: its record file, the layout of lines and pictures against
// the music's clock, the frames that move them, a roll that would never end,
// and the "Staffroll" process with its skip permission and fade-out.
#include "system/staff_roll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/base/registry.h"
#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "plib/registry.h"
#include "plib/resource_path.h"
#include "script/api/script_bindings.h"
#include "support/archive_writer.h"
#include "support/log_lines.h"
#include "support/scoped_home.h"
#include "system/staff_process.h"
#include "system/staff_wiring.h"

namespace staff_roll_test {

// One record as the file holds it.
std::string record(int32_t kind, int32_t value, char alignment = 'C', const std::string& text = "") {
  // A record is 265 bytes: 4 for the kind, 4 for the value, 1 for the alignment and 256 for the
  // text. Starting from zeros ends a short text inside its field.
  std::string r(StaffRollRecord::kSize, '\0');
  std::memcpy(r.data(), &kind, 4);
  std::memcpy(r.data() + 4, &value, 4);
  r[8] = alignment;
  // The copy is cut to the field so a long text cannot run past the record. A text of exactly 256
  // bytes leaves no ending zero.
  std::memcpy(r.data() + 9, text.data(), std::min(text.size(), StaffRollRecord::kTextSize));
  return r;
}

struct drawn_text_t {
  int font, x, y;
  D3DCOLOR colour;
  std::string text;
};
// One DrawPicture call. The destination is left, top, right, bottom in pixels, and whole is true
// when no source rectangle was given.
struct drawn_picture_t {
  std::string path;
  float destination[4];
  bool whole;
  D3DCOLOR colour;
};

// Gives sizes a test can work out by hand, 10 pixels for each byte of text and 100 by 50 for a
// picture, and stores the draw calls in order instead of showing them.
class recording_media_t : public staff_roll_media_t {
 public:
  bool MakeFont(int font, int height, int) override {
    heights[font] = height;
    return !(missing_font_mask & (1 << font));
  }
  int TextWidth(int, const std::string& text) override { return static_cast<int>(text.size()) * 10; }
  std::string PicturePath(const std::string& name) override { return "bmp\\" + name; }
  std::shared_ptr<staff_picture_t> LoadPicture(const std::string& name) override {
    // Searching back from position 0 can match at the start alone, so this is a prefix test.
    if (name.rfind("missing", 0) == 0) return nullptr;
    auto p = std::make_shared<staff_picture_t>();
    p->path = PicturePath(name);
    p->width = 100;
    p->height = 50;
    return p;
  }
  void DrawText(int font, int x, int y, D3DCOLOR colour, const std::string& text) override {
    texts.push_back({font, x, y, colour, text});
  }
  void DrawPicture(const staff_picture_t& p, const float* d, const float* source, D3DCOLOR colour) override {
    pictures.push_back({p.path, {d[0], d[1], d[2], d[3]}, source == nullptr, colour});
  }
  void BeginFrame(D3DCOLOR background) override { backgrounds.push_back(background); }
  void FillScene(D3DCOLOR colour) override { veils.push_back(colour); }
  void clear() {
    texts.clear();
    pictures.clear();
    backgrounds.clear();
    veils.clear();
  }

  // Bit n makes font n fail. It is set before the roll is constructed, so it holds whenever the
  // roll asks for its fonts.
  int missing_font_mask = 0;
  int heights[kStaffFontCount] = {};
  std::vector<drawn_text_t> texts;
  std::vector<drawn_picture_t> pictures;
  std::vector<D3DCOLOR> backgrounds, veils;
};

using test_support::log_lines_t;

class StaffRollTest : public ::testing::Test {
 protected:
  bool load(CStaffRoll& roll, const std::string& bytes) {
    return roll.Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  recording_media_t media_;
  staff_view_t view_;  // scale 1, 1280 x 720
  log_lines_t log_;
};

TEST_F(StaffRollTest, AFileIsASequenceOfWholeRecords) {
  std::vector<StaffRollRecord> records;
  const std::string full(256, 'A');
  const std::string two = record(10, 0, 'L', "one") + record(14, 7, 'R', full);
  ASSERT_TRUE(ParseStaffRollRecords(reinterpret_cast<const uint8_t*>(two.data()), two.size(), &records));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].text, "one");
  EXPECT_EQ(records[0].alignment, 'L');
  EXPECT_EQ(records[1].kind, 14);
  EXPECT_EQ(records[1].value, 7);
  EXPECT_EQ(records[1].text, full);  // a text without its zero ends with its record

  // No size here is a positive multiple of 265: nothing at all, 264 bytes (one short of a record)
  // and 531 (two records and one byte over). The sizes differ, so each message is expected once
  // although the rolls share one log.
  for (const std::string& bad : {std::string(), two.substr(0, 264), two + "x"}) {
    CStaffRoll roll(media_, view_, 0);
    EXPECT_FALSE(load(roll, bad)) << bad.size();
    EXPECT_EQ(log_.count("SSRData load error(size:" + std::to_string(bad.size()) + " 265)"), 1u);
  }
}

// Start at music 1000 ms, 10 s long; 28 + 100 + 60 + 12 = 200 pixels.
std::string simple_roll(int32_t end_space = 12) {
  return record(kStaffStart, 1000) + record(kStaffLength, 10000) + record(12, 0, 'C', "centre") +
         record(kStaffSpace, 100) + record(10, 0, 'L', "left") + record(kStaffEndMark, end_space);
}

TEST_F(StaffRollTest, LinesAreTimedAgainstTheMusic) {
  CStaffRoll roll(media_, view_, 0);
  ASSERT_TRUE(load(roll, simple_roll()));
  EXPECT_EQ(media_.heights[0], 60);
  EXPECT_EQ(media_.heights[4], 16);
  EXPECT_DOUBLE_EQ(roll.end_time(), 11000);
  ASSERT_EQ(roll.pending_lines().size(), 2u);
  const StaffRollLine& first = roll.pending_lines()[0];
  EXPECT_DOUBLE_EQ(first.start, 1000);
  // A line travels two screen heights, 1440 pixels. At 50 ms a pixel that takes 72000 ms, so this
  // one ends at 73000, long after the roll itself.
  EXPECT_DOUBLE_EQ(first.end, 1000 + 10000.0 * 1440 / 200);
  EXPECT_EQ(first.x, (1280 - 60) / 2);
  const StaffRollLine& second = roll.pending_lines()[1];
  // The second line stands 28 + 100 = 128 pixels down the roll, so it starts 6400 ms after the
  // first, at 7400.
  EXPECT_DOUBLE_EQ(second.start, 1000 + 10000.0 * 128 / 200);
  EXPECT_EQ(second.x, 10);

  EXPECT_FALSE(roll.Frame(999));
  EXPECT_TRUE(media_.texts.empty());
  EXPECT_FALSE(roll.Frame(1000));
  ASSERT_EQ(media_.texts.size(), 2u);  // shadow, then the line
  EXPECT_EQ(media_.texts[0].colour, 0xFF808080u);
  EXPECT_EQ(media_.texts[0].x, first.x + 1);
  EXPECT_EQ(media_.texts[0].y, 721);
  EXPECT_EQ(media_.texts[1].colour, 0xFF000000u);
  EXPECT_EQ(media_.texts[1].y, 720);
  EXPECT_EQ(media_.texts[1].text, "centre");
  // 5 % of the way along its path a line has risen 5 % of 2H.
  media_.clear();
  // 4600 is 3600 ms into a path of 72000 ms, and 5 % of 1440 is 72, so the line stands at 720 - 72
  // = 648. The second line has not started yet.
  roll.Frame(4600);
  ASSERT_FALSE(media_.texts.empty());
  EXPECT_EQ(media_.texts[1].y, 648);
  EXPECT_FALSE(roll.Frame(10999));
  EXPECT_TRUE(roll.Frame(11000));
  // The clock never runs past the end.
  EXPECT_TRUE(roll.Frame(4000000000u));
  // Held at 11000, the clock is still before 73000, where the first line's path ends, so that line
  // stays active.
  EXPECT_FALSE(roll.active_lines().empty());
}

TEST_F(StaffRollTest, AlignmentsAndAMissingFont) {
  media_.missing_font_mask = 1 << 1;
  CStaffRoll roll(media_, view_, 0);
  ASSERT_TRUE(load(roll, record(kStaffLength, 1000) + record(12, 0, 'R', "right") +
                             record(13, 0, 'X', "bad") + record(11, 0, 'C', "no font") +
                             record(kStaffEndMark, 0)));
  // A line with an unknown alignment or a missing font is kept with x 0 rather than dropped.
  ASSERT_EQ(roll.pending_lines().size(), 3u);
  EXPECT_EQ(roll.pending_lines()[0].x, 1280 - 50 - 10);
  EXPECT_EQ(roll.pending_lines()[1].x, 0);
  EXPECT_EQ(log_.count("font pos err(X)"), 1u);
  EXPECT_EQ(roll.pending_lines()[2].x, 0);
  roll.Frame(1000);
  for (const drawn_text_t& t : media_.texts) EXPECT_NE(t.text, "no font");
  EXPECT_EQ(media_.texts.size(), 4u);
}

TEST_F(StaffRollTest, ARollCreatedLateStillEndsAtTheSameMusicTime) {
  CStaffRoll roll(media_, view_, 3000);  // the music is 2 s past the roll's start
  ASSERT_TRUE(load(roll, simple_roll()));
  // Times inside the roll count from its creation, so the end is 11000 - 3000 = 8000. The first
  // start would be 1000 - 3000 = -2000 and is raised to 0.
  EXPECT_DOUBLE_EQ(roll.end_time(), 8000);
  EXPECT_DOUBLE_EQ(roll.pending_lines()[0].start, 0);
  // Frame still takes the music's own time: 10999 - 3000 = 7999 is just short of the end.
  EXPECT_FALSE(roll.Frame(10999));
  EXPECT_TRUE(roll.Frame(11000));
}

TEST_F(StaffRollTest, ARollWithoutAUsableEndMarkEndsAfterItsLength) {
  struct case_t {
    const char* what;
    std::string bytes;
    size_t time_errors;
  };
  const case_t cases[] = {
      {"no end mark", record(kStaffStart, 500) + record(kStaffLength, 4000) + record(10, 0, 'C', "a"), 0},
      {"a second end mark past the total",
       record(kStaffStart, 500) + record(kStaffLength, 4000) + record(10, 0, 'C', "a") +
           record(kStaffEndMark, 10) + record(11, 0, 'C', "after the mark") + record(kStaffEndMark, 0),
       1},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    CStaffRoll roll(media_, view_, 0);
    // The log is kept over both cases, so the errors of one case are counted as a difference.
    const size_t before = log_.count("font time error(");
    ASSERT_TRUE(load(roll, c.bytes));
    EXPECT_EQ(log_.count("font time error(") - before, c.time_errors);
    EXPECT_DOUBLE_EQ(roll.end_time(), 4500);
    EXPECT_FALSE(roll.Frame(4499));
    EXPECT_TRUE(roll.Frame(4500));
  }
  // The first end mark closes the total at 60 + 10 = 70 pixels. The line after it, 48 pixels high,
  // brings the position to 118, past that total.
  EXPECT_EQ(log_.count("font time error(118 - 70)"), 1u);
}

TEST_F(StaffRollTest, PicturesScrollOrFadeInPlace) {
  // Pictures add no height: the space and the end mark make 200 pixels over 2000 ms, 10 ms a
  // pixel. Kind 55 is unknown and costs a log line, while loading goes on.
  const std::string bytes =
      record(kStaffLength, 2000) + record(kStaffScrollCentre, 0, 'C', "logo") +
      record(kStaffScrollLeft, 0, 'C', "left") + record(kStaffScrollRight, 0, 'C', "right") +
      record(kStaffScrollCentre, 0, 'C', "missing one") + record(kStaffFixedCentre, 400, 'C', "still") +
      record(kStaffFixedLeft, 0, 'C', "edge") + record(kStaffFixedRight, 0, 'C', "other edge") +
      record(kStaffSpace, 100) + record(kStaffFixedEnd, 200, 'C', "still") + record(55, 0) +
      record(kStaffEndMark, 100);
  CStaffRoll roll(media_, view_, 0);
  ASSERT_TRUE(load(roll, bytes));
  EXPECT_EQ(log_.count("staffroll visual load error(missing one)"), 1u);
  EXPECT_EQ(log_.count("EndingData Error!"), 1u);
  const auto& v = roll.pending_visuals();
  ASSERT_EQ(v.size(), 6u);
  // For a width of 100 the centre is (1280 - 100) / 2 = 590. Scrolling pictures keep 10 pixels
  // from the edge, giving 10 and 1170, while fixed ones touch it, giving 0 and 1180.
  const int32_t xs[] = {590, 10, 1170, 590, 0, 1180};
  for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i].x, xs[i]) << i;
  // The fixed picture ends where its end record stands (100 of 200 pixels).
  EXPECT_DOUBLE_EQ(v[3].end, 1000);
  // The fade-in is the value of the fixed record, the fade-out the value of its end record.
  EXPECT_DOUBLE_EQ(v[3].fade_in, 400);
  EXPECT_DOUBLE_EQ(v[3].fade_out, 200);
  // Without an end record a fixed picture keeps the last scrolling one's end.
  EXPECT_DOUBLE_EQ(v[4].end, v[2].end);
  EXPECT_DOUBLE_EQ(v[4].fade_out, 0);

  // Draws one frame at t and returns the alpha, the colour's top byte. A result of -1 means the
  // picture was not drawn, which is not the same as drawn with alpha 0.
  auto still_alpha = [&](uint32_t t) -> int {
    media_.clear();
    roll.Frame(t);
    for (const drawn_picture_t& p : media_.pictures)
      if (p.path == "bmp\\still") return static_cast<int>(p.colour >> 24);
    return -1;
  };
  EXPECT_EQ(still_alpha(0), 0);
  // 200 of the 400 ms fade-in is one half, and half of 255 rounds up to 128. At 900 the picture is
  // likewise halfway through its 200 ms fade-out.
  EXPECT_EQ(still_alpha(200), 128);
  EXPECT_EQ(still_alpha(600), 255);
  EXPECT_EQ(still_alpha(900), 128);
  // Pictures leave from the front only: behind a longer one it stays, unseen.
  EXPECT_EQ(still_alpha(1000), 0);
  // Fixed pictures sit at the top inset by a pixel and use an inner source;
  // scrolling ones start below the screen and take the whole picture.
  media_.clear();
  CStaffRoll again(media_, view_, 0);
  ASSERT_TRUE(load(again, bytes));
  again.Frame(0);
  ASSERT_GE(media_.pictures.size(), 4u);
  EXPECT_TRUE(media_.pictures[0].whole);
  EXPECT_FLOAT_EQ(media_.pictures[0].destination[1], 720);
  EXPECT_FLOAT_EQ(media_.pictures[0].destination[3], 770);
  const drawn_picture_t& still = media_.pictures[3];
  EXPECT_FALSE(still.whole);
  // From x 590 and a size of 100 by 50, one pixel off each side gives 591, 1, 689 and 49.
  EXPECT_FLOAT_EQ(still.destination[0], 591);
  EXPECT_FLOAT_EQ(still.destination[1], 1);
  EXPECT_FLOAT_EQ(still.destination[2], 689);
  EXPECT_FLOAT_EQ(still.destination[3], 49);
}

// The process, with the roll file in a mounted archive and the clock, keys
// and media of the test.
uint32_t g_music = 0;
bool g_fast = false, g_skip = false;
int g_captures = 0;
// Does not own the media. The unique_ptr returned by make_media does, so this pointer is good only
// as long as that object lives.
recording_media_t* g_media = nullptr;

class StaffProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::registry_reset();
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    SetArchiveBaseFolder(nullptr);
    g_music = 0;
    g_fast = g_skip = false;
    g_captures = 0;
    StaffProcessHooks.music_time = [] { return g_music; };
    StaffProcessHooks.fast_key = [] { return g_fast; };
    StaffProcessHooks.skip_key = [] { return g_skip; };
    StaffProcessHooks.capture_background = [] { ++g_captures; };
    StaffProcessHooks.make_media = []() -> std::unique_ptr<staff_roll_media_t> {
      auto media = std::make_unique<recording_media_t>();
      g_media = media.get();
      return media;
    };
    StaffProcessHooks.view = [] { return staff_view_t{}; };
    test_support::pak_writer_t pak;
    pak.add_file("data\\ending.dat", simple_roll());
    const auto file = home_.path() / "rolls.pak";
    ASSERT_TRUE(test_support::write_bytes(file.string(), pak.build()));
    ASSERT_TRUE(OpenPakArchive(platform::game_path_from_os(file.string()).c_str(), nullptr));
  }
  void TearDown() override {
    // Processes go first, while the hooks and the archive they began with are still in place. The
    // hooks are global and are then reset to keep them out of later tests.
    CProcess::PopAll();
    StaffProcessHooks = staff_process_hooks_t{};
    UnmountPakArchives();
    CloseArchiveEvents();
    platform::registry_reset();
  }
  static DWORD staff_skip() {
    DWORD value = 0, size = 0;
    // An absent value gives 0xDEAD, so it cannot be confused with a stored 0 or 1.
    return ReadRegistryValue(HKEY_CURRENT_USER, "main", "StaffSkip", &value, 0, &size) ? value : 0xDEADu;
  }
  // Frames of a step until the process has gone; the seconds it took.
  static double run_until_gone(double step, double limit = 60) {
    double elapsed = 0;
    // The limit ends the loop if the process does not go. Draw comes before Update because Draw
    // notices the end of the roll, and the pointer is fetched anew each pass because Update may
    // remove the process.
    while (CProcess::Find("Staffroll") && elapsed < limit) {
      CStaffProcess* p = CurrentStaffProcess();
      p->Draw();
      p->Update(step);
      elapsed += step;
    }
    return elapsed;
  }
  scoped_home_t home_;
  log_lines_t log_;
};

TEST_F(StaffProcessTest, TheFirstRollCannotBeSkippedTheNextCan) {
  EXPECT_EQ(staff_skip(), 0xDEADu);
  ASSERT_TRUE(BeginStaffroll("ending", true));
  CStaffProcess* process = CurrentStaffProcess();
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(CProcess::Top(), process);
  // The permission reflects the registry as it was before this roll, and beginning the roll stores
  // 1. So this one refuses the keys and the next accepts them.
  EXPECT_FALSE(process->skip_allowed);
  EXPECT_EQ(staff_skip(), 1u);
  g_skip = g_fast = true;
  process->Draw();
  process->Update(1.0);
  EXPECT_EQ(process->fade_time, CStaffProcess::kNotStarted);
  // Not sped up either. Without music the frame carries the roll on by its
  // own second; with music playing the roll follows the music.
  EXPECT_DOUBLE_EQ(process->rolls[0]->extra_time, 1000.0);
  g_music = 1;
  process->Update(1.0);
  EXPECT_DOUBLE_EQ(process->rolls[0]->extra_time, 1001.0);
  g_music = 0;
  ASSERT_EQ(g_media->backgrounds.size(), 1u);
  EXPECT_EQ(g_media->backgrounds[0], 0xFF000000u);
  CProcess::PopAll();

  ASSERT_TRUE(BeginStaffroll("ending", false));
  process = CurrentStaffProcess();
  EXPECT_TRUE(process->skip_allowed);
  process->Update(0.01);
  // Without the key 0.01 s would add 10, so the roll runs at ten times its usual pace.
  EXPECT_DOUBLE_EQ(process->rolls[0]->extra_time, 100.0);  // Ctrl: ten thousand times
  EXPECT_DOUBLE_EQ(process->fade_time, 0.1);               // fading ten times as fast
  // The fade lasts 4 s and 0.1 of it is done. The other 3.9 go at 0.1 a step, which is 39 steps of
  // 0.01 s, and the tolerance allows for one step.
  EXPECT_NEAR(run_until_gone(0.01), 0.39, 0.011);
  EXPECT_EQ(g_captures, 1);
  EXPECT_EQ(CurrentStaffProcess(), nullptr);
}

TEST_F(StaffProcessTest, TheRollFadesOutOnceItHasEnded) {
  // Skipping is permitted here but no key is down, so the fade has to come from the roll's own
  // end.
  WriteRegistryDword(1, "main", "StaffSkip");
  ASSERT_TRUE(BeginStaffroll("ending", false));
  CStaffProcess* process = CurrentStaffProcess();
  g_music = 5000;
  process->Draw();
  process->Update(1.0);
  EXPECT_FALSE(process->done);
  EXPECT_EQ(process->fade_time, CStaffProcess::kNotStarted);
  g_music = 11000;
  process->Draw();
  EXPECT_TRUE(process->done);
  process->Update(1.0);
  EXPECT_DOUBLE_EQ(process->fade_time, 1.0);
  g_media->clear();
  process->Draw();
  ASSERT_EQ(g_media->veils.size(), 1u);
  // One second of four gives 255 / 4 = 63.75, cut to 63. The shift binds tighter than the or, so
  // the alpha lands in the top byte over white.
  EXPECT_EQ(g_media->veils[0], 63u << 24 | 0xFFFFFFu);
  EXPECT_GE(run_until_gone(0.5), 2.5);
  EXPECT_EQ(g_captures, 1);
}

TEST_F(StaffProcessTest, ARollThatDoesNotLoadFadesOutAtOnce) {
  // False reports the failed load, yet the process stays without a roll, so the screen still fades
  // and the process ends in the normal way.
  EXPECT_FALSE(BeginStaffroll("absent", false));
  EXPECT_EQ(log_.count("staffroll begin error(new CStaffRoll)"), 1u);
  ASSERT_NE(CurrentStaffProcess(), nullptr);
  EXPECT_TRUE(CurrentStaffProcess()->rolls.empty());
  EXPECT_NEAR(run_until_gone(0.25), 4.0, 0.26);
  EXPECT_EQ(g_captures, 1);
}

TEST_F(StaffProcessTest, ScriptsStartTheRollThroughItsRow) {
  register_staff_roll();
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  OpenScriptBindings(lua);
  ASSERT_EQ(luaL_dostring(lua, "return _BeginStaffroll('ending', true), _BeginStaffroll('absent', false)"),
            0);
  EXPECT_TRUE(lua_toboolean(lua, -2));
  EXPECT_FALSE(lua_toboolean(lua, -1));
  lua_close(lua);
  EXPECT_EQ(CurrentStaffProcess()->rolls.size(), 0u);  // the second, whose file is absent
  // The failed begin does not remove the first process, so two remain until TearDown pops them.
  EXPECT_EQ(CProcess::Count(), 2u);
}

}  // namespace
