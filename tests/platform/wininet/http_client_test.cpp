/*
 * Runs the HTTP client against servers on the loopback address and checks both ends of the
 * exchange. A test gives its server a handler that builds the reply, sends a request with the
 * client, reads the kept reply with Reply() or ReadAll, and then looks at the requests the server
 * recorded. That record shows the exact bytes sent, and also that a refused call sent nothing.
 * Uploads and downloads use a temporary folder made for the test, and the https case needs an
 * external openssl command.
 */
#include "platform/wininet/http_client.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/http_server.h"
#include "support/https_server.h"
#include "support/temp_folder.h"

namespace http_client_test {

// The form encoder the client is given: every byte but letters and digits as
// %XX (the game gives it the base library's URL encoder).
std::string PercentEncode(const char* text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char* p = text; *p; ++p) {
    // Bytes from 0x80 up may be negative as plain char and would index outside kHex.
    const unsigned char c = static_cast<unsigned char>(*p);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High four bits first, then the low four: a space, 0x20, becomes %20 and not a plus sign.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

using testing_support::http_request_t;
using testing_support::http_response_t;
using testing_support::http_server_t;
using testing_support::Respond;

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loopback requests never go through a proxy the environment names.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    client_.SetTimeouts(2000, 2000);
    client_.SetFormEncoder(&PercentEncode);
    // A fatal failure here keeps the test body from running without its folder.
    ASSERT_TRUE(temp_.made());
  }

  std::string Reply() {
    size_t available = 0;
    // The first call passes no buffer and only asks for the size; the second one fetches the
    // bytes. With false as the last argument a read starts at the beginning, so neither call uses
    // up the reply.
    EXPECT_TRUE(client_.ReadAll(nullptr, 0, &available, false));
    std::string text(available, '\0');
    size_t count = 0;
    EXPECT_TRUE(client_.ReadAll(text.data(), text.size(), &count, false));
    text.resize(count);
    return text;
  }

  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  HttpClient client_;
  test_support::temp_folder_t temp_{"http"};
  // Must stay below temp_: members are initialised in the order they are declared, and this one
  // reads temp_'s path.
  const std::filesystem::path folder_ = temp_.path();
};

TEST_F(HttpClientTest, GetReadsTheWholeReplyWholeOrInPieces) {
  http_server_t server([](const http_request_t&) { return Respond(200, "hello, world"); });
  ASSERT_TRUE(client_.IsOpen());
  ASSERT_TRUE(client_.Get(server.url("/a/b.php?x=1").c_str()));
  EXPECT_EQ(client_.ResponseCode(), 200);
  EXPECT_EQ(Reply(), "hello, world");

  char piece[5];
  size_t count = 0;
  std::string pieces;
  do {
    // With true each read goes on where the last one stopped. The 12 bytes arrive in a 5-byte
    // buffer as 5, 5 and 2, and a count of 0 then marks the end. The full read before it did not
    // move this position.
    ASSERT_TRUE(client_.ReadAll(piece, sizeof piece, &count, true));
    pieces.append(piece, count);
  } while (count != 0);
  EXPECT_EQ(pieces, "hello, world");

  // A buffer smaller than the reply gets what fits.
  ASSERT_TRUE(client_.Get(server.url("/").c_str()));
  // A buffer that is too small is not an error: the call succeeds and the count tells how much was
  // copied.
  ASSERT_TRUE(client_.ReadAll(piece, sizeof piece, &count, false));
  EXPECT_EQ(std::string(piece, count), "hello");

  const auto requests = server.requests();
  // Two Get calls make two requests, however often the reply is read, because reads are served
  // from the reply the client keeps.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/a/b.php?x=1");
  EXPECT_EQ(requests[0].headers.count("user-agent"), 0u);
}

TEST_F(HttpClientTest, EmptyReplyIsCompleteWithNoBytes) {
  http_server_t server([](const http_request_t&) { return Respond(200, ""); });
  ASSERT_TRUE(client_.Get(server.url("/").c_str()));
  char buffer[8];
  // Starts away from 0 to show that the call itself sets the count.
  size_t count = 99;
  EXPECT_TRUE(client_.ReadAll(buffer, sizeof buffer, &count, false));
  EXPECT_EQ(count, 0u);
}

