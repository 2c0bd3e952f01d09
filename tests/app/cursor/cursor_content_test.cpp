// The build-time cursor content: the content compiler's "cursors" family that
// turns the cursor table text into "mainCursor.dat", and the sample table and
// pictures it makes, read back the way the shell reads them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/cursor/cursor.h"
#include "platform/base/text_codec.h"
#include "support/backend/picture_files.h"
#include "support/temp_folder.h"

#ifdef MAKE_CONTENT_TOOL

namespace cursor_content_test {

// Reads a whole file unchanged. A file that cannot be opened gives an empty vector, so the
// caller's size or content check has to catch it.
std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Each test gets its own temporary folder: run writes the source there and starts the compiler,
// then the test judges the exit status, output() and leftovers().
class CursorTableToolTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.made()); }

  // Runs the tool on `text`; its exit status.
  int run(const std::string& text) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool opens it.
    std::ofstream(folder_ / "in.txt", std::ios::binary) << text;
    // The quotes keep a path with spaces in one piece for the shell.
    const std::string command = std::string("\"") + MAKE_CONTENT_TOOL + "\" cursors \"" +
                                (folder_ / "in.txt").string() + "\" \"" + output().string() +
                                "\" 2>/dev/null";
    const int status = std::system(command.c_str());
    // std::system gives a wait status, not the exit code. A tool ended by a signal yields -1 here,
    // which matches neither the 0 nor the 1 the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::path output() const { return folder_ / "mainCursor.dat"; }
  // Everything the tool left in the folder besides its source.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    // The iteration order is unspecified, so compare the result directly only with an empty list
    // or a single name.
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      if (entry.path().filename() != "in.txt") names.push_back(entry.path().filename().string());
    return names;
  }

  test_support::temp_folder_t temp_{"main-cursor"};
  // Must stay declared after temp_: members are initialised in declaration order and this one
  // reads temp_.
  const std::filesystem::path folder_ = temp_.path();
};

// Two records: a picture set whose name has a 0x5C trail byte in Shift-JIS
// and kinds listed out of order, and a system record whose name and image
// fill their fields up to the terminator.
const std::string kGoodSource =
    "# comment line\n"
    "[cursor]\n"
    "  name = 表示  # trailing comment\n"
    "image=pic-2.v\n"
    "cell = 24 40\n"
    "kind = 15  23 39  64 60000\n"
    "kind = 0   0 0    1 0\n"
    "\n"
    "kind = 3   5 7    2 250\n"
    "[cursor]\n"
    "image = *abcdefghijklmnopqrstuvwxyz1234\n"
    "name = あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまA\n"
    "cell = 1 256\n";

TEST_F(CursorTableToolTest, WritesEveryFieldAtItsOffset) {
  ASSERT_EQ(run(kGoodSource), 0);
  // The whole file is compared, so the zeros here also require zero bytes after each text and in
  // every kind the source does not list.
  std::vector<uint8_t> expected(2 * kCursorRecordSize, 0);
  // Stores v with its low byte first whatever the host's order: 60000 (0xEA60) becomes 60 EA 00
  // 00.
  auto put = [&expected](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) expected[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto put_text = [&expected](size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));
  };
  // Record 0.
  put_text(0, "\x95\x5C\x8E\xA6");  // 表示
  put_text(64, "pic-2.v");
  // The name takes bytes 0 to 63 and the image name 64 to 95, so the cell width starts at 96 and
  // the height at 100.
  put(96, 24);
  put(100, 40);
  struct kind_t {
    int kind;
    uint32_t x, y, frames, ms;
  };
  // Sixteen hot spot pairs start at 104 and sixteen frame pairs at 232 (104 + 16 * 8). Kind 15
  // checks the last slot of both: 104 + 15 * 8 = 224 and 232 + 15 * 8 = 352.
  for (const kind_t k : {kind_t{15, 23, 39, 64, 60000}, {0, 0, 0, 1, 0}, {3, 5, 7, 2, 250}}) {
    put(104 + k.kind * 8, k.x);
    put(108 + k.kind * 8, k.y);
    put(232 + k.kind * 8, k.frames);
    put(236 + k.kind * 8, k.ms);
  }
  // Record 1: 31 kana (62 bytes) and one letter leave only the terminator.
  const std::string kana =
      platform::utf8_to_cp932("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまA");
  // Checks the test's own text first, so a wrong conversion is not taken for a fault of the tool.
  ASSERT_EQ(kana.size(), 63u);
  put_text(kCursorRecordSize, kana);
  put_text(kCursorRecordSize + 64, "*abcdefghijklmnopqrstuvwxyz1234");
  put(kCursorRecordSize + 96, 1);
  put(kCursorRecordSize + 100, 256);
  EXPECT_EQ(read_bytes(output()), expected);

  // The shell reads the same fields back.
  const std::vector<uint8_t> bytes = read_bytes(output());
  const auto table = ParseCursorTable(bytes.data(), bytes.size());
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(platform::cp932_to_utf8(table[0].display_name), "表示");
  EXPECT_STREQ(table[0].image_name, "pic-2.v");
  EXPECT_EQ(table[0].hot_spot[15][0], 23);
  EXPECT_EQ(table[0].frames[3][1], 250u);
  EXPECT_EQ(table[0].frames[1][0], 0u);  // kinds not listed draw nothing
  // The star counts towards the length: 1 + 26 letters + 4 digits = 31, which with the terminator
  // fills the 32 bytes.
  EXPECT_EQ(std::strlen(table[1].image_name), 31u);
  EXPECT_EQ(table[1].cell_height, 256);
  // Catches a stray working file left beside the table after a successful run.
  EXPECT_EQ(leftovers(), std::vector<std::string>{"mainCursor.dat"});
}

