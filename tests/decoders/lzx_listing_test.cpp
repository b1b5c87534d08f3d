// Listing through the WCX entry points, checked against the recorded listing of every
// sample (tests/data/samples/lzx/EXPECTED.txt).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "lzx_test_archive.h"
#include "lzx_test_plugin.h"

namespace velmor::test::lzx {
namespace {

// One ENTRY line of the recorded listing, with the date kept as raw fields so the tests apply the
// year and month readings themselves.
struct ExpectedEntry {
  std::string name;     // as stored, folders with their trailing "/"
  std::string comment;
  unsigned protection;
  uint32_t unpacked, packed;
  unsigned machine, packMode, flags, extractVersion;
  unsigned year6, month0, day, hour, minute, second;  // the raw date fields
  uint32_t crc;
};

// Reads the ENTRY lines of the recorded listing, grouped by sample file name.
std::map<std::string, std::vector<ExpectedEntry>> ReadExpected() {
  std::ifstream in(DataPath("samples/lzx/EXPECTED.txt"));
  // A "--- lzx/<name>" line starts a sample, and the ENTRY lines after it belong to that sample.
  const std::regex sample(R"(^--- lzx/(\S+)$)");
  // The captures, in order, are name, comment, protection, unpacked, packed, machine, pack mode,
  // flags, extract version, year, month, day, hour, minute, second and data CRC; the \S* parts
  // skip notes that follow some numbers.
  const std::regex entry(
      R"(^ENTRY name='([^']*)' cmt='([^']*)' attr=0x([0-9a-f]+)\(\w*\) unpacked=(\d+) packed=(\d+) machine=(\d+) )"
      R"(packmode=(\d+) flags=0x([0-9a-f]+)\S* extractver=(\d+) date\[raw=[0-9a-f]+ y=(\d+)\S* m=(\d+)\S* d=(\d+) )"
      R"((\d+):(\d+):(\d+)\] datacrc=([0-9a-f]+) )");
  std::map<std::string, std::vector<ExpectedEntry>> result;
  std::string current;
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_match(line, m, sample)) {
      current = m[1];
      // Indexing creates the key, so a sample without ENTRY lines still counts toward the five.
      result[current];
    } else if (std::regex_search(line, m, entry)) {
      // Each capture is read as an unsigned number, hex for protection, flags and CRC, in the
      // order of ExpectedEntry's fields.
      const auto num = [&](int i, int base = 10) { return static_cast<uint32_t>(std::stoul(m[i], nullptr, base)); };
      result[current].push_back({m[1], m[2], num(3, 16), num(4), num(5), num(6), num(7), num(8, 16), num(9),
                                 num(10), num(11), num(12), num(13), num(14), num(15), num(16, 16)});
    }
  }
  return result;
}

// The documented reading of the 6-bit year (see unlzx_api.h).
unsigned FullYear(unsigned y) {
  // y 0..7 gives 2006..2013, 8..29 gives 1978..1999, 30..57 gives 2006..2033 and 58..63 gives
  // 2000..2005; for example y 10 is 1980 and y 40 is 2016.
  if (y < 8) return 2006 + y;
  if (y < 30) return 1970 + y;
  if (y < 58) return 1976 + y;
  return 1942 + y;
}

// Drops every trailing '/', so a stored "dir2/" lists as "dir2".
std::string ListedPath(const std::string& stored) {
  std::string p = stored;
  while (!p.empty() && p.back() == '/') p.pop_back();
  return p;
}

// w (0x02) clear gives read-only, h (0x20) set gives hidden, and a (0x10) clear gives archive for
// files only; for a file with 0x0d that is read-only plus archive.
unsigned ExpectedAttributes(const ExpectedEntry& e) {
  const bool dir = e.name.ends_with('/');
  unsigned a = dir ? UNLZX_ATTR_DIRECTORY : 0;
  if (!(e.protection & 0x02)) a |= UNLZX_ATTR_READONLY;
  if (e.protection & 0x20) a |= UNLZX_ATTR_HIDDEN;
  if (!dir && !(e.protection & 0x10)) a |= UNLZX_ATTR_ARCHIVE;
  return a;
}

