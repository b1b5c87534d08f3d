// Split archives: ALZ .alz/.a00... sets and EGG volumes chained by header ID.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "egg_fixture_builders.h"
#include "egg_library.h"
#include "support/test_support.h"

namespace velmor::test {
namespace {

namespace fs = std::filesystem;

const char* const kAlzSplit[] = {"split.alz", "split.a00", "split.a01", "split.a02",
                                 "split.a03", "split.a04", "split.a05", "split.a06"};

fs::path CopyAlzSet(const fs::path& folder, const std::string& leaveOut) {
  for (const char* name : kAlzSplit) {
    if (name != leaveOut) fs::copy_file(DataPath(std::string("samples/egg/") + name), folder / name);
  }
  return folder / "split.alz";
}

std::vector<std::string> Names(const std::vector<EggEntryInfo>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

TEST(AlzVolumes, OpeningALaterVolumeFindsTheFirst) {
  EggHandle fromFirst, fromMiddle;
  ASSERT_EQ(fromFirst.Open(DataPath("samples/egg/split.alz")), 1u);
  ASSERT_EQ(fromMiddle.Open(DataPath("samples/egg/split.a03")), 1u);
  const auto first = fromFirst.List();
  EXPECT_EQ(first.size(), 10u);
  EXPECT_EQ(Names(fromMiddle.List()), Names(first));
}

// With a volume missing, the entries before the gap still list and extract; the entry
// whose data crosses the gap fails without leaving a file.
TEST(AlzVolumes, MissingVolumeFailsOnlyWhatItHolds) {
  const fs::path folder = MakeTempDir();
  const fs::path archive = CopyAlzSet(folder, "split.a05");
  EggHandle handle;
  ASSERT_EQ(handle.Open(archive), 1u);
  EXPECT_EQ(handle.Damage(), static_cast<uint32_t>(EGG_DAMAGE_UNEXPECTED_END));
  const auto entries = handle.List();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].name, "large.txt");
  const fs::path dest = MakeTempDir();
  handle.ExtractAllTo(dest);
  EXPECT_NE(handle.Extract(), 1u);
  EXPECT_FALSE(fs::exists(dest / "large.txt"));
  EXPECT_TRUE(LeftoverPartFiles(dest).empty());
}

class EggVolumes : public ::testing::Test {
 protected:
  // basic_deflate_folders.egg (816 KB) cut into three volumes inside its first entry's data.
  void SetUp() override {
    original_ = ReadFile(DataPath("samples/egg/basic_deflate_folders.egg"));
    folder_ = MakeTempDir();
    volumes_ = SplitEggArchive(original_, {300000, 600000}, {0xA1A1A1A1, 0xB2B2B2B2, 0xC3C3C3C3});
  }

  std::vector<EggEntryInfo> ExpectedEntries() {
    const fs::path single = MakeTempDir() / "single.egg";
    WriteFile(single, original_);
    EggHandle handle;
    EXPECT_EQ(handle.Open(single), 1u);
    return handle.List();
  }

  // Lists and extracts the set opened through `open`, and checks it against the original.
  void ExpectSameAsOriginal(const fs::path& open) {
    const auto expected = ExpectedEntries();
    EggHandle handle;
    ASSERT_EQ(handle.Open(open), 1u);
    EXPECT_EQ(handle.Damage(), static_cast<uint32_t>(EGG_DAMAGE_NONE));
    const auto entries = handle.List();
    ASSERT_EQ(Names(entries), Names(expected));
    const fs::path dest = MakeTempDir();
    handle.ExtractAllTo(dest);
    EXPECT_EQ(handle.Extract(), 1u);
    for (const auto& e : expected) {
      const FileDigest digest = DigestFile(dest / e.name);
      EXPECT_EQ(digest.crc, e.crc) << e.name;
      EXPECT_EQ(digest.size, e.unpackedSize) << e.name;
    }
  }

  std::string original_;
  fs::path folder_;
  std::vector<std::string> volumes_;
};

TEST_F(EggVolumes, ConsecutiveNamesChainIntoOneArchive) {
  for (size_t i = 0; i < volumes_.size(); ++i) {
    WriteFile(folder_ / ("set.vol" + std::to_string(i + 1) + ".egg"), volumes_[i]);
  }
  ExpectSameAsOriginal(folder_ / "set.vol1.egg");
  ExpectSameAsOriginal(folder_ / "set.vol2.egg");  // from the middle: walks back by ID
}

TEST_F(EggVolumes, VolumesAreChainedByIdNotByName) {
  // vol2 holds the third part and vol3 the second: only the IDs give the order.
  WriteFile(folder_ / "set.vol1.egg", volumes_[0]);
  WriteFile(folder_ / "set.vol2.egg", volumes_[2]);
  WriteFile(folder_ / "set.vol3.egg", volumes_[1]);
  WriteFile(folder_ / "unrelated.egg", ReadFile(DataPath("samples/egg/test128.egg")));
  ExpectSameAsOriginal(folder_ / "set.vol1.egg");
}

TEST_F(EggVolumes, MissingLastVolumeFailsTheCutEntry) {
  WriteFile(folder_ / "set.vol1.egg", volumes_[0]);
  WriteFile(folder_ / "set.vol2.egg", volumes_[1]);
  EggHandle handle;
  ASSERT_EQ(handle.Open(folder_ / "set.vol1.egg"), 1u);
  EXPECT_EQ(handle.Damage(), static_cast<uint32_t>(EGG_DAMAGE_UNEXPECTED_END));
  const fs::path dest = MakeTempDir();
  handle.ExtractAllTo(dest);
  EXPECT_NE(handle.Extract(), 1u);
  EXPECT_TRUE(LeftoverPartFiles(dest).empty());
  EXPECT_FALSE(fs::exists(dest / "backgrounds/bliss.jpg"));
}

}  // namespace
}  // namespace velmor::test
