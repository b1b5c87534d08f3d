#pragma once
// Outcomes of decoding one entry, and the exception that carries a failure out of the
// parsers and decoders. Values match the EGG_RESULT_* codes of unegg32_api.h.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace velmor::egg {

enum class Outcome : uint32_t {
  Fail = 0,
  Success = 1,
  Skip = 2,
  Cancel = 3,
  Io = 4,
  TypeMismatch = 5,
  UnsafeName = 6,
  Damaged = 7,
  Unsupported = 8,
  WrongPassword = 9,
  MemoryLimit = 10,  // decoding needs more memory than the library allows (or can get)
};

// Thrown for damaged, truncated or otherwise unusable input and for I/O failures.
class DecodeError : public std::runtime_error {
 public:
  DecodeError(Outcome outcome, const std::string& what) : std::runtime_error(what), outcome_(outcome) {}
  Outcome outcome() const { return outcome_; }

 private:
  Outcome outcome_;
};

// A DecodeError(Damaged) that says the input ended before the bytes a record or its data
// needs: the archive was cut short (or a volume of the set is missing).
class TruncatedError : public DecodeError {
 public:
  explicit TruncatedError(const std::string& what) : DecodeError(Outcome::Damaged, what) {}
};

[[noreturn]] inline void ThrowDamaged(const std::string& what) { throw DecodeError(Outcome::Damaged, what); }
[[noreturn]] inline void ThrowTruncated(const std::string& what) { throw TruncatedError(what); }

}  // namespace velmor::egg
