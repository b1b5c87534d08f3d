// The compact storage of entry names and the entry record's side block: texts of every length
// read back exactly, copies stay valid after the arena that held the original is gone, and
// the rare fields of a record are copied, not shared.
#include <gtest/gtest.h>

#include <string>

#include "engine/compact_text.h"
#include "engine/compression_item.h"

using namespace velmor::engine;

namespace {

// Lengths around the switch from the one-byte to the long length prefix, an embedded NUL,
// UTF-8, and a name longer than an arena chunk's share.
std::vector<std::string> SampleTexts() {
  return {"a",
          "f000/e0000001",
          std::string(254, 'x'),
          std::string(255, 'y'),
          std::string(256, 'z'),
          std::string("nul\0inside", 10),
          "폴더/파일.txt",
          std::string(70000, 'd') + "/end"};
}

}  // namespace

TEST(CompactText, OwnedAndArenaTextsReadBackExactly) {
  TextArena arena;
  std::vector<CompactText> inArena(SampleTexts().size());
  std::vector<CompactText> owned;
  const auto samples = SampleTexts();
  for (size_t i = 0; i < samples.size(); ++i) {
    inArena[i].AssignIn(arena, samples[i]);
    owned.emplace_back(samples[i]);
  }
  for (size_t i = 0; i < samples.size(); ++i) {
    SCOPED_TRACE(samples[i].size());
    EXPECT_EQ(inArena[i].view(), samples[i]);
    EXPECT_EQ(owned[i].view(), samples[i]);
    EXPECT_EQ(inArena[i].size(), samples[i].size());
    EXPECT_FALSE(inArena[i].empty());
  }
  EXPECT_GT(arena.ReservedBytes(), 70000u);  // the long name's block is in the arena too
}

TEST(CompactText, EmptyTextAllocatesNothing) {
  TextArena arena;
  CompactText t;
  t.AssignIn(arena, "");
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(t.view(), "");
  EXPECT_EQ(arena.ReservedBytes(), 0u);
  t = "x";
  t = std::string();
  EXPECT_TRUE(t.empty());
}

TEST(CompactText, CopiesOutliveTheArena) {
  const auto samples = SampleTexts();
  std::vector<CompactText> copies;
  {
    TextArena arena;
    std::vector<CompactText> texts(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) texts[i].AssignIn(arena, samples[i]);
    copies = texts;  // copy-constructs each
    CompactText assigned;
    assigned = texts[1];
    copies.push_back(assigned);
    texts.clear();
    arena.Clear();
  }
  ASSERT_EQ(copies.size(), samples.size() + 1);
  for (size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(copies[i].view(), samples[i]);
  EXPECT_EQ(copies.back(), "f000/e0000001");
}

TEST(CompactText, AssigningAPartOfItselfKeepsTheText) {
  TextArena arena;
  CompactText owned("./a/b.txt");
  owned = owned.view().substr(2);
  EXPECT_EQ(owned, "a/b.txt");
  CompactText borrowed;
  borrowed.AssignIn(arena, "./c.txt");
  borrowed = borrowed.view().substr(2);  // now owned
  EXPECT_EQ(borrowed, "c.txt");
  borrowed.AssignIn(arena, borrowed.view());
  EXPECT_EQ(borrowed, "c.txt");
}

TEST(CompactText, MovesLeaveTheSourceEmptyAndCompareLikeStrings) {
  CompactText a("alpha");
  CompactText b(std::move(a));
  EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
  EXPECT_EQ(b, "alpha");
  CompactText c("beta");
  c = std::move(b);
  EXPECT_EQ(c, std::string("alpha"));
  EXPECT_LT(CompactText("a/b"), CompactText("a/c"));
  EXPECT_EQ("x/" + CompactText("y"), "x/y");
  EXPECT_EQ(CompactText("y") + "/z", "y/z");
  EXPECT_EQ(CompactText("a/b/c").rfind("a/b", 0), 0u);
}

TEST(CompressionItem, RareFieldsAreCopiedAndDefaultToEmpty) {
  TJclCompressionItem plain;
  EXPECT_EQ(plain.SymLink(), "");
  EXPECT_EQ(plain.HardLink(), "");
  EXPECT_EQ(plain.PackedExtension(), "");
  EXPECT_EQ(plain.CreationTime(), 0u);
  EXPECT_EQ(plain.LastAccessTime(), 0u);

  TJclCompressionItem item;
  item.PackedName = "dir/link";
  item.SetSymLink("../target");
  item.SetHardLink("dir/first");
  item.SetPackedExtension("tar");
  item.SetCreationTime(111);
  item.SetLastAccessTime(222);
  item.Kind = TJclCompressionItemKind::ikDirectory;
  item.Selected = true;
  item.PosixAttributes = 0120777;

  TJclCompressionItem copy = item;
  item.SetSymLink("changed");
  item.SetCreationTime(0);
  item.Selected = false;
  EXPECT_EQ(copy.PackedName, "dir/link");
  EXPECT_EQ(copy.SymLink(), "../target");
  EXPECT_EQ(copy.HardLink(), "dir/first");
  EXPECT_EQ(copy.PackedExtension(), "tar");
  EXPECT_EQ(copy.CreationTime(), 111u);
  EXPECT_EQ(copy.LastAccessTime(), 222u);
  EXPECT_TRUE(copy.Directory());
  EXPECT_TRUE(copy.Selected);
  EXPECT_EQ(copy.PosixAttributes, 0120777);
  EXPECT_EQ(item.SymLink(), "changed");
  EXPECT_EQ(item.CreationTime(), 0u);

  copy = plain;
  EXPECT_EQ(copy.SymLink(), "");
  EXPECT_EQ(copy.CreationTime(), 0u);
  EXPECT_FALSE(copy.Directory());
}
