// The shared puppet table (loaded from the data folder while some figure
// holds it, empty without a file) and the pool of upper-cased names.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plib/archive.h"
#include "plib/resource_path.h"
#include "puppet/table/puppet_table.h"
#include "puppet_document.h"
#include "support/pak_mount.h"
#include "support/scoped_home.h"
#include "table_log.h"

namespace puppet_table_test {

using namespace plovik::puppet;
using puppet_document::arr;
using puppet_document::obj;

TEST(PooledUpper, EqualNamesShareOneBlockAndTrailBytesStay) {
  const name_t a = pooled_upper("walk");
  const name_t b = pooled_upper(name_t("WaLk"));
  EXPECT_EQ(a, "WALK");
  EXPECT_EQ(a.block(), b.block());
  // Already upper case: the pooled instance, not the caller's.
  const name_t mine("WALK");
  EXPECT_EQ(pooled_upper(mine).block(), a.block());
  // 0x83 0x61 is one double-byte character whose trail byte looks like 'a'.
  EXPECT_EQ(pooled_upper("\x83\x61x\x83\x61"), "\x83\x61X\x83\x61");
  EXPECT_TRUE(pooled_upper(name_t()).empty());
}

// A game folder whose data folder holds the files a test gives, mounted as
// an archive.
class SharedTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = home_.path() / "game";
    std::filesystem::create_directories(game_);
    SetArchiveBaseFolder(nullptr);
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
  }
  void TearDown() override {
    UnmountPakArchives();
    CloseArchiveEvents();
  }

  void mount(const std::vector<uint8_t>* puppet_table) {
    UnmountPakArchives();
    std::vector<std::pair<std::string, std::string>> files{{"data\\other.dat", "x"}};
    if (puppet_table)
      files.emplace_back("data\\btPuppet.dat", std::string(puppet_table->begin(), puppet_table->end()));
    ASSERT_TRUE(test_support::mount_pak(game_ / ("data" + std::to_string(++mounts_) + ".pak"), files));
  }

  scoped_home_t home_;
  std::filesystem::path game_;
  int mounts_ = 0;
};

TEST_F(SharedTableTest, LoadedWhileHeldAndAgainAfterTheLastHolderLetsGo) {
  const std::vector<uint8_t> first = obj({{"s", obj({{"ch001", obj({{".l", "head"}})}})}}).bytes();
  mount(&first);
  std::shared_ptr<puppet_table_t> held = shared_puppet_table();
  ASSERT_TRUE(held->kinds.count('S'));
  EXPECT_TRUE(held->kinds.at('S').count("CH001"));
  EXPECT_EQ(shared_puppet_table(), held) << "one table while any holder lives";

  const std::vector<uint8_t> second = obj({{"m", obj({{"ch002", obj({})}})}}).bytes();
  mount(&second);
  EXPECT_EQ(shared_puppet_table(), held) << "not read again while held";
  held.reset();
  std::shared_ptr<puppet_table_t> again = shared_puppet_table();
  EXPECT_FALSE(again->kinds.count('S'));
  EXPECT_TRUE(again->kinds.at('M').count("CH002"));
}

TEST_F(SharedTableTest, AMissingFileGivesAnEmptyTable) {
  captured_log_t log;
  mount(nullptr);
  std::shared_ptr<puppet_table_t> empty = shared_puppet_table();
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->kinds.empty());
  EXPECT_TRUE(log.with("File not found").empty()) << "the probe stays quiet";
  // Said at most once per run, however often the table is looked for.
  empty.reset();
  shared_puppet_table().reset();
  EXPECT_LE(log.with("btPuppet: no puppet table").size(), 1u);
}

}  // namespace puppet_table_test
