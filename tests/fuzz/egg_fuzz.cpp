// libFuzzer target for the EGG/ALZ decoder: parses the input as an archive held in memory
// and decodes every entry (with the samples' password) into a sink that keeps nothing.
#include <cstddef>
#include <cstdint>
#include <span>

#include "archive_parser.h"
#include "block_decoder.h"
#include "byte_source.h"
#include "common/text_utf.h"
#include "decode_error.h"
#include "entry_decoder.h"
#include "password_keeper.h"

namespace {

using namespace velmor::egg;

// Stops an entry after a bounded amount of output, so that bombs cost little time here.
class CappedSink final : public OutputSink {
 public:
  void Write(std::span<const uint8_t> data) override {
    written_ += data.size();
    if (written_ > kCap) throw DecodeError(Outcome::Fail, "fuzz output cap");
  }

 private:
  static constexpr uint64_t kCap = 32ull * 1024 * 1024;
  uint64_t written_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemorySource source(std::span<const uint8_t>(data, size));
  try {
    const ArchiveListing listing = ParseArchive(source);
    int questions = 0;
    PasswordKeeper passwords([&questions](uint32_t) {
      // One right and one wrong answer, then give up.
      ++questions;
      if (questions % 3 == 0) return PasswordAnswer{Outcome::Skip, {}};
      return PasswordAnswer{Outcome::Success, questions % 3 == 1 ? u"password12345!" : u"test1234"};
    });
    for (uint32_t i = 0; i < listing.entries.size(); ++i) {
      const ArchiveEntry& entry = listing.entries[i];
      (void)velmor::common::Utf8ToUtf16(entry.name);
      CappedSink sink;
      try {
        DecodeEntry(source, entry, i, passwords, sink);
      } catch (const DecodeError&) {
      }
    }
  } catch (const DecodeError&) {
  }
  return 0;
}
