#pragma once
// The failure raised inside data decoding; ProcessFile turns it into its WCX result.
#include <exception>

namespace velmor::lzx {

class LzxFailure : public std::exception {
 public:
  explicit LzxFailure(int wcxCode) : code_(wcxCode) {}
  int code() const { return code_; }
  const char* what() const noexcept override { return "LZX data cannot be read"; }

 private:
  int code_;
};

}  // namespace velmor::lzx
