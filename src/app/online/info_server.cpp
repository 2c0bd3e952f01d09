/*
 * Builds info server requests, sends them and takes replies and login attributes apart.
 * InfoServerGet and UploadScreenshot follow one path: read the root, let PrepareClient check the
 * conditions and set up the client, build the address, send, then copy the reply. The time-outs
 * and certificate file are shared by both, so SetInfoServerTransport must run before the request
 * it is meant for. FindLoginParam keeps its search position between calls.
 */
#include "app/online/info_server.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/app_globals.h"
#include "app/online/online_account.h"
#include "platform/wininet/http_client.h"
#include "plib/base64.h"
#include "plib/module_info.h"
#include "plib/registry.h"
#include "plib/url_encode.h"

namespace {

long g_connect_ms = 10000;
long g_transfer_ms = 30000;
std::string g_ca_file;
// The name of the last search with a name; none before the first.
std::optional<std::string> g_find_key;
// Index of the attribute at which the next search step begins.
size_t g_find_next = 0;

// A client ready for the info server, or false when the gate is closed.
bool PrepareClient(HttpClient& client, const std::string& root) {
  if (AppSettings.ConnectNetwork == 0 || UserAccount.empty() || root.empty()) return false;
  if (!client.IsOpen()) return false;
  client.SetTimeouts(g_connect_ms, g_transfer_ms);
  if (!g_ca_file.empty()) client.SetCaFile(g_ca_file);
  // The account holds the password: https only, in a header.
  client.SetHttpsOnly(true);
  client.SetFormEncoder(static_cast<HttpClient::form_encoder_t>(&UrlEncode));
  std::string encoded = Base64Encode(UserAccount.data(), UserAccount.size(), false);
  std::string header = "X-Account: ";
  // A line break would end the header early, so CR and LF are left out of the value.
  for (char c : encoded) {
    if (c != '\r' && c != '\n') header += c;
  }
  client.AddHeader(header);
  return true;
}

bool CopyReply(HttpClient& client, char* reply) {
  size_t count = 0;
  // One byte is kept back for the terminator: at most 4,095 of the 4,096.
  if (!client.ReadAll(reply, kInfoReplySize - 1, &count, false)) return false;
  reply[count] = '\0';
  return true;
}

std::string VersionQuery() {
  const VS_FIXEDFILEINFO* version = GetExecutableVersion();
  if (version == nullptr) return FormatInfoQuery(0, 0, 0);
  // Each half packs two 16-bit numbers: MS 0x00010002 and LS 0x00030004 give major 1, minor 2,
  // revision 3. The last number, 4, is not sent.
  return FormatInfoQuery(version->dwProductVersionMS >> 16, version->dwProductVersionMS & 0xFFFF,
                         version->dwProductVersionLS >> 16);
}

}  // namespace

std::string ReadServerRoot(const char* name) {
  char root[1024] = {};
  DWORD size = 0;
  if (!ReadRegistryValue(HKEY_CURRENT_USER, "main", name, root, sizeof root - 1, &size)) return {};
  // Ends at the first zero byte or after `size` bytes, so a value stored without a terminator
  // works too.
  return std::string(root, strnlen(root, size));
}

std::string FormatInfoQuery(int major, int minor, int revision) {
  char text[256];
  std::snprintf(text, sizeof text, "product=%s&type=%s&major=%d&minor=%d&revision=%d", "ostrawen_9", "trial",
                major, minor, revision);
  return text;
}

char* BuildInfoQuery(char* buffer) {
  static char shared[256];
  char* out = buffer != nullptr ? buffer : shared;
  std::snprintf(out, 256, "%s", VersionQuery().c_str());
  return out;
}

std::string MakeInfoServerUrl(const std::string& root, const char* page, const std::string& query,
                              const char* extra) {
  std::string url = root;
  if (page != nullptr) url += std::string("ostrawen_9/") + page;
  // A page may bring its own query: "a.php" continues with "?", "a.php?x=1" with "&". Nothing is
  // encoded here, so `extra` must arrive encoded.
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += query;
  if (extra != nullptr) url += std::string("&") + extra;
  return url;
}

bool InfoServerGet(const char* page, const char* extra, char* reply) {
  const std::string root = ReadServerRoot("InfoServerRoot");
  HttpClient client;
  if (!PrepareClient(client, root)) return false;
  const std::string url = MakeInfoServerUrl(root, page, VersionQuery(), extra);
  // When this returns false, reply may be untouched or lack a terminator; do not read it as text.
  return client.Get(url.c_str()) && CopyReply(client, reply);
}

bool UploadScreenshot(const http_form_t& form, char* reply) {
  const std::string root = ReadServerRoot("InfoServerRoot");
  HttpClient client;
  if (!PrepareClient(client, root)) return false;
  // The "../" steps out of the product folder that MakeInfoServerUrl puts before the page.
  const std::string url = MakeInfoServerUrl(root, "../ss_upload.php", VersionQuery(), nullptr);
  return client.Post(url.c_str(), form) && CopyReply(client, reply);
}

const char* FindLoginParam(const char* key) {
  if (key != nullptr) {
    g_find_key = key;
    g_find_next = 0;
  }
  if (!g_find_key) return nullptr;
  for (; g_find_next < AccountAttributes.size(); ++g_find_next) {
    const auto& [name, value] = AccountAttributes[g_find_next];
    if (strcasecmp(name.c_str(), g_find_key->c_str()) == 0) {
      // Moves past the hit first, so a null key continues behind it. With A=1, b=2, a=3, the key
      // "a" gives 1, then null gives 3, then nullptr. The pointer is into AccountAttributes and
      // dies when that list changes.
      ++g_find_next;
      return value.c_str();
    }
  }
  return nullptr;
}

status_reply_t ParseStatusReply(const char* text) {
  status_reply_t reply;
  if (text == nullptr) return reply;
  char* end = nullptr;
  const long status = std::strtol(text, &end, 10);
  // No digits were read, so status stays -1.
  if (end == text || end == nullptr) return reply;
  reply.status = static_cast<int>(status);
  // Drops a single blank: "100 Done\r\n" gives status 100 and message "Done".
  const char* message = *end == ' ' ? end + 1 : end;
  reply.message.assign(message, strcspn(message, "\r\n"));
  return reply;
}

void SetInfoServerTransport(long connect_ms, long transfer_ms, const std::string& ca_file) {
  g_connect_ms = connect_ms;
  g_transfer_ms = transfer_ms;
  g_ca_file = ca_file;
}
