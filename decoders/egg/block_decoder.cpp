/*
 * Decodes one EGG data block into an OutputSink by choosing a decompressor from the compression
 * method and streaming the data through it in fixed-size chunks. Each decoder writes through
 * BoundedOutput, which throws as soon as output passes the block's declared unpacked size.
 * DecodeBlock then checks that exactly that many bytes came out. The deflate, bzip2 and LZMA loops
 * follow one pattern: refill the input chunk only once the library has used all of it, decode into
 * the output chunk, and forward what was produced. Each loop treats input finished, nothing left
 * to feed and nothing produced as a stream that ends early.
 */
#include "block_decoder.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "alz_bzip2.h"
#include "decode_error.h"

namespace velmor::egg {

namespace {

// Counts what a decoder produces and refuses more than the block declares.
class BoundedOutput final : public OutputSink {
 public:
  BoundedOutput(OutputSink& sink, uint64_t limit) : sink_(sink), limit_(limit) {}
  void Write(std::span<const uint8_t> data) override { Write(data.data(), data.size()); }
  void Write(const uint8_t* data, size_t length) {
    if (length == 0) return;
    // limit_ - produced_ cannot wrap, because produced_ never passes limit_, and comparing this
    // way avoids overflowing produced_ + length. Example: with limit 100 and 90 produced, a
    // 20-byte write throws and none of it reaches the sink.
    if (length > limit_ - produced_) ThrowDamaged("data longer than its recorded size");
    produced_ += length;
    sink_.Write({data, length});
  }
  uint64_t Produced() const { return produced_; }
  uint64_t Left() const { return limit_ - produced_; }
  void RequireComplete() const {
    if (produced_ != limit_) ThrowDamaged("data shorter than its recorded size");
  }

 private:
  OutputSink& sink_;
  uint64_t limit_;
  uint64_t produced_ = 0;
};

// Two chunk buffers per thread, reused by every block: allocating and freeing them for each
// block made the allocator hand their pages back to the system and fault them in again.
struct ChunkBuffers {
  std::array<uint8_t, kChunkSize> in;
  std::array<uint8_t, kChunkSize> out;
};

ChunkBuffers& Buffers() {
  // Allocated on the heap at the first call in each thread and kept until that thread ends; every
  // decoder on the thread gets the same two arrays, so one block's decode must finish before
  // another starts on that thread.
  thread_local const auto buffers = std::make_unique<ChunkBuffers>();
  return *buffers;
}

void CopyStored(PackedInput& input, BoundedOutput& out) {
  // Stored data is copied unchanged through the input chunk; BoundedOutput refuses it if it is
  // longer than declared, and DecodeBlock's final check refuses it if it is shorter.
  std::span<uint8_t> buffer = Buffers().in;
  while (const size_t n = input.Read(buffer)) out.Write(buffer.data(), n);
}

class InflateStream {
 public:
  InflateStream() {
    // Negative window bits select raw deflate, a stream with no zlib header or checksum.
    if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) throw DecodeError(Outcome::Fail, "inflateInit2 failed");
  }
  ~InflateStream() { inflateEnd(&z_); }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
  z_stream* get() { return &z_; }

