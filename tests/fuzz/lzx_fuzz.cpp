// libFuzzer target for the LZX reader: opens the input as an archive, walks the entry list
// the adapter reads, and tests every entry (skipping some, so that merged groups are also
// entered in the middle). Output per input is capped through the process-data callback.
//
// Header checksums stop almost every mutation of a header before its fields are used, so
// each input is also run a second time with its header checksums repaired.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "byte_source.h"
#include "lzx_format.h"
#include "lzx_session.h"

namespace {

using namespace velmor::lzx;

constexpr int64_t kOutputCap = 16 << 20;
int64_t g_output = 0;

int CapOutput(char* /*name*/, int size) {
  g_output += size;
  return g_output < kOutputCap ? 1 : 0;
}

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// A copy of the input whose entry headers carry their correct checksums, walked the way the
// reader walks them.
std::vector<uint8_t> WithRepairedHeaderCrcs(std::span<const uint8_t> data) {
  std::vector<uint8_t> copy(data.begin(), data.end());
  uint64_t pos = kInfoHeaderSize;
  while (pos + kEntryHeaderSize <= copy.size()) {
    uint8_t* header = &copy[pos];
    const size_t textLength = size_t{header[30]} + header[14];
    if (pos + kEntryHeaderSize + textLength > copy.size()) break;
    const std::span<const uint8_t, kEntryHeaderSize> fixed(header, kEntryHeaderSize);
    const std::span<const uint8_t> name(header + kEntryHeaderSize, header[30]);
    const std::span<const uint8_t> comment(header + kEntryHeaderSize + header[30], header[14]);
    const uint32_t crc = ComputeHeaderCrc(fixed, name, comment);
    for (int i = 0; i < 4; ++i) header[26 + i] = static_cast<uint8_t>(crc >> (8 * i));
    pos += kEntryHeaderSize + textLength + Le32(header + 6);
  }
  return copy;
}

void Exercise(std::span<const uint8_t> data) {
  int error = 0;
  auto session = LzxSession::Open(MakeMemorySource(data), "fuzz.lzx", &error);
  if (session == nullptr) return;

  size_t textBytes = 0;
  for (const LzxEntryNode* n = session->handle()->FirstEntry; n != nullptr; n = n->Next) {
    textBytes += std::strlen(n->Path) + std::strlen(n->Comment) + std::strlen(n->FullPath);
  }
  if (textBytes == SIZE_MAX) __builtin_trap();  // keeps the walk from being optimised away

  g_output = 0;
  session->SetProcessDataProc(&CapOutput);
  char comment[32];
  tHeaderData header{};
  header.CmtBuf = comment;
  header.CmtBufSize = sizeof comment;
  for (size_t i = 0; session->ReadHeader(&header) == E_SUCCESS; ++i) {
    session->ProcessFile(i % 3 == 1 ? PK_SKIP : PK_TEST, nullptr, nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  Exercise(input);
  const std::vector<uint8_t> repaired = WithRepairedHeaderCrcs(input);
  if (!std::equal(repaired.begin(), repaired.end(), input.begin())) Exercise(repaired);
  return 0;
}
