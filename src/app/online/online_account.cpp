/*
 * Keeps the online account in its own compressed file and brings it back into memory.
 * SaveStoredAccount encodes, packs and writes the account; LoadStoredAccount reads the packed
 * bytes into UserAccount without unpacking them, and DecodeStoredAccount turns such bytes into
 * name and password. Saving does not touch UserAccount, so a load must follow for the new account
 * to take effect in memory.
 */
#include "app/online/online_account.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/app_globals.h"
#include "platform/base/local_heap.h"
#include "platform/base/special_folders.h"
#include "plib/compress.h"
#include "plib/log.h"
#include "plib/registry.h"
#include "plib/url_encode.h"

std::vector<std::pair<std::string, std::string>> AccountAttributes;
int32_t LoggedIn = 0;

namespace {

constexpr size_t kAccountPartMax = 80;

// Writes the bytes to path through a temporary file created owner-only, so
// the secret is never readable by others, not even for a moment.
bool WriteOwnerOnly(const std::string& path, const void* data, size_t size) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  const std::string temporary = path + ".tmp";
  // The mode counts only when the file is created; the fchmod below covers a leftover temporary
  // file with other rights.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  // A short write counts as failure. The data is synced before the rename, so the final name does
  // not come to stand for contents still unwritten.
  const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size) && ::fsync(fd) == 0;
  // The rename replaces the old file in one step; until then a failure leaves the previous account
  // in place.
  if (::close(fd) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// Takes "key=" ... up to the next "&" out of text from `from`, decoded.
std::optional<std::string> TakePart(const std::string& text, const char* key, size_t* from) {
  // If the key is missing, *from stays put and the next search starts at the same place.
  const size_t at = text.find(key, *from);
  if (at == std::string::npos) return std::nullopt;
  const size_t begin = at + std::strlen(key);
  size_t end = text.find('&', begin);
  if (end == std::string::npos) end = text.size();
  *from = end;
  return UrlDecode(text.substr(begin, end - begin).c_str());
}

void MoveAccountOutOfSettings() {
  char bytes[kUserAccountMax];
  DWORD size = 0;
  if (!ReadRegistryValue(HKEY_CURRENT_USER, "main", "UserAccount", bytes, sizeof bytes, &size)) return;
  // An existing account file wins and the setting is just dropped. If the write fails, the setting
  // is kept, so the next load can try again.
  if (!std::filesystem::exists(AccountFilePath()) && !WriteOwnerOnly(AccountFilePath(), bytes, size)) {
    LogPrintf("cannot write the account file\r\n");
    return;
  }
  DeleteRegistryValue(HKEY_CURRENT_USER, "main", "UserAccount");
}

}  // namespace

std::string AccountFilePath() { return platform::config_folder() + "/KestimarWorks/ostrawen_9_account.dat"; }

void LoadStoredAccount() {
  UserAccount.clear();
  MoveAccountOutOfSettings();
  const std::string path = AccountFilePath();
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return;
  // The spare byte reveals files that are too long: reading 261 bytes means over 260, where a
  // buffer of exactly 260 would silently cut them off.
  char bytes[kUserAccountMax + 1];
  const size_t size = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  if (size > kUserAccountMax) {
    LogPrintf("account file too long, ignored\r\n");
    return;
  }
  UserAccount.assign(bytes, size);
}

bool SaveStoredAccount(const std::string& user, const std::string& password) {
  if (user.size() > kAccountPartMax || password.size() > kAccountPartMax) return false;
  std::string text = "username=" + UrlEncode(user.c_str()) + "&password=" + UrlEncode(password.c_str());
  uint32_t packed_size = 0;
  // The extra byte stores the terminating zero along with the text.
  void* packed = CompressBuffer(-1, text.c_str(), static_cast<uint32_t>(text.size() + 1), &packed_size);
  std::fill(text.begin(), text.end(), '\0');
  if (packed == nullptr) return false;
  // Encoding can lengthen the text, so the packed size needs its own limit, the one
  // LoadStoredAccount applies.
  const bool ok = packed_size <= kUserAccountMax && WriteOwnerOnly(AccountFilePath(), packed, packed_size);
  LocalFree(packed);
  return ok;
}

std::optional<online_account_t> DecodeStoredAccount(const std::string& stored) {
  uint32_t size = 0;
  void* raw = DecompressBuffer(stored.data(), stored.size(), &size);
  if (raw == nullptr) return std::nullopt;
  // Stops at the stored zero, or at `size` if there is none.
  std::string text(static_cast<const char*>(raw), strnlen(static_cast<const char*>(raw), size));
  // Writes through volatile must be carried out, even though the buffer is freed right after.
  volatile char* wipe = static_cast<volatile char*>(raw);
  for (uint32_t i = 0; i < size; ++i) wipe[i] = 0;
  LocalFree(raw);
  online_account_t account;
  size_t from = 0;
  // In "username=ann&password=x%26y" the name ends at offset 12, the search for the password goes
  // on from there, and decoding gives "x&y".
  if (auto user = TakePart(text, "username=", &from)) account.user = *user;
  if (auto password = TakePart(text, "password=", &from)) account.password = *password;
  for (char& c : text) *static_cast<volatile char*>(&c) = 0;
  return account;
}