 private:
  z_stream z_{};
};

void Inflate(PackedInput& input, BoundedOutput& out) {
  InflateStream stream;
  z_stream* z = stream.get();
  std::span<uint8_t> in = Buffers().in, chunk = Buffers().out;
  bool inputEnded = false;
  for (;;) {
    // Refills only once zlib has consumed the previous chunk; after the input answers 0 no more
    // reads happen, but inflate is still called so it can flush output it is holding back.
    if (z->avail_in == 0 && !inputEnded) {
      const size_t n = input.Read(in);
      inputEnded = (n == 0);
      z->next_in = in.data();
      z->avail_in = static_cast<uInt>(n);
    }
    z->next_out = chunk.data();
    z->avail_out = static_cast<uInt>(chunk.size());
    const int rc = inflate(z, Z_NO_FLUSH);
    const size_t produced = chunk.size() - z->avail_out;
    out.Write(chunk.data(), produced);
    // Returning at the end marker ignores any input left after it; a result that is too short is
    // caught by RequireComplete in DecodeBlock.
    if (rc == Z_STREAM_END) return;
    // Z_BUF_ERROR only means no progress was possible in this call; it is tolerated here, and a
    // real truncation is caught by the check that follows.
    if (rc != Z_OK && rc != Z_BUF_ERROR) ThrowDamaged("deflate data is corrupt");
    // Input exhausted, nothing buffered and no output: the stream can never reach its end marker.
    if (inputEnded && z->avail_in == 0 && produced == 0) ThrowDamaged("deflate data ends early");
  }
}

class Bzip2Stream {
 public:
  Bzip2Stream() {
    // Verbosity 0 and small 0, so bzlib uses its normal decoding rather than its low-memory mode.
    if (BZ2_bzDecompressInit(&bz_, 0, 0) != BZ_OK) throw DecodeError(Outcome::Fail, "bzip2 init failed");
  }
  ~Bzip2Stream() { BZ2_bzDecompressEnd(&bz_); }
  Bzip2Stream(const Bzip2Stream&) = delete;
  Bzip2Stream& operator=(const Bzip2Stream&) = delete;
  bz_stream* get() { return &bz_; }

 private:
  bz_stream bz_{};
};

void Bunzip2(PackedInput& input, BoundedOutput& out) {
  Bzip2Stream stream;
  bz_stream* bz = stream.get();
  std::span<uint8_t> in = Buffers().in, chunk = Buffers().out;
  bool inputEnded = false;
  for (;;) {
    if (bz->avail_in == 0 && !inputEnded) {
      const size_t n = input.Read(in);
      inputEnded = (n == 0);
      bz->next_in = reinterpret_cast<char*>(in.data());
      bz->avail_in = static_cast<unsigned>(n);
    }
    bz->next_out = reinterpret_cast<char*>(chunk.data());
    bz->avail_out = static_cast<unsigned>(chunk.size());
    const int rc = BZ2_bzDecompress(bz);
    const size_t produced = chunk.size() - bz->avail_out;
    out.Write(chunk.data(), produced);
    if (rc == BZ_STREAM_END) return;
    if (rc != BZ_OK) ThrowDamaged("bzip2 data is corrupt");
    if (inputEnded && bz->avail_in == 0 && produced == 0) ThrowDamaged("bzip2 data ends early");
  }
}

class LzmaStream {
 public:
  LzmaStream() = default;
  ~LzmaStream() { lzma_end(&s_); }
  LzmaStream(const LzmaStream&) = delete;
  LzmaStream& operator=(const LzmaStream&) = delete;
  lzma_stream* get() { return &s_; }

 private:
  lzma_stream s_ = LZMA_STREAM_INIT;
};

// Reads exactly out.size() bytes or throws.
void ReadExactly(PackedInput& input, std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const size_t n = input.Read(out.subspan(done));
    if (n == 0) ThrowDamaged("LZMA header is cut short");
    done += n;
  }
}

