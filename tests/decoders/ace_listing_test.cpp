// Every sample archive lists exactly as the header dumps in EXPECTED_ACE.txt say: one
// entry per file header, the parts of a file split over volumes joined into one entry
// (packed sizes summed, the CRC of the last part), names as stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "support/test_support.h"
#include "tests/decoders/ace_harness.h"

namespace velmor::test {
namespace {

// One FILE line of a dump section as parsed; flags, attr and crc32 are read as hex, packed and
// orig as decimal, and a part carried over from an earlier volume is marked by flag bit 0x1000.
struct DumpedFile {
  std::string name;
  uint32_t flags = 0;
  uint64_t packed = 0;
  uint64_t original = 0;
  std::string time;
  uint32_t attributes = 0;
  uint32_t crc = 0;
  bool continuedFromPrevious = false;
};

// One "--- ace/" section of the dump; multiVolume comes from bit 0x0800 of its MAIN line's flags.
struct DumpedVolume {
  bool multiVolume = false;
  std::vector<DumpedFile> files;
};

// The leading space in the search keeps a key from matching the tail of a longer key. For "
// packed=120 orig=300" and key "packed", start skips the space, the key and '=' (6 + 2 characters)
// and the value runs to the next space, or to the end of the line when none follows. The time
// value itself holds a space, so exactly 19 characters are taken instead. A missing key yields an
// empty string, which makes the stoul callers throw.
std::string Field(const std::string& line, const std::string& key) {
  const size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return {};
  const size_t start = at + key.size() + 2;
  if (key == "time") return line.substr(start, 19);
  return line.substr(start, line.find(' ', start) - start);
}

// "--- ace/v1/X.ace" sections of the dump, keyed by the sample's path.
std::map<std::string, DumpedVolume> ReadDump() {
  std::ifstream in(DataPath("samples/ace/EXPECTED_ACE.txt"));
  std::map<std::string, DumpedVolume> dump;
  std::string line;
  DumpedVolume* current = nullptr;
  while (std::getline(in, line)) {
    // rfind at position 0 is a starts-with test; substr(8) drops "--- ace/" so the map key reads
    // like "v1/X.ace".
    if (line.rfind("--- ace/", 0) == 0) {
      current = &dump[line.substr(8)];
    } else if (line.rfind("--- ", 0) == 0) {
      current = nullptr;
    } else if (current && line.rfind("MAIN ", 0) == 0) {
      current->multiVolume = (std::stoul(Field(line, "flags"), nullptr, 16) & 0x0800) != 0;
    } else if (current && line.rfind("FILE ", 0) == 0) {
      DumpedFile f;
      f.flags = static_cast<uint32_t>(std::stoul(Field(line, "flags"), nullptr, 16));
      f.packed = std::stoull(Field(line, "packed"));
      f.original = std::stoull(Field(line, "orig"));
      f.time = Field(line, "time");
      f.attributes = static_cast<uint32_t>(std::stoul(Field(line, "attr"), nullptr, 16));
      f.crc = static_cast<uint32_t>(std::stoul(Field(line, "crc32"), nullptr, 16));
      // The name runs from just after " name='" (7 characters) to the last quote on the line, so
      // quotes inside the name survive.
      const size_t open = line.find(" name='") + 7;
      std::string raw = line.substr(open, line.rfind('\'') - open);
      // Each doubled backslash becomes one; the ++p after erase steps past the backslash that was
      // kept, so four backslashes become two rather than one.
      for (size_t p = 0; (p = raw.find("\\\\", p)) != std::string::npos; ++p) raw.erase(p, 1);
      f.name = raw;
      f.continuedFromPrevious = (f.flags & 0x1000) != 0;
      current->files.push_back(f);
    }
  }
  return dump;
}

// The entries a listing of `sample` must report: its files and those of the volumes that
// follow it, split files joined; a part continued from a volume before it is left out.
std::vector<DumpedFile> ExpectedListing(const std::map<std::string, DumpedVolume>& dump, const std::string& sample) {
  // For a multi-volume sample the chain continues with stem.cNN files. From "X.c01" it starts at
  // c02, and from any other extension it starts at c00. It stops at the first name that has no
  // section in the dump.
  std::vector<std::string> volumes{sample};
  if (dump.at(sample).multiVolume) {
    const std::string stem = sample.substr(0, sample.rfind('.'));
    const std::string ext = sample.substr(sample.rfind('.') + 1);
    int next = (ext[0] == 'c' && ext.size() == 3) ? std::stoi(ext.substr(1)) + 1 : 0;
    for (;; ++next) {
      char name[16];
      std::snprintf(name, sizeof name, "c%02d", next % 100);
      if (!dump.count(stem + "." + name)) break;
      volumes.push_back(stem + "." + name);
    }
  }
  std::vector<DumpedFile> expected;
  // Until a file has been taken, continued parts are skipped; continue bypasses the reset, so
  // every leading continued part is dropped. After that, expected is never empty when a continued
  // part is joined.
  bool first = true;
  for (const auto& volume : volumes) {
    for (const DumpedFile& f : dump.at(volume).files) {
      if (f.continuedFromPrevious) {
        if (first) continue;
        expected.back().packed += f.packed;
        expected.back().crc = f.crc;
      } else {
        expected.push_back(f);
      }
      first = false;
    }
  }
  return expected;
}

// Samples that are hostile or damaged beyond listing.
bool MustFailToList(const std::string& sample) { return sample == "v1/out_of_bounds.ace"; }

TEST(AceListing, EverySampleListsAsDumped) {
  const auto dump = ReadDump();
  ASSERT_EQ(dump.size(), 17u);  // 13 volumes of ACE 1.0 samples, 4 of ACE 2.0
  for (const auto& [sample, volume] : dump) {
    SCOPED_TRACE(sample);
    AceSession session;
    const int result = session.List(DataPath("samples/ace/" + sample));
    // The hostile sample must return non-zero, raise at least one error callback and report no
    // entry.
    if (MustFailToList(sample)) {
      EXPECT_NE(result, 0);
      EXPECT_FALSE(session.log.errors.empty());
      EXPECT_TRUE(session.log.listed.empty());
      continue;
    }
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(session.log.errors.empty());
    const auto expected = ExpectedListing(dump, sample);
    ASSERT_EQ(session.log.listed.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const ListedEntry& got = session.log.listed[i];
      const DumpedFile& want = expected[i];
      SCOPED_TRACE(want.name);
      EXPECT_EQ(got.name, want.name);
      EXPECT_EQ(got.flags, want.flags);
      // Checks on its own that the dump's bit 0x4000 and the library's ACE_FILEFLAG_PASSWORD
      // agree.
      EXPECT_EQ((got.flags & ACE_FILEFLAG_PASSWORD) != 0, (want.flags & 0x4000) != 0);
      EXPECT_EQ(got.crc, want.crc);
      EXPECT_EQ(got.packedSize, want.packed);
      EXPECT_EQ(got.size, want.original);
      // The dump stores times as text, so the library's DOS time is formatted before comparing.
      EXPECT_EQ(FormatDosTime(got.time), want.time);
      EXPECT_EQ(got.attributes, want.attributes);
    }
  }
}

TEST(AceListing, CommentsReachTheCommentBuffer) {
  struct Case {
    const char* sample;
    bool archiveComment;
  };
  for (const Case& c : {Case{"v1/Patch.ace", true}, Case{"v1/ALCHT.ACE", true}, Case{"v2/passwd2.ace", true},
                        Case{"v1/onefile.ace", false}}) {
    SCOPED_TRACE(c.sample);
    AceSession session;
    ASSERT_EQ(session.List(DataPath(std::string("samples/ace/") + c.sample)), 0);
    if (!c.archiveComment) {
      EXPECT_EQ(session.commentState(), ACE_COMMENT_NONE);
      continue;
    }
    EXPECT_EQ(session.commentState(), ACE_COMMENT_OK);
    const std::string text = session.archiveComment();
    EXPECT_FALSE(text.empty());
    // Each comment byte must be printable or CR, LF or tab; the bytes are read unsigned, so bytes
    // of 0x80 and above pass.
    for (unsigned char ch : text) EXPECT_TRUE(ch >= 0x20 || ch == '\r' || ch == '\n' || ch == '\t') << int(ch);
  }
}

TEST(AceListing, ArchiveDataDescribesTheMainHeader) {
  AceSession session;
  const tACEArchiveDataStruc* record = nullptr;
  ASSERT_EQ(session.ReadArchiveData(DataPath("samples/ace/v1/Patch.ace"), &record), 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Flags, 0x8002u);
  EXPECT_EQ(record->VersionExtract, 10u);
  EXPECT_EQ(record->VersionCreated, 20u);
  EXPECT_EQ(record->HostCreated, 2u);
  EXPECT_EQ(FormatDosTime(record->TimeCreated), "2001-01-13 22:31:20");
  // Reading the archive data also fills the session's comment state.
  EXPECT_EQ(session.commentState(), ACE_COMMENT_OK);

  const auto dir = MakeTempDir();
  WriteFile(dir / "text.ace", "no archive here");
  // A failed read must reset record to null, even though it held a valid record from the call
  // before.
  EXPECT_NE(session.ReadArchiveData(dir / "text.ace", &record), 0);
  EXPECT_EQ(record, nullptr);
}

TEST(AceListing, VolumesAreAskedForAndAMissingOneIsAnError) {
  AceSession whole;
  ASSERT_EQ(whole.List(DataPath("samples/ace/v1/multivolume.ace")), 0);
  EXPECT_EQ(std::count(whole.log.requests.begin(), whole.log.requests.end(), ACE_CALLBACK_REQUEST_CHANGEVOLUME), 2);

  const auto dir = MakeTempDir();
  // The first volume is copied alone into an empty directory, so the volumes that follow cannot be
  // found when the library asks for them.
  WriteFile(dir / "multivolume.ace", ReadFile(DataPath("samples/ace/v1/multivolume.ace")));
  AceSession alone;
  EXPECT_NE(alone.List(dir / "multivolume.ace"), 0);
  EXPECT_FALSE(alone.log.errors.empty());
}

TEST(AceListing, NonArchivesAndMissingFilesFailCleanly) {
  const auto dir = MakeTempDir();
  WriteFile(dir / "text.ace", "not an archive at all, just words");
  WriteFile(dir / "empty.ace", "");
  for (const auto& path : {dir / "text.ace", dir / "empty.ace", dir / "missing.ace"}) {
    SCOPED_TRACE(path.string());
    AceSession session;
    EXPECT_NE(session.List(path), 0);
    EXPECT_FALSE(session.log.errors.empty());
    EXPECT_TRUE(session.log.listed.empty());
  }
}

}  // namespace
}  // namespace velmor::test
