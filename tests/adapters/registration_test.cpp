// Start-up registration: the decoder formats come after every format of 7z.so, in the order
// EGG/ALZ, ACE, LZX; a decoder that is missing from the program's folder, or lacks an entry
// point, gives no row and no class; decoders are loaded from that folder only.
#include <gtest/gtest.h>

#include "adapters/ace/ace_decoder.h"
#include "adapters/decoder_formats.h"
#include "adapters/egg/egg_decoder.h"
#include "adapters/jcl_compression_ex.h"
#include "adapters/lzx/plugin_slots.h"
#include "engine/sevenzip_library.h"
#include "fixtures.h"
#include "support/test_support.h"

namespace velmor::test {
namespace {

using namespace velmor::adapters;
using namespace velmor::engine;
namespace fs = std::filesystem;

TEST(DecoderRegistration, FollowsEverySevenZipFormatInTheOrderEggAceLzx) {
  RegisterDecoderFormats("");
  RegisterDecoderFormats("");  // a second run adds nothing
  const auto& registry = TJclCompressionArchiveFormats::Instance();
  const auto sevenZip = TJclCompressionArchiveFormats::FromLibrary(SevenZipLibrary::Instance());
  const size_t own = sevenZip->GetDecompressFormatCount();
  ASSERT_GT(own, 0u);
  ASSERT_EQ(registry.GetDecompressFormatCount(), own + 3);
  for (size_t i = 0; i < own; ++i) {
    EXPECT_EQ(registry.GetDecompressFormat(i).Name, sevenZip->GetDecompressFormat(i).Name);
  }
  const struct {
    const char* displayName;
    GUID id;
    const char* masks;
  } ours[] = {{"AlZip archive", kEggClassID, "*.alz;*.egg"},
              {"ACE archive", kAceClassID, "*.ace"},
              {"LZX archive", kLzxClassID, "*.lzx"}};
  for (size_t k = 0; k < 3; ++k) {
    const auto& format = registry.GetDecompressFormat(own + k);
    EXPECT_EQ(format.DisplayName, ours[k].displayName);
    EXPECT_TRUE(format.ClassID == ours[k].id);
    EXPECT_EQ(format.ArchiveExtensions(), ours[k].masks);
    EXPECT_FALSE(format.CanUpdate);
    EXPECT_TRUE(format.CreateDecompressArchive);
  }
}

TEST(DecoderRegistration, FileNamesFindTheirClassWhateverTheCase) {
  RegisterDecoderFormats("");
  const auto& registry = TJclCompressionArchiveFormats::Instance();
  for (const auto& [name, displayName] : {std::pair{"/d/PHOTOS.EGG", "AlZip archive"}, std::pair{"x.Alz", "AlZip archive"},
                                          std::pair{"old.ACE", "ACE archive"}, std::pair{"disk.lzx", "LZX archive"}}) {
    const auto* format = registry.FindDecompressFormat(name);
    ASSERT_NE(format, nullptr) << name;
    EXPECT_EQ(format->DisplayName, displayName) << name;
  }
}

TEST(DecoderRegistration, AMissingOrIncompleteDecoderGivesNoRowAndNoClass) {
  // A program folder that holds only the EGG decoder, and under the ACE decoder's name a
  // shared library without its entry points.
  const fs::path folder = MakeTempDir("program");
  fs::copy_file(BinPath("UnEGG32.so"), folder / "UnEGG32.so");
  fs::copy_file(fs::canonical(BinPath("7z.so")), folder / "UNACEV2.so");

  EXPECT_EQ(AceDecoder::Load(folder), nullptr);
  TPluginSlots slots;
  const LoadedDecoders loaded{.ace = AceDecoder::Load(folder) != nullptr,
                              .lzx = slots.LoadPlugin(0, folder, TPluginSlots::kLzxPlugin),
                              .egg = EggDecoder::Load(folder) != nullptr};
  EXPECT_FALSE(loaded.ace);
  EXPECT_FALSE(loaded.lzx);
  EXPECT_EQ(slots.Loaded(0), nullptr);
  EXPECT_TRUE(loaded.egg);

  TJclCompressionArchiveFormats registry;
  TDllFormatTable table;
  RegisterDecoderFormatsInto(registry, table, loaded);
  uint32_t rows = 0;
  table.GetNumberOfFormats(&rows);
  EXPECT_EQ(rows, 1u);
  EXPECT_TRUE(table.FindRow(kEggClassID, nullptr));
  ASSERT_EQ(registry.GetDecompressFormatCount(), 1u);
  EXPECT_EQ(registry.GetDecompressFormat(0).DisplayName, "AlZip archive");
  EXPECT_EQ(registry.FindDecompressFormat("a.ace"), nullptr);
  EXPECT_EQ(registry.FindDecompressFormat("a.lzx"), nullptr);
  ASSERT_NE(registry.FindDecompressFormat("a.egg"), nullptr);
}

TEST(DecoderRegistration, LibrariesAreLoadedFromTheGivenFolderOnly) {
  const fs::path empty = MakeTempDir("empty");
  // Found on the system's search path, but not in the folder: not loaded.
  EXPECT_EQ(SharedLibrary::Open(empty, "libc.so.6"), nullptr);
  EXPECT_EQ(SharedLibrary::Open(BinPath("."), "../bin/UnEGG32.so"), nullptr);
  EXPECT_EQ(EggDecoder::Load(empty), nullptr);
  EXPECT_NE(EggDecoder::Load(BinPath(".")), nullptr);
}

}  // namespace
}  // namespace velmor::test
