// The decoder format classes drive their adapter as the engine expects: the reader is made on
// first use from the table row of the class identifier and opened once; an extraction of
// everything gives it Extract for all items and then the full index list; a selection goes
// in ascending order; an empty EGG archive lists with no entries.
#include <gtest/gtest.h>

#include "adapters/decoder_formats.h"
#include "adapters/jcl_compression_ex.h"
#include "engine/com_object.h"
#include "engine/compression_error.h"
#include "engine/prop_variant.h"
#include "fixtures.h"
#include "support/test_support.h"

namespace velmor::test {
namespace {

using namespace velmor::adapters;
using namespace velmor::engine;

// One recorded `Extract` call: the indices copied (empty when a null pointer came), the count as
// passed and the test flag.
struct ExtractCall {
  std::vector<uint32_t> indices;
  uint32_t numItems;
  int32_t testMode;
};

// An adapter that lists three files and records what it is asked.
class RecordingReader final : public ComObject<RecordingReader, IInArchiveGetStream, IInArchive> {
 public:
  // Static, because the factory makes the reader out of the test's reach; `SetUp` resets both.
  static inline int opens = 0;
  static inline std::vector<ExtractCall> calls;

  HRESULT Open(IInStream*, const uint64_t*, IArchiveOpenCallback*) override {
    ++opens;
    return S_OK;
  }
  HRESULT Close() override { return S_OK; }
  HRESULT GetNumberOfItems(uint32_t* n) override {
    *n = 3;
    return S_OK;
  }
  HRESULT GetProperty(uint32_t index, PROPID id, PROPVARIANT* v) override {
    v->vt = VT_EMPTY;
    if (id == kpidPath) SetPropString(v, L"f" + std::to_wstring(index) + L".txt");
    return S_OK;
  }
  // Records the call and returns S_OK without using the callback, so nothing is written; with null
  // indices only the count is kept.
  HRESULT Extract(const uint32_t* indices, uint32_t numItems, int32_t testMode, IArchiveExtractCallback*) override {
    ExtractCall call{{}, numItems, testMode};
    if (indices) call.indices.assign(indices, indices + numItems);
    calls.push_back(call);
    return S_OK;
  }
  // The remaining members answer E_NOTIMPL; `GetStream` also clears its output pointer first.
  HRESULT GetArchiveProperty(PROPID, PROPVARIANT*) override { return E_NOTIMPL; }
  HRESULT GetNumberOfProperties(uint32_t*) override { return E_NOTIMPL; }
  HRESULT GetPropertyInfo(uint32_t, BSTR*, PROPID*, VARTYPE*) override { return E_NOTIMPL; }
  HRESULT GetNumberOfArchiveProperties(uint32_t*) override { return E_NOTIMPL; }
  HRESULT GetArchivePropertyInfo(uint32_t, BSTR*, PROPID*, VARTYPE*) override { return E_NOTIMPL; }
  HRESULT GetStream(uint32_t, ISequentialInStream** s) override {
    *s = nullptr;
    return E_NOTIMPL;
  }

