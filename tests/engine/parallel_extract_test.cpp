// Extraction by several readers at once: the worker rule, the batches, that several readers
// write what one writes, that one entry's failure leaves the others and is reported once, that
// questions come one at a time on the extracting thread, and that a stop leaves no part file.
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <map>
#include <set>
#include <thread>
#include <tuple>

#include <sys/stat.h>

#include "engine/archive_fixtures.h"
#include "engine/compression_archive.h"
#include "engine/extract_workers.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

using namespace velmor::engine;
using namespace velmor::test;
using OS = TJclCompressionOperationSuccess;

namespace {

// Opens the archive and lists it, which Extract and ItemCount rely on; an unknown format name
// throws instead of returning null.
std::unique_ptr<TJclDecompressArchive> Open(const std::string& formatName, const std::filesystem::path& path) {
  const auto* f = TJclCompressionArchiveFormats::Instance().FindByName(formatName);
  if (!f) throw std::runtime_error("no format " + formatName);
  auto archive = std::make_unique<TJclDecompressArchive>(*f, path.string(), 0, false);
  archive->ListFiles();
  return archive;
}

// Data no compressor shrinks, of the given size and seed.
std::string Noise(size_t size, uint32_t seed) {
  // A xorshift generator; the same size and seed always give the same bytes, which lets tests
  // recompute a file's expected content instead of storing it.
  std::string out(size, '\0');
  // The +1 keeps seed 0 off the all-zero state, which xorshift never leaves.
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return out;
}

// Files of many sizes in a few folders.
std::map<std::string, std::string> MixedTree() {
  std::map<std::string, std::string> files;
  for (int i = 0; i < 24; ++i) {
    // Every sixth file is large: f0 is 300000 bytes, f6 306000, f12 312000, f18 318000; the rest
    // are 10*i bytes, so f1 holds 10 bytes.
    const size_t size = i % 6 == 0 ? 300000 + 1000 * i : 10 * i;
    // i % 4 spreads the files over d0 to d3; f6 lands in d2 and f7 in d3.
    files["d" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".bin"] = Noise(size, i);
  }
  // A zero-length entry, so the edge case of no data is extracted too.
  files["empty.txt"] = "";
  return files;
}

// Every file and folder below dir with its content ("/" ends a folder).
std::map<std::string, std::string> Tree(const std::filesystem::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string rel = std::filesystem::relative(e.path(), dir).string();
    // Folders map to an empty string under a key ending in "/", so comparing two maps compares
    // both the layout and every file's bytes.
    out[e.is_directory() ? rel + "/" : rel] = e.is_directory() ? "" : ReadFile(e.path());
  }
  return out;
}

std::string files_at(const std::vector<ZipEntrySpec>& entries, const std::string& name) {
  for (const auto& e : entries) {
    if (e.name == name) return e.data;
  }
  // A marker that matches no file's content, so a name missing from the list fails the comparison
  // visibly.
  return "<not in the list>";
}

bool HasPartFile(const std::filesystem::path& dir) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    // Any name containing ".part" anywhere below dir counts.
    if (e.path().filename().string().find(".part") != std::string::npos) return true;
  }
  return false;
}

ExtractRequest Everything(const std::filesystem::path& dest, unsigned workers) {
  ExtractRequest request;
  request.all = true;
  request.destination = dest.string();
  request.workers = workers;
  return request;
}

// Records on which thread each question came and whether two ever overlapped.
class RecordingObserver : public ExtractObserver {
 public:
  // Captured when the observer is built, so it must be constructed on the thread that then calls
  // Extract.
  std::thread::id caller = std::this_thread::get_id();
  // Counts callers currently inside DecideTarget; a count above one means two questions
  // overlapped.
  std::atomic<int> inside{0};
  bool overlapped = false;
  bool otherThread = false;
  std::vector<uint32_t> decided;
  std::function<void(uint32_t)> onDecide;
  std::string password;

  void DecideTarget(uint32_t index, std::string&, ComPtr<ISequentialOutStream>&) override {
    if (++inside > 1) overlapped = true;
    if (std::this_thread::get_id() != caller) otherThread = true;
    decided.push_back(index);
    if (onDecide) onDecide(index);
    // Keeps each question open for a moment so that a concurrent second call would be counted as
    // an overlap.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // leaves room for an overlap to show
    --inside;
  }
  bool AskPassword(std::string& pw) override {
    pw = password;
    // An empty password answers false.
    return !pw.empty();
  }
};

}  // namespace

