// The opener on its own: the name decoding it is given is read at each open, a typed password
// lasts one open only, and the tar inside a compressed stream goes into the folder it is given.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/session/archive_opener.h"
#include "engine/archive_fixtures.h"
#include "session/scripted_ui.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

using namespace velmor;
using namespace velmor::test;
namespace fs = std::filesystem;

TEST(ArchiveOpenerAlone, NamesAreDecodedAsTheDecodingSaysAtEachOpen) {
  const fs::path dir = MakeTempDir("cp");
  // "가.txt" in CP949, stored without the UTF-8 flag.
  WriteFile(dir / "legacy.zip", BuildZip({{"\xB0\xA1.txt", "x"}}));
  ScriptedUI ui;
  engine::NameDecoding decoding{"CP949", "en-US"};
  app::ArchiveOpener opener(ui, [&] { return decoding; }, dir / "nested");

  auto opened = opener.Open((dir / "legacy.zip").string(), false);
  ASSERT_NE(opened.archive, nullptr);
  EXPECT_EQ(opened.archive->Items(0).PackedName.str(), "가.txt");

  decoding.codePage = "CP437";
  opened = opener.Open((dir / "legacy.zip").string(), false);
  ASSERT_NE(opened.archive, nullptr);
  EXPECT_EQ(opened.archive->Items(0).PackedName.str(), "░í.txt");
}

TEST(ArchiveOpenerAlone, APasswordLastsOneOpenAndAWrongOneIsAskedForAgain) {
  const fs::path dir = MakeTempDir("pw");
  MakeTree(dir / "src", {{"a.txt", "alpha"}});
  Make7z(dir / "hidden.7z", dir / "src", "-psecret -mhe=on");
  ScriptedUI ui;
  app::ArchiveOpener opener(ui, nullptr, dir / "nested");

  ui.passwords = {"wrong", "secret"};
  EXPECT_NE(opener.Open((dir / "hidden.7z").string(), false).archive, nullptr);
  EXPECT_EQ(opener.LastFailure(), app::TOpenFailure::None);
  EXPECT_EQ(ui.passwordRequests, 1);
  EXPECT_EQ(ui.passwordRetries, 1);

  // The next open asks anew: the password of the last one was not kept.
  ui.passwords = {std::nullopt};
  EXPECT_EQ(opener.Open((dir / "hidden.7z").string(), false).archive, nullptr);
  EXPECT_EQ(opener.LastFailure(), app::TOpenFailure::NoPassword);
  EXPECT_EQ(ui.passwordRequests, 2);
}

TEST(ArchiveOpenerAlone, TheTarInsideACompressedStreamGoesIntoTheGivenFolder) {
  const fs::path dir = MakeTempDir("nest");
  MakeTree(dir / "src", {{"a.txt", "alpha"}, {"b.txt", "beta"}});
  std::string out;
  ASSERT_EQ(RunCommand("cd " + ShellQuote((dir / "src").string()) + " && tar cf - a.txt b.txt | gzip -n > ../x.tgz", &out),
            0)
      << out;
  ASSERT_EQ(RunCommand("gzip -kn " + ShellQuote((dir / "src/a.txt").string()), &out), 0) << out;
  ScriptedUI ui;
  const fs::path folder = dir / "work" / "mine";
  app::ArchiveOpener opener(ui, nullptr, folder);

  auto opened = opener.Open((dir / "x.tgz").string(), false);
  ASSERT_NE(opened.archive, nullptr);
  EXPECT_EQ(opened.archive->ItemCount(), 2u);
  EXPECT_EQ(fs::path(opened.archive->Volumes(0).FileName).parent_path(), folder);
  EXPECT_EQ(opened.nested.outerName, (dir / "x.tgz").string());
  EXPECT_TRUE(opened.nested.Writable());

  // Without the step, the compressed file itself: one stream, named after it.
  opened = opener.Open((dir / "x.tgz").string(), true);
  ASSERT_NE(opened.archive, nullptr);
  ASSERT_EQ(opened.archive->ItemCount(), 1u);
  EXPECT_EQ(opened.archive->Items(0).PackedName.str(), "x.tar");
  EXPECT_TRUE(opened.nested.Empty());

  // A stream that holds no tar opens as it is, and what was unpacked for the try goes.
  opened = opener.Open((dir / "src/a.txt.gz").string(), false);
  ASSERT_NE(opened.archive, nullptr);
  EXPECT_EQ(opened.archive->Items(0).PackedName.str(), "a.txt");
  EXPECT_TRUE(opened.nested.Empty());
  EXPECT_FALSE(fs::exists(folder));
}
