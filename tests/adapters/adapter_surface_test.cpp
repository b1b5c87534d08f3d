// The reader surface the three decoder adapters share, seen from the engine: property types,
// the property descriptions, no archive properties, no nested streams, the interfaces they
// answer, and no entries before Open or after Close where the decoder keeps a handle.
#include <gtest/gtest.h>

#include "adapters/decoder_formats.h"
#include "adapters/jcl_compression_ex.h"
#include "engine/prop_variant.h"
#include "fixtures.h"

namespace velmor::test {
namespace {

using namespace velmor::adapters;
using namespace velmor::engine;

// Registers the decoder formats, finds the format for the sample's path, creates its archive and
// casts it to TDllDecompressArchive, the adapter type whose InArchive and Items the tests read.
// ListFiles fills the entries before the archive is returned.
std::unique_ptr<TDllDecompressArchive> Listed(const std::string& sample) {
  RegisterDecoderFormats("");
  const std::string path = Sample(sample).string();
  const auto* format = TJclCompressionArchiveFormats::Instance().FindDecompressFormat(path);
  EXPECT_NE(format, nullptr);
  std::unique_ptr<TJclDecompressArchive> made = format->CreateDecompressArchive(*format, path, 0, false);
  std::unique_ptr<TDllDecompressArchive> archive(dynamic_cast<TDllDecompressArchive*>(made.release()));
  archive->ListFiles();
  return archive;
}

// One adapter under test: a sample, one of its entry paths, the extension the adapter reports for
// that entry, and whether entries are answered only while the decoder's handle is open.
struct SurfaceCase {
  const char* sample;
  const char* path;        // an entry of the sample
  const wchar_t* extension;
  bool handleBound;        // entries answered only while the decoder's handle is open
};

// Names each parameterised case by its sample path in gtest output.
void PrintTo(const SurfaceCase& c, std::ostream* os) { *os << c.sample; }

class AdapterSurface : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(AdapterSurface, AnswersTheSharedReaderSurface) {
  const SurfaceCase& c = GetParam();
  auto archive = Listed(c.sample);
  ComPtr<IInArchive> reader = archive->InArchive();
  uint32_t count = 0;
  ASSERT_EQ(reader->GetNumberOfItems(&count), S_OK);
  // Starting at count, one past the last entry, makes the ASSERT_LT below fail when no PackedName
  // matches c.path; with duplicate names the last match wins.
  uint32_t index = count;
  for (uint32_t i = 0; i < count; ++i) {
    if (archive->Items(i).PackedName == c.path) index = i;
  }
  ASSERT_LT(index, count) << c.path;

  PropVariant v;
  const struct {
    PROPID id;
    VARTYPE type;
  } types[] = {{kpidPath, VT_BSTR},       {kpidExtension, VT_BSTR}, {kpidIsDir, VT_BOOL},     {kpidSize, VT_I8},
               {kpidPackSize, VT_I8},     {kpidAttrib, VT_UI4},     {kpidCTime, VT_FILETIME}, {kpidEncrypted, VT_BOOL},
               {kpidCRC, VT_UI4},         {kpidMethod, VT_BSTR},    {kpidComment, VT_BSTR},   {kpidSolid, VT_NULL}};
  // Every listed property must answer S_OK with this variant type. kpidSolid answers VT_NULL, and
  // kpidSize comes back as VT_I8 although the description table below gives it as VT_UI8.
  for (const auto& t : types) {
    ASSERT_EQ(reader->GetProperty(index, t.id, v.Receive()), S_OK) << t.id;
    EXPECT_EQ(v.Type(), t.type) << t.id;
  }
  // The extension is not always the path's suffix: the EGG case reports "ALZ", while the ACE and
  // LZX cases report the suffix with its dot.
  EXPECT_EQ(reader->GetProperty(index, kpidExtension, v.Receive()), S_OK);
  EXPECT_EQ(v.AsWide(), std::optional<std::wstring>(c.extension));
  EXPECT_EQ(reader->GetProperty(index, kpidMethod, v.Receive()), S_OK);
  EXPECT_EQ(v.AsWide(), std::optional<std::wstring>(L" "));
  // Creation and access times must equal the modification time, which must be nonzero.
  PropVariant created, accessed, modified;
  reader->GetProperty(index, kpidCTime, created.Receive());
  reader->GetProperty(index, kpidATime, accessed.Receive());
  reader->GetProperty(index, kpidMTime, modified.Receive());
  EXPECT_EQ(created.AsFileTime(), modified.AsFileTime());
  EXPECT_EQ(accessed.AsFileTime(), modified.AsFileTime());
  EXPECT_NE(modified.AsFileTime().value_or(0), 0u);

