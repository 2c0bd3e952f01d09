// The update check: asks the update server (setting "main"\"UpdateServerRoot",
// empty by default, so no check is made until one is set) whether a newer
// version exists, and parses its reply.
//
// Reply: a decimal status (101: an update exists) up to the first blank, CR
// or LF, then "key=value" lines (keys matched case-insensitively, the first
// key of the list that prefixes the line deciding): name (first counts),
// major, minor, revision (last counts), file (each one), exec (first), and
// for every file, in the same order, its size and its SHA-256 digest in hex.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class HttpClient;

enum update_key_t : int {
  kUpdateName = 0,
  kUpdateMajor,
  kUpdateMinor,
  kUpdateRevision,
  kUpdateFile,
  kUpdateExec,
  kUpdateSize,
  kUpdateSha256,
  kUpdateKeyCount
};

struct update_reply_t {
  int status = -1;
  std::array<std::string, kUpdateKeyCount> keys;     // the last line of each key
  std::vector<std::pair<int, std::string>> entries;  // by key id, lines in reply order
  // The first value of a key, or "" when there is none.
  std::string first(int key) const;
  std::vector<std::string> all(int key) const;
};

update_reply_t ParseUpdateReply(const char* text);

// "%s ver.%d.%02d%c" as the questions show it: name, major, minor, letter.
std::string UpdateVersionText(const update_reply_t& reply);

// root + "?product=ostrawen_9&type=trial&major=..&minor=..&revision=..".
std::string FormatUpdateQuery(const std::string& root, int major, int minor, int revision);

// GETs the query on client (open), keeps the reply text in *reply_text and
// returns whether the status is 101. Failures are logged as
// "Connect failed(%d) : %s (%s)" with the error code, the server's address
// and the reason the transfer library gave, and give false. A reply that will lead to a
// download must come over https (its digests are what the files are checked
// against).
bool QueryUpdateVersion(HttpClient& client, std::string* reply_text = nullptr, bool https_only = false);
// With no server root set, logs the failure a query would (saying that no
// address is set) and returns true:
// the checks then make no client, so the internet library stays unloaded.
bool UpdateServerMissing();
// The same on a client of its own; shows and downloads nothing.
bool CheckUpdateQuietly();

// For tests: the time-outs and the trusted certificates of update requests.
void SetUpdateTransport(long connect_ms, long transfer_ms, const std::string& ca_file);
void ConfigureUpdateClient(HttpClient& client, bool https_only);
