/*
 * Checks buffer compression and a streaming wrapper, both built on raw deflate data. A compressed
 * buffer is a 12-byte header, with the unpacked size at offset 4 and the packed size at offset 8,
 * followed by the deflate stream. Round trips prove the normal path, while edited headers and
 * damaged streams must give a null result and a size of 0. The stream tests take the deflate bytes
 * from behind that header, or make their own, and push them through in small pieces.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/local_heap.h"
#include "plib/compress.h"

namespace compress_test {

// A fixed seed makes the data the same on each run. Only the seven letters 'a' to 'g' occur, so
// the data packs well.
std::vector<uint8_t> sample(size_t n) {
  std::vector<uint8_t> v(n);
  uint32_t s = 12345;
  for (auto& b : v) {
    s = s * 1103515245u + 12345u;
    b = static_cast<uint8_t>((s >> 16) % 7 + 'a');  // compressible text
  }
  return v;
}

// Reads a little-endian value. The top byte is cast before the shift because as an int a byte of
// 0x80 or more would be moved into the sign bit.
uint32_t u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

TEST(ZfBuffer, HeaderAndRoundTrip) {
  for (size_t n : {size_t{0}, size_t{1}, size_t{1000}, size_t{100000}}) {
    auto data = sample(n);
    uint32_t total = 0;
    local_block_t<uint8_t> zf(static_cast<uint8_t*>(CompressBuffer(-1, data.data(), static_cast<uint32_t>(n), &total)));
    ASSERT_TRUE(zf);
    EXPECT_EQ(zf.get()[0], 'Z');
    EXPECT_EQ(zf.get()[1], 'F');
    EXPECT_EQ(zf.get()[2] | zf.get()[3] << 8, 1);
    EXPECT_EQ(u32(zf.get() + 4), n);
    EXPECT_EQ(u32(zf.get() + 8) + 12, total);
    uint32_t out_size = 0;
    local_block_t<uint8_t> back(static_cast<uint8_t*>(DecompressBuffer(zf.get(), total, &out_size)));
    // An input of 0 bytes must still give a block, with out_size 0; a null result is kept for
    // failure.
    ASSERT_TRUE(back);
    ASSERT_EQ(out_size, n);
    // An empty vector may hand out a null data(), which memcmp must not be given.
    if (n) {
      EXPECT_EQ(std::memcmp(back.get(), data.data(), n), 0);
    }
  }
}

TEST(ZfBuffer, EmptyInputIsAnEmptyFinalBlock) {
  uint32_t total = 0;
  local_block_t<uint8_t> zf(static_cast<uint8_t*>(CompressBuffer(6, "", 0, &total)));
  ASSERT_TRUE(zf);
  EXPECT_EQ(u32(zf.get() + 4), 0u);
  EXPECT_EQ(total, 12u + 2u);  // raw deflate's empty final block is 03 00
  EXPECT_EQ(zf.get()[12], 0x03);
  EXPECT_EQ(zf.get()[13], 0x00);
}

// Noise gives deflate nothing to shorten, and its block headers can make the output longer than
// the 1,000 input bytes, so the output buffer needs spare room.
TEST(ZfBuffer, IncompressibleDataFitsInOneRun) {
  std::vector<uint8_t> noise(1000);
  uint32_t s = 1;
  for (auto& b : noise) b = static_cast<uint8_t>((s = s * 1664525u + 1013904223u) >> 24);
  uint32_t total = 0;
  local_block_t<uint8_t> zf(static_cast<uint8_t*>(CompressBuffer(-1, noise.data(), 1000, &total)));
  ASSERT_TRUE(zf);
  EXPECT_LE(total, 1013u + 12u);  // room for 1,013 bytes was made
  uint32_t out_size = 0;
  local_block_t<uint8_t> back(static_cast<uint8_t*>(DecompressBuffer(zf.get(), total, &out_size)));
  ASSERT_EQ(out_size, 1000u);
  EXPECT_EQ(std::memcmp(back.get(), noise.data(), 1000), 0);
}

// The sizes in the header decide whether a buffer is accepted, not its first two bytes, so a
// caller cannot use DecompressBuffer to recognise the format.
TEST(ZfBuffer, MagicIsNotChecked) {
  auto data = sample(300);
  uint32_t total = 0;
  local_block_t<uint8_t> zf(static_cast<uint8_t*>(CompressBuffer(-1, data.data(), 300, &total)));
  zf.get()[0] = 'Q';
  zf.get()[1] = 'Q';
  uint32_t out_size = 0;
  local_block_t<uint8_t> back(static_cast<uint8_t*>(DecompressBuffer(zf.get(), total, &out_size)));
  ASSERT_TRUE(back);
  EXPECT_EQ(out_size, 300u);
}

TEST(ZfBuffer, DamagedHeadersAreRejectedWithoutReadingPastTheBlock) {
  auto data = sample(5000);
  uint32_t total = 0;
  local_block_t<uint8_t> zf(static_cast<uint8_t*>(CompressBuffer(-1, data.data(), 5000, &total)));
  std::vector<uint8_t> good(zf.get(), zf.get() + total);
  // Returns a copy of the good buffer with one little-endian 32-bit field replaced, so each case
  // has a single fault and the original stays intact.
  auto with = [&](size_t offset, uint32_t value) {
    auto v = good;
    for (int i = 0; i < 4; ++i) v[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    return v;
  };
  // The header check has to compare the packed size with the bytes that follow the header: total
  // is 12 more than is there. An unpacked size of 0xFFFFFFFF is refused because deflate expands by
  // at most about 1032 to 1, far less than these packed bytes would need.
  struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 11)},
      {"packed size past the block", with(8, total)},
      {"packed size huge", with(8, 0xFFFFFFF0u)},
      {"unpacked size absurd for its packed bytes", with(4, 0xFFFFFFFFu)},
      {"block cut short", std::vector<uint8_t>(good.begin(), good.begin() + total / 2)},
  };
  for (auto& c : cases) {
    // 77 is a value the call must overwrite, so a failure that left out_size alone would show up.
    uint32_t out_size = 77;
    // Copies sized exactly so ASan catches any read past the block.
    std::vector<uint8_t> exact(c.bytes);
    void* r = DecompressBuffer(exact.data(), exact.size(), &out_size);
    EXPECT_EQ(r, nullptr) << c.what;
    EXPECT_EQ(out_size, 0u) << c.what;
    // r is null when the case passes; the call matters only if a block came back against
    // expectation.
    LocalFree(r);
  }
  // Neither the null buffer with a non-zero size nor the null size pointer may be dereferenced.
  EXPECT_EQ(DecompressBuffer(nullptr, 100, nullptr), nullptr);
}

// An inflate that ends in an error hands out nothing, whatever it produced
// before the error; a stream that ends properly short of the recorded size
// still gives what it holds, with its true size.
TEST(ZfBuffer, AnInflateThatEndsInAnErrorGivesNothing) {
  auto data = sample(20000);
  uint32_t total = 0;
  local_block_t<uint8_t> zf(static_cast<uint8_t*>(CompressBuffer(-1, data.data(), 20000, &total)));
  ASSERT_TRUE(zf);
  const std::vector<uint8_t> good(zf.get(), zf.get() + total);
  // The sizes agree with the block in these cases, so the header check lets them through and only
  // the inflate itself can find the damage. Cutting 20 bytes from the end, for example, also
  // lowers the recorded packed size by 20.
  const uint32_t packed = total - 12;
  auto with = [&good](std::vector<uint8_t> bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    return bytes;
  };
  std::vector<uint8_t> flipped = good;
  // Flips eight bytes near the middle and leaves the header and length as they were.
  for (size_t i = good.size() / 2; i < good.size() / 2 + 8; ++i) flipped[i] ^= 0xFF;
  struct case_t {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      // The header honestly describes a stream that stops early.
      {"packed size halved", with(good, 8, packed / 2)},
      {"stream cut, sizes agreeing",
       with(std::vector<uint8_t>(good.begin(), good.end() - 20), 8, packed - 20)},
      {"recorded size too small for the stream", with(good, 4, 19999)},
      {"stream bytes flipped", flipped},
  };
  for (const case_t& c : cases) {
    std::vector<uint8_t> exact(c.bytes);
    uint32_t out_size = 77;
    void* r = DecompressBuffer(exact.data(), exact.size(), &out_size);
    EXPECT_EQ(r, nullptr) << c.what;
    EXPECT_EQ(out_size, 0u) << c.what;
    LocalFree(r);
  }

  // The header promises 20,100 bytes but the stream ends properly after 20,000, so the call
  // succeeds and reports the size really produced.
  std::vector<uint8_t> roomy = with(good, 4, 20100);
  uint32_t out_size = 0;
  local_block_t<uint8_t> back(static_cast<uint8_t*>(DecompressBuffer(roomy.data(), roomy.size(), &out_size)));
  ASSERT_TRUE(back) << "a complete stream shorter than recorded";
  EXPECT_EQ(out_size, 20000u);
  EXPECT_EQ(std::memcmp(back.get(), data.data(), out_size), 0);
}

// Without begin_inflate or begin_deflate both feed and read return -1, and message() says what is
// missing.
TEST(ZlibStream, NotBegun) {
  zlib_stream_t s;
  EXPECT_EQ(s.feed("abc", 3), -1);
  EXPECT_STREQ(s.message(), "Call deflate/inflate first.");
  char buf[4];
  EXPECT_EQ(s.read(buf, 4), -1);
}

// Inflates raw deflate data fed in small pieces and read in small pieces,
// through a small window, so queueing and pending output are exercised.
std::vector<uint8_t> inflate_in_pieces(const std::vector<uint8_t>& packed, int window, size_t feed_step,
                                       size_t read_step) {
  zlib_stream_t s(window);
  EXPECT_EQ(s.begin_inflate(), Z_OK);
  std::vector<uint8_t> out;
  std::vector<uint8_t> buf(read_step);
  size_t pos = 0;
  // The cap ends the loop if the stream never drains; the output then comes back short and the
  // caller's size check fails instead of the test hanging.
  for (int guard = 0; guard < 1000000; ++guard) {
    if (pos < packed.size()) {
      size_t n = std::min(feed_step, packed.size() - pos);
      s.feed(packed.data() + pos, n);
      pos += n;
    }
    long got = s.read(buf.data(), buf.size());
    EXPECT_GE(got, 0);
    out.insert(out.end(), buf.begin(), buf.begin() + got);
    // A read of 0 alone is not the end, since it may only mean that more input is needed. The loop
    // stops once all input is fed and neither queued input nor pending output is left.
    if (pos >= packed.size() && got == 0 && s.queued() == 0 && s.pending() == 0) break;
  }
  return out;
}

TEST(ZlibStream, InflatesPiecewise) {
  auto data = sample(200000);
  uint32_t total = 0;
  local_block_t<uint8_t> zf(static_cast<uint8_t*>(CompressBuffer(9, data.data(), 200000, &total)));
  // Skips the 12-byte header, because the stream takes the bare deflate data.
  std::vector<uint8_t> packed(zf.get() + 12, zf.get() + total);
  // The pairs go to both extremes. Feeding 100 bytes and reading 7 makes work pile up inside the
  // stream, while a feed of 1 << 20 hands over the whole input at once.
  for (auto [window, feed, read] : {std::tuple{-1, 4096, 1000}, std::tuple{64, 100, 7}, std::tuple{0, 512, 4096},
                                    std::tuple{1024, 1 << 20, 333}}) {
    auto out = inflate_in_pieces(packed, window, static_cast<size_t>(feed), static_cast<size_t>(read));
    ASSERT_EQ(out.size(), data.size()) << window << " " << feed << " " << read;
    EXPECT_EQ(out, data);
  }
}

TEST(ZlibStream, DeflateThenInflate) {
  auto data = sample(50000);
  zlib_stream_t d(256);
  ASSERT_EQ(d.begin_deflate(6), Z_OK);
  std::vector<uint8_t> packed, buf(300);
  d.run(Z_NO_FLUSH);
  for (size_t pos = 0; pos < data.size(); pos += 5000) {
    d.feed(data.data() + pos, 5000);
    // Drains what is ready after each feed. A 0 here means no output for now: deflate may hold
    // input back until the finishing flush below.
    for (long got; (got = d.read(buf.data(), buf.size())) > 0;) packed.insert(packed.end(), buf.begin(), buf.begin() + got);
  }
  d.run(Z_FINISH);  // remembered flush: later reads finish the stream
  for (long got; (got = d.read(buf.data(), buf.size())) > 0;) packed.insert(packed.end(), buf.begin(), buf.begin() + got);
  // While deflating, total() counts the compressed bytes handed out, not the 50,000 bytes fed in.
  EXPECT_EQ(d.total(), packed.size());
  auto out = inflate_in_pieces(packed, -1, 777, 4096);
  EXPECT_EQ(out, data);

  // reset() clears the total but keeps the direction, so the stream stays a deflating one.
  d.reset();
  EXPECT_EQ(d.mode(), zlib_stream_t::deflating);
  EXPECT_EQ(d.total(), 0u);
}

}  // namespace
