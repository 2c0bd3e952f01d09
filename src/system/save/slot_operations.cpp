/*
 * Copies, swaps and deletes save slots together with their thumbnails, keeping the slot table in
 * step with the files. Copy and swap first gather backups and restamped thumbnails in work files,
 * then overwrite the slots, and change the table only once the files are in place. If overwriting
 * fails, the backups are copied back and the old table entries kept. File access goes through
 * helpers that retry while a file is in use.
 */
#include "system/save/slot_operations.h"

#include <string>

#include "system/save/save_hooks.h"
#include "system/save/save_slots.h"
#include "system/save/slot_thumbnail.h"

namespace {

// These errors mean that the file is in use at the moment, so a later attempt may succeed; other
// errors end the loop at once.
bool retried(DWORD error) {
  return error == static_cast<DWORD>(ERROR_SHARING_VIOLATION) || error == 33 /* ERROR_LOCK_VIOLATION */ ||
         error == 1224 /* ERROR_USER_MAPPED_FILE */;
}

// Ten attempts at most, with up to nine sleeps between them and none after the last. The result is
// the last attempt's error, 0 for success.
template <class Attempt>
DWORD with_retries(Attempt attempt) {
  DWORD error = 0;
  for (int tries = 0; tries < 10; ++tries) {
    error = attempt();
    if (!retried(error)) break;
    if (tries + 1 < 10) SaveSystemHooks().sleep(50);
  }
  return error;
}

bool absent(DWORD error) { return error == static_cast<DWORD>(ERROR_FILE_NOT_FOUND) || error == 3; }

// The pointer lives as long as the string: a temporary path passed through here lasts until the
// end of the full statement, long enough for the call it is an argument of.
const wchar_t* c(const std::wstring& path) { return path.c_str(); }

}  // namespace

DWORD CopyFileRetry(const wchar_t* target, const wchar_t* source) {
  if (!target || !*target || !source || !*source) return 3;
  const DWORD error = with_retries([&] { return SaveSystemHooks().copy_file(target, source); });
  return error == 0 ? 0 : error;
}

bool DeleteFileRetry(const wchar_t* path) {
  if (!path || !*path) return false;
  const DWORD error = with_retries([&] { return SaveSystemHooks().delete_file(path); });
  // A file that is already gone counts as deleted.
  return error == 0 || absent(error);
}

// Makes the target match the source even in absence: if the source does not exist, the target is
// deleted. A slot without a thumbnail is thus backed up and restored as one without a thumbnail.
bool MirrorFile(const wchar_t* target, const wchar_t* source) {
  const DWORD error = CopyFileRetry(target, source);
  if (error == 0) return true;
  return absent(error) && DeleteFileRetry(target);
}

bool CopySaveSlot(int32_t d, int32_t s) {
  save_slot_table_t& table = save_slot_table();
  if (!IsNormalSlot(d) || !(IsNormalSlot(s) || IsAutoSlot(s)) || !table[s].used) return false;
  if (d == s) return true;
  const std::wstring body_bak = WorkFilePath(L".body.bak"), snap_bak = WorkFilePath(L".snap.bak"),
                     snap_wrk = WorkFilePath(L".snap.wrk");
  const std::wstring d_file = SlotFilePath(d), d_snap = SlotThumbnailPath(d);
  const SaveSlotHeader kept = table[d];
  // Slot d is only read here, so a failure in this chain needs no rollback. The thumbnail is
  // restamped as a work file, before it can replace the one of slot d.
  bool done = MirrorFile(c(body_bak), c(d_file)) && MirrorFile(c(snap_bak), c(d_snap)) &&
              MirrorFile(c(snap_wrk), c(SlotThumbnailPath(s))) && RestampThumbnail(c(snap_wrk), d, s);
  if (done) {
    done = MirrorFile(c(d_file), c(SlotFilePath(s))) && MirrorFile(c(d_snap), c(snap_wrk));
    if (done) {
      table[d] = table[s];
    } else {
      // A rollback copy that fails is left as it is.
      MirrorFile(c(d_file), c(body_bak));
      MirrorFile(c(d_snap), c(snap_bak));
      table[d] = kept;
    }
  }
  for (const std::wstring* work : {&body_bak, &snap_bak, &snap_wrk}) DeleteFileRetry(c(*work));
  return done;
}

// One of the two slots may be empty: its missing file is mirrored as missing, so the swap then
// moves the save.
bool SwapSaveSlots(int32_t x, int32_t y) {
  save_slot_table_t& table = save_slot_table();
  if (!IsNormalSlot(x) || !IsNormalSlot(y) || (!table[x].used && !table[y].used)) return false;
  if (x == y) return true;
  const std::wstring a_body = WorkFilePath(L".a.body.bak"), b_body = WorkFilePath(L".b.body.bak"),
                     a_snap = WorkFilePath(L".a.snap.bak"), b_snap = WorkFilePath(L".b.snap.bak"),
                     a_wrk = WorkFilePath(L".a.snap.wrk"), b_wrk = WorkFilePath(L".b.snap.wrk");
  const std::wstring x_file = SlotFilePath(x), y_file = SlotFilePath(y), x_snap = SlotThumbnailPath(x),
                     y_snap = SlotThumbnailPath(y);
  const SaveSlotHeader kept_x = table[x], kept_y = table[y];
  // The a files hold the contents of y and the b files those of x, so a goes to x in the swap and
  // b goes back to x in the rollback.
  bool done = MirrorFile(c(b_body), c(x_file)) && MirrorFile(c(a_body), c(y_file)) &&
              MirrorFile(c(b_snap), c(x_snap)) && MirrorFile(c(a_snap), c(y_snap)) &&
              MirrorFile(c(a_wrk), c(a_snap)) && MirrorFile(c(b_wrk), c(b_snap)) &&
              RestampThumbnail(c(a_wrk), x, y) && RestampThumbnail(c(b_wrk), y, x);
  if (done) {
    done = MirrorFile(c(x_file), c(a_body)) && MirrorFile(c(y_file), c(b_body)) &&
           MirrorFile(c(x_snap), c(a_wrk)) && MirrorFile(c(y_snap), c(b_wrk));
    if (done) {
      table[x] = kept_y;
      table[y] = kept_x;
    } else {
      MirrorFile(c(x_file), c(b_body));
      MirrorFile(c(y_file), c(a_body));
      MirrorFile(c(x_snap), c(b_snap));
      MirrorFile(c(y_snap), c(a_snap));
      table[x] = kept_x;
      table[y] = kept_y;
    }
  }
  for (const std::wstring* backup : {&a_body, &b_body, &a_snap, &b_snap}) DeleteFileRetry(c(*backup));
  return done;
}

bool DeleteSaveSlot(int32_t slot) {
  if (!IsNormalSlot(slot)) return false;
  // The save file goes first: if it cannot be deleted, the thumbnail and the table entry stay as
  // they were. The thumbnail's own result is not checked.
  if (!DeleteFileRetry(c(SlotFilePath(slot)))) return false;
  DeleteFileRetry(c(SlotThumbnailPath(slot)));
  save_slot_table()[slot].used = 0;
  // Cleared along with used, or the menu would go on showing the slot as damaged.
  save_slot_table()[slot].damaged = 0;
  return true;
}
