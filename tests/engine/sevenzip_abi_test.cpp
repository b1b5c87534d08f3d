// Pins the binary facts of 7z.so that the engine's declarations rely on: a wrong slot or layout
// crashes far from its cause, so each fact is checked against the real library here.
#include <gtest/gtest.h>

#include <cwchar>
#include <set>

#include "engine/format_registry.h"
#include "engine/prop_variant.h"
#include "engine/sevenzip_library.h"

using namespace velmor::engine;

namespace {

// Throws instead of returning null, so each test that uses it fails with this message, which gtest
// reports as an uncaught exception, rather than dereferencing a library that is not there.
const SevenZipLibrary& Lib() {
  const SevenZipLibrary* lib = SevenZipLibrary::Instance();
  if (!lib) throw std::runtime_error("7z.so beside the test program did not load");
  return *lib;
}

}  // namespace

// Only a path into the program's own folder may load the library. A bare file name would let the
// loader search its usual paths, and an absolute path that does not exist must also give null.
TEST(SevenZipLibrary, LoadsOnlyFromTheProgramFolder) {
  EXPECT_EQ(SevenZipLibrary::DefaultPath().filename(), "7z.so");
  EXPECT_NE(SevenZipLibrary::Instance(), nullptr);
  std::string error;
  EXPECT_EQ(SevenZipLibrary::Load("7z.so", &error), nullptr) << "a bare name must not reach the search path";
  EXPECT_EQ(SevenZipLibrary::Load("/nonexistent/7z.so", &error), nullptr);
}

TEST(SevenZipLibrary, BstrCarriesItsByteLengthBeforeTheCharacters) {
  PropVariant v;
  // Handler 0's name property is expected as a BSTR, which gives a string allocated by the library
  // itself to measure.
  ASSERT_EQ(Lib().GetHandlerProperty(0, handler_prop::kName, v.Receive()), S_OK);
  ASSERT_EQ(v.Type(), VT_BSTR);
  const BSTR b = v.Raw().bstrVal;
  // The length prefix counts bytes, not characters. For example, a three-character name with a
  // 4-byte wchar_t gives 12.
  EXPECT_EQ(BstrByteLength(b), std::wcslen(b) * sizeof(wchar_t));

  // Our own BSTRs have the same form and survive a round trip.
  BSTR mine = AllocBstr(L"암호 password");
  // The eleven characters here, two of them Hangul, give 44 bytes with a 4-byte wchar_t, so wide
  // characters are measured the same way as ASCII ones.
  EXPECT_EQ(BstrByteLength(mine), std::wcslen(mine) * sizeof(wchar_t));
  FreeBstr(mine);
}

TEST(FormatRegistry, ReadsTheLibrarysFormatTable) {
  const auto registry = TJclCompressionArchiveFormats::FromLibrary(&Lib());
  // At least 50 formats must come back, so a table read with the wrong count fails here before the
  // per-format checks.
  ASSERT_GE(registry->GetDecompressFormatCount(), 50u);

  std::set<std::string> updatable;
  for (size_t i = 0; i < registry->GetDecompressFormatCount(); ++i) {
    const auto& f = registry->GetDecompressFormat(i);
    // Class identifiers have the form {23170F69-40C1-278A-1000-000110xx0000}.
    EXPECT_EQ(f.ClassID.Data1, 0x23170F69u) << f.Name;
    EXPECT_EQ(f.ClassID.Data2, 0x40C1) << f.Name;
    EXPECT_EQ(f.ClassID.Data3, 0x278A) << f.Name;
    if (f.CanUpdate) updatable.insert(f.Name);
  }
  // Comparing whole sets means one extra or one missing updatable format fails the check.
  EXPECT_EQ(updatable, (std::set<std::string>{"7z", "bzip2", "gzip", "tar", "wim", "xz", "zip"}));

  // Lookup goes by the file name's extension. The X.ZIP case shows that the match ignores letter
  // case.
  struct Case {
    const char* file;
    const char* displayName;
  } cases[] = {{"x.gz", "GZip archive"}, {"x.bz2", "BZip2 archive"}, {"x.rpm", "Rpm archive"},
               {"x.zip", "ZIP archive"}, {"X.ZIP", "ZIP archive"},  {"x.7z", "7z archive"}};
  for (const auto& c : cases) {
    const auto* f = registry->FindDecompressFormat(c.file);
    ASSERT_NE(f, nullptr) << c.file;
    EXPECT_EQ(f->DisplayName, c.displayName) << c.file;
  }
  EXPECT_EQ(registry->FindDecompressFormat("notes.txt"), nullptr);
}

TEST(FormatRegistry, NumberedVolumesFindTheInnerFormatFirst) {
  const auto registry = TJclCompressionArchiveFormats::FromLibrary(&Lib());
  // A name with both a format extension and a volume number yields a list whose first entry is the
  // inner format, whichever order the two come in.
  auto formats = registry->FindDecompressFormats("/w/a.7z.001");
  ASSERT_FALSE(formats.empty());
  EXPECT_EQ(formats.front()->Name, "7z");
  formats = registry->FindDecompressFormats("/w/a.001.zip");
  ASSERT_FALSE(formats.empty());
  EXPECT_EQ(formats.front()->Name, "zip");
  EXPECT_EQ(StripVolumeNumber("a.7z.001"), "a.7z");
  EXPECT_EQ(StripVolumeNumber("a.001.zip"), "a.zip");
  // Without a volume number there is nothing to strip, and the result is empty, not the unchanged
  // name.
  EXPECT_EQ(StripVolumeNumber("a.zip"), "");
}

TEST(FormatRegistry, TarHandlerReportsPosixModeAndLinkTargetIds) {
  const auto registry = TJclCompressionArchiveFormats::FromLibrary(&Lib());
  const auto* tar = registry->FindDecompressFormat("x.tar");
  ASSERT_NE(tar, nullptr);
  // The reader is created from the class ID that the registry read, so the ID must reach the
  // library intact for this to succeed.
  auto reader = Lib().Create<IInArchive>(tar->ClassID, IID_IInArchive);
  ASSERT_TRUE(reader);
  uint32_t n = 0;
  ASSERT_EQ(reader->GetNumberOfProperties(&n), S_OK);
  std::set<PROPID> ids;
  for (uint32_t i = 0; i < n; ++i) {
    BSTR name = nullptr;
    PROPID id = 0;
    VARTYPE vt = 0;
    ASSERT_EQ(reader->GetPropertyInfo(i, &name, &id, &vt), S_OK);
    // Each property name is a BSTR the caller owns. It is freed at once, since only the IDs are
    // compared.
    FreeBstr(name);
    ids.insert(id);
  }
  EXPECT_TRUE(ids.count(kpidPath));
  EXPECT_TRUE(ids.count(kpidPosixAttrib)) << "kpidPosixAttrib is not 53 in this library";
  EXPECT_TRUE(ids.count(kpidSymLink)) << "kpidSymLink is not 54 in this library";
}
