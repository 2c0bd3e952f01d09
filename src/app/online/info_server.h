// Requests to the info server: the product query, GETs of pages under the
// product's folder and the screenshot upload, and the account attribute
// look-up. The server's root address is the setting "main"\"InfoServerRoot"
// (empty by default: with none set every request fails as an unreachable
// server would). A stored account travels only over https, in the
// "X-Account" request header, never in an address.
#pragma once

#include <cstddef>
#include <string>

struct http_form_t;

constexpr size_t kInfoReplySize = 4096;

// A server root setting ("InfoServerRoot", "UpdateServerRoot"), "" when unset.
std::string ReadServerRoot(const char* name);

// "product=ostrawen_9&type=trial&major=%d&minor=%d&revision=%d".
std::string FormatInfoQuery(int major, int minor, int revision);
// The same with the executable's version, into buffer (or a static buffer
// when null) of at least 256 bytes; returns it.
char* BuildInfoQuery(char* buffer);
// root + "ostrawen_9/" + page (when given) + "?"/"&" + query (+ "&" + extra).
std::string MakeInfoServerUrl(const std::string& root, const char* page, const std::string& query,
                              const char* extra);

// GET a page; the reply (at most 4,095 bytes) is zero-terminated in reply,
// which holds kInfoReplySize bytes. False without network permission, without
// a stored account, without an https root, or on any failure.
bool InfoServerGet(const char* page, const char* extra, char* reply);
// POSTs the form to "../ss_upload.php" under the same rules.
bool UploadScreenshot(const http_form_t& form, char* reply);

// The stored login reply's parameters: with a key, the first of that key
// (ignoring case); with null, the next one of the key given last (none before
// any key was given). Null when there is none. Only a look-up: the values are
// never used as paths or commands here.
const char* FindLoginParam(const char* key);

// A status reply: a decimal number, a blank, a message line. status is -1
// when the text does not begin with a number.
struct status_reply_t {
  int status = -1;
  std::string message;
};
status_reply_t ParseStatusReply(const char* text);

// For tests: connect and transfer time-outs and a trusted certificate file
// for the requests made here.
void SetInfoServerTransport(long connect_ms, long transfer_ms, const std::string& ca_file);