// Each case gives processors, the archive's entry count, the chosen entry count and the bytes to
// write; the answer never exceeds the processors and falls to 1 when none are known.
TEST(ExtractWorkers, TheRuleFollowsProcessorsWorkAndTheReadersRecords) {
  constexpr uint64_t MiB = uint64_t{1} << 20;
  struct Case {
    unsigned processors;
    size_t archiveEntries, entries;
    uint64_t bytes;
    unsigned expected;
  } cases[] = {
      {8, 4, 4, 1024 * MiB, 8},           // four large files: every processor
      {2, 4, 4, 1024 * MiB, 2},           // no more than the processors
      {8, 3, 3, 20 * MiB, 2},             // 20 MiB: two readers' worth of work
      {8, 10, 10, 1000, 1},               // too little to share
      {4, 100000, 100000, 400 * MiB, 2},  // 100,000 entries: one more reader's records fit 32 MiB
      {4, 1000000, 1000000, 0, 1},        // a million entries: one reader only
      {4, 1000000, 1, 2048 * MiB, 1},     // one chosen entry of a huge archive: still its records
      {0, 10, 10, 1024 * MiB, 1},         // no processor known
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.processors << " " << c.archiveEntries << " " << c.bytes);
    EXPECT_EQ(ChooseWorkerCount(c.processors, c.archiveEntries, c.entries, c.bytes), c.expected);
  }
  // Whatever the machine reports, at least one processor must be counted as usable.
  EXPECT_GE(UsableProcessors(), 1u);
}

TEST(ExtractWorkers, BatchesTakeTheLargestFirstAndHoldEveryEntryOnce) {
  // 600 items whose size equals their index, except 599 at 64 MiB and 8 at 32 MiB.
  std::vector<TJclCompressionItem> items(600);
  std::vector<uint32_t> indices;
  for (uint32_t i = 0; i < items.size(); ++i) {
    items[i].Index = i;
    items[i].FileSize = i == 599 ? (uint64_t{64} << 20) : i == 8 ? (uint64_t{32} << 20) : i;
    // Entries with i % 3 == 1 are left out, so 400 are chosen; both 8 and 599 leave remainder 2
    // and stay in.
    if (i % 3 != 1) indices.push_back(i);
  }
  const auto batches = PlanBatches(items, indices, 2);
  ASSERT_GE(batches.size(), 3u);
  // The two largest entries come first, each in a batch of its own; every batch holds at most 256
  // sorted indices.
  EXPECT_EQ(batches[0], std::vector<uint32_t>{599});
  EXPECT_EQ(batches[1], std::vector<uint32_t>{8});
  std::multiset<uint32_t> seen;
  for (const auto& batch : batches) {
    EXPECT_LE(batch.size(), 256u);
    EXPECT_TRUE(std::is_sorted(batch.begin(), batch.end()));
    seen.insert(batch.begin(), batch.end());
  }
  // As multisets, so an index placed in two batches would fail here as well as one that was
  // dropped.
  EXPECT_EQ(seen, std::multiset<uint32_t>(indices.begin(), indices.end()));
}

TEST(ParallelExtraction, SeveralReadersWriteWhatOneWrites) {
  const auto src = MakeTempDir("src");
  MakeTree(src, MixedTree());
  const auto arcDir = MakeTempDir("arc");
  struct Case {
    std::string file, format, switches;
    bool independent;
  } cases[] = {
      {"t.zip", "zip", "-mx=1", true},
      {"t.7z", "7z", "-ms=off -mx=1", true},
      {"s.7z", "7z", "-ms=on -mx=1", false},  // solid: one reader
      {"t.tar", "tar", "", false},            // a tape: one reader
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Make7z(arcDir / c.file, src, c.switches);
    std::map<std::string, std::string> trees[2];
    for (unsigned workers : {1u, 3u}) {
      auto archive = Open(c.format, arcDir / c.file);
      const auto dest = MakeTempDir("dest");
      ExtractObserver quiet;
      const ExtractReport report = archive->Extract(Everything(dest, workers), quiet);
      // Three readers only when three were asked for and the entries can be read independently.
      EXPECT_EQ(report.workers, workers == 1 || !c.independent ? 1u : 3u);
      EXPECT_FALSE(report.cancelled);
      EXPECT_EQ(report.Failed(), 0u);
      EXPECT_EQ(report.Count(OS::osOK), archive->ItemCount());
      trees[workers == 1 ? 0 : 1] = Tree(dest);
    }
    EXPECT_EQ(trees[0], trees[1]);
    // f1 holds 10 bytes and d2/f6.bin holds 306000, recomputed from their seeds.
    EXPECT_EQ(trees[1].at("d1/f1.bin"), Noise(10, 1));
    EXPECT_EQ(trees[1].at("d2/f6.bin"), Noise(306000, 6));
  }
}

