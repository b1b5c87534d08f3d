// How much our EGG, ALZ and ACE decoders add to the compression libraries they sit on.
//
// For each archive, "ours" walks the archive's headers and decodes and CRC-checks every
// entry in memory, as an extraction does minus the file writes. "library" hands the very
// same compressed streams straight to zlib, libbz2 or liblzma and runs zlib's CRC-32 over
// the output (every one of these formats stores a CRC-32 that a decoder must check).
//
// ACE's LZ77 has no library; its row compares our ACE decoder with zlib inflating a Deflate
// stream (raw, level 6) of the same decoded content, CRC-32 included, as the nearest yardstick.
//
//   decoders_vs_libraries SAMPLES_DIR [ROUNDS [ONLY]]     (SAMPLES_DIR: tests/data/samples)
// ONLY runs just the archives whose file name contains it (for profiling one decoder).
// Each case runs ROUNDS rounds (default 7) of enough repetitions to take about 0.2 s;
// the best round of each side is printed, with the ratio ours / library.
#include <bzlib.h>
#include <lzma.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive_parser.h"
#include "block_decoder.h"
#include "byte_source.h"
#include "decode_error.h"
#include "decoders/ace/archive_session.h"
#include "decoders/ace/callback_bridge.h"
#include "decoders/ace/name_selection.h"
#include "decoders/ace/volume_source.h"
#include "entry_decoder.h"
#include "password_keeper.h"
#include "volume_set.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error(why); }

Bytes ReadWhole(velmor::egg::ByteSource& source) {
  Bytes bytes(source.Size());
  if (source.ReadAt(0, bytes) != bytes.size()) Fail("short read");
  return bytes;
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Seconds per call of fn, best of `rounds` rounds of `reps` calls.
double BestSeconds(const std::function<void()>& fn, int rounds, int reps) {
  double best = 1e30;
  for (int r = 0; r < rounds; ++r) {
    const auto start = Clock::now();
    for (int i = 0; i < reps; ++i) fn();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / reps);
  }
  return best;
}

int RepetitionsFor(const std::function<void()>& fn) {
  const auto start = Clock::now();
  fn();
  const double once = std::chrono::duration<double>(Clock::now() - start).count();
  return std::max(1, static_cast<int>(0.2 / std::max(once, 1e-6)));
}

// Runs both sides alternately so that a busy moment of the machine hits both alike.
void Compare(const std::string& label, uint64_t unpacked, const std::function<void()>& ours,
             const std::function<void()>& library, int rounds) {
  const int reps = std::max(RepetitionsFor(ours), RepetitionsFor(library));
  double bestOurs = 1e30, bestLibrary = 1e30;
  for (int r = 0; r < rounds; ++r) {
    bestOurs = std::min(bestOurs, BestSeconds(ours, 1, reps));
    bestLibrary = std::min(bestLibrary, BestSeconds(library, 1, reps));
  }
  std::printf("%-44s %9.1f KiB  ours %9.3f ms  library %9.3f ms  ratio %.2f\n", label.c_str(),
              unpacked / 1024.0, bestOurs * 1e3, bestLibrary * 1e3, bestOurs / bestLibrary);
}

// ---- the libraries on their own ----

uint32_t InflateRaw(std::span<const uint8_t> packed, Bytes& out, int windowBits) {
  z_stream z{};
  if (inflateInit2(&z, windowBits) != Z_OK) Fail("inflateInit2");
  z.next_in = const_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  if (rc != Z_STREAM_END || z.total_out != out.size()) Fail("inflate");
  return static_cast<uint32_t>(crc32_z(0, out.data(), out.size()));
}

uint32_t Bunzip2(std::span<const uint8_t> packed, Bytes& out) {
  auto length = static_cast<unsigned>(out.size());
  if (BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(out.data()), &length,
                                 const_cast<char*>(reinterpret_cast<const char*>(packed.data())),
                                 static_cast<unsigned>(packed.size()), 0, 0) != BZ_OK ||
      length != out.size()) {
    Fail("bunzip2");
  }
  return static_cast<uint32_t>(crc32_z(0, out.data(), out.size()));
}

