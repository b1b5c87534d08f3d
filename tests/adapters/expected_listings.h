#pragma once
// What every stored EGG, ALZ, ACE and LZX sample holds, read from the header dumps that came
// with the samples (tests/adapters/data/EXPECTED_EGG_ALZ.txt, tests/data/samples/ace/
// EXPECTED_ACE.txt, tests/data/samples/lzx/EXPECTED.txt). Paths are in the session's normal
// form: "/" separators, no leading separator, folders without a trailing "/".
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velmor::test {

struct ExpectedEntry {
  std::string path;
  bool directory = false;
  uint64_t size = 0;
  uint64_t packedSize = 0;
  uint32_t crc = 0;  // standard CRC-32 of the data (ACE's stored complement undone)
  bool encrypted = false;
};

// Keyed by the sample's path below tests/data/samples ("egg/low.alz", "ace/v1/ZGFX2.ace",
// "lzx/amiga.lzx"). Only archives (and first volumes of a set) are keys; a file split over
// ACE volumes is one entry with the packed sizes of its parts summed and its last part's CRC.
std::map<std::string, std::vector<ExpectedEntry>> ExpectedSampleListings();

// The session's normal form of a stored path: "\" becomes "/" and any leading "./" is
// dropped (a leading "/" stays: extraction refuses it).
std::string NormalPath(std::string stored);

}  // namespace velmor::test
