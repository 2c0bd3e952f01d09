// Data documents: decoding and writing a 10 MB document of mixed values,
// beside memcpy and raw inflate of the same bytes for scale.
#include "plib/pdl.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// This is a goal, not an exact size: sample() turns it into a record count, so the document lands
// near 10 MB.
constexpr size_t kTargetSize = 10 * 1024 * 1024;

// One record of the sample data, shaped like a saved unit or a table row.
struct record_t {
  int32_t id;
  std::string name;
  uint32_t hp;
  double rate;
  bool flag;
  float pos[3];
  std::vector<int32_t> tags;
  std::vector<uint8_t> blob;
  int64_t big;
};

// The generator starts from the same seed on every call and each draw is reduced by plain
// arithmetic, so equal counts give equal records. A longer run begins with the same records as a
// shorter one, which lets sample() measure 1000 of them and rely on the result.
std::vector<record_t> make_records(size_t count) {
  std::mt19937 rng(12345);
  std::vector<record_t> records(count);
  for (size_t i = 0; i < count; ++i) {
    record_t& r = records[i];
    r.id = static_cast<int32_t>(i);
    r.name.assign(8 + rng() % 17, 'a');
    for (char& c : r.name) c = static_cast<char>('a' + rng() % 26);
    r.hp = rng() % 100000;
    r.rate = (rng() % 1000000) / 997.0;
    r.flag = rng() & 1;
    // Multiples of 1/8 from -1000 to 1499.875, which a float holds exactly: a draw of 19999 gives
    // 2499.875 - 1000.
    for (float& p : r.pos) p = static_cast<float>(rng() % 20000) / 8.0f - 1000.0f;
    r.tags.resize(rng() % 6);
    // Values run from -100 to 299, so both signs occur, and a record may have no tags at all.
    for (int32_t& t : r.tags) t = static_cast<int32_t>(rng() % 400) - 100;
    // One record in four gets 16 to 63 random bytes; the others keep an empty blob.
    if (i % 4 == 0) {
      r.blob.resize(16 + rng() % 48);
      for (uint8_t& b : r.blob) b = static_cast<uint8_t>(rng());
    }
    // The shift pushes a draw of 256 or more past the 32-bit range, up to just under 2^56.
    r.big = static_cast<int64_t>(rng()) << 24;
  }
  return records;
}

std::vector<uint8_t> write_records(const std::vector<record_t>& records) {
  pdlWriter w(pdlWriter::object_root);
  {
    auto list = w.open_keyed_array("records");
    for (const record_t& r : records) {
      auto o = list.open_object();
      // put_string writes keys and text values alike, so calls on an object must stay in key,
      // value order; dropping one would turn the next value into a key. The inner braces end each
      // nested array's writer before its parent is used again.
      o.put_string("id");
      o.put_int(r.id);
      o.put_string("name");
      o.put_string(r.name);
      o.put_string("hp");
      o.put_uint(r.hp);
      o.put_string("rate");
      o.put_double(r.rate);
      o.put_string("flag");
      o.put_bool(r.flag);
      {
        auto pos = o.open_keyed_array("pos");
        for (float p : r.pos) pos.put_float(p);
      }
      {
        auto tags = o.open_keyed_array("tags");
        for (int32_t t : r.tags) tags.put_int(t);
      }
      // An empty blob leaves out the key as well, so a reader can't count on finding it in every
      // record.
      if (!r.blob.empty()) {
        o.put_string("blob");
        o.put_binary(r.blob);
      }
      o.put_string("big");
      o.put_int64(r.big);
    }
  }
  return w.finish();
}

struct sample_t {
  std::vector<record_t> records;
  std::vector<uint8_t> document;
  std::vector<uint8_t> deflated;
};