// EGG's LZMA block: 4 header bytes, 5 property bytes, then raw LZMA1 data.
uint32_t UnLzma(std::span<const uint8_t> packed, Bytes& out) {
  lzma_filter filter{LZMA_FILTER_LZMA1, nullptr};
  if (packed.size() < 9 || lzma_properties_decode(&filter, nullptr, packed.data() + 4, 5) != LZMA_OK) {
    Fail("lzma properties");
  }
  lzma_options_lzma options = *static_cast<lzma_options_lzma*>(filter.options);
  std::free(filter.options);
  options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
  options.ext_size_low = static_cast<uint32_t>(out.size());
  options.ext_size_high = static_cast<uint32_t>(static_cast<uint64_t>(out.size()) >> 32);
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream s = LZMA_STREAM_INIT;
  if (lzma_raw_decoder(&s, filters) != LZMA_OK) Fail("lzma_raw_decoder");
  s.next_in = packed.data() + 9;
  s.avail_in = packed.size() - 9;
  s.next_out = out.data();
  s.avail_out = out.size();
  const lzma_ret rc = lzma_code(&s, LZMA_FINISH);
  lzma_end(&s);
  if (rc != LZMA_STREAM_END || s.total_out != out.size()) Fail("lzma");
  return static_cast<uint32_t>(crc32_z(0, out.data(), out.size()));
}

// A raw Deflate stream (no zlib header or Adler-32) at level 6.
Bytes DeflateRaw(const Bytes& content) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) Fail("deflateInit2");
  Bytes packed(deflateBound(&z, content.size()));
  z.next_in = const_cast<Bytef*>(content.data());
  z.avail_in = static_cast<uInt>(content.size());
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  const int rc = deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) Fail("deflate");
  return packed;
}

// ---- EGG and ALZ ----

class DiscardSink final : public velmor::egg::OutputSink {
 public:
  void Write(std::span<const uint8_t>) override {}
};

void CompareEggOrAlz(const fs::path& archive, int rounds) {
  using namespace velmor::egg;
  const auto volumes = OpenVolumeSet(archive);
  const Bytes stream = ReadWhole(*volumes);
  MemorySource source(stream);
  const ArchiveListing listing = ParseArchive(source);

  // The streams as the library sees them, with a buffer for each block's output.
  struct RawBlock {
    Compression compression;
    std::span<const uint8_t> packed;
    uint32_t crc;
    mutable Bytes out;
  };
  std::vector<RawBlock> blocks;
  uint64_t unpacked = 0;
  for (const ArchiveEntry& entry : listing.entries) {
    if (entry.encryption.cipher != Cipher::None || entry.unsupported) Fail("sample must be plain");
    for (const DataBlock& block : entry.blocks) {
      if (block.unpackedSize == 0) continue;
      blocks.push_back({block.compression, std::span(stream).subspan(block.offset, block.packedSize), block.crc,
                        Bytes(block.unpackedSize)});
      unpacked += block.unpackedSize;
    }
  }

  const auto ours = [&] {
    MemorySource input(stream);
    const ArchiveListing walked = ParseArchive(input);
    PasswordKeeper passwords([](uint32_t) { return PasswordAnswer{Outcome::Skip, {}}; });
    for (uint32_t i = 0; i < walked.entries.size(); ++i) {
      DiscardSink sink;
      DecodeEntry(input, walked.entries[i], i, passwords, sink);
    }
  };
  const auto library = [&] {
    for (const RawBlock& block : blocks) {
      uint32_t crc = 0;
      switch (block.compression) {
        case Compression::Store:
          std::memcpy(block.out.data(), block.packed.data(), block.out.size());
          crc = static_cast<uint32_t>(crc32_z(0, block.out.data(), block.out.size()));
          break;
        case Compression::Deflate: crc = InflateRaw(block.packed, block.out, -MAX_WBITS); break;
        case Compression::Bzip2: crc = Bunzip2(block.packed, block.out); break;
        case Compression::Lzma: crc = UnLzma(block.packed, block.out); break;
        default: Fail("no library decodes this block's method");
      }
      if (crc != block.crc) Fail("CRC mismatch in the library run");
    }
  };
  Compare(archive.filename().string(), unpacked, ours, library, rounds);
}

// ---- ACE ----

int32_t AcceptInfo(tACEInfoCallbackProcStruc*) { return ACE_CALLBACK_RETURN_OK; }
int32_t AcceptError(tACEErrorCallbackProcStruc*) { return ACE_CALLBACK_RETURN_OK; }
int32_t AcceptState(tACEStateCallbackProcStruc*) { return ACE_CALLBACK_RETURN_OK; }
// Answers yes to the one question these plain archives raise: going on to the next volume.
int32_t AcceptRequest(tACERequestCallbackProcStruc*) { return ACE_CALLBACK_RETURN_OK; }

