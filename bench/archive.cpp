// Archive figures: mounting and indexing an archive of 20,000 entries,
// directory lookups per second, and entry reads beside plain raw inflate of
// the same packed bytes.
#include "plib/archive.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/special_folders.h"
#include "platform/base/text_codec.h"
#include "plib/log.h"
// The tests' archive writer, built into this program as well.
#include "../tests/support/archive_writer.cpp"

namespace {

namespace fs = std::filesystem;
using test_support::pak_writer_t;

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 100;  // 20,000 files (and 200 folders)
constexpr size_t kReadEntrySize = 1 << 20;
constexpr int kReadEntries = 8;

// Text-like bytes that deflate about as well as game data does.
std::string sample_bytes(size_t size, uint32_t seed) {
  static const char* const words[] = {"unit", "skill", "floor", "0x3F", "level", "\x82\xa0\x82\xa2",
                                      "drop", "=",     "12",    "\r\n", "shop",  "cond",
                                      "rate"};
  std::string out;
  out.reserve(size + 16);
  uint32_t x = seed * 2654435761u + 1;
  while (out.size() < size) {
    x = x * 1664525u + 1013904223u;
    out += words[(x >> 16) % (sizeof words / sizeof *words)];
    out += static_cast<char>('a' + (x >> 8) % 26);
  }
  out.resize(size);
  return out;
}

struct bench_folder_t {
  fs::path folder;
  std::wstring index_pak;  // 20,000 small entries
  std::wstring read_pak;   // a few large entries
  std::vector<std::wstring> names;
  std::vector<std::vector<uint8_t>> packed;  // the large entries' packed bytes

  bench_folder_t() {
    char pattern[] = "/tmp/archive-bench-XXXXXX";
    folder = mkdtemp(pattern);
    pak_writer_t many;
    for (int f = 0; f < kFolders; ++f)
      for (int i = 0; i < kFilesPerFolder; ++i) {
        std::string name = "data\\folder" + std::to_string(f) + "\\entry" + std::to_string(i) + ".dat";
        many.add_file(name, sample_bytes(64, f * 1000 + i));
        names.push_back(platform::utf8_to_wide(name));
      }
    test_support::write_bytes((folder / "index.pak").string(), many.build());
    pak_writer_t large;
    for (int i = 0; i < kReadEntries; ++i) {
      std::string bytes = sample_bytes(kReadEntrySize, 77 + i);
      large.add_file("big\\" + std::to_string(i) + ".bin", bytes);
      packed.push_back(pak_writer_t::deflate_raw(bytes));
    }
    test_support::write_bytes((folder / "read.pak").string(), large.build());
    index_pak = platform::game_path_from_os((folder / "index.pak").string());
    read_pak = platform::game_path_from_os((folder / "read.pak").string());
  }
  ~bench_folder_t() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

bench_folder_t& bench_folder() {
  static bench_folder_t instance;
  return instance;
}

void BM_MountAndIndex20000(benchmark::State& state) {
  bench_folder_t& b = bench_folder();
  for (auto _ : state) {
    if (!OpenPakArchive(b.index_pak.c_str(), nullptr)) state.SkipWithError("mount failed");
    // The first lookup completes the directory's path index.
    if (!FindArchiveEntry(b.names[0].c_str(), nullptr)) state.SkipWithError("lookup failed");
    state.PauseTiming();
    UnmountPakArchives();
    state.ResumeTiming();
  }
  state.counters["entries"] = static_cast<double>(b.names.size());
}
BENCHMARK(BM_MountAndIndex20000)->Unit(benchmark::kMillisecond);

// Lookups of existing entries spread over the whole directory (argument 0)
// or cycling through a few hot names, as a frame's loads do (argument 64).
void BM_DirectoryLookup(benchmark::State& state) {
  bench_folder_t& b = bench_folder();
  OpenPakArchive(b.index_pak.c_str(), nullptr);
  const size_t span = state.range(0) ? static_cast<size_t>(state.range(0)) : b.names.size();
  size_t i = 0;
  size_t found = 0;
  for (auto _ : state) {
    found += FindArchiveEntry(b.names[(i * 7919) % b.names.size()].c_str(), nullptr);
    if (++i == span) i = 0;
  }
  if (found != static_cast<size_t>(state.iterations())) state.SkipWithError("lookup missed");
  state.SetItemsProcessed(state.iterations());
  UnmountPakArchives();
}
BENCHMARK(BM_DirectoryLookup)->Arg(0)->Arg(64);

// The full existence test of a loader: the disk (a miss), then the directory.
void BM_FileExistsDiskThenArchive(benchmark::State& state) {
  bench_folder_t& b = bench_folder();
  OpenPakArchive(b.index_pak.c_str(), nullptr);
  SetArchiveBaseFolder(platform::game_path_from_os(b.folder.string()).c_str());
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindFileEntry(b.names[i].c_str(), nullptr, nullptr));
    i = (i + 7919) % b.names.size();
  }
  state.SetItemsProcessed(state.iterations());
  SetArchiveBaseFolder(nullptr);
  UnmountPakArchives();
}
BENCHMARK(BM_FileExistsDiskThenArchive);

void BM_ReadArchiveEntry(benchmark::State& state) {
  bench_folder_t& b = bench_folder();
  OpenPakArchive(b.read_pak.c_str(), nullptr);
  std::vector<uint8_t> out(kReadEntrySize);
  int i = 0;
  for (auto _ : state) {
    const std::wstring name = L"big\\" + std::to_wstring(i) + L".bin";
    DWORD count = 0;
    if (!ReadArchiveEntry(name.c_str(), out.data(), static_cast<DWORD>(out.size()), &count))
      state.SkipWithError("read failed");
    i = (i + 1) % kReadEntries;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kReadEntrySize));
  UnmountPakArchives();
}
BENCHMARK(BM_ReadArchiveEntry)->Unit(benchmark::kMicrosecond);

// Raw inflate of the same packed bytes from memory, nothing else.
void BM_PlainInflate(benchmark::State& state) {
  bench_folder_t& b = bench_folder();
  std::vector<uint8_t> out(kReadEntrySize);
  int i = 0;
  for (auto _ : state) {
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = b.packed[i].data();
    z.avail_in = static_cast<uInt>(b.packed[i].size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
    inflateEnd(&z);
    i = (i + 1) % kReadEntries;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kReadEntrySize));
}
BENCHMARK(BM_PlainInflate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