TEST(ParallelExtraction, FilesGetTheirStoredPermissionsLessTheUmask) {
  // Modes the umask 022 leaves alone and modes it cuts (0666, 0777), by one reader and by
  // several (whose decoders are told how many threads to use).
  const std::map<std::string, mode_t> modes = {{"a/shared.txt", 0666}, {"a/group.txt", 0640}, {"b/run.sh", 0755},
                                               {"b/all.sh", 0777},     {"c/ro.txt", 0444},    {"c/own.txt", 0600}};
  const auto src = MakeTempDir("src");
  std::map<std::string, std::string> files;
  // The mode doubles as the seed, giving each file its own bytes.
  for (const auto& [name, mode] : modes) files[name] = Noise(300 + name.size(), mode);
  for (int i = 0; i < 40; ++i) files["pad/f" + std::to_string(i)] = Noise(5000, i);  // room for several readers
  MakeTree(src, files);
  // Set after MakeTree so the archive stores exactly these modes.
  for (const auto& [name, mode] : modes) ASSERT_EQ(::chmod((src / name).c_str(), mode), 0);
  const auto arcDir = MakeTempDir("arc");
  // The previous umask is kept so it can be restored after the loops.
  const mode_t mask = ::umask(022);
  for (const auto& [file, format, switches] : {std::tuple{"p.zip", "zip", "-mx=1"}, std::tuple{"p.7z", "7z", "-ms=off -mx=1"}}) {
    Make7z(arcDir / file, src, switches);
    for (unsigned workers : {1u, 3u}) {
      SCOPED_TRACE(std::string(file) + " with " + std::to_string(workers) + " readers");
      auto archive = Open(format, arcDir / file);
      const auto dest = MakeTempDir("dest");
      ExtractObserver quiet;
      const ExtractReport report = archive->Extract(Everything(dest, workers), quiet);
      EXPECT_EQ(report.Failed(), 0u);
      for (const auto& [name, mode] : modes) {
        struct stat st {};
        ASSERT_EQ(::stat((dest / name).c_str(), &st), 0) << name;
        // Under 022, 0666 becomes 0644 and 0777 becomes 0755; 0640, 0755, 0444 and 0600 pass
        // unchanged.
        EXPECT_EQ(st.st_mode & 07777, mode & ~022u) << name;
        EXPECT_EQ(ReadFile(dest / name), files[name]) << name;
      }
    }
  }
  ::umask(mask);
}

