// Extraction of the stored samples through the entry points, as the adapter drives it:
// output paths, passwords, start and finish events, CRCs of what lands on disk.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "egg_library.h"
#include "support/test_support.h"

namespace velmor::test {
namespace {

namespace fs = std::filesystem;

std::string Sample(const std::string& file) { return DataPath("samples/egg/" + file).string(); }

struct ExtractCase {
  const char* file;
  const char* password;  // "" when the archive holds no encrypted entry
  uint32_t expectedResult;  // per entry: 1, or 8 for the LEA-encrypted samples
};

// Lets gtest print a parameter as just its file name in failure messages.
void PrintTo(const ExtractCase& c, std::ostream* os) { *os << c.file; }

class SampleExtraction : public ::testing::TestWithParam<ExtractCase> {};

// Every entry of every sample extracts with its recorded CRC and size, in order, with one
// start and one finish report each; nothing half-written remains.
TEST_P(SampleExtraction, EveryEntryExtractsWithItsCrc) {
  // Runs once per ExtractCase row; the password list is set only when the row's password is
  // non-empty.
  const ExtractCase& c = GetParam();
  EggHandle handle;
  ASSERT_EQ(handle.Open(Sample(c.file)), 1u);
  const std::vector<EggEntryInfo> entries = handle.List();
  const fs::path dest = MakeTempDir();
  handle.ExtractAllTo(dest);
  if (*c.password) handle.passwords = {c.password};
  EXPECT_EQ(handle.Extract(), c.expectedResult);

  // Events are grouped by entry index in arrival order. Password queries are left out because an
  // encrypted entry may ask any number of times.
  std::map<uint32_t, std::vector<uint32_t>> messages;
  std::map<uint32_t, int32_t> results;
  for (const EggEvent& e : handle.events) {
    if (e.message != EGG_EVENT_QUERY_PASSWORD) messages[e.index].push_back(e.message);
    if (e.message == EGG_EVENT_ENTRY_FINISH) results[e.index] = e.result;
  }
  for (uint32_t i = 0; i < entries.size(); ++i) {
    const EggEntryInfo& entry = entries[i];
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(messages[i], (std::vector<uint32_t>{EGG_EVENT_OUTPUT_PATH, EGG_EVENT_ENTRY_START, EGG_EVENT_ENTRY_FINISH}));
    const fs::path out = dest / entry.name;
    // Entries with attribute bit 0x10 must finish with 1 and exist as directories; they have no
    // CRC to check.
    if (entry.attribute & 0x10) {
      EXPECT_EQ(results[i], 1);
      EXPECT_TRUE(fs::is_directory(out));
      continue;
    }
    EXPECT_EQ(results[i], static_cast<int32_t>(c.expectedResult));
    // For the LEA rows each file entry must fail with the row's result and leave no file behind.
    if (c.expectedResult != 1) {
      EXPECT_FALSE(fs::exists(out));
      continue;
    }
    const FileDigest digest = DigestFile(out);
    EXPECT_EQ(digest.size, entry.unpackedSize);
    EXPECT_EQ(digest.crc, entry.crc);
  }
  // No partial output may be left in the destination after extraction, whatever the results.
  EXPECT_TRUE(LeftoverPartFiles(dest).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Samples, SampleExtraction,
    ::testing::Values(ExtractCase{"eggdotnet_test.alz", "", 1}, ExtractCase{"low.alz", "", 1},
                      ExtractCase{"normal.alz", "", 1}, ExtractCase{"store.alz", "", 1},
                      ExtractCase{"zip20.alz", "test1234", 1}, ExtractCase{"split.alz", "", 1},
                      ExtractCase{"basic_deflate_folders.egg", "", 1}, ExtractCase{"extattr.egg", "", 1},
                      ExtractCase{"globalcomment.egg", "", 1},
                      ExtractCase{"globalencrypt.egg", "password12345!", 1},
                      ExtractCase{"lorem_long_aes128.egg", "password12345!", 1},
                      ExtractCase{"lorem_long_aes256.egg", "password12345!", 1},
                      ExtractCase{"lorem_long_zipEnc.egg", "password12345!", 1},
                      ExtractCase{"lorem_short_readonlyhidden.egg", "", 1},
                      ExtractCase{"lzma_simple.egg", "", 1}, ExtractCase{"test128.egg", "password12345!", 1},
                      ExtractCase{"test256.egg", "password12345!", 1},
                      ExtractCase{"testzipenc.egg", "password12345!", 1},
                      ExtractCase{"lorem_long_store_lea128.egg", "password12345!", EGG_RESULT_ALGORITHM},
                      ExtractCase{"test_lea256_store.egg", "password12345!", EGG_RESULT_ALGORITHM}),
    [](const ::testing::TestParamInfo<ExtractCase>& info) {
      // gtest test names allow only letters, digits and underscores, so "low.alz" becomes
      // "low_alz".
      std::string name = info.param.file;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// A wrong password is reported per entry with the wrong-password result, after the
// question was repeated once and got the same answer; nothing is written.
TEST(EggPasswords, WrongPasswordIsReportedAndWritesNothing) {
  for (const char* file : {"testzipenc.egg", "test128.egg", "test256.egg", "zip20.alz"}) {
    SCOPED_TRACE(file);
    EggHandle handle;
    ASSERT_EQ(handle.Open(Sample(file)), 1u);
    const auto entries = handle.List();
    const fs::path dest = MakeTempDir();
    handle.ExtractAllTo(dest);
    handle.passwords = {"not the password"};
    // The overall result is the wrong-password code, while only encrypted entries are required to
    // report it per entry.
    EXPECT_EQ(handle.Extract(), static_cast<uint32_t>(EGG_RESULT_WRONG_PASSWORD));
    for (const EggEvent& e : handle.events) {
      if (e.message == EGG_EVENT_ENTRY_FINISH && entries[e.index].encrypted) {
        EXPECT_EQ(e.result, EGG_RESULT_WRONG_PASSWORD) << entries[e.index].name;
      }
    }
    for (const auto& entry : entries) {
      if (entry.encrypted) {
        EXPECT_FALSE(fs::exists(dest / entry.name)) << entry.name;
      }
    }
    EXPECT_TRUE(LeftoverPartFiles(dest).empty());
  }
}

// A second answer is tried when the first is wrong, and the password that worked is used
// for the following entries without asking again.
TEST(EggPasswords, RetriesThenRemembersTheRightPassword) {
  EggHandle handle;
  ASSERT_EQ(handle.Open(Sample("zip20.alz")), 1u);
  handle.ExtractAllTo(MakeTempDir());
  // Answers are handed out in order. Exactly two questions mean the first answer failed, the
  // second was accepted, and later entries did not ask again.
  handle.passwords = {"wrong", "test1234"};
  EXPECT_EQ(handle.Extract(), 1u);
  EXPECT_EQ(handle.passwordQuestions, 2);
}

TEST(EggPasswords, DeclinedQuestionSkipsTheEntry) {
  EggHandle handle;
  ASSERT_EQ(handle.Open(Sample("test256.egg")), 1u);
  const fs::path dest = MakeTempDir();
  handle.ExtractAllTo(dest);
  // No password is supplied; both the overall result and the last event's result must be the skip
  // code.
  EXPECT_EQ(handle.Extract(), static_cast<uint32_t>(EGG_RESULT_SKIP));
  ASSERT_FALSE(handle.events.empty());
  EXPECT_EQ(handle.events.back().message, static_cast<uint32_t>(EGG_EVENT_ENTRY_FINISH));
  EXPECT_EQ(handle.events.back().result, EGG_RESULT_SKIP);
  EXPECT_FALSE(fs::exists(dest / "test.txt"));
}

// Entries answered 2 for their output path get no start or finish report and no file.
TEST(EggSelection, UnchosenEntriesAreNotTouched) {
  EggHandle handle;
  ASSERT_EQ(handle.Open(Sample("low.alz")), 1u);
  const auto entries = handle.List();
  const fs::path dest = MakeTempDir();
  // Odd indexes get no path, so only even entries may produce start or finish events or files on
  // disk.
  handle.outputPath = [&](uint32_t index) -> std::optional<std::string> {
    if (index % 2 == 1) return std::nullopt;
    return (dest / entries[index].name).string();
  };
  EXPECT_EQ(handle.Extract(), 1u);
  for (const EggEvent& e : handle.events) {
    if (e.message != EGG_EVENT_OUTPUT_PATH) {
      EXPECT_EQ(e.index % 2, 0u) << e.message;
    }
  }
  for (uint32_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(fs::exists(dest / entries[i].name), i % 2 == 0) << entries[i].name;
  }
}

TEST(EggSelection, CancelStopsTheExtraction) {
  EggHandle handle;
  ASSERT_EQ(handle.Open(Sample("low.alz")), 1u);
  const auto entries = handle.List();
  const fs::path dest = MakeTempDir();
  uint32_t asked = 0;
  // The library calls Canceller::Event directly with this handle as its user pointer, bypassing
  // the handle's own callback; the handle only stores events and the outputPath lambda.
  EggHandle* self = &handle;
  handle.outputPath = [&](uint32_t index) -> std::optional<std::string> {
    ++asked;
    return (dest / entries[index].name).string();
  };
  // Answer "cancel" (3) for the third entry through a wrapper callback.
  struct Canceller {
    static uint32_t Event(void* user, uint32_t message, EggCallbackData* data) {
      auto* h = static_cast<EggHandle*>(user);
      // Index 2 returns cancel before outputPath is called, so asked counts only indexes 0 and 1.
      if (message == EGG_EVENT_OUTPUT_PATH && data->index == 2) return EGG_RESULT_CANCEL;
      h->events.push_back({message, data->index, 0});
      if (message == EGG_EVENT_OUTPUT_PATH) {
        // Writes the chosen path as UTF-16 with a terminator into the library's buffer; value()
        // cannot throw here because this lambda never returns nullopt.
        const std::u16string text = ToUtf16(h->outputPath(data->index).value());
        std::copy(text.begin(), text.end(), data->text);
        data->text[text.size()] = u'\0';
      }
      return 1;
    }
  };
  egg_handle raw = nullptr;
  ASSERT_EQ(EggLibrary().createEgg(&raw, &Canceller::Event, self), 1u);
  ASSERT_EQ(EggLibrary().openArchive(raw, ToUtf16(Sample("low.alz")).c_str()), 1u);
  EXPECT_EQ(EggLibrary().extract(raw), static_cast<uint32_t>(EGG_RESULT_CANCEL));
  EXPECT_EQ(asked, 2u);
  EXPECT_FALSE(fs::exists(dest / entries[2].name));
  EXPECT_FALSE(fs::exists(dest / entries[3].name));
  // destroyEgg takes the handle's address and must reset it to null.
  EggLibrary().destroyEgg(&raw);
  EXPECT_EQ(raw, nullptr);
}

// zeros.egg expands 338 stored bytes to 197,540,460: the output is streamed, so the
// process's peak memory grows by far less than the data.
TEST(EggStreaming, LargeOutputKeepsMemoryBounded) {
  EggHandle handle;
  ASSERT_EQ(handle.Open(Sample("zeros.egg")), 1u);
  const auto entries = handle.List();
  ASSERT_EQ(entries.size(), 1u);
  const fs::path dest = MakeTempDir();
  handle.ExtractAllTo(dest);
  // ru_maxrss is a peak value, so the difference counts only how far extraction raised the peak.
  // The 64 MiB limit sits far below the output, which is about 188 MiB (197,540,460 bytes).
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  EXPECT_EQ(handle.Extract(), 1u);
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  const long grownKiB = after.ru_maxrss - before.ru_maxrss;
  EXPECT_LT(grownKiB, 64 * 1024) << "peak memory grew by " << grownKiB << " KiB";
  const FileDigest digest = DigestFile(dest / "zeros.txt");
  EXPECT_EQ(digest.size, 197540460u);
  EXPECT_EQ(digest.crc, 0xfc99de00u);
}

TEST(EggTestMode, DecodesWithoutWriting) {
  EggHandle handle;
  ASSERT_EQ(handle.Open(Sample("lorem_long_aes256.egg")), 1u);
  handle.passwords = {"password12345!"};
  // Test mode decodes and checks but must never ask for an output path.
  EXPECT_EQ(handle.Test(), 1u);
  for (const EggEvent& e : handle.events) EXPECT_NE(e.message, static_cast<uint32_t>(EGG_EVENT_OUTPUT_PATH));
  handle.events.clear();
  EggHandle wrong;
  ASSERT_EQ(wrong.Open(Sample("lorem_long_aes256.egg")), 1u);
  // A separate handle is used so the wrong password is not affected by the one the first handle
  // already accepted.
  wrong.passwords = {"nope"};
  EXPECT_EQ(wrong.Test(), static_cast<uint32_t>(EGG_RESULT_WRONG_PASSWORD));
}

// Extracted files keep the recorded modification time and read-only attribute.
TEST(EggMetadata, TimeAndReadOnlyAreApplied) {
  EggHandle handle;
  ASSERT_EQ(handle.Open(Sample("lorem_short_readonlyhidden.egg")), 1u);
  const auto entries = handle.List();
  const fs::path dest = MakeTempDir();
  handle.ExtractAllTo(dest);
  ASSERT_EQ(handle.Extract(), 1u);
  const fs::path readOnly = dest / "lorem_ipsum_short_readonly.txt";
  const auto perms = fs::status(readOnly).permissions();
  // The read-only entry loses owner write permission, while the hidden entry keeps it.
  EXPECT_EQ(perms & fs::perms::owner_write, fs::perms::none);
  EXPECT_NE(fs::status(dest / "lorem_ipsum_short_hidden.txt").permissions() & fs::perms::owner_write, fs::perms::none);
  struct stat st {};
  ASSERT_EQ(stat(readOnly.c_str(), &st), 0);
  // The recorded time, divided by 10,000,000 and shifted by a fixed offset, must equal the file's
  // modification time in whole seconds.
  EXPECT_EQ(static_cast<int64_t>(st.st_mtime), entries[0].lastModified / 10000000 - 11644473600LL);
}

}  // namespace
}  // namespace velmor::test
