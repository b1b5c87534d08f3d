/*
 * Builds the expected listing of every stored sample from three text dumps, keyed by sample path
 * such as "egg/low.alz" or "ace/v1/passwd.ace". ExpectedSampleListings runs the EGG/ALZ, ACE and
 * LZX readers in turn into one map. Each reader walks its dump line by line, switching the current
 * sample at a "--- " header and appending an ExpectedEntry for each entry line that follows.
 * Field, Quoted and DictNumber pull values out of those lines, and FinishPath and NormalPath turn
 * a stored name into the slash-separated path the tests compare against.
 */
#include "expected_listings.h"

#include <fstream>
#include <stdexcept>

#include "support/test_support.h"

namespace velmor::test {
namespace {

// The value after " key=" up to the next space.
std::string Field(const std::string& line, const std::string& key) {
  // The leading space in " key=" keeps "crc" from matching inside "datacrc"; start skips the
  // space, the key and the '='. For " usize=120 csize=80" and key "usize" the result is "120"; at
  // the line's end find returns npos and substr takes the rest.
  const size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) throw std::runtime_error("no " + key + " in: " + line);
  const size_t start = at + key.size() + 2;
  return line.substr(start, line.find(' ', start) - start);
}

// The text of a Python-style quoted string starting at `open` (the quote character).
std::string Quoted(const std::string& line, size_t open) {
  // A backslash is dropped and the character after it kept, so an escaped quote does not end the
  // string; no other escape is translated. An unclosed string runs to the end of the line.
  const char quote = line[open];
  std::string out;
  for (size_t i = open + 1; i < line.size() && line[i] != quote; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    out += line[i];
  }
  return out;
}

// A Python dict's integer value: "'size': 123".
uint64_t DictNumber(const std::string& line, const std::string& key) {
  // The +4 skips both quotes, the colon and the space; stoull stops at the first non-digit, so a
  // trailing comma is ignored.
  const size_t at = line.find("'" + key + "': ");
  if (at == std::string::npos) throw std::runtime_error("no " + key + " in: " + line);
  return std::stoull(line.substr(at + key.size() + 4));
}

// A trailing '/' marks a directory and is removed before normalising, so "./dir1/" becomes "dir1"
// with directory set.
void FinishPath(ExpectedEntry& e, std::string stored) {
  if (!stored.empty() && stored.back() == '/') {
    stored.pop_back();
    e.directory = true;
  }
  e.path = NormalPath(stored);
}

std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// ALZ and EGG sections share one dump and the "egg/" key prefix, so "--- alz/low.alz" becomes
// "egg/low.alz". Lines before the first header are skipped while current is null.
void ReadEggAndAlz(std::map<std::string, std::vector<ExpectedEntry>>& out) {
  std::vector<ExpectedEntry>* current = nullptr;
  for (const std::string& line : Lines(std::filesystem::path(VELMOR_ADAPTERS_TEST_DATA) / "EXPECTED_EGG_ALZ.txt")) {
    if (line.rfind("--- alz/", 0) == 0 || line.rfind("--- egg/", 0) == 0) {
      current = &out["egg/" + line.substr(8)];
    } else if (current && line.rfind("name='", 0) == 0) {  // ALZ
      ExpectedEntry e;
      const std::string name = Quoted(line, 5);
      e.size = std::stoull(Field(line, "usize"));
      e.packedSize = std::stoull(Field(line, "csize"));
      e.crc = static_cast<uint32_t>(std::stoul(Field(line, "crc"), nullptr, 16));
      e.encrypted = Field(line, "enc") == "1";
      FinishPath(e, name);
      // The attribute's 0x10 bit can only add the directory flag set by a trailing '/', never
      // clear it.
      e.directory = e.directory || (std::stoul(Field(line, "attr"), nullptr, 16) & 0x10) != 0;
      current->push_back(e);
    } else if (current && line.rfind("{", 0) == 0) {  // EGG
      ExpectedEntry e;
      // EGG lines are Python dict literals; +8 lands on the quote after "'name': ". Encryption is
      // marked by the mere presence of an 'enc' key.
      FinishPath(e, Quoted(line, line.find("'name': ") + 8));
      e.size = DictNumber(line, "size");
      e.encrypted = line.find("'enc': ") != std::string::npos;
      // 'blocks': [(method, hint, unpacked, packed, 'crc'), ...]
      const size_t blocks = line.find("'blocks': [");
      const size_t end = line.find(']', blocks);
      // Each block tuple is split on commas with spaces and quotes dropped. Packed sizes are
      // summed while the CRC of the last block is kept: blocks with packed 8 and 7 and CRCs
      // '0000abcd' and '00001234' give packedSize 15 and crc 0x1234.
      for (size_t open = line.find('(', blocks); open < end; open = line.find('(', open + 1)) {
        std::vector<std::string> fields;
        std::string field;
        for (size_t i = open + 1; line[i] != ')'; ++i) {
          if (line[i] == ',') {
            fields.push_back(field);
            field.clear();
          } else if (line[i] != ' ' && line[i] != '\'') {
            field += line[i];
          }
        }
        fields.push_back(field);
        e.packedSize += std::stoull(fields.at(3));
        e.crc = static_cast<uint32_t>(std::stoul(fields.at(4), nullptr, 16));
      }
      current->push_back(e);
    }
  }
}

// One FILE header of an ACE volume; continuedFromPrevious marks a header continuing an entry begun
// in the previous volume.
struct AceHeader {
  ExpectedEntry entry;
  bool continuedFromPrevious = false;
};

void ReadAce(std::map<std::string, std::vector<ExpectedEntry>>& out) {
  std::map<std::string, std::vector<AceHeader>> volumes;
  std::map<std::string, bool> multiVolume;
  std::vector<AceHeader>* current = nullptr;
  std::string name;
  for (const std::string& line : Lines(DataPath("samples/ace/EXPECTED_ACE.txt"))) {
    if (line.rfind("--- ace/", 0) == 0) {
      name = "ace/" + line.substr(8);
      current = &volumes[name];
    } else if (line.rfind("--- ", 0) == 0) {
      // Any other "--- " section ends the current sample so its lines are skipped.
      current = nullptr;
    } else if (current && line.rfind("MAIN ", 0) == 0) {
      multiVolume[name] = (std::stoul(Field(line, "flags"), nullptr, 16) & 0x0800) != 0;
    } else if (current && line.rfind("FILE ", 0) == 0) {
      AceHeader h;
      const uint32_t flags = static_cast<uint32_t>(std::stoul(Field(line, "flags"), nullptr, 16));
      h.continuedFromPrevious = (flags & 0x1000) != 0;
      h.entry.encrypted = (flags & 0x4000) != 0;
      h.entry.packedSize = std::stoull(Field(line, "packed"));
      h.entry.size = std::stoull(Field(line, "orig"));
      // The dump's crc32 is complemented, matching the complemented CRC the adapter reports for
      // ACE entries.
      h.entry.crc = ~static_cast<uint32_t>(std::stoul(Field(line, "crc32"), nullptr, 16));
      h.entry.directory = (std::stoul(Field(line, "attr"), nullptr, 16) & 0x10) != 0;
      h.entry.path = NormalPath(Quoted(line, line.find(" name='") + 6));
      current->push_back(h);
    }
  }
  for (const auto& [sample, headers] : volumes) {
    const std::string ext = sample.substr(sample.rfind('.') + 1);
    // Extensions such as "c01" mark later volumes: they get no listing of their own and only join
    // a first volume's set.
    if (ext.size() == 3 && (ext[0] == 'c' || ext[0] == 'C') && std::isdigit(static_cast<unsigned char>(ext[1]))) {
      continue;  // a later volume of a set
    }
    std::vector<std::string> set{sample};
    if (multiVolume[sample]) {
      const std::string stem = sample.substr(0, sample.rfind('.'));
      // Gathers consecutive .c00, .c01, … volumes, stopping at the first missing number or after
      // 100.
      for (int n = 0; n < 100; ++n) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".c%02d", n);
        if (!volumes.count(stem + suffix)) break;
        set.push_back(stem + suffix);
      }
    }
    std::vector<ExpectedEntry>& entries = out[sample];
    for (const std::string& volume : set) {
      for (const AceHeader& h : volumes[volume]) {
        // A continued header in a later volume adds its packed size to the entry it continues and
        // replaces its CRC; one in the first volume is dropped.
        if (!h.continuedFromPrevious) {
          entries.push_back(h.entry);
        } else if (volume != sample && !entries.empty()) {
          entries.back().packedSize += h.entry.packedSize;
          entries.back().crc = h.entry.crc;
        }
      }
    }
  }
}

