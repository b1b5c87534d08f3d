// Reading an archive's file through the engine's stream: whatever mix of seeks, small reads
// (served from the read-ahead window) and large reads (read straight into place) the format
// library makes, every read gives the file's bytes at that position and ends at the file's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "engine/file_streams.h"
#include "support/test_support.h"

using namespace velmor::engine;
using namespace velmor::test;

namespace {

std::string Bytes(size_t size) {
  std::string out(size, '\0');
  std::mt19937 random(7);
  for (char& c : out) c = static_cast<char>(random());
  return out;
}

// Seeks to position, reads size bytes and checks them against the file's.
void ReadAndCheck(InFileStream& stream, const std::string& file, uint64_t position, uint32_t size) {
  uint64_t landed = 0;
  ASSERT_EQ(stream.Seek(static_cast<int64_t>(position), 0, &landed), S_OK);
  ASSERT_EQ(landed, position);
  std::string got(size, '\0');
  uint32_t processed = 12345;
  ASSERT_EQ(stream.Read(got.data(), size, &processed), S_OK);
  const uint64_t expected = position >= file.size() ? 0 : std::min<uint64_t>(size, file.size() - position);
  ASSERT_EQ(processed, expected) << "read of " << size << " at " << position;
  if (expected > 0) {
    ASSERT_EQ(got.substr(0, processed), file.substr(position, processed)) << "at " << position;
  }
  uint64_t now = 0;
  ASSERT_EQ(stream.Seek(0, 1, &now), S_OK);
  ASSERT_EQ(now, position + processed);
}

}  // namespace

TEST(InFileStream, EveryReadGivesTheFilesBytesWhereverTheWindowStands) {
  const std::string file = Bytes(200000);
  const auto path = MakeTempDir("stream") / "a.bin";
  WriteFile(path, file);
  auto stream = InFileStream::Open(path);
  ASSERT_TRUE(stream);

  // Cases around the window's edges: a header-sized read, a read running past the window
  // into the next, one ending exactly at it, a large read straight into place, reads at and
  // past the end, a step back into an earlier window.
  struct Step {
    uint64_t position;
    uint32_t size;
  } steps[] = {{0, 30}, {30, 29}, {59, 16000}, {16059, 700}, {16384, 1}, {100, 40000},
               {199990, 30}, {200000, 10}, {250000, 10}, {5, 5}, {32768, 16384}, {0, 0}};
  for (const Step& s : steps) {
    ReadAndCheck(*stream, file, s.position, s.size);
    if (HasFatalFailure()) return;
  }

  // And a long random mix, as a format library reading headers and data makes it.
  std::mt19937 random(11);
  for (int i = 0; i < 3000; ++i) {
    const uint64_t position = random() % (file.size() + 100);
    const uint32_t size = random() % 4 == 0 ? random() % 70000 : random() % 300;
    ReadAndCheck(*stream, file, position, size);
    if (HasFatalFailure()) return;
  }
}