// Built once, on the first call. The benchmarks call it before their loops, so generating and
// deflating the data stays out of the timings.
const sample_t& sample() {
  static const sample_t s = [] {
    sample_t out;
    // Measure one record's size, then make enough of them for 10 MB.
    size_t per_record = write_records(make_records(1000)).size() / 1000;
    // The average is rounded down, so the count errs upwards, and the 1 covers the remainder. If
    // 1000 records took 150,500 bytes, per_record would be 150 and the count 10485760 / 150 + 1 =
    // 69906.
    out.records = make_records(kTargetSize / per_record + 1);
    out.document = write_records(out.records);
    z_stream z{};
    // Negative window bits give a raw stream without a zlib header; BM_RawInflate must open it
    // with the same -15.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream. With that much room the single Z_FINISH call
    // below can complete, and the buffer is then cut to the bytes written.
    out.deflated.resize(deflateBound(&z, out.document.size()));
    z.next_in = const_cast<Bytef*>(out.document.data());
    z.avail_in = static_cast<uInt>(out.document.size());
    z.next_out = out.deflated.data();
    z.avail_out = static_cast<uInt>(out.deflated.size());
    deflate(&z, Z_FINISH);
    out.deflated.resize(z.total_out);
    deflateEnd(&z);
    return out;
  }();
  return s;
}

// Decoding alone: each tree is freed outside the timed part.
void BM_PdlDecode(benchmark::State& state) {
  const auto& doc = sample().document;
  for (auto _ : state) {
    pdlValue root = pdl_decode_range(doc, state.range(0) != 0);
    benchmark::DoNotOptimize(root);
    state.PauseTiming();
    // Assigning an empty value drops the tree while the clock is paused. Left to the destructor of
    // root, it would be freed after ResumeTiming and counted.
    root = pdlValue();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
  state.counters["records"] = static_cast<double>(sample().records.size());
}
BENCHMARK(BM_PdlDecode)->Arg(0)->Arg(1)->ArgName("lowercase")->Unit(benchmark::kMillisecond);

// The whole life of a loaded document: decoding, reading every value once
// as a loader does, and freeing the tree.
void BM_PdlDecodeAndRead(benchmark::State& state) {
  const auto& doc = sample().document;
  for (auto _ : state) {
    pdlValue root = pdl_decode_range(doc, false);
    int64_t sum = 0;
    // The lookup is used unchecked because write_records puts "records" in the root.
    for (const pdlValue& rec : root.find("records")->elements()) {
      for (const auto& [key, value] : rec.members()) {
        // Arrays are read element by element, text adds its length and the rest goes through
        // pdl_get_int64. The sum means nothing in itself; it keeps the reads from being optimised
        // away.
        if (value.is_array()) {
          for (const pdlValue& e : value.elements()) sum += pdl_get_int(e).value;
        } else if (value.is_text()) {
          sum += value.as_string().length();
        } else {
          sum += pdl_get_int64(value).value;
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_PdlDecodeAndRead)->Unit(benchmark::kMillisecond);

void BM_PdlWrite(benchmark::State& state) {
  const auto& s = sample();
  size_t size = 0;
  for (auto _ : state) {
    std::vector<uint8_t> bytes = write_records(s.records);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_PdlWrite)->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state) {
  const auto& doc = sample().document;
  // Allocated before the loop, so only the copy is timed; ClobberMemory then makes the compiler
  // carry out the stores.
  std::vector<uint8_t> target(doc.size());
  for (auto _ : state) {
    std::memcpy(target.data(), doc.data(), doc.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// Raw inflate (window bits -15, as the archives and "ZF" buffers use) of the
// same document; bytes counted are the inflated ones.
void BM_RawInflate(benchmark::State& state) {
  const auto& s = sample();
  std::vector<uint8_t> target(s.document.size());
  for (auto _ : state) {
    // A stream is set up and ended in each iteration, so that cost is part of the figure.
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef*>(s.deflated.data());
    z.avail_in = static_cast<uInt>(s.deflated.size());
    z.next_out = target.data();
    z.avail_out = static_cast<uInt>(target.size());
    int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // Both tests are needed: the stream must have ended and have produced the whole document.
    // total_out belongs to z itself and can still be read after inflateEnd.
    if (rc != Z_STREAM_END || z.total_out != s.document.size()) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(target.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.document.size()));
  state.counters["ratio"] = static_cast<double>(s.deflated.size()) / static_cast<double>(s.document.size());
}
BENCHMARK(BM_RawInflate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
