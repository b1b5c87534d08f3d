// No exception crosses into 7z.so: a handler that throws, or memory that runs out inside one of
// our callbacks or streams, ends the operation with a clear error and leaves nothing behind.
#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "engine/archive_fixtures.h"
#include "engine/archive_out_stream.h"
#include "engine/com_guard.h"
#include "engine/compression_archive.h"
#include "engine/compression_error.h"
#include "engine/failing_allocation.h"
#include "support/test_support.h"

using namespace velmor::engine;
using namespace velmor::test;

namespace {

// Looks up a registered format by name and throws when there is none, so a missing format fails
// the test with its name instead of dereferencing null.
const TJclCompressionArchiveFormat& Format(const std::string& name) {
  const auto* f = TJclCompressionArchiveFormats::Instance().FindByName(name);
  if (!f) throw std::runtime_error("no format " + name);
  return *f;
}

// Collects every non-folder path below dir, relative to dir; the tests use it to see what a failed
// operation left behind, where an empty list means nothing stands.
std::vector<std::string> FilesBelow(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_directory()) names.push_back(e.path().lexically_relative(dir).string());
  }
  return names;
}

using Thrower = std::function<void()>;

// One kind of exception a handler may throw, paired with the HRESULT the guard must turn it into
// and a piece of text the resulting error message must contain.
struct Throwing {
  const char* what;
  Thrower raise;
  HRESULT code;        // what the guard answers
  const char* text;    // what the operation's error says
};

// A function-local static shared by every test here, covering four cases: out of memory, an
// ordinary exception with its own message, the engine's abort exception, and a thrown int that
// carries no message at all, so the guard must supply generic text.
const std::vector<Throwing>& Throwings() {
  static const std::vector<Throwing> all = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY, "not enough memory"},
      {"runtime_error", [] { throw std::runtime_error("the handler broke"); }, E_FAIL, "the handler broke"},
      {"cancel", [] { throw EJclCompressionAbort("stopped by the handler"); }, E_ABORT, "stopped by the handler"},
      {"int", [] { throw 42; }, E_FAIL, "unexpected failure"},
  };
  return all;
}

}  // namespace

TEST(LibraryCallGuard, AnswersAFittingCodeAndKeepsTheFirstFailure) {
  for (const Throwing& t : Throwings()) {
    SCOPED_TRACE(t.what);
    CallFailure failure;
    // The body throws before it can return S_OK, so the answer and the recorded code both come
    // from the guard's handling of the exception.
    EXPECT_EQ(Guarded([&]() -> HRESULT { t.raise(); return S_OK; }, &failure), t.code);
    EXPECT_EQ(failure.Code(), t.code);
    EXPECT_EQ(failure.Message(), t.text);
    // A later failure does not replace the first.
    Guarded([]() -> HRESULT { throw std::runtime_error("later"); }, &failure);
    EXPECT_EQ(failure.Message(), t.text);
  }
  // Called without a CallFailure and with no exception, the body's own HRESULT comes back
  // unchanged, even a success code other than S_OK.
  EXPECT_EQ(Guarded([] { return S_FALSE; }), S_FALSE) << "the body's own answer passes through";
}