tACEInitDllStruc QuietConfig() {
  static char comment[4096];
  tACEInitDllStruc config{};
  config.GlobalData.MaxArchiveTestBytes = 0x1FFFF;
  config.GlobalData.Comment.Buf = comment;
  config.GlobalData.Comment.BufSize = sizeof comment;
  config.GlobalData.InfoCallbackProc = &AcceptInfo;
  config.GlobalData.ErrorCallbackProc = &AcceptError;
  config.GlobalData.StateCallbackProc = &AcceptState;
  config.GlobalData.RequestCallbackProc = &AcceptRequest;
  return config;
}

// The decoded files of the archive, read back from one real extraction.
std::vector<Bytes> ExtractedContents(const fs::path& archive) {
  const fs::path folder = fs::temp_directory_path() / ("velmor-ace-bench-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  tACEInitDllStruc config = QuietConfig();
  velmor::ace::CallbackBridge bridge(&config, ACE_CALLBACK_OPERATION_EXTRACT);
  velmor::ace::ExtractRequest request;
  request.write = true;
  request.destination = folder.string();
  const velmor::ace::FileVolumeProvider volumes(archive.string());
  if (velmor::ace::ExtractArchive(volumes, bridge, velmor::ace::NameSelection(nullptr, nullptr), request) !=
      ACE_ERROR_NOERROR) {
    Fail("extracting " + archive.string());
  }
  std::vector<Bytes> contents;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    if (item.is_regular_file()) contents.push_back(ReadFile(item.path()));
  }
  fs::remove_all(folder);
  return contents;
}

// A single volume is decoded from memory; a volume set from its files, as it must be.
void CompareAce(const fs::path& archive, int rounds) {
  const Bytes bytes = ReadFile(archive);
  const velmor::ace::MemoryVolumeProvider inMemory(bytes);
  const velmor::ace::FileVolumeProvider onDisk(archive.string());
  const bool isSet = onDisk.Exists(1);
  const velmor::ace::VolumeProvider& volumes = isSet ? static_cast<const velmor::ace::VolumeProvider&>(onDisk) : inMemory;

  struct Yardstick {
    Bytes packed;
    uint32_t crc;
    mutable Bytes out;
  };
  std::vector<Yardstick> streams;
  uint64_t unpacked = 0;
  for (const Bytes& content : ExtractedContents(archive)) {
    Bytes packed = DeflateRaw(content);
    streams.push_back({std::move(packed), static_cast<uint32_t>(crc32_z(0, content.data(), content.size())),
                       Bytes(content.size())});
    unpacked += content.size();
  }

  const auto ours = [&] {
    tACEInitDllStruc config = QuietConfig();
    velmor::ace::CallbackBridge bridge(&config, ACE_CALLBACK_OPERATION_TEST);
    velmor::ace::ExtractRequest test;
    if (velmor::ace::ExtractArchive(volumes, bridge, velmor::ace::NameSelection(nullptr, nullptr), test) !=
        ACE_ERROR_NOERROR) {
      Fail("testing " + archive.string());
    }
  };
  const auto library = [&] {
    for (const Yardstick& s : streams) {
      if (s.out.empty()) continue;
      if (InflateRaw(s.packed, s.out, -MAX_WBITS) != s.crc) Fail("CRC mismatch in the zlib run");
    }
  };
  Compare(archive.filename().string() + (isSet ? " set" : "") + " (vs zlib on its content)", unpacked, ours, library, rounds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SAMPLES_DIR [ROUNDS]\n", argv[0]);
    return 2;
  }
  const fs::path samples = argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  const std::string only = argc > 3 ? argv[3] : "";
  const auto chosen = [&only](const char* name) { return std::string(name).find(only) != std::string::npos; };
  try {
    // The largest sample of each format, and the LZMA one so that liblzma is covered too.
    if (chosen("egg/basic_deflate_folders.egg")) CompareEggOrAlz(samples / "egg/basic_deflate_folders.egg", rounds);
    if (chosen("egg/lzma_simple.egg")) CompareEggOrAlz(samples / "egg/lzma_simple.egg", rounds);
    if (chosen("egg/split.alz")) CompareEggOrAlz(samples / "egg/split.alz", rounds);
    if (chosen("egg/normal.alz")) CompareEggOrAlz(samples / "egg/normal.alz", rounds);
    if (chosen("ace/v2/dir2.ace")) CompareAce(samples / "ace/v2/dir2.ace", rounds);
    if (chosen("ace/v1/multivolume.ace")) CompareAce(samples / "ace/v1/multivolume.ace", rounds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "decoders_vs_libraries: %s\n", e.what());
    return 1;
  }
  return 0;
}