void ReadLzx(std::map<std::string, std::vector<ExpectedEntry>>& out) {
  std::vector<ExpectedEntry>* current = nullptr;
  for (const std::string& line : Lines(DataPath("samples/lzx/EXPECTED.txt"))) {
    if (line.rfind("--- lzx/", 0) == 0) {
      current = &out["lzx/" + line.substr(8)];
    } else if (current && line.rfind("ENTRY name='", 0) == 0) {
      ExpectedEntry e;
      const size_t open = 11;
      // The name runs from after the quote at index 11 up to "' cmt='", taken verbatim with no
      // escape handling.
      FinishPath(e, line.substr(open + 1, line.find("' cmt='") - open - 1));
      e.size = std::stoull(Field(line, "unpacked"));
      e.packedSize = std::stoull(Field(line, "packed"));
      e.crc = static_cast<uint32_t>(std::stoul(Field(line, "datacrc"), nullptr, 16));
      current->push_back(e);
    }
  }
}

}  // namespace

// Backslashes become slashes and every leading "./" is stripped, so ".\./a\b" becomes "a/b".
std::string NormalPath(std::string stored) {
  for (char& c : stored) {
    if (c == '\\') c = '/';
  }
  while (stored.rfind("./", 0) == 0) stored.erase(0, 2);
  return stored;
}

// The prefixes "egg/", "ace/" and "lzx/" keep the three readers' keys apart; a header with no
// entries still yields an empty listing.
std::map<std::string, std::vector<ExpectedEntry>> ExpectedSampleListings() {
  std::map<std::string, std::vector<ExpectedEntry>> out;
  ReadEggAndAlz(out);
  ReadAce(out);
  ReadLzx(out);
  return out;
}

}  // namespace velmor::test
