#pragma once
// The guard around every method that 7z.so or one of our decoder libraries calls: no
// exception may cross back into the caller. The body's own HRESULT is answered; an exception
// becomes E_OUTOFMEMORY (std::bad_alloc), E_ABORT (a cancel, EJclCompressionAbort) or E_FAIL
// (anything else). When a CallFailure is given, the first exception's code and text are kept
// there, so that the operation can say what went wrong once the library has returned.
#include <string>

#include "engine/com_types.h"

namespace velmor::engine {

class CallFailure {
 public:
  bool Failed() const { return code_ != S_OK; }
  HRESULT Code() const { return code_; }
  const std::string& Message() const { return message_; }
  // Keeps the first failure of an operation; later ones change nothing. Never throws.
  void Note(HRESULT code, const char* message) noexcept;
  void Clear() noexcept;

 private:
  HRESULT code_ = S_OK;
  std::string message_;
};

// The HRESULT for the exception being handled; call only inside a catch block.
HRESULT HresultFromCurrentException(CallFailure* failure = nullptr) noexcept;

template <class Body>
HRESULT Guarded(Body&& body, CallFailure* failure = nullptr) noexcept {
  try {
    return body();
  } catch (...) {
    return HresultFromCurrentException(failure);
  }
}

}  // namespace velmor::engine
