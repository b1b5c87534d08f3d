#pragma once
// The engine reports operation-level failures as exceptions of this type; the session catches
// them at each operation's boundary. Per-entry outcomes are values, not exceptions.
#include <stdexcept>
#include <string>

#include "engine/com_types.h"

namespace velmor::engine {

class EJclCompressionError : public std::runtime_error {
 public:
  explicit EJclCompressionError(const std::string& what, HRESULT code = E_FAIL)
      : std::runtime_error(what), code_(code) {}
  HRESULT Code() const { return code_; }

 private:
  HRESULT code_;
};

// The operation was cancelled (by the person, or by a password request that was declined).
class EJclCompressionAbort : public EJclCompressionError {
 public:
  using EJclCompressionError::EJclCompressionError;
};

}  // namespace velmor::engine