TEST_F(CursorTableToolTest, RefusesDamagedSourcesAndWritesNothing) {
  // Ends before the cell line so that a case can add its own. Followed directly by ok, it leaves
  // the first record without a cell when the next record begins.
  const std::string head = "[cursor]\nname = 標準\nimage = arrow\n";
  const std::string ok = head + "cell = 32 32\n";
  struct case_t {
    const char* why;
    std::string text;
  };
  // Several cases sit one step past a value that kGoodSource proves acceptable: height 257 against
  // 256, kind 16 against 15, 65 frames against 64, 60001 ms against 60000. The 32 kana make 64
  // bytes, one too many with the terminator. 4294967396 is 2^32 + 100, so cut to 32 bits it would
  // pass as a valid 100 ms. The last case has a valid first record, which must not be written
  // alone.
  const case_t cases[] = {
      {"empty source", "# nothing\n"},
      {"field before any record", "name = x\n" + ok},
      {"unknown field", ok + "colour = 3\n"},
      {"no equals sign", ok + "kind 1 0 0 1 0\n"},
      {"misspelt record line", "[cursors]\n" + ok},
      {"missing name", "[cursor]\nimage = a\ncell = 8 8\n"},
      {"missing image", "[cursor]\nname = a\ncell = 8 8\n"},
      {"missing cell in the first of two", head + ok},
      {"name twice", ok + "name = b\n"},
      {"empty name", "[cursor]\nname =\nimage = a\ncell = 8 8\n"},
      {"name of 64 Shift-JIS bytes",
       "[cursor]\nname = " + std::string(64, 'n') + "\nimage = a\ncell = 8 8\n"},
      {"name of 32 kana",
       "[cursor]\nname = あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみ\nimage = a\ncell = "
       "8 8\n"},
      {"name Shift-JIS cannot hold", "[cursor]\nname = 한국\nimage = a\ncell = 8 8\n"},
      {"name that is not UTF-8", "[cursor]\nname = a\xFF\xFE\nimage = a\ncell = 8 8\n"},
      {"image of 32 bytes", "[cursor]\nname = a\nimage = " + std::string(32, 'i') + "\ncell = 8 8\n"},
      {"image with a folder", "[cursor]\nname = a\nimage = bmp/a\ncell = 8 8\n"},
      {"image with a space", "[cursor]\nname = a\nimage = a b\ncell = 8 8\n"},
      {"star inside an image name", "[cursor]\nname = a\nimage = a*\ncell = 8 8\n"},
      {"cell width 0", head + "cell = 0 32\n"},
      {"cell height 257", head + "cell = 32 257\n"},
      {"cell with one number", head + "cell = 32\n"},
      {"cell not a number", head + "cell = 32 x\n"},
      {"cell twice", ok + "cell = 16 16\n"},
      {"kind before cell", head + "kind = 1 0 0 1 0\ncell = 32 32\n"},
      {"kind 16", ok + "kind = 16 0 0 1 0\n"},
      {"kind -1", ok + "kind = -1 0 0 1 0\n"},
      {"kind twice", ok + "kind = 1 0 0 1 0\nkind = 1 2 2 1 0\n"},
      {"kind with four numbers", ok + "kind = 1 0 0 1\n"},
      {"kind with six numbers", ok + "kind = 1 0 0 1 0 0\n"},
      {"hot spot x at the cell width", ok + "kind = 1 32 0 1 0\n"},
      {"hot spot y negative", ok + "kind = 1 0 -1 1 0\n"},
      {"no frames", ok + "kind = 1 0 0 0 0\n"},
      {"65 frames", ok + "kind = 1 0 0 65 100\n"},
      {"animation without a duration", ok + "kind = 2 0 0 4 0\n"},
      {"negative duration", ok + "kind = 2 0 0 4 -1\n"},
      {"duration past a minute", ok + "kind = 2 0 0 4 60001\n"},
      {"number past 32 bits", ok + "kind = 2 0 0 4 4294967396\n"},
      {"damaged second record", ok + "[cursor]\nname = b\nimage = b\ncell = 8 8\nkind = 1 8 8 1 0\n"},
  };
  for (const case_t& c : cases) {
    // Clears a table that an earlier, wrongly accepted case left behind, so it cannot fail the
    // next one too. Removing a missing file is no error.
    std::filesystem::remove(output());
    // Exactly 1 is required, so a crash (-1) does not count as a refusal. EXPECT lets the
    // remaining cases run, and the text names the one that failed.
    EXPECT_EQ(run(c.text), 1) << c.why;
    EXPECT_TRUE(leftovers().empty()) << c.why;
  }
  // The same frame without the damage builds, so each case fails for its
  // own reason.
  EXPECT_EQ(run(ok + "kind = 2 0 0 4 100\n"), 0);
}