TEST(LzxPlugin, ExportsEveryEntryPointTheAdapterResolves) {
  const WcxPlugin& plugin = WcxPlugin::Get();
  ASSERT_NE(plugin.module, nullptr) << dlerror();
  EXPECT_TRUE(plugin.complete());
  EXPECT_EQ(plugin.GetPackerCaps(), PK_CAPS_MULTIPLE);
  // A filled parameter block and then a null pointer go in; both calls only need to return.
  PackDefaultParamStruct params{static_cast<int>(sizeof(PackDefaultParamStruct)), 10, 2, "wcx.ini"};
  plugin.PackSetDefaultParams(&params);
  plugin.PackSetDefaultParams(nullptr);
  // Hosts may set callbacks for "every handle"; the plug-in must take that calmly.
  plugin.SetProcessDataProc(reinterpret_cast<void*>(-1), nullptr);
  plugin.SetChangeVolProc(nullptr, nullptr);
}

TEST(LzxListing, EverySampleListsAsRecorded) {
  const auto expected = ReadExpected();
  // Five "--- lzx/" lines are expected in the listing.
  ASSERT_EQ(expected.size(), 5u) << "the recorded listing names five samples";
  for (const auto& [sample, entries] : expected) {
    SCOPED_TRACE(sample);
    ASSERT_FALSE(entries.empty());
    OpenedArchive archive(DataPath("samples/lzx/" + sample));
    ASSERT_NE(archive.handle(), nullptr) << "open result " << archive.openResult();
    EXPECT_EQ(archive.openResult(), E_SUCCESS);
    const auto nodes = archive.Nodes();
    // Nodes come in archive order and are compared index by index with the listing's order.
    ASSERT_EQ(nodes.size(), entries.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
      const ExpectedEntry& e = entries[i];
      const LzxEntryNode& n = *nodes[i];
      SCOPED_TRACE(e.name);
      EXPECT_EQ(std::string(n.Path), ListedPath(e.name));
      EXPECT_EQ(std::string(n.FullPath), ListedPath(e.name));
      EXPECT_EQ(std::string(n.Comment), e.comment);
      EXPECT_EQ(n.UnpackedSize, e.unpacked);
      EXPECT_EQ(n.PackedSize, e.packed);  // merged members state 0, the last the group's total
      EXPECT_EQ(n.Crc, e.crc);
      EXPECT_EQ(n.AmigaProtection, e.protection);
      EXPECT_EQ(n.Attributes, ExpectedAttributes(e));
      EXPECT_EQ(n.PackMode, e.packMode);
      EXPECT_EQ(n.Machine, e.machine);
      // Merged is compared with bit 0 of the listed flags.
      EXPECT_EQ(n.Merged, e.flags & 1u);
      EXPECT_EQ(n.Year, FullYear(e.year6));
      // The raw month is 0-based, so month0 11 must read as Month 12.
      EXPECT_EQ(n.Month, e.month0 + 1);
      EXPECT_EQ(n.Day, e.day);
      EXPECT_EQ(n.Hour, e.hour);
      EXPECT_EQ(n.Minute, e.minute);
      EXPECT_EQ(n.Second, e.second);
    }
  }
}