TEST_F(HttpClientTest, SlowReplyIsReadToItsEnd) {
  // Pauses of 200 ms between pieces: longer than any "quiet" read would wait.
  const std::string body(40, 'x');
  http_server_t server([&](const http_request_t&) {
    http_response_t response = Respond(200, body);
    // Forty bytes in pieces of ten make four pieces, with about 600 ms of pauses in all. That
    // stays below the 2000 ms timeouts from SetUp, so the read must wait for the end and not give
    // up at a pause.
    response.piece_size = 10;
    response.piece_delay_ms = 200;
    return response;
  });
  ASSERT_TRUE(client_.Get(server.url("/slow").c_str()));
  EXPECT_EQ(Reply(), body);
}

TEST_F(HttpClientTest, FailuresReturnFalse) {
  http_server_t missing([](const http_request_t&) { return Respond(404, "not here"); });
  // An error status makes Get return false, yet the code stays readable afterwards. The error
  // page's body is not handed out as a reply.
  EXPECT_FALSE(client_.Get(missing.url("/none").c_str()));
  EXPECT_EQ(client_.ResponseCode(), 404);
  size_t count = 0;
  char buffer[16];
  EXPECT_FALSE(client_.ReadAll(buffer, sizeof buffer, &count, false));

  http_server_t silent([](const http_request_t&) {
    http_response_t response;
    response.silent = true;
    return response;
  });
  // Short timeouts keep the wait for a server that never answers brief.
  client_.SetTimeouts(500, 300);
  EXPECT_FALSE(client_.Get(silent.url("/").c_str()));
  EXPECT_FALSE(client_.LastError().empty());

  // Nobody listens on a port just freed.
  const int port = testing_support::FreeLoopbackPort();
  EXPECT_FALSE(client_.Get(("http://127.0.0.1:" + std::to_string(port) + "/").c_str()));
  EXPECT_FALSE(client_.Get(nullptr));
  EXPECT_FALSE(client_.Get(""));

  // A closed client sends nothing.
  client_.Close();
  EXPECT_FALSE(client_.IsOpen());
  EXPECT_FALSE(client_.Get(missing.url("/").c_str()));
  // The one request is the 404 from the start of the test, so the closed client sent nothing.
  EXPECT_EQ(missing.requests().size(), 1u);
  EXPECT_TRUE(client_.OpenInternet());
}