#ifdef OSTRAWEN_GAME_FOLDER

// Works on the sample content in the game folder. The settings and the cursor table are global, so
// they are reset both before and after each test to keep one test's table from reaching the next.
class SampleCursorContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppGlobals();
    ResetCursorState();
  }
  void TearDown() override {
    ResetCursorState();
    ResetAppGlobals();
  }
  static std::filesystem::path game() { return OSTRAWEN_GAME_FOLDER; }
};

TEST_F(SampleCursorContentTest, TheShellLoadsTheTableAndChoosesTheAnimatedSet) {
  const std::vector<uint8_t> bytes = read_bytes(game() / "data" / "mainCursor.dat");
  // Three whole records and no remainder; a missing file reads as empty and stops the test here.
  ASSERT_EQ(bytes.size(), 3 * kCursorRecordSize);
  ASSERT_TRUE(LoadCursorTableFromBytes(bytes.data(), bytes.size()));
  ASSERT_EQ(CursorTable.size(), 3u);
  // Loading limits the setting to the last index. With three records 2 just fits; with two it
  // would drop to 1.
  EXPECT_EQ(AppSettings.CursorImage, 2);  // the default survives the clamp
  EXPECT_EQ(ChosenCursorIndex(), 2);
  EXPECT_TRUE(CursorTableVisible());
  // Record 0 is the system cursor, listed under a Japanese name.
  EXPECT_EQ(CursorTable[0].image_name[0], '*');
  EXPECT_EQ(platform::cp932_to_utf8(CursorTable[0].display_name), "システム標準");
  // The default set animates the clickable and busy kinds.
  const cursor_record_t& chosen = *ChosenCursorRecord();
  // At least two frames, because a single frame never animates.
  EXPECT_GE(chosen.frames[2][0], 2u);
  EXPECT_GE(chosen.frames[3][0], 2u);
  for (const cursor_record_t& r : CursorTable) EXPECT_GT(std::strlen(r.display_name), 0u);
}

