#pragma once
// A text that most entries leave empty (the extracted path before an extraction, a link
// target, a format's extension): it takes one pointer in the entry and allocates only when it
// holds something, so that a listing of a million entries does not pay for four empty strings
// each. Reads as a const std::string&.
#include <memory>
#include <ostream>
#include <string>

namespace velmor::engine {

class RareText {
 public:
  RareText() = default;
  RareText(std::string text) { Assign(std::move(text)); }  // NOLINT: reads like a string
  RareText(const char* text) { Assign(text); }              // NOLINT
  RareText(const RareText& other) { Assign(other.str()); }
  RareText(RareText&&) noexcept = default;
  RareText& operator=(const RareText& other) {
    if (this != &other) Assign(other.str());
    return *this;
  }
  RareText& operator=(RareText&&) noexcept = default;
  RareText& operator=(std::string text) {
    Assign(std::move(text));
    return *this;
  }
  RareText& operator=(const char* text) {
    Assign(text);
    return *this;
  }

  const std::string& str() const { return text_ ? *text_ : Empty(); }
  operator const std::string&() const { return str(); }  // NOLINT: reads like a string
  bool empty() const { return !text_; }
  size_t size() const { return str().size(); }
  const char* c_str() const { return str().c_str(); }
  char back() const { return str().back(); }
  size_t find(const std::string& s, size_t from = 0) const { return str().find(s, from); }
  size_t find(char c, size_t from = 0) const { return str().find(c, from); }
  void clear() { text_.reset(); }

  friend bool operator==(const RareText& a, const RareText& b) { return a.str() == b.str(); }
  friend bool operator==(const RareText& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const RareText& a, const char* b) { return a.str() == b; }
  friend std::string operator+(const RareText& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const RareText& a, const char* b) { return a.str() + b; }
  friend std::string operator+(const std::string& a, const RareText& b) { return a + b.str(); }
  friend std::string operator+(const char* a, const RareText& b) { return a + b.str(); }
  friend std::ostream& operator<<(std::ostream& out, const RareText& t) { return out << t.str(); }

 private:
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }
  void Assign(std::string text) {
    if (text.empty()) {
      text_.reset();
    } else {
      text_ = std::make_unique<std::string>(std::move(text));
    }
  }

  std::unique_ptr<std::string> text_;
};

}  // namespace velmor::engine