// Each hook the extraction calls, made to throw each kind of exception, in a real 7z.so run.
TEST(LibraryCallGuard, ThrowingHandlersEndTheExtractionWithTheirReason) {
  // The same tree goes into two archives: plain serves the progress and extraction hooks, and
  // locked is password-protected so that OnPassword is actually called.
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"a.txt", std::string(200000, 'a')}, {"b/c.txt", "see"}});
  const auto plain = MakeTempDir("arc") / "plain.7z";
  Make7z(plain, src);
  const auto locked = MakeTempDir("arc") / "locked.7z";
  Make7z(locked, src, "-psecret");

  // A hook under test: its name, the archive it needs in order to be called, and how to install a
  // handler that runs the thrower.
  struct Hook {
    const char* name;
    const std::filesystem::path* archive;
    std::function<void(TJclCompressionArchive&, const Thrower&)> install;
  };
  const std::vector<Hook> hooks = {
      {"OnProgress", &plain,
       [](TJclCompressionArchive& a, const Thrower& raise) { a.OnProgress = [raise](int64_t, int64_t) { raise(); }; }},
      {"OnExtract", &plain,
       [](TJclCompressionArchive& a, const Thrower& raise) {
         a.OnExtract = [raise](uint32_t, std::string&, ComPtr<ISequentialOutStream>&) -> bool {
           raise();
           return true;
         };
       }},
      {"OnPassword", &locked,
       [](TJclCompressionArchive& a, const Thrower& raise) {
         // Throws in place of supplying a password; the false return is never reached.
         a.OnPassword = [raise](std::string&) -> bool {
           raise();
           return false;
         };
       }},
  };
  for (const Hook& hook : hooks) {
    for (const Throwing& t : Throwings()) {
      SCOPED_TRACE(std::string(hook.name) + " throws " + t.what);
      // A fresh archive for each hook and exception, listed before the hook is installed so the
      // listing itself cannot fail.
      TJclDecompressArchive a(Format("7z"), hook.archive->string(), 0, false);
      a.ListFiles();
      hook.install(a, t.raise);
      const auto dest = MakeTempDir("dest");
      // An abort must come out as EJclCompressionAbort and only for E_ABORT; every other case must
      // come out as EJclCompressionError carrying the guard's code and text.
      try {
        a.ExtractAll(dest.string(), true);
        ADD_FAILURE() << "the extraction went through";
      } catch (const EJclCompressionAbort& e) {
        EXPECT_EQ(t.code, E_ABORT) << e.what();
      } catch (const EJclCompressionError& e) {
        EXPECT_NE(t.code, E_ABORT) << e.what();
        EXPECT_EQ(e.Code(), t.code);
        EXPECT_NE(std::string(e.what()).find(t.text), std::string::npos) << e.what();
      }
      // Nothing half-written: no temporary part, and no file that was not finished.
      for (const auto& name : FilesBelow(dest)) {
        EXPECT_EQ(name.find(".velmor-"), std::string::npos) << name;
        // b/c.txt is the only name tolerated here; neither a temporary ".velmor-" name nor a
        // partly written a.txt may remain.
        EXPECT_EQ(name, "b/c.txt") << "only an entry finished before the failure may stand";
      }
    }
  }
}

TEST(LibraryCallGuard, ThrowingProgressEndsAWriteAndLeavesNoArchive) {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"a.txt", std::string(100000, 'a')}});
  const auto out = MakeTempDir("out");
  for (const Throwing& t : Throwings()) {
    SCOPED_TRACE(t.what);
    // The same output path is used on every pass, which only works because each failed attempt
    // leaves the folder empty, as checked at the end.
    TJclCompressArchive a(Format("zip"), (out / "new.zip").string(), 0, false);
    a.AddFile("a.txt", (src / "a.txt").string());
    a.OnProgress = [&t](int64_t, int64_t) { t.raise(); };
    try {
      a.Compress();
      ADD_FAILURE() << "the archive was written";
    } catch (const EJclCompressionError& e) {
      EXPECT_EQ(e.Code(), t.code) << e.what();
      EXPECT_NE(std::string(e.what()).find(t.text), std::string::npos) << e.what();
    }
    EXPECT_TRUE(FilesBelow(out).empty());
  }
}

// The output stream builds part names and grows its tables while 7z.so writes through it.
TEST(LibraryCallGuard, OutputStreamAnswersOutOfMemoryInsteadOfThrowing) {
  const auto out = MakeTempDir("out");
  // printf-style part-name pattern with mode 0644; Write and SetSize below must report out of
  // memory as an HRESULT instead of letting bad_alloc escape.
  auto stream = MakeCom<ArchiveOutStream>((out / "v.%.3d.zip").string(), 4, 0644);
  const std::string data = "0123456789";
  uint32_t written = 0;
  HRESULT hr;
  {
    // With the default failAt of 0 the very next allocation on this thread throws; the scope
    // closes before the checks, so gtest's own allocations succeed.
    const FailingAllocations noMemory;
    hr = stream->Write(data.data(), static_cast<uint32_t>(data.size()), &written);
  }
  EXPECT_EQ(hr, E_OUTOFMEMORY);
  // The stream keeps the failure it answered, so the caller can read the code after the call has
  // returned.
  EXPECT_EQ(stream->Failure().Code(), E_OUTOFMEMORY);
  {
    const FailingAllocations noMemory;
    hr = stream->SetSize(20);
  }
  EXPECT_EQ(hr, E_OUTOFMEMORY);
  // With memory back, it works, and discarding leaves no part behind.
  EXPECT_EQ(stream->Write(data.data(), static_cast<uint32_t>(data.size()), &written), S_OK);
  EXPECT_EQ(written, data.size());
  // Discard must remove the part written by the successful Write above.
  stream->Discard();
  EXPECT_TRUE(FilesBelow(out).empty());
}
