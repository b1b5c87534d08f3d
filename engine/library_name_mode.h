#pragma once
// How 7z.so hands over the bytes of a ZIP name stored without the UTF-8 flag. The library
// decides once per process, at its first conversion, from the character locale of that
// moment: under "C" every byte arrives as the code point of the same value; under a UTF-8
// locale valid UTF-8 arrives decoded and every other byte as U+EF00 plus the byte.
namespace velmor::engine {

class SevenZipLibrary;

enum class LegacyNameMode { BytesAsCodePoints, Utf8WithEscapes };

// Asks the library once (with a tiny ZIP held in memory) and remembers the answer.
LegacyNameMode LibraryLegacyNameMode(const SevenZipLibrary* library);

}  // namespace velmor::engine
