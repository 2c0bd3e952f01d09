// The stored online account: a user name and a password, kept compressed
// ("ZF" buffer of "username=NAME&password=PASS\0", both form-encoded) in a
// file of its own beside the settings, readable by the owner only, so the
// password never sits in the general settings file. The in-memory copy is
// UserAccount (app_globals.h), unchanged from what was stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct online_account_t {
  std::string user;
  std::string password;
};

// The account file: the settings folder's "ostrawen_9_account.dat".
std::string AccountFilePath();

// Empties UserAccount, then fills it from the account file (at most 260
// bytes; a longer file is logged and ignored). An account still found in the
// settings ("main"\"UserAccount") is moved into the account file first.
void LoadStoredAccount();

// Writes the account file (owner-only rights, safe write); names and
// passwords over 80 characters are refused. True when written.
bool SaveStoredAccount(const std::string& user, const std::string& password);

// Inflates a stored account and takes its two parts apart (either may be
// missing). Nothing when it does not inflate. The inflated copy is wiped.
std::optional<online_account_t> DecodeStoredAccount(const std::string& stored);

// The account's attributes (key, value), in order; nothing fills them.
extern std::vector<std::pair<std::string, std::string>> AccountAttributes;
// Whether a login succeeded; nothing sets it.
extern int32_t LoggedIn;