TEST(ParallelExtraction, StoredModesLoseWhatTheUmaskTakesAndNeverKeepSpecialBits) {
  // Stored world-writable, private, set-user-id, set-group-id and sticky modes, extracted
  // from a ZIP made here byte for byte and from a 7z made by the 7z command, under two
  // umasks, by one reader and by several, into a plain folder and into one whose default
  // access list would let the kernel keep every bit asked for.
  const mode_t modes[] = {0666, 0777, 0640, 04755, 02755, 01777};
  const auto src = MakeTempDir("src");
  std::map<std::string, std::string> files;
  std::vector<ZipEntrySpec> zipEntries;
  for (const mode_t mode : modes) {
    const std::string name = "m" + std::to_string(mode) + ".bin";
    files[name] = Noise(400, mode);
    // The last field stores the file type and mode for the entry, so the ZIP holds the special
    // bits exactly as given.
    zipEntries.push_back({name, files[name], false, S_IFREG | mode});
  }
  for (int i = 0; i < 30; ++i) {  // room for several readers
    const std::string name = "pad/f" + std::to_string(i);
    files[name] = Noise(3000, 100 + i);
    zipEntries.push_back({name, files[name], false, S_IFREG | 0644});
  }
  MakeTree(src, files);
  // The 7z is made by the command from the source tree, so the source files carry the same modes,
  // set-id and sticky bits included.
  for (const mode_t mode : modes) ASSERT_EQ(::chmod((src / ("m" + std::to_string(mode) + ".bin")).c_str(), mode), 0);
  const auto arcDir = MakeTempDir("arc");
  WriteFile(arcDir / "m.zip", BuildZip(zipEntries));
  Make7z(arcDir / "m.7z", src, "-ms=off -mx=1");

  // 022 is set only to obtain the current umask, which is restored after the loops.
  const mode_t saved = ::umask(022);
  for (const mode_t umask : {mode_t{022}, mode_t{077}}) {
    ::umask(umask);
    for (const auto& [file, format] : {std::pair{"m.zip", "zip"}, std::pair{"m.7z", "7z"}}) {
      for (unsigned workers : {1u, 3u}) {
        for (const bool acl : {false, true}) {
          // Renders the umask in octal: 022 gives 2*8+2=18, so 18/8 and 18%8 print "022"; 077 (63)
          // prints "077".
          SCOPED_TRACE(std::string(file) + ", umask 0" + std::to_string(umask / 8) + std::to_string(umask % 8) +
                       ", " + std::to_string(workers) + " readers" + (acl ? ", default access list" : ""));
          const auto dest = MakeTempDir("dest");
          // Where the file system keeps no access lists, this combination is skipped with a note
          // instead of failing.
          if (acl && !GrantEveryoneByDefault(dest)) {
            std::cerr << "note: " << dest << " keeps no access lists; that case is left out\n";
            continue;
          }
          auto archive = Open(format, arcDir / file);
          ExtractObserver quiet;
          const ExtractReport report = archive->Extract(Everything(dest, workers), quiet);
          EXPECT_EQ(report.Failed(), 0u);
          // Here the readers asked for are the readers used, since both archives hold independent
          // entries.
          EXPECT_EQ(report.workers, workers);
          for (const mode_t mode : modes) {
            const std::string name = "m" + std::to_string(mode) + ".bin";
            struct stat st {};
            ASSERT_EQ(::stat((dest / name).c_str(), &st), 0) << name;
            // Special bits are always dropped and the umask applied: 04755 under 022 gives 0755,
            // 01777 under 077 gives 0700, and 0666 under 077 gives 0600.
            EXPECT_EQ(st.st_mode & 07777, mode & 0777 & ~umask) << "stored 0" << std::oct << mode;
            EXPECT_EQ(ReadFile(dest / name), files[name]) << name;
          }
        }
      }
    }
  }
  ::umask(saved);
}

