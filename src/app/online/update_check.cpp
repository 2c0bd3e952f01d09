/*
 * Asks the update server about the running version and turns its text reply into a status and
 * values by key. A query takes the "UpdateServerRoot" setting through FormatUpdateQuery and the
 * client's GET into a fixed buffer, which ParseUpdateReply then reads. The time-outs and the CA
 * file are shared by the whole process: SetUpdateTransport stores them and ConfigureUpdateClient
 * hands them to a client, so they must be set before that client is configured. No lock guards
 * them.
 */
#include "app/online/update_check.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/online/info_server.h"
#include "platform/wininet/http_client.h"
#include "plib/log.h"
#include "plib/module_info.h"

namespace {

// Indexed by update_key_t, so the order here must follow the enum. It is also the order in which
// prefixes are tried.
constexpr const char* kKeys[kUpdateKeyCount] = {"name", "major", "minor", "revision",
                                                "file", "exec",  "size",  "sha256"};
constexpr size_t kReplySize = 4096;

long g_connect_ms = 10000;
long g_transfer_ms = 30000;
std::string g_ca_file;

}  // namespace

std::string update_reply_t::first(int key) const {
  for (const auto& [id, value] : entries) {
    if (id == key) return value;
  }
  return {};
}

std::vector<std::string> update_reply_t::all(int key) const {
  std::vector<std::string> values;
  for (const auto& [id, value] : entries) {
    if (id == key) values.push_back(value);
  }
  return values;
}

update_reply_t ParseUpdateReply(const char* text) {
  update_reply_t reply;
  if (text == nullptr) return reply;
  const size_t token = std::strcspn(text, " \r\n");
  // The status must be 1 to 9 digits, which keeps atoi within int range. "101\r\n" gives token 3
  // and status 101; "10x" or ten digits leave status at -1 and nothing else is parsed.
  if (token == 0 || std::strspn(text, "0123456789") != token || token > 9) return reply;
  reply.status = std::atoi(text);
  std::vector<std::pair<int, std::string>> lines;
  // The first pass sees the rest of the status line, for example "\r", which matches no key.
  for (const char* line = text + token; *line != '\0';) {
    const char* end = std::strchr(line, '\n');
    const size_t length = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
    for (int key = 0; key < kUpdateKeyCount; ++key) {
      const size_t key_length = std::strlen(kKeys[key]);
      if (length >= key_length && strncasecmp(line, kKeys[key], key_length) == 0) {
        // The first key that prefixes the line decides, even without "=".
        if (length > key_length && line[key_length] == '=') {
          // The line is cut at LF, so a CR before it stays at the end of the value; code that
          // needs the bare text trims it.
          std::string value(line + key_length + 1, length - key_length - 1);
          reply.keys[key] = value;
          lines.emplace_back(key, std::move(value));
        }
        break;
      }
    }
    if (end == nullptr) break;
    line = end + 1;
  }
  // Groups the lines by key and keeps the reply order inside each group, so the n-th file, size
  // and digest still belong together.
  for (int key = 0; key < kUpdateKeyCount; ++key) {
    for (const auto& entry : lines) {
      if (entry.first == key) reply.entries.push_back(entry);
    }
  }
  return reply;
}

std::string UpdateVersionText(const update_reply_t& reply) {
  const uint16_t major = static_cast<uint16_t>(std::atoi(reply.keys[kUpdateMajor].c_str()));
  const uint16_t minor = static_cast<uint16_t>(std::atoi(reply.keys[kUpdateMinor].c_str()));
  const uint16_t revision = static_cast<uint16_t>(std::atoi(reply.keys[kUpdateRevision].c_str()));
  // Revision 0 shows a blank, 1 gives 'a', 2 gives 'b': major 1, minor 5, revision 2 ends in
  // "ver.1.05b".
  const char letter = revision != 0 ? static_cast<char>('a' + revision - 1) : ' ';
  char text[512];
  std::snprintf(text, sizeof text, "%s ver.%d.%02d%c", reply.first(kUpdateName).c_str(), major, minor,
                letter);
  return text;
}

std::string FormatUpdateQuery(const std::string& root, int major, int minor, int revision) {
  char text[2084];
  std::snprintf(text, sizeof text, "%s?product=%s&type=%s&major=%d&minor=%d&revision=%d", root.c_str(),
                "ostrawen_9", "trial", major, minor, revision);
  return text;
}

void SetUpdateTransport(long connect_ms, long transfer_ms, const std::string& ca_file) {
  g_connect_ms = connect_ms;
  g_transfer_ms = transfer_ms;
  g_ca_file = ca_file;
}

void ConfigureUpdateClient(HttpClient& client, bool https_only) {
  client.SetTimeouts(g_connect_ms, g_transfer_ms);
  client.SetHttpsOnly(https_only);
  if (!g_ca_file.empty()) client.SetCaFile(g_ca_file);
}

bool QueryUpdateVersion(HttpClient& client, std::string* reply_text, bool https_only) {
  if (reply_text != nullptr) reply_text->clear();
  if (!client.IsOpen()) return false;
  const std::string root = ReadServerRoot("UpdateServerRoot");
  ConfigureUpdateClient(client, https_only);
  const VS_FIXEDFILEINFO* version = GetExecutableVersion();
  // The version resource packs two 16-bit numbers into each DWORD: 0x00010005 is major 1, minor 5.
  // Without a version resource, zeros are sent.
  const int major = version != nullptr ? static_cast<int>(version->dwProductVersionMS >> 16) : 0;
  const int minor = version != nullptr ? static_cast<int>(version->dwProductVersionMS & 0xFFFF) : 0;
  const int revision = version != nullptr ? static_cast<int>(version->dwProductVersionLS >> 16) : 0;
  char reply[kReplySize];
  size_t count = 0;
  // An empty root stops here before any request is made. One byte of the buffer is held back for
  // the terminator written below.
  if (root.empty() || !client.Get(FormatUpdateQuery(root, major, minor, revision).c_str()) ||
      !client.ReadAll(reply, sizeof reply - 1, &count, false)) {
    // The address, then why: the transfer library's own words.
    const std::string reason = root.empty() ? std::string("no address") : client.LastError();
    LogPrintf("Connect failed(%d) : %s (%s)\r\n", client.LastErrorCode(), root.c_str(), reason.c_str());
    return false;
  }
  reply[count] = '\0';
  if (reply_text != nullptr) reply_text->assign(reply, count);
  return ParseUpdateReply(reply).status == 101;
}

bool UpdateServerMissing() {
  if (!ReadServerRoot("UpdateServerRoot").empty()) return false;
  LogPrintf("Connect failed(%d) : %s\r\n", 0, "(no server address is set: \"UpdateServerRoot\")");
  return true;
}

bool CheckUpdateQuietly() {
  if (UpdateServerMissing()) return false;
  HttpClient client;
  // Uses the defaults: no reply text is kept and https is not demanded, as nothing is downloaded
  // from this answer.
  const bool found = QueryUpdateVersion(client);
  client.Close();
  return found;
}
