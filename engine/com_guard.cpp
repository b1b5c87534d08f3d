/*
 * Maps the exception being handled to an HRESULT and text, and records the first failure of an
 * operation. Nothing here throws, so running out of memory for the text leaves only the code.
 */
#include "engine/com_guard.h"

#include <exception>
#include <new>

#include "engine/compression_error.h"

namespace velmor::engine {

void CallFailure::Note(HRESULT code, const char* message) noexcept {
  if (Failed()) return;
  code_ = code;
  try {
    message_ = message ? message : "";
  } catch (...) {
    message_.clear();  // no memory for the text; the code still tells
  }
}

void CallFailure::Clear() noexcept {
  code_ = S_OK;
  message_.clear();
}

HRESULT HresultFromCurrentException(CallFailure* failure) noexcept {
  HRESULT code = E_FAIL;
  const char* text = "unexpected failure";
  try {
    // Rethrows the active exception so the handlers below can sort it by type; with no exception
    // active, this calls std::terminate.
    throw;
  } catch (const std::bad_alloc&) {
    code = E_OUTOFMEMORY;
    text = "not enough memory";
  } catch (const EJclCompressionAbort& e) {
    code = E_ABORT;
    text = e.what();
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  if (failure) failure->Note(code, text);
  return code;
}

}  // namespace velmor::engine