TEST(ParallelExtraction, LinksAndSharedTargetsKeepOneReader) {
  const auto dir = MakeTempDir("arc");
  struct Case {
    std::string name;
    std::vector<ZipEntrySpec> entries;
    bool keepPaths;
  } cases[] = {
      {"link.zip", {{"a.txt", "a"}, {"l", "a.txt", false, 0120777}, {"b.txt", "b"}}, true},
      {"flat.zip", {{"x/same.txt", "1"}, {"y/same.txt", "2"}, {"z.txt", "3"}}, false},
      {"twice.zip", {{"same.txt", "1"}, {"same.txt", "2"}, {"z.txt", "3"}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir / c.name, BuildZip(c.entries));
    auto archive = Open("zip", dir / c.name);
    ExtractRequest request = Everything(MakeTempDir("dest"), 3);
    request.keepPaths = c.keepPaths;
    ExtractObserver quiet;
    // In each case three readers were asked for but only one may run.
    EXPECT_EQ(archive->Extract(request, quiet).workers, 1u);
  }
}

TEST(ParallelExtraction, OneFailingEntryLeavesTheOthersAndIsReportedOnce) {
  const auto dir = MakeTempDir("arc");
  std::vector<ZipEntrySpec> plain;
  for (int i = 0; i < 12; ++i) plain.push_back({"p/f" + std::to_string(i) + ".txt", Noise(2000 + i, i)});

  // A stored entry whose data no longer matches its CRC.
  auto crc = plain;
  // The bad entry goes in at position 5, among the twelve plain ones.
  crc.insert(crc.begin() + 5, {"q/bad.txt", std::string(40, 'A')});
  std::string crcZip = BuildZip(crc);
  // The first run of 40 'A's in the built archive is the stored data, since no name contains one;
  // the recorded CRC no longer matches the 'B's.
  crcZip.replace(crcZip.find(std::string(40, 'A')), 40, std::string(40, 'B'));
  WriteFile(dir / "crc.zip", crcZip);
  // A path that climbs out of the destination.
  auto unsafe = plain;
  unsafe.insert(unsafe.begin() + 5, {"../q/bad.txt", "x"});
  WriteFile(dir / "unsafe.zip", BuildZip(unsafe));
  // An entry encrypted with another password than the rest.
  const auto src = MakeTempDir("src");
  std::map<std::string, std::string> files;
  for (const auto& e : plain) files[e.name] = e.data;
  MakeTree(src, files);
  // The second call writes to the same archive path with another password; the count of 13 files
  // below relies on it adding q/bad.txt beside the rest.
  Make7z(dir / "password.zip", src, "-pone -mem=AES256");
  const auto other = MakeTempDir("other");
  MakeTree(other, {{"q/bad.txt", Noise(3000, 99)}});
  Make7z(dir / "password.zip", other, "-ptwo -mem=AES256");

  struct Case {
    std::string file;
    OS outcome;
  } cases[] = {{"crc.zip", OS::osCRCError}, {"unsafe.zip", OS::osUnsafePath}, {"password.zip", OS::osWrongPassword}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto archive = Open("zip", dir / c.file);
    // Set for every case; unencrypted entries are not affected by it.
    archive->Password = "one";
    const auto dest = MakeTempDir("dest");
    ExtractObserver quiet;
    const ExtractReport report = archive->Extract(Everything(dest, 3), quiet);
    EXPECT_EQ(report.workers, 3u);
    size_t files = 0;
    for (size_t i = 0; i < archive->ItemCount(); ++i) {
      const auto& item = archive->Items(i);
      if (item.Directory()) continue;
      ++files;
      const bool bad = item.PackedName.view().find("bad.txt") != std::string::npos;
      // Outcomes are indexed like the listed items.
      EXPECT_EQ(report.outcomes[i], bad ? c.outcome : OS::osOK) << item.PackedName.str();
      if (!bad) {
        EXPECT_EQ(ReadFile(dest / item.PackedName.str()), files_at(plain, item.PackedName.str())) << item.PackedName.str();
      }
    }
    // Twelve plain files plus the bad one.
    EXPECT_EQ(files, 13u);
    EXPECT_EQ(report.Failed(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dest / "q/bad.txt"));
    // Nothing may appear beside dest either, where "../q/bad.txt" would have gone.
    EXPECT_FALSE(std::filesystem::exists(dest.parent_path() / "q"));
    EXPECT_FALSE(HasPartFile(dest));
  }
}

TEST(ParallelExtraction, QuestionsComeOneAtATimeOnTheExtractingThread) {
  const auto src = MakeTempDir("src");
  MakeTree(src, MixedTree());
  const auto arc = MakeTempDir("arc") / "t.zip";
  Make7z(arc, src, "-mx=1 -pword");
  auto archive = Open("zip", arc);
  RecordingObserver observer;
  observer.password = "word";  // asked once, by whichever reader needs it first
  const auto dest = MakeTempDir("dest");
  const ExtractReport report = archive->Extract(Everything(dest, 3), observer);
  EXPECT_EQ(report.workers, 3u);
  EXPECT_EQ(report.Failed(), 0u);
  // Questions must not overlap and must come on the thread that called Extract.
  EXPECT_FALSE(observer.overlapped);
  EXPECT_FALSE(observer.otherThread);
  std::multiset<uint32_t> decided(observer.decided.begin(), observer.decided.end());
  std::multiset<uint32_t> all;
  for (uint32_t i = 0; i < archive->ItemCount(); ++i) all.insert(i);
  EXPECT_EQ(decided, all) << "every entry is decided exactly once";
  // The password the observer gave is kept on the archive.
  EXPECT_EQ(archive->Password, "word");
}

// An observer that says which targets its answer could change is asked about those only;
// the readers write the rest without a trip to the extracting thread.
TEST(ParallelExtraction, OnlyEntriesThatNeedADecisionAreAsked) {
  class Selective final : public RecordingObserver {
   public:
    std::atomic<int> checked{0};
    // Only f6 and f7 need a question; checked counts the calls, and const_cast is needed because
    // the override is const.
    bool DecisionNeeded(const std::string& fileName, bool) const override {
      ++const_cast<Selective*>(this)->checked;
      return fileName.ends_with("/f6.bin") || fileName.ends_with("/f7.bin");
    }
  };
  const auto src = MakeTempDir("src");
  MakeTree(src, MixedTree());
  const auto arc = MakeTempDir("arc") / "t.zip";
  Make7z(arc, src, "-mx=1");
  auto archive = Open("zip", arc);
  Selective observer;
  const auto dest = MakeTempDir("dest");
  const ExtractReport report = archive->Extract(Everything(dest, 3), observer);
  EXPECT_EQ(report.workers, 3u);
  EXPECT_EQ(report.Failed(), 0u);
  EXPECT_EQ(Tree(dest), Tree(src));
  std::set<std::string> filesDecided;  // folders are made first, by one reader, and always asked
  for (const uint32_t i : observer.decided) {
    if (!archive->Items(i).Directory()) filesDecided.insert(archive->Items(i).PackedName.str());
  }
  // The file entries asked about are d2/f6.bin (6 % 4 = 2) and d3/f7.bin (7 % 4 = 3).
  EXPECT_EQ(filesDecided, (std::set<std::string>{"d2/f6.bin", "d3/f7.bin"}));
  // At least one check per file of the tree: 24 plus empty.txt.
  EXPECT_GE(observer.checked.load(), static_cast<int>(MixedTree().size()));
  EXPECT_FALSE(observer.otherThread);
}

TEST(ParallelExtraction, AStopEndsEveryReaderAndLeavesNoPartFile) {
  const auto src = MakeTempDir("src");
  std::map<std::string, std::string> files;
  // Twelve 3 MiB files of noise, large enough that the stop falls while entries are still being
  // written.
  for (int i = 0; i < 12; ++i) files["f" + std::to_string(i) + ".bin"] = Noise(3 << 20, i);
  MakeTree(src, files);
  const auto arc = MakeTempDir("arc") / "big.zip";
  Make7z(arc, src, "-mx=1");
  for (unsigned workers : {1u, 3u}) {
    SCOPED_TRACE(workers);
    auto archive = Open("zip", arc);
    RecordingObserver observer;
    int seen = 0;
    observer.onDecide = [&](uint32_t) {
      // The stop is raised at the fourth decision, from within the observer.
      if (++seen == 4) archive->CancelCurrentOperation = true;
    };
    const auto dest = MakeTempDir("dest");
    const ExtractReport report = archive->Extract(Everything(dest, workers), observer);
    EXPECT_TRUE(report.cancelled);
    EXPECT_LT(report.Count(OS::osOK), archive->ItemCount());
    EXPECT_FALSE(HasPartFile(dest));
    for (const auto& [name, data] : Tree(dest)) {
      // Any file left in place must have its complete content.
      EXPECT_EQ(data, files.at(name)) << "a file in place is whole: " << name;
    }
  }
}

TEST(ParallelExtraction, AFailedEntryDoesNotBreakTheNextEntryInItsFolder) {
  // The failed entry made the folder and takes it away again; the next entry must make it anew.
  std::string zip = BuildZip({{"d/a.txt", std::string(40, 'A')}, {"d/b.txt", "fine"}, {"c.txt", "c"}});
  // Corrupts d/a.txt's data so its CRC check fails.
  zip.replace(zip.find(std::string(40, 'A')), 40, std::string(40, 'B'));
  const auto arc = MakeTempDir("arc") / "crc.zip";
  WriteFile(arc, zip);
  for (unsigned workers : {1u, 2u}) {
    SCOPED_TRACE(workers);
    auto archive = Open("zip", arc);
    const auto dest = MakeTempDir("dest");
    ExtractObserver quiet;
    const ExtractReport report = archive->Extract(Everything(dest, workers), quiet);
    EXPECT_EQ(report.outcomes[0], OS::osCRCError);
    EXPECT_EQ(report.outcomes[1], OS::osOK);
    // d/b.txt must still be written after d/a.txt failed.
    EXPECT_EQ(ReadFile(dest / "d/b.txt"), "fine");
    EXPECT_FALSE(std::filesystem::exists(dest / "d/a.txt"));
  }
}