// Every picture record's image exists, holds exactly the record's cell grid
// and draws something under each hot spot in every frame.
TEST_F(SampleCursorContentTest, PicturesMatchTheirRecords) {
  // A sheet has one column per kind and one row per frame: with 32 by 32 cells, kind 2 frame 1
  // starts at pixel (64, 32).
  const std::vector<uint8_t> table_bytes = read_bytes(game() / "data" / "mainCursor.dat");
  const auto table = ParseCursorTable(table_bytes.data(), table_bytes.size());
  int pictures = 0;
  for (const cursor_record_t& r : table) {
    // A leading star means the system pointer, which has no picture file.
    if (r.image_name[0] == '*') continue;
    ++pictures;
    SCOPED_TRACE(r.image_name);
    const std::vector<uint8_t> file = read_bytes(game() / "bmp" / (std::string(r.image_name) + ".png"));
    ASSERT_FALSE(file.empty());
    test_support::decoded_picture_t picture;
    std::string error;
    ASSERT_TRUE(test_support::decode_picture(file.data(), file.size(), &picture, &error)) << error;
    const test_support::decoded_picture_t* box = &picture;
    // The pixel arithmetic below relies on this format: four bytes per pixel with alpha in the
    // last.
    ASSERT_EQ(box->format, D3DFMT_A8B8G8R8);

    // The width reaches the last kind that has frames, counting the gaps before it, and the height
    // the largest frame count. If only kinds 1 and 3 have frames, 2 and 5 of them, the sheet is 4
    // columns by 5 rows.
    int columns = 0;
    uint32_t rows = 0;
    for (int k = 0; k < kCursorKinds; ++k)
      if (r.frames[k][0]) {
        columns = k + 1;
        rows = std::max(rows, r.frames[k][0]);
      }
    EXPECT_EQ(box->width, static_cast<uint32_t>(r.cell_width * columns));
    EXPECT_EQ(box->height, static_cast<uint32_t>(r.cell_height) * rows);
    // The EXPECTs above report a wrong size but do not stop, and reading cells from such a sheet
    // could run past its pixels.
    if (box->width != static_cast<uint32_t>(r.cell_width * columns) ||
        box->height != static_cast<uint32_t>(r.cell_height) * rows)
      continue;

    // Rows step by pitch rather than width * 4, so padding at a row's end does not shift the
    // pixels.
    auto alpha = [box](int x, int y) { return box->bits[static_cast<size_t>(y) * box->pitch + x * 4 + 3]; };
    // A cell's pixels, for comparing frames.
    auto cell = [&](int k, int f) {
      std::vector<uint8_t> pixels;
      for (int y = 0; y < r.cell_height; ++y) {
        const uint8_t* row = box->bits.data() + static_cast<size_t>(f * r.cell_height + y) * box->pitch;
        // Takes only this cell's slice of the row, so neighbouring kinds and row padding do not
        // affect the comparison.
        pixels.insert(pixels.end(), row + k * r.cell_width * 4, row + (k + 1) * r.cell_width * 4);
      }
      return pixels;
    };
    // A gap kind has zero frames, so the inner loop skips its column.
    for (int k = 0; k < columns; ++k)
      for (uint32_t f = 0; f < r.frames[k][0]; ++f) {
        const int left = k * r.cell_width, top = static_cast<int>(f) * r.cell_height;
        uint8_t most = 0, at_hot_spot = 0;
        for (int y = 0; y < r.cell_height; ++y)
          for (int x = 0; x < r.cell_width; ++x) most = std::max(most, alpha(left + x, top + y));
        // The hot spot or a pixel next to it is solid: the click lands on
        // the tip that is drawn.
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int x = r.hot_spot[k][0] + dx, y = r.hot_spot[k][1] + dy;
            // Clipped to the cell so that a neighbouring cell's pixels cannot satisfy the check; a
            // hot spot at (0, 0) leaves four of the nine positions.
            if (x >= 0 && y >= 0 && x < r.cell_width && y < r.cell_height)
              at_hot_spot = std::max(at_hot_spot, alpha(left + x, top + y));
          }
        // Column 0 must be wholly transparent. Other cells need one fully opaque pixel somewhere,
        // while 200 near the hot spot still accepts a slightly translucent edge.
        if (k == 0) {
          EXPECT_EQ(most, 0) << "kind 0 shows no cursor, frame " << f;
        } else {
          EXPECT_EQ(most, 255) << "kind " << k << " frame " << f;
          EXPECT_GE(at_hot_spot, 200) << "kind " << k << " frame " << f;
        }
        // Only neighbouring frames must differ; an animation may return to an earlier picture,
        // such as frame 2 repeating frame 0.
        if (f > 0) {
          EXPECT_NE(cell(k, static_cast<int>(f)), cell(k, static_cast<int>(f) - 1)) << "kind " << k;
        }
      }
  }
  // Guards against a loop that checked nothing: a missing table parses to no records and would
  // otherwise pass.
  EXPECT_EQ(pictures, 2);
}

#endif  // OSTRAWEN_GAME_FOLDER

}  // namespace

#endif  // MAKE_CONTENT_TOOL