TEST_F(HttpClientTest, ReplyCutShortFails) {
  http_server_t server([](const http_request_t&) {
    http_response_t response = Respond(200, std::string(1000, 'z'));
    // The reply stops after 300 of its 1000 bytes. The 200 status came through, so success has to
    // depend on the whole body arriving.
    response.cut_after = 300;
    return response;
  });
  EXPECT_FALSE(client_.Get(server.url("/").c_str()));
  const std::string target = (folder_ / "cut.bin").string();
  EXPECT_FALSE(client_.Download(server.url("/").c_str(), target, {}));
  // A failed download must not leave its first part behind, where it could be taken for the
  // finished file.
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(HttpClientTest, PostSendsAnEncodedFormWithTheFixedHeaders) {
  http_server_t server([](const http_request_t&) { return Respond(200, "100 ok"); });
  http_form_t form;
  // Fields are sent in the order listed. The & and = inside the comment must be encoded, or the
  // receiver would split it into further fields.
  form.fields = {{"comment", "a b&c=d"}, {"secret", "1"}};
  ASSERT_TRUE(client_.Post(server.url("/up.php").c_str(), form));
  EXPECT_EQ(Reply(), "100 ok");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const http_request_t& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.body, "comment=a%20b%26c%3Dd&secret=1");
  EXPECT_EQ(request.headers.at("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.headers.at("accept"), "*/*");
  EXPECT_EQ(request.headers.at("accept-language"), "ja-JP");
  EXPECT_EQ(request.headers.at("cache-control"), "no-cache");
  EXPECT_EQ(request.headers.count("user-agent"), 0u);

  // A body over 2,083 characters is not sent at all.
  form.fields = {{"long", std::string(2100, 'a')}};
  // "long=" and 2100 letters make 2105 characters, so Post fails before anything goes out and the
  // server's count stays at 1.
  EXPECT_FALSE(client_.Post(server.url("/up.php").c_str(), form));
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpClientTest, MultipartPutsFilePartsBeforeFields) {
  http_server_t server([](const http_request_t&) { return Respond(200, "100 ok"); });
  const std::filesystem::path shot = folder_ / "shot.png";
  // The explicit length keeps the zero byte in the middle, where a plain C string would end after
  // "PNG". The 12 bytes are 3 + 1 + 2 + 5 and the literal's own closing zero.
  std::ofstream(shot, std::ios::binary) << std::string("PNG\0\r\nbytes", 12);
  http_form_t form;
  form.fields = {{"comment", "title"}, {"secret", "0"}};
  form.files = {{"ss", shot.string(), nullptr, 0}};
  ASSERT_TRUE(client_.Post(server.url("/ss_upload.php").c_str(), form));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string type = requests[0].headers.at("content-type");
  const std::string prefix = "multipart/form-data; boundary=";
  // Searching back from position 0 can match only at the very start, so this is a starts-with
  // test.
  ASSERT_EQ(type.rfind(prefix, 0), 0u);
  const std::string boundary = type.substr(prefix.size());
  EXPECT_EQ(boundary.size(), 27u + 12u);
  // The boundary is taken from the header, so the body is checked against the one really sent.
  // Each part opens with two dashes and the boundary, and two more dashes after the last boundary
  // close the form.
  const std::string expected =
      "--" + boundary + "\r\nContent-Disposition: form-data; name=\"ss\"; filename=\"" + shot.string() +
      "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + std::string("PNG\0\r\nbytes", 12) + "\r\n--" +
      boundary + "\r\nContent-Disposition: form-data; name=\"comment\"\r\n\r\ntitle\r\n--" + boundary +
      "\r\nContent-Disposition: form-data; name=\"secret\"\r\n\r\n0\r\n--" + boundary + "--\r\n";
  EXPECT_EQ(requests[0].body, expected);
  // The length counts the file's zero bytes too, so it cannot be measured with a C string
  // function.
  EXPECT_EQ(requests[0].headers.at("content-length"), std::to_string(expected.size()));

  // A missing file sends nothing.
  form.files[0].path = (folder_ / "missing.png").string();
  // The missing file is noticed before sending, so no form with an empty or absent part reaches
  // the server.
  EXPECT_FALSE(client_.Post(server.url("/ss_upload.php").c_str(), form));
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpClientTest, DownloadWritesTheFileAndReportsProgress) {
  const std::string body(100000, 'q');
  http_server_t server([&](const http_request_t&) { return Respond(200, body); });
  const std::filesystem::path target = folder_ / "setup.bin";
  uint64_t last = 0;
  ASSERT_TRUE(client_.Download(server.url("/setup.bin").c_str(), target.string(), [&](uint64_t bytes) {
    // Progress is a running total, not the size of each piece, so it may never go down and must
    // end at 100000. Returning true lets the download go on.
    EXPECT_GE(bytes, last);
    last = bytes;
    return true;
  }));
  EXPECT_EQ(last, body.size());
  EXPECT_EQ(ReadFile(target), body);
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  // Only the owner may read or write the downloaded file, and nobody may execute it.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Stopping from the progress callback fails and removes the partial file.
  EXPECT_FALSE(
      client_.Download(server.url("/setup.bin").c_str(), target.string(), [](uint64_t) { return false; }));
  // The complete file from the first download had the same path, and it is gone as well: a stopped
  // download does not bring back what was there.
  EXPECT_FALSE(std::filesystem::exists(target));

  uint64_t length = 0;
  ASSERT_TRUE(client_.QueryContentLength(server.url("/setup.bin").c_str(), &length));
  EXPECT_EQ(length, body.size());
  // The length is asked for with HEAD, so the answer comes from the headers without fetching the
  // body.
  EXPECT_EQ(server.requests().back().method, "HEAD");
}

TEST_F(HttpClientTest, HttpsOnlyRefusesPlainAddresses) {
  http_server_t server([](const http_request_t&) { return Respond(200, "x"); });
  client_.SetHttpsOnly(true);
  EXPECT_FALSE(client_.Get(server.url("/").c_str()));
  // The address is refused before any request is made, not after a reply.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpClientTest, HttpsVerifiesTheServerCertificate) {
  std::ofstream(folder_ / "file.txt") << "secure bytes";
  testing_support::https_server_t server(folder_.string());
  // The server depends on a command that may not be installed, so its absence skips the test and
  // does not fail it.
  if (!server.running()) GTEST_SKIP() << "no openssl command to serve https";
  client_.SetHttpsOnly(true);

  // A self-signed certificate the client was not told to trust is refused.
  EXPECT_FALSE(client_.Get(server.url("file.txt").c_str()));

  // The CA file is the only thing changed between the two requests, so the first refusal came from
  // the certificate and not from the address or the server. Verification stays on.
  client_.SetCaFile(server.certificate());
  ASSERT_TRUE(client_.Get(server.url("file.txt").c_str())) << client_.LastError();
  EXPECT_EQ(Reply(), "secure bytes");
}

}  // namespace
