/*
 * These tests run the update check, the update download, the stored account and the info server
 * calls against small servers on the local machine. The common fixture gives every one of its
 * tests a fresh home folder, an empty registry and cleared account globals, so a test starts with
 * no server root and sets one itself. Parser and address tests work on plain strings and need no
 * fixture. The download tests add an https server whose folder lies inside that home. Request
 * counts on the servers show which calls end before any traffic, and dialogs run without a display
 * through hooks that must be removed again.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "../../support/scoped_home.h"
#include "app/app_globals.h"
#include "app/online/info_server.h"
#include "app/online/online_account.h"
#include "app/online/screenshot_upload.h"
#include "app/online/update_check.h"
#include "app/online/update_dialog.h"
#include "app/online/update_download.h"
#include "platform/base/debug_output.h"
#include "platform/base/local_heap.h"
#include "platform/base/registry.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/headless_driver.h"
#include "platform/wininet/http_client.h"
#include "plib/compress.h"
#include "plib/module_info.h"
#include "plib/registry.h"
#include "plib/sha256.h"
#include "support/http_server.h"
#include "support/https_server.h"

namespace online_services_test {

using testing_support::http_request_t;
using testing_support::http_server_t;
using testing_support::Respond;

// An empty value deletes the entry rather than storing an empty string, so the code under test
// meets the same state as a setup where no root was ever written.
void SetRoot(const char* name, const std::string& value) {
  if (value.empty()) {
    DeleteRegistryValue(HKEY_CURRENT_USER, "main", name);
  } else {
    WriteRegistryValue(HKEY_CURRENT_USER, "main", name, REG_SZ, value.c_str(), 0);
  }
}

// Holds the state that the online code keeps outside its own objects: registry values, the account
// globals and the transport settings. Both SetUp and TearDown clear it, so neither an earlier test
// nor a failed one can influence the next.
class OnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Requests to the loopback servers must not go through a proxy that the environment of the
    // test run may name.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    home_ = std::make_unique<scoped_home_t>();
    platform::registry_reset();
    SetRoot("InfoServerRoot", "");
    SetRoot("UpdateServerRoot", "");
    DeleteRegistryValue(HKEY_CURRENT_USER, "main", "UserAccount");
    AppSettings.ConnectNetwork = 1;
    UserAccount.clear();
    AccountAttributes.clear();
    // The limits are shorter than the 10000 and 30000 that TearDown puts back, so a server that
    // does not answer cannot hold up the run for long. The empty last argument drops a certificate
    // set by a download test.
    SetUpdateTransport(1000, 1000, "");
    SetInfoServerTransport(1000, 1000, "");
  }
  void TearDown() override {
    SetRoot("InfoServerRoot", "");
    SetRoot("UpdateServerRoot", "");
    UserAccount.clear();
    AccountAttributes.clear();
    SetUpdateTransport(10000, 30000, "");
    SetInfoServerTransport(10000, 30000, "");
    home_.reset();
    platform::registry_reset();
  }

  // A file that is missing or cannot be opened reads as an empty string, with no error. The loops
  // that wait for the installer's marker file depend on this, but it also means that a missing
  // file and an empty one look the same here.
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::unique_ptr<scoped_home_t> home_;
};

// ---- the update reply ----

TEST(UpdateReplyTest, StatusDecidesWhetherAnUpdateExists) {
  // The status is the number that opens the reply, and a space, LF or CR LF may follow it. A
  // number that runs into letters is no status: "10x1" gives -1, not 10. A leading minus sign and
  // an empty reply give -1 too.
  const std::vector<std::pair<const char*, int>> cases = {
      {"101\nname=X", 101}, {"101 update", 101}, {"101\r\nname=X", 101}, {"100\nname=X", 100}, {"", -1},
      {"abc\n", -1},        {"10x1\n", -1},      {"-101\n", -1},
  };
  for (const auto& [text, status] : cases) EXPECT_EQ(ParseUpdateReply(text).status, status) << text;
  EXPECT_EQ(ParseUpdateReply(nullptr).status, -1);
}

TEST(UpdateReplyTest, KeyLinesFollowTheFirstAndLastRules) {
  // NAME and name count as the same key, and so do major and Major. The line "filename=ignored"
  // must match neither name nor file, which the two entries expected for the file key confirm.
  const update_reply_t reply = ParseUpdateReply(
      "101\nNAME=First\nname=Second\nmajor=1\nMajor=3\nminor=2\nfilename=ignored\n"
      "file=https://h/a.bin\r\nfile=https://h/b.exe\nexec=https://h/b.exe\nrevision=0\nother=1");
  // A repeated key can be read both ways: first() returns the earliest line and keys[] holds the
  // latest one.
  EXPECT_EQ(reply.first(kUpdateName), "First");
  EXPECT_EQ(reply.keys[kUpdateName], "Second");
  EXPECT_EQ(reply.keys[kUpdateMajor], "3");
  const std::vector<std::string> files = reply.all(kUpdateFile);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], "https://h/a.bin\r");  // only LF splits lines
  EXPECT_EQ(files[1], "https://h/b.exe");
  // The text takes the first name but the last major number, so major=1 followed by Major=3 prints
  // 3. The minor number is padded to two digits, and revision 0 adds no letter, which leaves a
  // space at the end.
  EXPECT_EQ(UpdateVersionText(reply), "First ver.3.02 ");
  // Entries are ordered by key id, lines of one key in reply order.
  for (size_t i = 1; i < reply.entries.size(); ++i)
    EXPECT_LE(reply.entries[i - 1].first, reply.entries[i].first);

  // The revision becomes a letter counted from a, so 2 prints as b.
  EXPECT_EQ(UpdateVersionText(ParseUpdateReply("101\nname=X\nmajor=1\nminor=2\nrevision=2")), "X ver.1.02b");
}

TEST(UpdateReplyTest, FileListNeedsHttpsSizesDigestsAndTheFileToStart) {
  // Only the form of the digest matters here, 64 hex digits, because nothing is downloaded.
  const std::string digest(64, 'a');
  // The file lies under /x/ and the exec address does not, yet the list is accepted: the two are
  // matched by their last path part, setup.exe.
  const std::string good =
      "101\nfile=https://h/x/setup.exe\nsize=10\nsha256=" + digest + "\nexec=https://h/setup.exe";
  std::vector<update_file_t> files;
  std::string reason;
  ASSERT_TRUE(BuildUpdateFileList(ParseUpdateReply(good.c_str()), &files, &reason)) << reason;
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, "setup.exe");
  EXPECT_EQ(files[0].size, 10u);

  // Each reply breaks one rule, in this order: no file at all, no digest, an http address, a size
  // that is not a number, a digest that is too short, an exec name missing from the files, and an
  // address that ends without a file name.
  const std::vector<std::string> bad = {
      "101\nexec=https://h/setup.exe",
      "101\nfile=https://h/setup.exe\nsize=10\nexec=https://h/setup.exe",
      "101\nfile=http://h/setup.exe\nsize=10\nsha256=" + digest + "\nexec=setup.exe",
      "101\nfile=https://h/setup.exe\nsize=ten\nsha256=" + digest + "\nexec=setup.exe",
      "101\nfile=https://h/setup.exe\nsize=10\nsha256=abc\nexec=setup.exe",
      "101\nfile=https://h/data.bin\nsize=10\nsha256=" + digest + "\nexec=https://h/setup.exe",
      "101\nfile=https://h/\nsize=10\nsha256=" + digest + "\nexec=https://h/",
  };
  for (const std::string& text : bad) {
    EXPECT_FALSE(BuildUpdateFileList(ParseUpdateReply(text.c_str()), &files, &reason)) << text;
    // The vector still holds the entry of the good reply when the loop starts, so the first
    // refusal also shows that old contents are cleared and not left for the caller to use.
    EXPECT_TRUE(files.empty());
  }
}

// ---- the version query ----

TEST_F(OnlineTest, VersionQueryAsksTheConfiguredServer) {
  std::string answer = "101\nname=X\nmajor=1";
  // The handler captures the answer by reference, so assigning to it below changes the next reply
  // without a new server.
  http_server_t server([&](const http_request_t&) { return Respond(200, answer); });
  HttpClient client;

  // No root configured: no traffic, no update.
  EXPECT_FALSE(QueryUpdateVersion(client));
  EXPECT_TRUE(server.requests().empty());

  SetRoot("UpdateServerRoot", server.url("/update/"));
  std::string reply;
  EXPECT_TRUE(QueryUpdateVersion(client, &reply));
  EXPECT_EQ(reply, answer);
  ASSERT_EQ(server.requests().size(), 1u);
  // Comparing rfind at position 0 with 0 tests for a prefix. The version numbers after "major="
  // are left open because they depend on the build.
  EXPECT_EQ(server.requests()[0].target.rfind("/update/?product=ostrawen_9&type=trial&major=", 0), 0u);

  // The request itself succeeds here. Status 100 is what makes the result false, whereas 101 means
  // that an update exists.
  answer = "100 none";
  EXPECT_FALSE(QueryUpdateVersion(client));
  EXPECT_TRUE(CheckUpdateQuietly() == false);

  answer = "101\nname=Y";
  EXPECT_TRUE(CheckUpdateQuietly());
}

TEST_F(OnlineTest, ChecksWithoutAServerRootEndBeforeAnyRequest) {
  http_server_t server([](const http_request_t&) { return Respond(200, "101\nname=X"); });
  EXPECT_TRUE(UpdateServerMissing());
  EXPECT_FALSE(CheckUpdateQuietly());
  EXPECT_EQ(CheckForUpdate(nullptr), 0);
  SetRoot("UpdateServerRoot", server.url("/update/"));
  EXPECT_FALSE(UpdateServerMissing());
  EXPECT_TRUE(CheckUpdateQuietly());
  // The single request belongs to the last quiet check. The calls made before the root was set
  // sent none, and neither did UpdateServerMissing.
  EXPECT_EQ(server.requests().size(), 1u);
}

// A port nobody listens on, on this machine.
int ClosedPort() {
  const int socket_fd = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero from the initialisation, which lets bind pick a free one, and getsockname
  // then tells which it was. The socket never listens, so a connection to that port is refused
  // once it is closed. If any step fails, the function returns 0.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (socket_fd >= 0 && bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  if (socket_fd >= 0) close(socket_fd);
  return port;
}

// The log says why a check could not reach its server: the transfer
// library's own words after the address, or that no address is set.
TEST_F(OnlineTest, FailedChecksLogTheAddressAndTheReason) {
  std::string logged;
  platform::set_debug_output_hook([&](std::string_view text) { logged += text; });
  EXPECT_TRUE(UpdateServerMissing());
  const std::string root = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/update/";
  SetRoot("UpdateServerRoot", root);
  HttpClient client;
  EXPECT_FALSE(QueryUpdateVersion(client));
  // The hook refers to a local string, so it is removed before the first ASSERT, which could leave
  // the test early and keep the hook pointing at a dead object.
  platform::set_debug_output_hook(nullptr);
  EXPECT_NE(logged.find("Connect failed(0) : (no server address is set: \"UpdateServerRoot\")"),
            std::string::npos)
      << logged;
  // The wording of the error belongs to the transfer library, so the expected log line is built
  // from LastError instead of a fixed text. An empty error would make that comparison say nothing.
  ASSERT_FALSE(client.LastError().empty());
  EXPECT_NE(logged.find(" : " + root + " (" + client.LastError() + ")"), std::string::npos) << logged;
}

TEST_F(OnlineTest, VersionQueryFailuresMeanNoUpdate) {
  // The body would pass as an update, so a false result shows that the HTTP status is judged
  // before the text.
  http_server_t missing([](const http_request_t&) { return Respond(404, "101\nname=X"); });
  SetRoot("UpdateServerRoot", missing.url("/"));
  HttpClient client;
  EXPECT_FALSE(QueryUpdateVersion(client));

  http_server_t silent([](const http_request_t&) {
    testing_support::http_response_t response;
    response.silent = true;
    return response;
  });
  // This replaces the fixture's limits with shorter ones, since the next query has to run into
  // them.
  SetUpdateTransport(500, 300, "");
  SetRoot("UpdateServerRoot", silent.url("/"));
  EXPECT_FALSE(QueryUpdateVersion(client));

  client.Close();
  EXPECT_FALSE(QueryUpdateVersion(client));
}

// ---- the download ----

class UpdateDownloadTest : public OnlineTest {
 protected:
  void SetUp() override {
    // The base SetUp has to come first: it creates the home folder that served_ is built on, and
    // it clears the certificate that is set further down.
    OnlineTest::SetUp();
    served_ = std::filesystem::path(home_->path()) / "served";
    std::filesystem::create_directories(served_);
    std::ofstream(served_ / "data.bin", std::ios::binary) << std::string(5000, 'd');
    // The script writes its marker under a relative path. Finding it in the download folder
    // therefore shows both that the script ran and that it was started with that folder as its
    // working directory.
    std::ofstream(served_ / "setup.sh", std::ios::binary) << "#!/bin/sh\necho started > started.txt\n";
    server_ = std::make_unique<testing_support::https_server_t>(served_.string());
    // Skipping here keeps the test body from running, but TearDown still runs and restores the
    // shared state.
    if (!server_->running()) GTEST_SKIP() << "no openssl command to serve https";
    SetUpdateTransport(2000, 2000, server_->certificate());
    ConfigureUpdateClient(client_, true);
  }

  // Builds the file list through the real parser. The caller chooses the digest and size announced
  // for data.bin, while the values for setup.sh are always taken from the file itself, so a
  // refusal can only come from data.bin. Sizes and digests are paired with the files by position:
  // the second size line belongs to the second file line.
  std::vector<update_file_t> Files(const std::string& data_digest, uint64_t data_size) {
    const std::string setup = ReadFile((served_ / "setup.sh").string());
    const std::string text = "101\nfile=" + server_->url("data.bin") + "\nfile=" + server_->url("setup.sh") +
                             "\nsize=" + std::to_string(data_size) +
                             "\nsize=" + std::to_string(setup.size()) + "\nsha256=" + data_digest +
                             "\nsha256=" + Sha256Hex(setup.data(), setup.size()) +
                             "\nexec=" + server_->url("setup.sh");
    std::vector<update_file_t> files;
    std::string reason;
    // ASSERT_TRUE cannot be used in a function that returns a value, so a bad list is reported
    // here and the test goes on with whatever the list holds.
    EXPECT_TRUE(BuildUpdateFileList(ParseUpdateReply(text.c_str()), &files, &reason)) << reason;
    return files;
  }

  std::filesystem::path served_;
  std::unique_ptr<testing_support::https_server_t> server_;
  HttpClient client_;
  // Passed by reference to each download. It stays false except in the abort test, which sets it
  // before the call.
  std::atomic<bool> abort_{false};
};

TEST_F(UpdateDownloadTest, MatchingFilesAreKeptAndTheInstallerStarts) {
  const std::string data(5000, 'd');
  // Starting below zero lets a first report of 0 pass. Progress may stand still but must not fall
  // back, even when the second file begins, and it has to finish at 1000.
  int last_permille = -1;
  std::string failed;
  ASSERT_EQ(DownloadUpdateFiles(
                client_, Files(Sha256Hex(data.data(), data.size()), data.size()), abort_,
                [&](const download_progress_t& p) {
                  EXPECT_GE(p.permille, last_permille);
                  last_permille = p.permille;
                },
                &failed),
            download_result_t::done)
      << failed;
  EXPECT_EQ(last_permille, 1000);
  EXPECT_EQ(ReadFile(DownloadFolder() + "/data.bin"), data);

  ASSERT_TRUE(StartInstaller("setup.sh"));
  const std::string marker = DownloadFolder() + "/started.txt";
  // The script runs as a process of its own, so its output may appear after StartInstaller has
  // returned. The loop waits at most 200 times 10 ms, two seconds in all.
  for (int i = 0; i < 200 && ReadFile(marker).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadFile(marker), "started\n");
  // A name that leads out of the download folder is refused, although the same script name without
  // the path was accepted above.
  EXPECT_FALSE(StartInstaller("../setup.sh"));

  // Clearing removes the files but not sub-folders.
  std::filesystem::create_directories(DownloadFolder() + "/keep");
  ClearDownloadFolder();
  EXPECT_FALSE(std::filesystem::exists(DownloadFolder() + "/data.bin"));
  EXPECT_TRUE(std::filesystem::exists(DownloadFolder() + "/keep"));
}

TEST_F(UpdateDownloadTest, WrongDigestOrShortFileIsRefused) {
  const std::string data(5000, 'd');
  std::string failed;
  // Sixty-four zeros are a well-formed digest, so the list is accepted and the mismatch only shows
  // once the 5000 bytes have arrived.
  EXPECT_EQ(DownloadUpdateFiles(client_, Files(std::string(64, '0'), data.size()), abort_, {}, &failed),
            download_result_t::download_failed);
  EXPECT_EQ(failed, server_->url("data.bin"));
  EXPECT_FALSE(std::filesystem::exists(DownloadFolder() + "/data.bin"));
  // The entry for setup.sh is correct, but data.bin comes first and its failure ends the whole
  // run, so no installer is left behind without its data.
  EXPECT_FALSE(std::filesystem::exists(DownloadFolder() + "/setup.sh"));

  // The server's file is shorter than announced (a truncated transfer).
  EXPECT_EQ(DownloadUpdateFiles(client_, Files(Sha256Hex(data.data(), data.size()), data.size() + 100),
                                abort_, {}, &failed),
            download_result_t::download_failed);
  // Longer than announced.
  EXPECT_EQ(DownloadUpdateFiles(client_, Files(Sha256Hex(data.data(), data.size()), data.size() - 100),
                                abort_, {}, &failed),
            download_result_t::download_failed);
  // Both size cases use the right digest, so the announced size alone causes the refusal: 5100 and
  // 4900 against 5000 bytes served.
  EXPECT_FALSE(std::filesystem::exists(DownloadFolder() + "/data.bin"));
}

TEST_F(UpdateDownloadTest, AbortStopsTheDownload) {
  const std::string data(5000, 'd');
  std::string failed;
  // The flag is set before the call and the file list is valid, so the result has to be aborted
  // and not download_failed.
  abort_ = true;
  EXPECT_EQ(DownloadUpdateFiles(client_, Files(Sha256Hex(data.data(), data.size()), data.size()), abort_, {},
                                &failed),
            download_result_t::aborted);
  EXPECT_FALSE(std::filesystem::exists(DownloadFolder() + "/data.bin"));
}

TEST_F(UpdateDownloadTest, CheckForUpdateDownloadsAndStartsTheInstallerOnConsent) {
  const std::string data(5000, 'd');
  const std::string setup = ReadFile((served_ / "setup.sh").string());
  const std::string answer =
      "101\nname=Game\nmajor=1\nminor=2\nrevision=2\nfile=" + server_->url("data.bin") +
      "\nfile=" + server_->url("setup.sh") + "\nsize=5000\nsize=" + std::to_string(setup.size()) +
      "\nsha256=" + Sha256Hex(data.data(), data.size()) +
      "\nsha256=" + Sha256Hex(setup.data(), setup.size()) + "\nexec=" + server_->url("setup.sh");
  // The reply itself must come over https: a plain server is not asked.
  http_server_t plain([&](const http_request_t&) { return Respond(200, answer); });
  SetRoot("UpdateServerRoot", plain.url("/"));
  EXPECT_EQ(CheckForUpdate(nullptr), 0);
  EXPECT_TRUE(plain.requests().empty());

  // The file server answers the query from a file named like it.
  const VS_FIXEDFILEINFO* version = GetExecutableVersion();
  ASSERT_NE(version, nullptr);
  // The query carries the version of the running test program: the high word of the first part is
  // the major number, the low word the minor, and the high word of the second part the revision. A
  // first part of 0x00010002 gives 1 and 2. The resulting text, question mark included, serves as
  // the file name.
  const std::string query =
      FormatUpdateQuery("reply.txt", version->dwProductVersionMS >> 16, version->dwProductVersionMS & 0xFFFF,
                        version->dwProductVersionLS >> 16);
  std::ofstream(served_ / query, std::ios::binary) << answer;
  SetRoot("UpdateServerRoot", server_->url("reply.txt"));
  platform::dialog::UseDisplay(false);

  std::vector<std::string> texts;
  // The hook reads this variable at each call, so the same hook can decline the first run and
  // agree to the second.
  int answer_button = IDNO;
  platform::dialog::SetMessageBoxHook([&](HWND, const std::string& text, const std::string&, UINT) {
    texts.push_back(platform::cp932_to_utf8(text));
    return answer_button;
  });
  // Without a display nothing turns the dialog's timers, so the driver advances them by 100 per
  // round until the dialog has closed itself. The sleep gives the transfer real time to proceed,
  // and 1000 rounds of 5 ms keep a stuck dialog from hanging the test.
  platform::dialog::SetModalDriver([&](HWND dialog) {
    for (int i = 0; i < 1000 && platform::dialog::IsDialogHandle(dialog); ++i) {
      platform::dialog::AdvanceDialogTimers(100);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });

  // Declining starts nothing and points to the settings page.
  EXPECT_EQ(CheckForUpdate(nullptr), 0);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Game ver.1.02b が見つかりました。\nアップデートを行いますか？");
  EXPECT_EQ(texts[1], "環境設定でアップデートのチェックを行わないようにすることが出来ます。");
  EXPECT_FALSE(std::filesystem::exists(DownloadFolder() + "/data.bin"));

  answer_button = IDYES;
  texts.clear();
  EXPECT_EQ(CheckForUpdate(nullptr), 1);
  // Agreeing shows just the question. The hint about the settings page belongs to the refusal.
  EXPECT_EQ(texts.size(), 1u);
  EXPECT_EQ(ReadFile(DownloadFolder() + "/data.bin"), data);
  const std::string marker = DownloadFolder() + "/started.txt";
  for (int i = 0; i < 200 && ReadFile(marker).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadFile(marker), "started\n");

  // Both hooks capture locals of this test and must not outlive it.
  platform::dialog::SetModalDriver(nullptr);
  platform::dialog::SetMessageBoxHook(nullptr);
}

TEST_F(OnlineTest, DownloadClientRefusesPlainHttp) {
  http_server_t server([](const http_request_t&) { return Respond(200, "x"); });
  HttpClient client;
  ConfigureUpdateClient(client, true);
  // The entry is written by hand because BuildUpdateFileList would already turn down an http
  // address. This way the client has to refuse it by itself, and the empty request list shows that
  // it does so before asking.
  const std::vector<update_file_t> files = {{server.url("/setup.exe"), "setup.exe", 1, std::string(64, 'a')}};
  std::atomic<bool> abort{false};
  std::string failed;
  EXPECT_EQ(DownloadUpdateFiles(client, files, abort, {}, &failed), download_result_t::download_failed);
  EXPECT_TRUE(server.requests().empty());
}

// ---- the stored account ----

TEST_F(OnlineTest, AccountIsStoredOwnerOnlyAndDecodes) {
  // The space and the characters &, = and % have a meaning in the form text that holds the
  // account, so they only survive the round trip if they are escaped.
  ASSERT_TRUE(SaveStoredAccount("user name", "p&ss=word%"));
  struct stat info {};
  ASSERT_EQ(stat(AccountFilePath().c_str(), &info), 0);
  // The mask removes the file type bits. What remains must be read and write for the owner and
  // nothing for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  LoadStoredAccount();
  ASSERT_FALSE(UserAccount.empty());
  EXPECT_EQ(UserAccount, ReadFile(AccountFilePath()));
  const auto account = DecodeStoredAccount(UserAccount);
  ASSERT_TRUE(account.has_value());
  EXPECT_EQ(account->user, "user name");
  EXPECT_EQ(account->password, "p&ss=word%");

  EXPECT_FALSE(SaveStoredAccount(std::string(81, 'u'), "p"));
  EXPECT_FALSE(DecodeStoredAccount("not a packed buffer").has_value());

  std::filesystem::remove(AccountFilePath());
  // Loading without a file must also empty the global, or the account read earlier would stay in
  // use after its file is gone.
  LoadStoredAccount();
  EXPECT_TRUE(UserAccount.empty());
}

TEST_F(OnlineTest, AccountInTheSettingsMovesToItsOwnFile) {
  const char text[] = "username=a&password=b";
  uint32_t size = 0;
  // sizeof counts the closing zero as well, so 22 bytes are packed for 21 characters.
  void* packed = CompressBuffer(-1, text, sizeof text, &size);
  ASSERT_NE(packed, nullptr);
  // Packed data can contain zero bytes, so the copy needs the explicit size. It is made before the
  // buffer is released with LocalFree.
  const std::string stored(static_cast<const char*>(packed), size);
  LocalFree(packed);
  ASSERT_TRUE(WriteRegistryValue(HKEY_CURRENT_USER, "main", "UserAccount", REG_BINARY, stored.data(), size));

  LoadStoredAccount();
  EXPECT_EQ(UserAccount, stored);  // sent exactly as stored
  EXPECT_FALSE(RegistryValueExists("main", "UserAccount"));
  EXPECT_EQ(ReadFile(AccountFilePath()), stored);
  const auto account = DecodeStoredAccount(UserAccount);
  ASSERT_TRUE(account.has_value());
  EXPECT_EQ(account->user, "a");
  EXPECT_EQ(account->password, "b");
}

// ---- info server requests ----

TEST(InfoServerTest, QueryAndAddresses) {
  EXPECT_EQ(FormatInfoQuery(1, 2, 3), "product=ostrawen_9&type=trial&major=1&minor=2&revision=3");
  char buffer[256];
  EXPECT_EQ(std::string(BuildInfoQuery(buffer)).rfind("product=ostrawen_9&type=trial&major=", 0), 0u);
  // A script name is placed under the product folder, and its "../" is kept as written. Without a
  // script no folder is added. The query is joined with a question mark, or with & when the root
  // already has one, as in the second address.
  EXPECT_EQ(MakeInfoServerUrl("https://h/", "../ss_regulation.php", "q=1", nullptr),
            "https://h/ostrawen_9/../ss_regulation.php?q=1");
  EXPECT_EQ(MakeInfoServerUrl("https://h/?a=1", nullptr, "q=1", "x=2"), "https://h/?a=1&q=1&x=2");
  EXPECT_EQ(MakeInfoServerUrl("https://h/", "news.php", "q=1", "x=2"),
            "https://h/ostrawen_9/news.php?q=1&x=2");
}

TEST(InfoServerTest, StatusReplies) {
  // The number is handed back as it stands, in or out of any expected range. The message ends at
  // the line break, and the CR is dropped with it. Text that does not start with a number gives -1
  // and no message.
  const std::vector<std::tuple<const char*, int, std::string>> cases = {
      {"100 thanks\r\nmore", 100, "thanks"},
      {"150 too big", 150, "too big"},
      {"99 no", 99, "no"},
      {"*rules", -1, ""},
      {"", -1, ""},
  };
  for (const auto& [text, status, message] : cases) {
    const status_reply_t reply = ParseStatusReply(text);
    EXPECT_EQ(reply.status, status) << text;
    EXPECT_EQ(reply.message, message) << text;
  }
}

TEST_F(OnlineTest, FindLoginParamWalksMatchingKeys) {
  EXPECT_EQ(FindLoginParam("nickname"), nullptr);
  AccountAttributes = {{"nickname", "one"}, {"other", "x"}, {"NickName", "two"}};
  ASSERT_NE(FindLoginParam("nickname"), nullptr);
  EXPECT_STREQ(FindLoginParam("nickname"), "one");
  // A null name continues the last search behind its previous hit, so the position is kept between
  // calls. Letter case is ignored, which is why NickName is found, and the end of the list gives
  // null.
  const char* second = FindLoginParam(nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second, "two");
  EXPECT_EQ(FindLoginParam(nullptr), nullptr);
}

TEST_F(OnlineTest, InfoRequestsNeedPermissionAnAccountAndHttps) {
  http_server_t server([](const http_request_t&) { return Respond(200, "*rules"); });
  char reply[kInfoReplySize];
  http_form_t form;
  form.fields = {{"comment", "t"}};

  // Each step below lacks one condition while the others are met: first the root, then the network
  // permission, then the account, and at last https. The server is counted once at the end and
  // must have seen none of the calls.
  UserAccount = "stored";
  EXPECT_FALSE(InfoServerGet("../ss_regulation.php", nullptr, reply));  // no root set

  SetRoot("InfoServerRoot", server.url("/"));
  AppSettings.ConnectNetwork = 0;
  EXPECT_FALSE(InfoServerGet("../ss_regulation.php", nullptr, reply));
  AppSettings.ConnectNetwork = 1;
  UserAccount.clear();
  EXPECT_FALSE(InfoServerGet("../ss_regulation.php", nullptr, reply));
  EXPECT_FALSE(UploadScreenshot(form, reply));
  // An account is never sent over plain http.
  UserAccount = "stored";
  EXPECT_FALSE(InfoServerGet("../ss_regulation.php", nullptr, reply));
  EXPECT_FALSE(UploadScreenshot(form, reply));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(OnlineTest, UploadDialogEndsWithTheConnectionErrorWhenTheServerCannotBeAsked) {
  platform::dialog::UseDisplay(false);
  std::vector<std::pair<std::string, std::string>> shown;
  platform::dialog::SetMessageBoxHook([&](HWND, const std::string& text, const std::string& caption, UINT) {
    shown.emplace_back(platform::cp932_to_utf8(text), platform::cp932_to_utf8(caption));
    return IDOK;
  });
  UserAccount = "stored";  // but no server root is set
  // The screenshot path does not exist either, yet the one message shown is the connection error.
  EXPECT_EQ(RunScreenshotUpload(nullptr, "/nowhere/shot.png"), -1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first,
            "サーバーとの接続に失敗しました。\nネットワーク接続に異常がなければ\nしばらく間を空けてから試して"
            "みてください。");
  EXPECT_EQ(shown[0].second, "エラー");
  platform::dialog::SetMessageBoxHook(nullptr);
}

}  // namespace online_services_test