  // Past the last entry: E_NOTIMPL and the value as it was.
  PROPVARIANT untouched{};
  // A recognisable VT_UI4 value shows whether the failing call wrote to the output.
  untouched.vt = VT_UI4;
  untouched.ulVal = 7;
  EXPECT_EQ(reader->GetProperty(count, kpidPath, &untouched), E_NOTIMPL);
  EXPECT_EQ(untouched.vt, VT_UI4);

  // The description table has 11 rows, indices 0 to 10: row 3 is kpidSize as VT_UI8, row 10
  // kpidEncrypted, and index 11 is rejected with E_INVALIDARG. Archive-level properties are not
  // answered at all.
  uint32_t properties = 0;
  ASSERT_EQ(reader->GetNumberOfProperties(&properties), S_OK);
  EXPECT_EQ(properties, 11u);
  PROPID id = 0;
  VARTYPE type = 0;
  EXPECT_EQ(reader->GetPropertyInfo(3, nullptr, &id, &type), S_OK);
  EXPECT_EQ(id, kpidSize);
  EXPECT_EQ(type, VT_UI8);
  EXPECT_EQ(reader->GetPropertyInfo(10, nullptr, &id, &type), S_OK);
  EXPECT_EQ(id, kpidEncrypted);
  EXPECT_EQ(reader->GetPropertyInfo(11, nullptr, &id, &type), E_INVALIDARG);
  EXPECT_EQ(reader->GetArchiveProperty(kpidComment, v.Receive()), E_NOTIMPL);
  EXPECT_EQ(reader->GetNumberOfArchiveProperties(&properties), E_NOTIMPL);

  ASSERT_TRUE(archive->SupportsNestedArchive());
  ComPtr<IInArchiveGetStream> nested = archive->InArchiveGetStream();
  // Seeding the out-pointer with a non-null value shows that GetStream resets it to nullptr while
  // returning E_NOTIMPL, even though SupportsNestedArchive is true.
  ISequentialInStream* stream = reinterpret_cast<ISequentialInStream*>(0x1);
  EXPECT_EQ(nested->GetStream(index, &stream), E_NOTIMPL);
  EXPECT_EQ(stream, nullptr);
  EXPECT_FALSE(reader.Query<IOutArchive>(IID_IOutArchive));

  // After Close, the handle-bound adapters (EGG and LZX here) refuse the count with E_NOTIMPL,
  // while ACE answers S_OK with zero entries.
  EXPECT_EQ(reader->Close(), S_OK);
  EXPECT_EQ(reader->GetNumberOfItems(&count), c.handleBound ? E_NOTIMPL : S_OK);
  if (!c.handleBound) {
    EXPECT_EQ(count, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Adapters, AdapterSurface,
                         ::testing::Values(SurfaceCase{"egg/extattr.egg", "test.txt", L"ALZ", true},
                                           SurfaceCase{"ace/v1/ZGFX2.ace", "ZGFX2/extra/back.DSL", L".DSL", false},
                                           SurfaceCase{"lzx/special_chars.lzx", "file7..t", L".t", true}));

// Checks entry flags in Items: an EGG folder, an encrypted ACE entry with a CRC, and an LZX nested
// folder as the second of three entries.
TEST(AdapterListing, FoldersAndFlagsComeThroughAsTheEngineReadsThem) {
  auto egg = Listed("egg/extattr.egg");
  bool sawFolder = false;
  for (size_t i = 0; i < egg->ItemCount(); ++i) {
    if (egg->Items(i).PackedName == "Some folder") sawFolder = egg->Items(i).Directory();
  }
  EXPECT_TRUE(sawFolder);

  auto ace = Listed("ace/v1/passwd.ace");
  ASSERT_EQ(ace->ItemCount(), 1u);
  EXPECT_TRUE(ace->Items(0).Encrypted);
  EXPECT_EQ(ace->Items(0).CRC, ~0x2de25b5du);  // the complement of what ACE stores
  EXPECT_TRUE(ace->Items(0).HasCRC);

  auto lzx = Listed("lzx/dirs-files.lzx");
  ASSERT_EQ(lzx->ItemCount(), 3u);
  EXPECT_EQ(lzx->Items(1).PackedName, "dir1/dir3");
  EXPECT_TRUE(lzx->Items(1).Directory());
}

}  // namespace
}  // namespace velmor::test
