/*
 * Drives the Windows registry calls against a settings file in a temporary home folder and checks
 * what they return, what text lands in the file and what is logged. The store works from memory:
 * the file is read at the first use after registry_reset() and rewritten when a value changes. A
 * test that must prove something reached the disk therefore resets and opens the key again, or
 * reads the file itself. The fixture gives each test a store not yet loaded and an empty log, so a
 * test can put its own file in place before the first call.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/scoped_home.h"
#include "platform/base/registry.h"

namespace registry_store_test {

// Global because the log hook is a plain function pointer, which cannot carry a reference to the
// fixture.
std::vector<std::string> g_logged;
void capture_log(const char* line) { g_logged.emplace_back(line); }

constexpr char kMain[] = "Software\\KestimarWorks\\ostrawen_9_trial\\main";

// Takes the size explicitly because the test data holds zero bytes, at which a string built from
// the bare literal would stop.
std::string bytes_of(const void* data, size_t size) {
  return std::string(static_cast<const char*>(data), size);
}

class RegistryStoreTest : public ::testing::Test {
 protected:
  // home_ is a member and so already exists here; resetting now makes the first registry call load
  // from that home and not reuse what an earlier test left in memory.
  void SetUp() override {
    platform::registry_reset();
    g_logged.clear();
    platform::set_registry_log(&capture_log);
  }
  // Runs before home_ is destroyed, so the store is dropped while its folder still exists.
  void TearDown() override {
    platform::registry_reset();
    platform::set_registry_log(nullptr);
  }

  std::filesystem::path file() const { return home_.path() / ".config" / "KestimarWorks" / "settings.reg"; }

  // Returns an open handle that the caller closes. A failure is recorded as a test failure and
  // gives null.
  HKEY create(const char* path = kMain, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }
  // Turns any failure into null, so tests can check that a key is absent with one comparison.
  HKEY open(const char* path = kMain, REGSAM access = KEY_READ) {
    HKEY key = nullptr;
    LONG result = RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, access, &key);
    return result == ERROR_SUCCESS ? key : nullptr;
  }
  // Passes the exact size of data, so a string's closing zero is stored only if the caller
  // included it. A failed assertion leaves this helper but not the calling test.
  void set(HKEY key, const char* name, DWORD type, const std::string& data) {
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
  }
  // The stored type and bytes, or false when absent.
  bool get(HKEY key, const char* name, DWORD* type, std::string* data) {
    // Asks twice, as callers of this interface do: first without a buffer to learn the size, then
    // with one of that size. An empty value passes both steps with size 0.
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS) return false;
    data->assign(size, '\0');
    // A separate variable, because the call overwrites it; comparing it with size shows that both
    // calls report the same length.
    DWORD got = size;
    if (RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(data->data()), &got) !=
        ERROR_SUCCESS)
      return false;
    EXPECT_EQ(got, size);
    return true;
  }

  scoped_home_t home_;
};

TEST_F(RegistryStoreTest, FreshAccountHasNoKeysAndNoFile) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kMain, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  // The failed open leaves the caller's handle as it was.
  EXPECT_EQ(key, nullptr);
  DWORD size = 0;
  // A predefined root works as a handle without being opened first.
  EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "x", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(file()));
  EXPECT_TRUE(g_logged.empty());
}

TEST_F(RegistryStoreTest, EveryTypeSizeAndNameSurvivesTheFile) {
  // The store must keep the type and the bytes apart and not repair either: a REG_DWORD may have 2
  // or 8 bytes, a string may lack its closing zero or hold one inside, and the type may be an
  // unknown number. Names may be empty, which is the key's default value, or contain quotes,
  // brackets and double-byte characters whose second byte equals a backslash.
  struct {
    const char* name;
    DWORD type;
    std::string data;
  } values[] = {
      {"TextSpeed", REG_DWORD, bytes_of("\x08\0\0\0", 4)},
      {"LongDword", REG_DWORD, bytes_of("\1\2\3\4\5\6\7\x08", 8)},
      {"ShortDword", REG_DWORD, bytes_of("\x05\0", 2)},
      {"WndColorHSV", REG_BINARY, bytes_of("\0\0\0\0\0\0\0\0\xff\0\0\0\x99\0\0\0", 16)},
      {"Empty", REG_BINARY, std::string()},
      {"Text", REG_SZ, bytes_of("\x83\x65\x83\x4c\x83\x58\x83\x67 \"q\" \\b\0", 16)},
      {"Unterminated", REG_SZ, "abc"},
      {"InnerZero", REG_SZ, bytes_of("a\0b\0", 4)},
      {"Broken932", REG_SZ, bytes_of("\x81\x20\xfd\x80\n\0", 6)},
      {"List", REG_MULTI_SZ, bytes_of("one\0two\0\0", 9)},
      {"Big", REG_QWORD, bytes_of("\x88\x77\x66\x55\x44\x33\x22\x11", 8)},
      {"OddType", 0x1234, "xyz"},
      {"", REG_SZ, bytes_of("default\0", 8)},
      {"\x83\x5c\x83\x74\x83\x67 \"name\" \\ [x] \xfd", REG_DWORD, bytes_of("\1\0\0\0", 4)},
  };
  HKEY key = create();
  for (const auto& v : values) set(key, v.name, v.type, v.data);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  platform::registry_reset();  // read the file again
  key = open();
  ASSERT_NE(key, nullptr);
  for (const auto& v : values) {
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(get(key, v.name, &type, &data)) << v.name;
    EXPECT_EQ(type, v.type) << v.name;
    EXPECT_EQ(data, v.data) << v.name;
  }
  RegCloseKey(key);
  // An empty log shows that the store reads its own output without finding a problem in it.
  EXPECT_TRUE(g_logged.empty());

  // Human-readable where the value allows it.
  std::string text = scoped_home_t::read_file(file());
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\KestimarWorks\\ostrawen_9_trial\\main]\n"),
            std::string::npos);
  // The four bytes are the number in little-endian order, so 08 00 00 00 is written as 00000008.
  EXPECT_NE(text.find("\"TextSpeed\"=dword:00000008\n"), std::string::npos);
  // Eight bytes do not fit the dword form, so the value falls back to a byte list with its type
  // number, 4 for REG_DWORD.
  EXPECT_NE(text.find("\"LongDword\"=hex(4):01,02,03,04,05,06,07,08\n"), std::string::npos);
  // Quotes and backslashes are escaped, and the closing zero is implied by the quoted form.
  EXPECT_NE(text.find("\"Text\"=\"テキスト \\\"q\\\" \\\\b\"\n"), std::string::npos);
  EXPECT_NE(text.find("\"Big\"=qword:1122334455667788\n"), std::string::npos);
  EXPECT_NE(text.find("@=\"default\"\n"), std::string::npos);
  EXPECT_NE(text.find("\"Empty\"=hex:\n"), std::string::npos);
}

TEST_F(RegistryStoreTest, QueryFollowsTheBufferProtocol) {
  HKEY key = create();
  set(key, "Rect", REG_BINARY, "0123456789abcdef");
  // Without a buffer the call succeeds and reports type and size, which is how a caller learns how
  // much to allocate.
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Rect", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, 16u);
  char buffer[32] = {};
  // Too small a buffer on purpose: the call fails but sets size to the 16 bytes needed, so a
  // caller can retry. The size must be set again before each call because it is both input and
  // output.
  size = 8;
  EXPECT_EQ(RegQueryValueExA(key, "Rect", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 16u);
  size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExA(key, "Rect", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(std::string(buffer, 16), "0123456789abcdef");
  // A buffer without a size is refused, as the call could not know how much fits.
  EXPECT_EQ(RegQueryValueExA(key, "Rect", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(RegistryStoreTest, NamesCompareWithoutLetterCase) {
  HKEY key = create("Software\\KestimarWorks\\ostrawen_9_trial\\Main");
  set(key, "TextSpeed", REG_DWORD, bytes_of("\x03\0\0\0", 4));
  set(key, "TEXTSPEED", REG_DWORD, bytes_of("\x04\0\0\0", 4));
  RegCloseKey(key);
  // Key names ignore case at each level of the path, so this opens the key created as Main.
  key = open("SOFTWARE\\kestimarworks\\OSTRAWEN_9_TRIAL\\main");
  ASSERT_NE(key, nullptr);
  DWORD type;
  std::string data;
  ASSERT_TRUE(get(key, "textspeed", &type, &data));
  // The second write used another spelling but replaced the first value, so 4 is read and not 3.
  EXPECT_EQ(data, bytes_of("\x04\0\0\0", 4));
  RegCloseKey(key);
  // The name keeps the case it was first written with.
  EXPECT_NE(scoped_home_t::read_file(file()).find("\"TextSpeed\"=dword:00000004"), std::string::npos);
  // Double-byte letters are not folded: their second byte is no letter.
  key = create();
  set(key, "\x82\x60", REG_DWORD, bytes_of("\1\0\0\0", 4));
  EXPECT_FALSE(get(key, "\x82\x80", &type, &data));
  RegCloseKey(key);
}

TEST_F(RegistryStoreTest, AccessRightsAndHandles) {
  create();
  HKEY reader = open(kMain, KEY_READ);
  ASSERT_NE(reader, nullptr);
  BYTE one[4] = {1, 0, 0, 0};
  EXPECT_EQ(RegSetValueExA(reader, "x", 0, REG_DWORD, one, 4), ERROR_ACCESS_DENIED);
  // No value x exists yet, and still the answer is access denied and not file not found: the
  // handle's rights are checked before the lookup.
  EXPECT_EQ(RegDeleteValueA(reader, "x"), ERROR_ACCESS_DENIED);
  HKEY writer = open(kMain, KEY_WRITE);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(RegSetValueExA(writer, "x", 0, REG_DWORD, one, 4), ERROR_SUCCESS);
  DWORD size = 0;
  // KEY_WRITE does not include reading, even of the value this handle has just written.
  EXPECT_EQ(RegQueryValueExA(writer, "x", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  // Handles to one key share its contents, so the reader sees at once what the writer stored.
  EXPECT_EQ(RegQueryValueExA(reader, "x", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  // A key opened for reading cannot make subkeys.
  HKEY sub = nullptr;
  // The rights of the parent handle decide, whatever access is requested for the new key.
  EXPECT_EQ(RegCreateKeyExA(reader, "sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_ACCESS_DENIED);

  EXPECT_EQ(RegCloseKey(reader), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(reader), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExA(reader, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  // The freed slot serves a new key; the old handle stays dead.
  HKEY again = open();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, reader);
  EXPECT_EQ(RegQueryValueExA(reader, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  // A number that was never handed out must be turned down like a closed handle, without being
  // used as a pointer.
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x12345))), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
  // Closing a predefined root succeeds.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  RegCloseKey(again);
  RegCloseKey(writer);
}

TEST_F(RegistryStoreTest, CreateReportsWhetherTheKeyWasThere) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, kMain, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
      ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(key);
  ASSERT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, kMain, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
      ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  // Every key above was made too, and a subkey opens from an open key.
  HKEY product = open("Software\\KestimarWorks\\ostrawen_9_trial");
  ASSERT_NE(product, nullptr);
  HKEY main = nullptr;
  EXPECT_EQ(RegOpenKeyExA(product, "main", 0, KEY_READ, &main), ERROR_SUCCESS);
  HKEY same = nullptr;
  // A null subkey name opens the same key once more, with a handle of its own that has to be
  // closed separately.
  EXPECT_EQ(RegOpenKeyExA(main, nullptr, 0, KEY_READ, &same), ERROR_SUCCESS);
  EXPECT_NE(same, main);
  for (HKEY k : {key, product, main, same}) RegCloseKey(k);
}

TEST_F(RegistryStoreTest, BadPathsAndOtherRoots) {
  HKEY key = nullptr;
  // A path with a leading backslash, or with an empty name between two backslashes as below, is
  // refused and not tidied up.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
  EXPECT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, "a\\\\b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
      ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  // The local machine root behaves as empty and read-only: opening a key under it finds nothing,
  // and creating one is denied.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_ACCESS_DENIED);
  // The second byte of a double-byte character is no separator.
  HKEY dbcs = create("Software\\\x83\x5c");
  ASSERT_NE(dbcs, nullptr);
  RegCloseKey(dbcs);
  EXPECT_NE(open("Software\\\x83\x5c"), nullptr);
  // Had the byte 0x5c been taken for a separator, the path above would have created a key named by
  // the lone first byte.
  EXPECT_EQ(open("Software\\\x83"), nullptr);
}

TEST_F(RegistryStoreTest, DeletedValuesStayDeleted) {
  HKEY key = create();
  set(key, "SafetyQuit", REG_DWORD, bytes_of("\1\0\0\0", 4));
  set(key, "Keep", REG_DWORD, bytes_of("\2\0\0\0", 4));
  // Deleting ignores case as well, so the second attempt under the original spelling finds
  // nothing.
  EXPECT_EQ(RegDeleteValueA(key, "safetyquit"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "SafetyQuit"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  // Forces a new load, so the checks below see what the file says and not what memory remembers.
  platform::registry_reset();
  key = open();
  DWORD type;
  std::string data;
  EXPECT_FALSE(get(key, "SafetyQuit", &type, &data));
  EXPECT_TRUE(get(key, "Keep", &type, &data));
  RegCloseKey(key);
}

TEST_F(RegistryStoreTest, UnchangedValuesDoNotRewriteTheFile) {
  HKEY key = create();
  set(key, "Vsync", REG_DWORD, bytes_of("\1\0\0\0", 4));
  // Mark the file: a rewrite would drop the mark.
  std::string text = scoped_home_t::read_file(file()) + "; mark\n";
  // The file is already there although the key is still open: a changed value is saved by
  // RegSetValueExA itself, not by closing the key. The store in memory knows nothing of the mark
  // added here.
  scoped_home_t::write_file(file(), text);
  set(key, "vsync", REG_DWORD, bytes_of("\1\0\0\0", 4));
  EXPECT_EQ(scoped_home_t::read_file(file()), text);
  set(key, "Vsync", REG_DWORD, bytes_of("\0\0\0\0", 4));
  // A real change writes the whole file anew from memory, so a line added from outside is lost.
  EXPECT_EQ(scoped_home_t::read_file(file()).find("; mark"), std::string::npos);
  RegCloseKey(key);
}

TEST_F(RegistryStoreTest, DamagedFileKeepsWhatItCanAndIsKeptUntilAValueChanges) {
  const std::string damaged =
      "[HKEY_CURRENT_USER\\Software\\KestimarWorks\\ostrawen_9_trial\\main]\n"
      "\"Good\"=dword:00000007\n"
      "\"BadDword\"=dword:12\n"
      "\"BadHex\"=hex:0g,11\n"
      "garbage line\n"
      "\"Unclosed=dword:00000001\n"
      "[HKEY_CURRENT_USER\\Software\\KestimarWorks\\ostrawen_9_trial\\voice\n"
      "\"LostWithItsKey\"=dword:00000001\n"
      "[HKEY_LOCAL_MACHINE\\Software]\n"
      "\"ElsewhereRoot\"=dword:00000001\n"
      "[HKEY_CURRENT_USER\\Software\\KestimarWorks\\ostrawen_9_trial\\custom]\n"
      "\"KeyCustom\"=hex:01,00,00,00\n";
  scoped_home_t::write_file(file(), damaged);
  HKEY key = open();
  ASSERT_NE(key, nullptr);
  DWORD type;
  std::string data;
  ASSERT_TRUE(get(key, "Good", &type, &data));
  EXPECT_EQ(data, bytes_of("\x07\0\0\0", 4));
  for (const char* absent : {"BadDword", "BadHex", "Unclosed"}) EXPECT_FALSE(get(key, absent, &type, &data));
  RegCloseKey(key);
  key = open("Software\\KestimarWorks\\ostrawen_9_trial\\custom");
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(get(key, "KeyCustom", &type, &data));
  RegCloseKey(key);
  // A key line without its closing bracket creates no key, and the sound line after it is dropped
  // along with it.
  EXPECT_EQ(open("Software\\KestimarWorks\\ostrawen_9_trial\\voice"), nullptr);

  ASSERT_FALSE(g_logged.empty());
  EXPECT_NE(g_logged[0].find("is damaged"), std::string::npos) << g_logged[0];
  std::string all;
  for (const auto& line : g_logged) all += line + "\n";
  for (const char* line : {"line 3:", "line 4:", "line 5:", "line 6:", "line 7:", "line 9:"})
    EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;
  EXPECT_EQ(all.find("line 8:"), std::string::npos) << all;  // reported with its key line
  // Reading leaves the file alone.
  EXPECT_EQ(scoped_home_t::read_file(file()), damaged);
  EXPECT_FALSE(std::filesystem::exists(file().string() + ".damaged"));

  // The first change is the moment the damaged text would be lost, so its exact bytes are put
  // aside in a .damaged file before the repaired version is written.
  key = open(kMain, KEY_ALL_ACCESS);
  set(key, "New", REG_DWORD, bytes_of("\1\0\0\0", 4));
  RegCloseKey(key);
  EXPECT_EQ(scoped_home_t::read_file(file().string() + ".damaged"), damaged);
  std::string rewritten = scoped_home_t::read_file(file());
  // The values that could be read carry over into the new file next to the new one.
  EXPECT_NE(rewritten.find("\"Good\"=dword:00000007"), std::string::npos);
  EXPECT_NE(rewritten.find("\"New\"=dword:00000001"), std::string::npos);
  // The new file reads without a problem.
  g_logged.clear();
  platform::registry_reset();
  EXPECT_NE(open(), nullptr);
  EXPECT_TRUE(g_logged.empty());
}

TEST_F(RegistryStoreTest, BinaryGarbageReadsAsAbsent) {
  std::string garbage;
  // A fixed formula gives the same bytes on each run. As 7919 is odd, the low byte goes through
  // all 256 values, so zeros, line breaks and high bytes all occur.
  for (int i = 0; i < 5000; ++i) garbage.push_back(static_cast<char>((i * 7919 + 13) & 0xFF));
  scoped_home_t::write_file(file(), garbage);
  EXPECT_EQ(open(), nullptr);
  ASSERT_FALSE(g_logged.empty());
  // The log is capped, so a file full of nonsense cannot flood it.
  EXPECT_LE(g_logged.size(), 23u);  // the heading, 20 problems and the count of the rest
}

TEST_F(RegistryStoreTest, FailedSaveKeepsNothingAndSaysSo) {
  // Creating a key does not write the file by itself: the folder check at the end would report
  // settings.reg too.
  HKEY key = create();
  // Writes fail as on a full disk (a file size limit of 0 bytes).
  struct sigaction ignore {
  }, saved{};
  // Going over the file size limit raises SIGXFSZ, which ends the process by default. Once it is
  // ignored, the write fails with an error instead, so this must come before the limit is set.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &saved);
  rlimit limit{}, old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  // Starts from the old limits so that the hard limit stays as it is; lowering that too could not
  // be undone without privileges.
  limit = old_limit;
  limit.rlim_cur = 0;
  setrlimit(RLIMIT_FSIZE, &limit);
  BYTE one[4] = {1, 0, 0, 0};
  const LONG result = RegSetValueExA(key, "x", 0, REG_DWORD, one, 4);
  // Restored before the first check, since the limit applies to the whole process, including test
  // output that goes to a file. The signal handling comes back after it, when no write can hit the
  // limit any more.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  sigaction(SIGXFSZ, &saved, nullptr);
  EXPECT_EQ(result, ERROR_CANTWRITE);
  DWORD size = 0;
  // The value that could not be saved is taken back from memory too, so what callers read does not
  // differ from what the disk holds.
  EXPECT_EQ(RegQueryValueExA(key, "x", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  std::string all;
  for (const auto& line : g_logged) all += line + "\n";
  EXPECT_NE(all.find("cannot be written"), std::string::npos) << all;
  // No temporary file is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(file().parent_path()))
    ADD_FAILURE() << entry.path();
}

// What cannot be read is never replaced: the values work for this run only
// and the thing found at the settings path stays as it was.
TEST_F(RegistryStoreTest, UnreadableSettingsAreLeftUntouchedAndNotSaved) {
  struct case_t {
    const char* what;
    // Puts the obstacle at the settings path; logged is a piece of text that the message about it
    // must contain.
    void (*make)(const std::filesystem::path& file);
    const char* logged;
  };
  const case_t cases[] = {
      {"a folder", [](const std::filesystem::path& f) { std::filesystem::create_directories(f); },
       "not a settings file"},
      {"a link loop",
       [](const std::filesystem::path& f) {
         std::filesystem::create_directories(f.parent_path());
         // The link points to its own name, so following it never ends and opening it fails.
         std::filesystem::create_symlink(f.filename(), f);
       },
       "Too many levels"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    // Removes what the previous case left. The reset after it is needed too, or the store would go
    // on with what it had already loaded.
    std::filesystem::remove_all(file().parent_path(), ignored);
    platform::registry_reset();
    g_logged.clear();
    c.make(file());
    // Looks at the entry itself without following links; following the looping one would fail.
    const auto status_before = std::filesystem::symlink_status(file()).type();
    HKEY key = create();
    set(key, "x", REG_DWORD, bytes_of("\1\0\0\0", 4));
    set(key, "y", REG_DWORD, bytes_of("\2\0\0\0", 4));
    DWORD type;
    std::string data;
    EXPECT_TRUE(get(key, "x", &type, &data)) << "kept in memory for this run";
    RegCloseKey(key);
    EXPECT_EQ(std::filesystem::symlink_status(file()).type(), status_before);
    EXPECT_FALSE(std::filesystem::exists(file().string() + ".damaged"));
    std::string all;
    for (const auto& line : g_logged) all += line + "\n";
    EXPECT_NE(all.find(c.logged), std::string::npos) << all;
    size_t untouched = 0;
    // Adds 1 for each line that contains the text. Two values were set above, but the notice must
    // come once.
    for (const auto& line : g_logged) untouched += line.find("left untouched: changed") != std::string::npos;
    EXPECT_EQ(untouched, 1u) << "said once, not at every change:\n" << all;
  }
  // A file without read permission (root reads everything, so only then).
  if (geteuid() != 0) {
    std::error_code ignored;
    std::filesystem::remove_all(file().parent_path(), ignored);
    platform::registry_reset();
    // Not a valid settings line either, so a store that did read and rewrite the file would not
    // bring it back unchanged.
    scoped_home_t::write_file(file(), "\"secret\"\n");
    std::filesystem::permissions(file(), std::filesystem::perms::none);
    HKEY key = create();
    set(key, "x", REG_DWORD, bytes_of("\1\0\0\0", 4));
    RegCloseKey(key);
    // Gives the test itself the right to read the file, to compare its contents.
    std::filesystem::permissions(file(), std::filesystem::perms::owner_read);
    EXPECT_EQ(scoped_home_t::read_file(file()), "\"secret\"\n");
  }
}

TEST_F(RegistryStoreTest, AFileTooLargeIsMovedAsideBeforeTheFirstSave) {
  scoped_home_t::write_file(file(), "[HKEY_CURRENT_USER\\Software]\n");
  // One byte more than 16 MiB: 16 << 20 is 16777216, so the file has 16777217 bytes.
  std::filesystem::resize_file(file(), (16u << 20) + 1);  // sparse: costs nothing
  EXPECT_EQ(open(), nullptr) << "its values are not used";
  EXPECT_EQ(std::filesystem::file_size(file()), (16u << 20) + 1) << "reading leaves it alone";
  HKEY key = create();
  set(key, "x", REG_DWORD, bytes_of("\1\0\0\0", 4));
  RegCloseKey(key);
  const std::string damaged = file().string() + ".damaged";
  ASSERT_TRUE(std::filesystem::exists(damaged));
  // The full size shows that the file was put aside whole and not cut at the limit.
  EXPECT_EQ(std::filesystem::file_size(damaged), (16u << 20) + 1);
  // Twelve characters and a zero: the array starts zeroed, so what is read ends as a proper
  // string.
  char start[13] = {};
  std::ifstream(damaged, std::ios::binary).read(start, 12);
  EXPECT_STREQ(start, "[HKEY_CURREN");
  EXPECT_NE(scoped_home_t::read_file(file()).find("\"x\"=dword:00000001"), std::string::npos);
  std::string all;
  for (const auto& line : g_logged) all += line + "\n";
  EXPECT_NE(all.find("too large"), std::string::npos) << all;
}

TEST_F(RegistryStoreTest, ALinkIsWrittenThroughAndLeftoversOfASaveAreRemoved) {
  const std::filesystem::path real = home_.path() / "dotfiles" / "game.reg";
  scoped_home_t::write_file(real, "");
  std::filesystem::create_directories(file().parent_path());
  // A relative link is resolved from the folder it lies in, so two steps up from
  // .config/KestimarWorks lead to the home folder.
  std::filesystem::create_symlink("../../dotfiles/game.reg", file());
  // An interrupted save left its temporary files beside the real file; a
  // file of another name stays.
  scoped_home_t::write_file(real.string() + ".tmp-a1B2c3", "half");
  scoped_home_t::write_file(real.string() + ".damaged.tmp-ZZ99zz", "half");
  // This name has four characters after .tmp- where the leftovers have six, so the cleanup has to
  // match the whole pattern and not just the prefix.
  scoped_home_t::write_file(real.string() + ".tmp-keep", "mine");
  HKEY key = create();
  set(key, "x", REG_DWORD, bytes_of("\1\0\0\0", 4));
  RegCloseKey(key);
  // The new contents must replace the file the link points to. Replacing the entry at the settings
  // path would turn the link into a plain file and leave the real one outdated.
  EXPECT_TRUE(std::filesystem::is_symlink(file()));
  EXPECT_NE(scoped_home_t::read_file(real).find("\"x\"=dword:00000001"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(real.string() + ".tmp-a1B2c3"));
  EXPECT_FALSE(std::filesystem::exists(real.string() + ".damaged.tmp-ZZ99zz"));
  EXPECT_TRUE(std::filesystem::exists(real.string() + ".tmp-keep"));
  std::string all;
  for (const auto& line : g_logged) all += line + "\n";
  EXPECT_NE(all.find("interrupted save"), std::string::npos) << all;

  // A dangling link makes the file it names.
  std::filesystem::remove(real);
  platform::registry_reset();
  key = create();
  set(key, "y", REG_DWORD, bytes_of("\2\0\0\0", 4));
  RegCloseKey(key);
  EXPECT_TRUE(std::filesystem::is_symlink(file()));
  EXPECT_NE(scoped_home_t::read_file(real).find("\"y\"=dword:00000002"), std::string::npos);
}

TEST_F(RegistryStoreTest, ConfigFolderComesFromTheEnvironmentAtLoad) {
  std::filesystem::path config = home_.path() / "xdg";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // The folder is worked out when the store loads, so the new environment takes effect only after
  // a reset.
  platform::registry_reset();
  EXPECT_EQ(platform::registry_file_path(), (config / "KestimarWorks" / "settings.reg").string());
  HKEY key = create();
  set(key, "x", REG_DWORD, bytes_of("\1\0\0\0", 4));
  RegCloseKey(key);
  EXPECT_TRUE(std::filesystem::exists(config / "KestimarWorks" / "settings.reg"));
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST(RegistryTextTest, NormalFormIsStable) {
  // Accepted spellings that differ from what the store writes: a byte order mark, a lower-case
  // root, Windows line ends, spaces around the equals sign, and bytes escaped in key names and
  // strings. The last one has a key without values and a value without data.
  const char* inputs[] = {
      "",
      "[HKEY_CURRENT_USER]\n@=dword:00000001\n",
      "\xEF\xBB\xBF[hkey_current_user\\A\\b]\r\n  \"v\" = hex(2):41,00 \r\n",
      "[HKEY_CURRENT_USER\\%ff%25x]\n\"\\xfd\\x81\"=\"\\x82\"\n",
      "[HKEY_CURRENT_USER\\a]\n[HKEY_CURRENT_USER\\a\\b]\n\"x\"=hex:\n",
  };
  for (const char* input : inputs) {
    // Starts at -1 so that a 0 afterwards proves the count was really written.
    int problems = -1;
    std::string once = platform::registry_normalize(input, &problems);
    EXPECT_EQ(problems, 0) << input;
    int again = -1;
    // Normalizing twice must change nothing more, or a file would differ after each load and save.
    EXPECT_EQ(platform::registry_normalize(once, &again), once) << input;
    EXPECT_EQ(again, 0);
  }
  int problems = 0;
  // The key path ends in a backslash, zz is no type number and \q is no known escape, which makes
  // three problems.
  platform::registry_normalize("[HKEY_CURRENT_USER\\a\\]\n\"x\"=hex(zz):00\n\"y\"=\"\\q\"\n", &problems);
  // The key line and both values: a value under a lost key is reported only
  // when it is malformed itself.
  EXPECT_EQ(problems, 3);
}

}  // namespace