 private:
  // Only `ComObject` may reach the private destructor, so a reader cannot live as a plain stack or
  // member object.
  friend class ComObject<RecordingReader, IInArchiveGetStream, IInArchive>;
  ~RecordingReader() override = default;
};

// The identifier ties `RecordingArchive` to the table row registered in `SetUp`.
constexpr GUID kRecordingID{0x0BADF00D, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

class RecordingArchive final : public TDllDecompressArchive {
 public:
  using TDllDecompressArchive::TDllDecompressArchive;
  // The only override: the base class looks this identifier up in the table to get its reader.
  GUID ArchiveCLSID() const override { return kRecordingID; }
};

class DllFormatClass : public ::testing::Test {
 protected:
  // Each test starts with zeroed records. The file's content is never read, since `Open` ignores
  // its stream.
  void SetUp() override {
    RecordingReader::opens = 0;
    RecordingReader::calls.clear();
    TDllArcInfo row;
    row.Name = L"recording";
    row.ClassID = kRecordingID;
    row.CreateInArchive = [](TJclCompressionArchive&) {
      return ComPtr<IInArchive>(MakeCom<RecordingReader>().Get());
    };
    table.RegisterDllFormat(row);
    file = MakeTempDir("arc") / "three.rec";
    WriteFile(file, "not read by the adapter");
  }
  TDllFormatTable table;
  TJclCompressionArchiveFormat format;
  std::filesystem::path file;
};

// Extracting everything gives the adapter two calls: first a count of 0xFFFFFFFF with no indices,
// then the explicit list 0, 1, 2 in extract mode. All items end up selected and listing and
// extracting share one open.
TEST_F(DllFormatClass, ExtractAllGivesTheAdapterBothExtractCalls) {
  RecordingArchive archive(format, file.string(), 0, false, table);
  archive.ListFiles();
  ASSERT_EQ(archive.ItemCount(), 3u);
  EXPECT_EQ(archive.Items(2).PackedName, "f2.txt");
  archive.ExtractAll(MakeTempDir("dest").string(), false);

  ASSERT_EQ(RecordingReader::calls.size(), 2u);
  EXPECT_EQ(RecordingReader::calls[0].numItems, 0xFFFFFFFFu);
  EXPECT_TRUE(RecordingReader::calls[0].indices.empty());
  EXPECT_EQ(RecordingReader::calls[1].numItems, 3u);
  EXPECT_EQ(RecordingReader::calls[1].indices, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(RecordingReader::calls[1].testMode, 0);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(archive.Items(i).Selected);
  EXPECT_FALSE(archive.AutoCreateSubDir2());
  EXPECT_TRUE(archive.DestinationDir.empty());  // only set while an extraction runs
  EXPECT_EQ(RecordingReader::opens, 1);         // listed and extracted through one open
}

// Items are marked 2 then 0, yet both calls pass 0, 2; the test pass differs only in its test flag
// of 1.
TEST_F(DllFormatClass, ASelectionGoesInAscendingOrderAndATestInTestMode) {
  RecordingArchive archive(format, file.string(), 0, false, table);
  archive.ListFiles();
  archive.Items(2).Selected = true;
  archive.Items(0).Selected = true;
  archive.ExtractSelected(MakeTempDir("dest").string(), true);
  archive.TestSelected();
  ASSERT_EQ(RecordingReader::calls.size(), 2u);
  EXPECT_EQ(RecordingReader::calls[0].indices, (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(RecordingReader::calls[0].testMode, 0);
  EXPECT_EQ(RecordingReader::calls[1].indices, (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(RecordingReader::calls[1].testMode, 1);
}

// With no row for the identifier, listing raises an error naming the class in braces form and no
// signature is set.
TEST_F(DllFormatClass, AClassWithoutARowHasNoReader) {
  TDllFormatTable empty;
  RecordingArchive archive(format, file.string(), 0, false, empty);
  try {
    archive.ListFiles();
    FAIL() << "listed without a reader";
  } catch (const EJclCompressionError& e) {
    EXPECT_STREQ(e.what(), "Sevenzip: Failed to get in archive interface for class {0BADF00D-0001-0002-0304-05060708090A}");
  }
  EXPECT_TRUE(archive.ArchiveSignature().empty());
}

// The format is found from the file's path and must create the EGG class; an archive of only
// header and end markers lists zero entries and extracts without error.
TEST(DecoderFormatClasses, AnEmptyEggArchiveListsWithNoEntries) {
  RegisterDecoderFormats("");
  const auto file = MakeTempDir("arc") / "empty.egg";
  WriteFile(file, BuildEmptyEgg());
  const auto* format = TJclCompressionArchiveFormats::Instance().FindDecompressFormat(file.string());
  ASSERT_NE(format, nullptr);
  auto archive = format->CreateDecompressArchive(*format, file.string(), 0, false);
  ASSERT_NE(dynamic_cast<TDLLEggDecompressArchive*>(archive.get()), nullptr);
  EXPECT_NO_THROW(archive->ListFiles());
  EXPECT_EQ(archive->ItemCount(), 0u);
  EXPECT_NO_THROW(archive->ExtractAll(MakeTempDir("dest").string(), true));
}

// A text file named ".ace" still selects the ACE format, so the rejection comes from the decoder
// at listing and surfaces with the reader's error code and text.
TEST(DecoderFormatClasses, AFileTheDecoderRejectsRaisesTheReaderError) {
  RegisterDecoderFormats("");
  const auto file = MakeTempDir("arc") / "fake.ace";
  WriteFile(file, "this is no ACE archive");
  const auto* format = TJclCompressionArchiveFormats::Instance().FindDecompressFormat(file.string());
  ASSERT_NE(format, nullptr);
  auto archive = format->CreateDecompressArchive(*format, file.string(), 0, false);
  try {
    archive->ListFiles();
    FAIL() << "a text file listed as ACE";
  } catch (const EJclCompressionError& e) {
    EXPECT_STREQ(e.what(), "Sevenzip: Error result (80004001) \"Not implemented\"");
  }
}

}  // namespace
}  // namespace velmor::test