TEST(LzxListing, ReadHeaderWalksTheSameEntries) {
  const auto expected = ReadExpected();
  for (const auto& [sample, entries] : expected) {
    SCOPED_TRACE(sample);
    OpenedArchive archive(DataPath("samples/lzx/" + sample), PK_OM_EXTRACT);
    ASSERT_NE(archive.handle(), nullptr);
    const WcxPlugin& plugin = WcxPlugin::Get();
    for (const ExpectedEntry& e : entries) {
      SCOPED_TRACE(e.name);
      // The buffer starts as "x", so an empty comment passes only if ReadHeader writes the
      // terminator itself.
      char comment[64] = "x";
      tHeaderData h{};
      h.CmtBuf = comment;
      h.CmtBufSize = sizeof comment;
      ASSERT_EQ(plugin.ReadHeader(archive.handle(), &h), E_SUCCESS);
      EXPECT_EQ(std::string(h.FileName), ListedPath(e.name));
      EXPECT_EQ(std::string(h.ArcName), DataPath("samples/lzx/" + sample).string());
      EXPECT_EQ(static_cast<uint32_t>(h.UnpSize), e.unpacked);
      EXPECT_EQ(static_cast<uint32_t>(h.PackSize), e.packed);
      EXPECT_EQ(static_cast<uint32_t>(h.FileCRC), e.crc);
      EXPECT_EQ(static_cast<unsigned>(h.FileAttr), ExpectedAttributes(e));
      EXPECT_EQ(static_cast<unsigned>(h.Method), e.packMode);
      EXPECT_EQ(static_cast<unsigned>(h.HostOS), e.machine);
      EXPECT_EQ(static_cast<unsigned>(h.UnpVer), e.extractVersion);
      EXPECT_EQ(std::string(h.CmtBuf), e.comment);
      EXPECT_EQ(h.CmtSize, static_cast<int>(e.comment.size()));
      // The expected FileTime is the listed wall clock put through mktime in the local zone;
      // tm_isdst -1 lets mktime settle daylight saving for that date.
      std::tm tm{};
      tm.tm_year = static_cast<int>(FullYear(e.year6)) - 1900;
      tm.tm_mon = static_cast<int>(e.month0);
      tm.tm_mday = static_cast<int>(e.day);
      tm.tm_hour = static_cast<int>(e.hour);
      tm.tm_min = static_cast<int>(e.minute);
      tm.tm_sec = static_cast<int>(e.second);
      tm.tm_isdst = -1;
      EXPECT_EQ(h.FileTime, static_cast<int>(std::mktime(&tm)));
      // Skipping each entry is what moves the next ReadHeader on to the following one.
      EXPECT_EQ(plugin.ProcessFile(archive.handle(), PK_SKIP, nullptr, nullptr), E_SUCCESS);
    }
    tHeaderData end{};
    // After the last listed entry the walk must report the end, not one more entry.
    EXPECT_EQ(plugin.ReadHeader(archive.handle(), &end), E_END_ARCHIVE);
  }
}

// The sample's entries are named after the year each was dated with (by a Titov-patched
// LZX). Every year up to 2033 reads back; 2034..2041 share their codes with 2006..2013 of the
// original LZX, and the earlier reading is the one taken.
TEST(LzxListing, YearCodesOfEveryLzxBuildReadAsIntended) {
  OpenedArchive archive(DataPath("samples/lzx/liblzx_test_lzx.lzx"));
  ASSERT_NE(archive.handle(), nullptr);
  const auto nodes = archive.Nodes();
  ASSERT_EQ(nodes.size(), 22u);
  for (const LzxEntryNode* n : nodes) {
    const int named = std::stoi(n->Path);
    // Names above 2033 must read 28 years earlier: an entry named 2034 reads as 2006.
    EXPECT_EQ(n->Year, named <= 2033 ? named : named - 28) << n->Path;
  }
}

