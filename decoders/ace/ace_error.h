#pragma once
// The one exception type of the ACE decoder. Parsers and decompressors throw it on any
// damaged, truncated or unsupported input; the entry points turn it into an error
// callback and a result code, so it never crosses the C boundary.
#include <stdexcept>
#include <string>

namespace velmor::ace {

enum class AceFailure {
  Damaged,        // a header or the compressed data does not make sense
  Truncated,      // the data ends early
  ReadError,      // the operating system failed to read
  NotAnArchive,   // no ACE main header
  UnknownMethod,  // compression method or mode this decoder does not know
  MissingVolume,  // the next volume of a set cannot be opened
  WriteError,     // an extracted file cannot be written
  Cancelled,      // a callback answered "cancel"
};

class AceError : public std::runtime_error {
 public:
  AceError(AceFailure failure, const std::string& what) : std::runtime_error(what), failure_(failure) {}
  AceFailure failure() const { return failure_; }

 private:
  AceFailure failure_;
};

[[noreturn]] inline void ThrowDamaged(const char* what) { throw AceError(AceFailure::Damaged, what); }

}  // namespace velmor::ace
