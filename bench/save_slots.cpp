// Save slot figures: the scan of 111 full slots (each file's header inflated
// alone) beside inflating the same 111 files whole, and a save into a normal
// slot with its thumbnail beside the plain system calls that write the same
// bytes as safely: the slot file through a temporary file, one fsync of it,
// the rename and one fsync of the folder; the thumbnail through a temporary
// file and a rename, unsynced as ours. The save's thumbnail is read back from
// a texture on the offscreen GL device and encoded, as the frame that saves
// does it ("thumbnail_from_texture" 1), or, without a device, written from a
// ready bitmap (0). A save's slowest rounds are what a frame that saves may
// miss its budget by: each side's "_p90_ms" and "_max_ms" beside the medians
// (a disk busy with other writers stalls both sides' syncs alike).
#include "system/save/save_slots.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/graphics/d3d_texture.h"
#include "load_average.h"
#include "offscreen_device.h"
#include "paired.h"
#include "platform/base/local_heap.h"
#include "plib/compress.h"
#include "plib/file_load.h"
#include "plib/resource_path.h"
#include "script/host/script_vars.h"
#include "system/save/save_game.h"
#include "system/save/save_hooks.h"
#include "system/save/slot_thumbnail.h"

namespace {

namespace fs = std::filesystem;

// A home of its own, so the figures never touch a player's saves.
struct bench_home_t {
  bench_home_t() {
    std::string pattern = (fs::temp_directory_path() / "slots-XXXXXX").string();
    path = mkdtemp(pattern.data()) ? pattern : fs::temp_directory_path().string();
    setenv("HOME", path.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
  }
  ~bench_home_t() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string path;
};

// Game data of a late game: about 40 KB of mixed values.
std::vector<uint8_t> game_data() {
  std::vector<uint8_t> bytes;
  uint32_t seed = 12345;
  for (int i = 0; i < 40000; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes.push_back(static_cast<uint8_t>(i % 7 == 0 ? seed >> 24 : i % 256));
  }
  return bytes;
}

// A 256 x 144 24-bit bitmap, as the snapshot gives.
std::vector<uint8_t> snapshot_bitmap() {
  const uint32_t width = 256, height = 144, pixels = width * height * 3;
  std::vector<uint8_t> b(54 + pixels, 0);
  auto put = [&b](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<uint32_t>(b.size()));
  put(10, 54);
  put(14, 40);
  put(18, width);
  put(22, height);
  b[26] = 1;
  b[28] = 24;
  for (size_t i = 54; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 31 / 7);
  return b;
}

void fill_pending_record() {
  LocalScriptVars().clear();
  for (int i = 0; i < 600; ++i) SetScriptVar(("Flag" + std::to_string(i)).c_str(), i);
  const std::vector<uint8_t> data = game_data();
  SaveSystemHooks().write_game_data = [data](std::vector<uint8_t>& buffer) {
    buffer.insert(buffer.end(), data.begin(), data.end());
  };
  SaveScriptData("a long save title of the chapter", "scene2", false, false, false, 0);
}

void BM_ScanSaveSlotsBesideWholeInflate(benchmark::State& state) {
  bench_home_t home;
  ResetSaveSlotState();
  fill_pending_record();
  for (int32_t slot = 0; slot < kSlotCount; ++slot)
    WriteSlotFile(SlotFilePath(slot).c_str(), PendingSaveRecord(), false);
  bench::compare_alternately(
      state,
      [] {
        ScanSaveSlots(true);
        return -1.0;
      },
      [] {
        for (int32_t slot = 0; slot < kSlotCount; ++slot) {
          loaded_file_t file = LoadFileOwned(SlotFilePath(slot).c_str());
          uint32_t size = 0;
          local_block_t<uint8_t> whole(
              static_cast<uint8_t*>(DecompressBuffer(file.data(), file.size(), &size)));
          benchmark::DoNotOptimize(whole.get());
        }
        return -1.0;
      });
  state.counters["used"] = static_cast<double>(save_slot_table()[kSlotCount - 1].used);
  state.counters["load"] = bench_support::load_average();
}
BENCHMARK(BM_ScanSaveSlotsBesideWholeInflate)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The peer's writes: open, write, (fsync,) close, rename (, fsync the folder).
bool plain_replace(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes,
                   bool sync) {
  const std::string temp = folder + "/" + name + ".tmp", target = folder + "/" + name;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (ok && sync) ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) return false;
  if (!sync) return true;
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  ok = ::fsync(dir) == 0;
  return ::close(dir) == 0 && ok;
}

void BM_SaveGameDataWithThumbnail(benchmark::State& state) {
  bench_home_t home;
  ResetSaveSlotState();
  ResetSaveSystemHooks();
  fill_pending_record();
  const std::vector<uint8_t> bitmap = snapshot_bitmap();
  D3DTexture* snapshot = nullptr;
  if (bench_support::open_gl_device())
    CreateD3DTextureFromMemory(bitmap.data(), static_cast<UINT>(bitmap.size()), &snapshot, D3DFMT_UNKNOWN, 1);
  if (snapshot) {
    SaveSystemHooks().save_snapshot_to_slot = [snapshot](int32_t slot) {
      return SaveSlotSnapshot(slot, snapshot, false, "the page's text") == 0;
    };
  } else {
    SaveSystemHooks().save_snapshot_to_slot = [&bitmap](int32_t slot) {
      return WriteThumbnailFile(SlotThumbnailPath(slot).c_str(), bitmap, slot, false, "the page's text") == 0;
    };
  }
  state.counters["thumbnail_from_texture"] = snapshot ? 1 : 0;
  // The bytes ours writes, taken from a first save, for the peer.
  auto written = [](const std::wstring& path) {
    loaded_file_t file = LoadFileOwned(path.c_str());
    return file ? std::vector<uint8_t>(file.data(), file.data() + file.size()) : std::vector<uint8_t>();
  };
  const bool saved = SaveGameData(kSaveCommandBase + 1, false, true) == kSaveDone;
  const std::vector<uint8_t> slot_bytes = written(SlotFilePath(1));
  const std::vector<uint8_t> thumbnail_bytes = written(SlotThumbnailPath(1));
  if (!saved || slot_bytes.empty() || thumbnail_bytes.empty()) {
    state.SkipWithError("the first save failed");
    if (snapshot) snapshot->Release();
    return;
  }
  const std::string folder = home.path + "/peer";
  fs::create_directories(folder);
  // Each side's seconds per round, kept for the slowest rounds.
  std::vector<double> ours_rounds, peer_rounds;
  auto timed = [](std::vector<double>& rounds, auto&& save) {
    const auto start = std::chrono::steady_clock::now();
    if (!save()) return bench::failed();
    rounds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return rounds.back();
  };
  bench::compare_alternately(
      state,
      [&] {
        return timed(ours_rounds,
                     [] { return SaveGameData(kSaveCommandBase + 1, false, true) == kSaveDone; });
      },
      [&] {
        return timed(peer_rounds, [&] {
          return plain_replace(folder, "save002.dat", slot_bytes, true) &&
                 plain_replace(folder, "save002.bmp", thumbnail_bytes, false);
        });
      });
  for (auto* side : {&ours_rounds, &peer_rounds}) {
    if (side->empty()) continue;
    const std::string name = side == &ours_rounds ? "ours" : "peer";
    std::sort(side->begin(), side->end());
    state.counters[name + "_p90_ms"] = (*side)[side->size() * 9 / 10] * 1e3;
    state.counters[name + "_max_ms"] = side->back() * 1e3;
  }
  state.counters["load"] = bench_support::load_average();
  if (snapshot) snapshot->Release();
}
BENCHMARK(BM_SaveGameDataWithThumbnail)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCH_MAIN_WITH_UPTIME()