// FileTime reads the Amiga's wall clock as local time: in a zone 9 hours east of UTC the
// Unix time is 9 hours before the same wall clock read as UTC.
TEST(LzxListing, FileTimeTreatsTheRecordedClockAsLocalTime) {
  // TZ is process-wide and other tests call mktime, so its old value is saved and put back
  // afterwards.
  const char* saved = std::getenv("TZ");
  const std::string previous = saved ? saved : "";
  // "KST-9" is a POSIX zone 9 hours east of UTC with no daylight saving, and tzset makes the C
  // library take it up.
  setenv("TZ", "KST-9", 1);
  tzset();
  OpenedArchive archive(DataPath("samples/lzx/dirs-files.lzx"));
  tHeaderData h{};
  ASSERT_EQ(WcxPlugin::Get().ReadHeader(archive.handle(), &h), E_SUCCESS);
  // dir1/file1.txt: 23 January 1980 13:22:10 on the Amiga's clock.
  EXPECT_EQ(h.FileTime, 317481730 - 9 * 3600);
  if (saved) setenv("TZ", previous.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

TEST(LzxListing, NamesAndCommentsAreLatin1) {
  const auto dir = MakeTempDir();
  // 0xE4 is ä in Latin-1, two bytes in UTF-8, so the name grows from 252 stored bytes to 382.
  const std::string longName = std::string(121, 'a') + "/" + std::string(130, '\xE4');  // 252 bytes
  WriteFile(dir / "latin1.lzx",
            BuildLzx({FixtureEntry("\xC4\xD6\xDC\xE4\xF6\xFC\xDF.txt", "x").Comment("caf\xE9"),
                      FixtureEntry(longName, "y")}));
  OpenedArchive archive(dir / "latin1.lzx");
  ASSERT_NE(archive.handle(), nullptr);
  const auto nodes = archive.Nodes();
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(std::string(nodes[0]->Path), "ÄÖÜäöüß.txt");
  EXPECT_EQ(std::string(nodes[0]->Comment), "café");
  // 382 bytes in UTF-8: the node's 256-byte field holds 254 of them (122 + 66 two-byte
  // characters; the 255th byte would split a character), FullPath the whole.
  std::string full = std::string(121, 'a') + "/";
  for (int i = 0; i < 130; ++i) full += "ä";
  EXPECT_EQ(std::string(nodes[1]->FullPath), full);
  EXPECT_EQ(std::string(nodes[1]->Path), full.substr(0, 254));
}

TEST(LzxListing, ProtectionBitsMapToWindowsAttributes) {
  struct Case {
    const char* name;
    uint8_t protection;
    unsigned attributes;
  };
  // A name ending in "/" makes a folder entry, which never gets the archive attribute.
  const Case cases[] = {
      {"plain", 0x0f, UNLZX_ATTR_ARCHIVE},                                    // rwed, not backed up
      {"archived", 0x1f, 0},                                                  // a set: backed up
      {"writeprotected", 0x0d, UNLZX_ATTR_READONLY | UNLZX_ATTR_ARCHIVE},     // w clear
      {"hidden", 0x2f, UNLZX_ATTR_HIDDEN | UNLZX_ATTR_ARCHIVE},               // h set
      {"folder/", 0x0f, UNLZX_ATTR_DIRECTORY},
      {"lockedfolder/", 0x35, UNLZX_ATTR_DIRECTORY | UNLZX_ATTR_READONLY | UNLZX_ATTR_HIDDEN},
  };
  std::vector<FixtureEntry> entries;
  // The entries have no content; only their names and protection bits matter.
  for (const Case& c : cases) entries.push_back(FixtureEntry(c.name).Protection(c.protection));
  const auto dir = MakeTempDir();
  WriteFile(dir / "attr.lzx", BuildLzx(entries));
  OpenedArchive archive(dir / "attr.lzx");
  const auto nodes = archive.Nodes();
  ASSERT_EQ(nodes.size(), std::size(cases));
  for (size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(nodes[i]->Attributes, cases[i].attributes) << cases[i].name;
    EXPECT_EQ(nodes[i]->AmigaProtection, cases[i].protection) << cases[i].name;
  }
}

TEST(LzxListing, ImpossibleDatesAreReportedAsNoDate) {
  const auto dir = MakeTempDir();
  // day 0; month index 12; hour 24
  WriteFile(dir / "dates.lzx", BuildLzx({FixtureEntry("d0").Date(0x00940000),
                                         FixtureEntry("m12").Date(0x0e140000),
                                         FixtureEntry("h24").Date(0x08158000)}));
  OpenedArchive archive(dir / "dates.lzx");
  const auto nodes = archive.Nodes();
  ASSERT_EQ(nodes.size(), 3u);
  for (const LzxEntryNode* n : nodes) {
    EXPECT_EQ(n->Year, 0) << n->Path;
    EXPECT_EQ(n->Month, 0) << n->Path;
    tHeaderData h{};
    // ReadHeader is called once per node, so headers and nodes walk the same entries in step.
    ASSERT_EQ(WcxPlugin::Get().ReadHeader(archive.handle(), &h), E_SUCCESS);
    // A date that cannot exist gives FileTime 0 rather than a time that was pushed into range.
    EXPECT_EQ(h.FileTime, 0) << n->Path;
  }
}

TEST(LzxListing, AnArchiveWithoutEntriesOpensEmpty) {
  const auto dir = MakeTempDir();
  WriteFile(dir / "empty.lzx", BuildLzx({}));
  OpenedArchive archive(dir / "empty.lzx");
  ASSERT_NE(archive.handle(), nullptr);
  // A null FirstEntry means the handle holds no entries at all, not even a placeholder.
  EXPECT_EQ(static_cast<const LzxArchiveHandle*>(archive.handle())->FirstEntry, nullptr);
  tHeaderData h{};
  EXPECT_EQ(WcxPlugin::Get().ReadHeader(archive.handle(), &h), E_END_ARCHIVE);
}

}  // namespace
}  // namespace velmor::test::lzx
