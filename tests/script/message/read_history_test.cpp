/*
 * Checks the two history files: one keeps a bit for each message read, the other the values chosen
 * at numbered choice points. The fixture points both at a temporary folder, so the marking and
 * recording calls work on real files. The tests compare the tables in memory with the bytes on
 * disk, and feed damaged bytes straight to the parsers. Read flags reach the disk through a
 * separate save call, while a choice is written by the call that records it.
 */
#include "script/message/read_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../scenario_fixture.h"
#include "support/scoped_home.h"

namespace read_history_test {

using namespace scenario_test;

class ReadHistoryTest : public ScenarioFixture {
 protected:
  void SetUp() override {
    ScenarioFixture::SetUp();
    reads_ = (home_.path() / "save900.dat").wstring();
    choices_ = (home_.path() / "save901.dat").wstring();
    SetHistoryPaths(reads_.c_str(), choices_.c_str());
  }
  // A missing file reads as an empty vector, the same as an empty file.
  std::vector<uint8_t> file(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Opening for output cuts off any old content, and the stream closes on return, so the next call
  // sees the whole file.
  void write(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  scoped_home_t home_;
  std::wstring reads_;
  std::wstring choices_;
};

TEST_F(ReadHistoryTest, MarkingAMessageSetsItsBitAndSavesOnce) {
  EXPECT_TRUE(MarkMessageRead("script\\Story.scb", 9));
  ASSERT_EQ(ReadFlagsTable().size(), 1u);
  EXPECT_EQ(ReadFlagsTable()[0].script, "Story");
  // Message 9 is bit 9 % 8 = 1 of byte 9 / 8 = 1, which gives the value 2 in the second byte.
  EXPECT_EQ(ReadFlagsTable()[0].bits, (std::vector<uint8_t>{0, 2}));
  EXPECT_TRUE(SaveReadFlagsIfNew());
  // The layout is a 32-bit count of scripts, low byte first, then the name with its zero, the
  // 32-bit length of the bits (2) and the bits themselves.
  const std::vector<uint8_t> expected = {1, 0, 0, 0, 'S', 't', 'o', 'r', 'y', 0, 2, 0, 0, 0, 0, 2};
  EXPECT_EQ(file(reads_), expected);

  // Read before (the name compared without case): not new, nothing written.
  EXPECT_FALSE(MarkMessageRead("STORY", 9));
  EXPECT_FALSE(SaveReadFlagsIfNew());
  // A fresh run loads the file on first use.
  ForgetHistories();
  EXPECT_FALSE(MarkMessageRead("story", 9));
  // Message 10 shares its byte with 9, so this shows that single bits are tested.
  EXPECT_TRUE(MarkMessageRead("story", 10));
}

TEST_F(ReadHistoryTest, UnreadTextStopsSkippingUnlessAllowed) {
  Scenario().skip_request = true;
  MarkMessageRead("a", 1);
  EXPECT_FALSE(Scenario().skip_request);
  AppSettings.MsgSkipUnseen = 1;
  Scenario().skip_request = true;
  // Message 1 is read by now; an unread one is needed to reach the setting.
  MarkMessageRead("a", 2);
  EXPECT_TRUE(Scenario().skip_request);
}

TEST_F(ReadHistoryTest, NumbersOutOfRangeAreRefused) {
  EXPECT_FALSE(MarkMessageRead("a", -1));
  // The limit is exclusive: kMaxHistoryIndex itself is already refused.
  EXPECT_FALSE(MarkMessageRead("a", kMaxHistoryIndex));
  EXPECT_TRUE(ReadFlagsTable().empty());
  EXPECT_NE(log.find("out of range"), std::string::npos);
  EXPECT_FALSE(RecordChoice("a", kMaxHistoryIndex, 1));
  EXPECT_FALSE(RecordChoice("a", -1, 1));
}

TEST_F(ReadHistoryTest, ChoicesAreRecordedOnceAndWrittenAtOnce) {
  EXPECT_TRUE(RecordChoice("dir/Route.scb", 2, 7));
  // A repeated choice still returns true, unlike a repeated read mark, but adds no second value.
  EXPECT_TRUE(RecordChoice("route", 2, 7));
  EXPECT_TRUE(RecordChoice("route", 0, 3));
  ASSERT_EQ(ChoiceHistoryTable().size(), 1u);
  const auto& points = ChoiceHistoryTable()[0].points;
  // Points are indexed by number, so point 2 makes three places and the unused point 1 stays
  // empty.
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0], std::vector<uint32_t>{3});
  EXPECT_TRUE(points[1].empty());
  EXPECT_EQ(points[2], std::vector<uint32_t>{7});
  std::vector<choice_history_entry_t> reread;
  const std::vector<uint8_t> bytes = file(choices_);
  ASSERT_TRUE(ParseChoiceHistory(bytes.data(), bytes.size(), reread));
  EXPECT_EQ(reread[0].points, points);
}

TEST_F(ReadHistoryTest, DamagedFilesAreRefused) {
  struct row_t {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const row_t reads[] = {
      {"count beyond the file", {0xff, 0xff, 0xff, 0x7f, 'a', 0, 0, 0, 0, 0}},
      {"name without its end", {1, 0, 0, 0, 'a', 'b'}},
      {"size beyond the file", {1, 0, 0, 0, 'a', 0, 9, 0, 0, 0, 1}},
      {"short count", {1, 0}},
  };
  for (const row_t& row : reads) {
    SCOPED_TRACE(row.name);
    std::vector<read_flags_entry_t> out;
    EXPECT_FALSE(ParseReadFlags(row.bytes.data(), row.bytes.size(), out));
    // The first row holds one complete entry before its data ends, and even that must not be left
    // in the output.
    EXPECT_TRUE(out.empty());
  }
  const row_t choice_rows[] = {
      {"points beyond the file", {1, 0, 0, 0, 'a', 0, 0xff, 0xff, 0xff, 0xff}},
      {"values beyond the file", {1, 0, 0, 0, 'a', 0, 1, 0, 0, 0, 0xff, 0xff, 0, 0, 1, 0, 0, 0}},
  };
  for (const row_t& row : choice_rows) {
    SCOPED_TRACE(row.name);
    std::vector<choice_history_entry_t> out;
    EXPECT_FALSE(ParseChoiceHistory(row.bytes.data(), row.bytes.size(), out));
    EXPECT_TRUE(out.empty());
  }
  // An empty file is an empty table.
  std::vector<read_flags_entry_t> out;
  EXPECT_TRUE(ParseReadFlags(nullptr, 0, out));

  // A damaged file on disk stops the marking; nothing is overwritten.
  write(reads_, reads[0].bytes);
  // The parsers above filled local tables, so this call is the first to load the file. False here
  // means the history could not be used, not that the message was read before.
  EXPECT_FALSE(MarkMessageRead("a", 1));
  EXPECT_EQ(file(reads_), reads[0].bytes);
}

}  // namespace
