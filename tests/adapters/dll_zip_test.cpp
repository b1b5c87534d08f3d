// The DLL-format table: rows as the format library answers them, no duplicate rows when the
// registration runs again, room for 101 rows and no more, readers found by class identifier.
#include <gtest/gtest.h>

#include <cstring>

#include "adapters/decoder_formats.h"
#include "adapters/dll_zip.h"
#include "adapters/jcl_compression_ex.h"
#include "engine/prop_variant.h"
#include "fixtures.h"

namespace velmor::test {
namespace {

using namespace velmor::adapters;
using namespace velmor::engine;

// A table and registry filled as start-up fills them when all three decoders loaded.
struct FilledTable {
  TJclCompressionArchiveFormats registry;
  TDllFormatTable table;
  FilledTable() { RegisterDecoderFormatsInto(registry, table, {.ace = true, .lzx = true, .egg = true}); }
};

std::wstring Text(const TDllFormatTable& table, uint32_t row, PROPID id) {
  PropVariant v;
  EXPECT_EQ(table.GetHandlerProperty2(row, id, v.Receive()), S_OK);
  return v.AsWide().value_or(L"<not text>");
}

TEST(DllFormatTable, AnswersEachRowAsTheFormatLibraryWould) {
  const FilledTable f;
  uint32_t count = 0;
  ASSERT_EQ(f.table.GetNumberOfFormats(&count), S_OK);
  ASSERT_EQ(count, 3u);
  const struct {
    const wchar_t* name;
    const wchar_t* ext;
    GUID id;
  } rows[] = {{L"ACE Archive", L"*.ace", kAceClassID},
              {L"(AMIGA) LZX archive", L"*.lzx", kLzxClassID},
              {L"AlZip archive", L"*.alz;*.egg", kEggClassID}};
  for (uint32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Text(f.table, i, handler_prop::kName), rows[i].name);
    EXPECT_EQ(Text(f.table, i, handler_prop::kExtension), rows[i].ext);

    PropVariant v;
    ASSERT_EQ(f.table.GetHandlerProperty2(i, handler_prop::kClassID, v.Receive()), S_OK);
    ASSERT_EQ(v.Type(), VT_BSTR);
    const std::string id = v.AsBytes().value();
    ASSERT_EQ(id.size(), 16u);
    EXPECT_EQ(std::memcmp(id.data(), &rows[i].id, 16), 0);

    EXPECT_EQ(f.table.GetHandlerProperty2(i, handler_prop::kUpdate, v.Receive()), S_OK);
    EXPECT_EQ(v.AsBool(), std::optional<bool>(false));
    EXPECT_EQ(f.table.GetHandlerProperty2(i, handler_prop::kKeepName, v.Receive()), S_OK);
    EXPECT_EQ(v.AsBool(), std::optional<bool>(true));
    EXPECT_EQ(f.table.GetHandlerProperty2(i, handler_prop::kSignature, v.Receive()), S_OK);
    EXPECT_EQ(v.AsBytes(), std::optional<std::string>(""));
    // No additional extension in any row, and properties the table does not know.
    for (PROPID unanswered : {PROPID{handler_prop::kAddExtension}, PROPID{handler_prop::kMultiSignature}, PROPID{99}}) {
      EXPECT_EQ(f.table.GetHandlerProperty2(i, unanswered, v.Receive()), E_NOTIMPL);
      EXPECT_EQ(v.Type(), VT_NULL);
    }
  }

  // At the count: E_NOTIMPL and the value left as it was.
  PROPVARIANT untouched{};
  untouched.vt = VT_UI4;
  untouched.ulVal = 0xABCD;
  EXPECT_EQ(f.table.GetHandlerProperty2(count, handler_prop::kName, &untouched), E_NOTIMPL);
  EXPECT_EQ(untouched.vt, VT_UI4);
  EXPECT_EQ(untouched.ulVal, 0xABCDu);
}

TEST(DllFormatTable, RepeatedRegistrationAddsNothingAndTheTableNeverOverruns) {
  FilledTable f;
  RegisterDecoderFormatsInto(f.registry, f.table, {.ace = true, .lzx = true, .egg = true});
  uint32_t count = 0;
  f.table.GetNumberOfFormats(&count);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(f.registry.GetDecompressFormatCount(), 3u);

  // Distinct rows fill the table up to its 101 rows; the next one is refused.
  TDllArcInfo row;
  row.Name = L"filler";
  for (uint32_t n = 0; count < TDllFormatTable::kCapacity; ++n) {
    row.ClassID = GUID{0x12345678, 0, 0, {0, 0, 0, 0, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n), 0, 0}};
    ASSERT_TRUE(f.table.RegisterDllFormat(row));
    f.table.GetNumberOfFormats(&count);
  }
  row.ClassID.Data1 = 0x87654321;
  EXPECT_FALSE(f.table.RegisterDllFormat(row));
  f.table.GetNumberOfFormats(&count);
  EXPECT_EQ(count, 101u);
}

TEST(DllFormatTable, CreateObjectAnswersOnlyKnownClassIdentifiers) {
  RegisterDecoderFormats("");  // the factories use the decoders that start-up loads
  const FilledTable f;
  TJclCompressionArchiveFormat format;
  TJclDecompressArchive archive(format, Sample("egg/low.alz").string(), 0, false);
  IInArchive* reader = reinterpret_cast<IInArchive*>(0x1);
  EXPECT_EQ(f.table.CreateObject(GUID{1, 2, 3, {4}}, archive, &reader), E_NOINTERFACE);
  EXPECT_EQ(reader, nullptr);

  ASSERT_EQ(f.table.CreateObject(kEggClassID, archive, &reader), S_OK);
  ASSERT_NE(reader, nullptr);
  ComPtr<IInArchive> adopted = ComPtr<IInArchive>::Adopt(reader);
  ASSERT_EQ(adopted->Open(nullptr, nullptr, nullptr), S_OK);
  uint32_t items = 0;
  EXPECT_EQ(adopted->GetNumberOfItems(&items), S_OK);
  EXPECT_EQ(items, 10u);
}

}  // namespace
}  // namespace velmor::test