// EGG's LZMA block: 2 version bytes, u16 properties size (5), the 5 property bytes
// (lc/lp/pb and dictionary size), then a raw LZMA1 stream of the block's unpacked size.
void UnLzma(PackedInput& input, BoundedOutput& out) {
  std::array<uint8_t, 9> header{};
  ReadExactly(input, header);
  // The properties size is the little-endian u16 in bytes 2 and 3; only 5 is accepted, and the two
  // version bytes are not checked.
  if (header[2] != 5 || header[3] != 0) ThrowDamaged("unexpected LZMA properties size");

  lzma_options_lzma options{};
  lzma_filter filter{LZMA_FILTER_LZMA1, nullptr};
  if (lzma_properties_decode(&filter, nullptr, header.data() + 4, 5) != LZMA_OK) {
    ThrowDamaged("invalid LZMA properties");
  }
  // lzma_properties_decode allocates the options with malloc; they are copied into the local
  // struct and freed at once, so no later throw can leak them.
  options = *static_cast<lzma_options_lzma*>(filter.options);
  std::free(filter.options);
  // The dictionary never needs to exceed the data it decodes. What is still larger than the
  // library's limit is refused: decoding with a smaller dictionary than the stream was made
  // with would only end in a data error after the memory was spent.
  const uint64_t needed = std::max<uint64_t>(std::min<uint64_t>(options.dict_size, out.Left()), LZMA_DICT_SIZE_MIN);
  if (needed > kMaxLzmaDictionary) {
    throw DecodeError(Outcome::MemoryLimit, "LZMA dictionary larger than " +
                                                std::to_string(kMaxLzmaDictionary >> 20) + " MiB");
  }
  options.dict_size = static_cast<uint32_t>(needed);
  // With LZMA1EXT and the exact uncompressed size, split into its low and high 32 bits, the
  // decoder stops at that size; ALLOW_EOPM also accepts a stream that ends with an end marker
  // instead.
  options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
  options.ext_size_low = static_cast<uint32_t>(out.Left());
  options.ext_size_high = static_cast<uint32_t>(out.Left() >> 32);

  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  LzmaStream stream;
  lzma_stream* s = stream.get();
  const lzma_ret started = lzma_raw_decoder(s, filters);
  if (started == LZMA_MEM_ERROR) throw DecodeError(Outcome::MemoryLimit, "not enough memory for the LZMA dictionary");
  if (started != LZMA_OK) ThrowDamaged("LZMA decoder refused the properties");

  std::span<uint8_t> in = Buffers().in, chunk = Buffers().out;
  bool inputEnded = false;
  for (;;) {
    if (s->avail_in == 0 && !inputEnded) {
      const size_t n = input.Read(in);
      inputEnded = (n == 0);
      s->next_in = in.data();
      s->avail_in = n;
    }
    s->next_out = chunk.data();
    s->avail_out = chunk.size();
    // LZMA_FINISH tells liblzma that no more input will come once the source has ended, so it
    // either finishes or reports an error instead of waiting.
    const lzma_ret rc = lzma_code(s, inputEnded ? LZMA_FINISH : LZMA_RUN);
    const size_t produced = chunk.size() - s->avail_out;
    out.Write(chunk.data(), produced);
    if (rc == LZMA_STREAM_END) return;
    // Running out of memory during decoding is reported as a memory limit, not as damaged data.
    if (rc == LZMA_MEM_ERROR) throw DecodeError(Outcome::MemoryLimit, "not enough memory for the LZMA dictionary");
    if (rc != LZMA_OK) ThrowDamaged("LZMA data is corrupt");
    if (inputEnded && s->avail_in == 0 && produced == 0) ThrowDamaged("LZMA data ends early");
  }
}

}  // namespace

void DecodeBlock(Compression compression, PackedInput& input, uint64_t unpackedSize, OutputSink& sink) {
  BoundedOutput out(sink, unpackedSize);
  // A zero-size block reads no input; Unsupported is exempt, so an unknown method is reported even
  // for an empty file.
  if (unpackedSize == 0 && compression != Compression::Unsupported) return;  // nothing to decode
  switch (compression) {
    case Compression::Store:
      CopyStored(input, out);
      break;
    case Compression::Deflate:
      Inflate(input, out);
      break;
    case Compression::Bzip2:
      Bunzip2(input, out);
      break;
    case Compression::Lzma:
      UnLzma(input, out);
      break;
    case Compression::AlzBzip2:
      DecodeAlzBzip2(input, out);
      break;
    case Compression::Unsupported:
      throw DecodeError(Outcome::Unsupported, "compression method not supported");
  }
  // Runs for every method and catches streams that ended cleanly but produced fewer bytes than
  // declared.
  out.RequireComplete();
}

}  // namespace velmor::egg
