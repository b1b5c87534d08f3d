#pragma once
// A text held in one pointer: a length-prefixed block of bytes, either owned (allocated on the
// heap when assigned) or kept in a TextArena that the owner of the text guarantees to outlive
// it. An archive's entry names are stored so: a million short names then cost their bytes and
// a pointer each instead of a 32-byte std::string (and a heap block when longer than 15).
// Reads as a std::string_view; str() makes a std::string.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::engine {

// Bump storage for many small texts that live and die together. Blocks are aligned to two
// bytes, so that a CompactText can tell a block here from one it owns by its lowest bit.
class TextArena {
 public:
  TextArena() = default;
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  // Copies the encoded block of `text` into the arena; valid until Clear() or destruction.
  const char* Store(std::string_view text);
  // Frees every block: texts that point here must be gone first.
  void Clear();
  // Bytes reserved from the system (for benchmarks and tests).
  size_t ReservedBytes() const { return reserved_; }

 private:
  char* Allocate(size_t bytes);

  std::vector<std::unique_ptr<char[]>> chunks_;
  char* next_ = nullptr;
  size_t left_ = 0;
  size_t reserved_ = 0;
};

class CompactText {
 public:
  CompactText() = default;
  CompactText(std::string_view text) { AssignOwned(text); }  // NOLINT: reads like a string
  CompactText(const std::string& text) : CompactText(std::string_view(text)) {}  // NOLINT
  CompactText(const char* text) : CompactText(std::string_view(text)) {}         // NOLINT
  CompactText(const CompactText& other) { AssignOwned(other.view()); }
  CompactText(CompactText&& other) noexcept : block_(other.block_) { other.block_ = 0; }
  ~CompactText() { Release(); }

  CompactText& operator=(const CompactText& other) {
    if (this != &other) AssignOwned(other.view());
    return *this;
  }
  CompactText& operator=(CompactText&& other) noexcept {
    if (this != &other) {
      Release();
      block_ = other.block_;
      other.block_ = 0;
    }
    return *this;
  }
  CompactText& operator=(std::string_view text) {
    AssignOwned(text);
    return *this;
  }
  CompactText& operator=(const std::string& text) { return *this = std::string_view(text); }
  CompactText& operator=(const char* text) { return *this = std::string_view(text); }

  // Keeps the text in `arena` (nothing is allocated for an empty text). The arena must
  // outlive this text and every move of it.
  void AssignIn(TextArena& arena, std::string_view text);

  std::string_view view() const;
  operator std::string_view() const { return view(); }  // NOLINT: reads like a string
  std::string str() const { return std::string(view()); }

  bool empty() const { return block_ == 0; }
  size_t size() const { return view().size(); }
  char back() const { return view().back(); }
  size_t find(std::string_view s, size_t from = 0) const { return view().find(s, from); }
  size_t find(char c, size_t from = 0) const { return view().find(c, from); }
  size_t rfind(std::string_view s, size_t from = std::string_view::npos) const { return view().rfind(s, from); }
  int compare(size_t pos, size_t n, std::string_view s) const { return view().compare(pos, n, s); }
  bool starts_with(std::string_view s) const { return view().starts_with(s); }
  bool ends_with(std::string_view s) const { return view().ends_with(s); }
  void clear() { Release(); }

  friend bool operator==(const CompactText& a, const CompactText& b) { return a.view() == b.view(); }
  friend bool operator==(const CompactText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const CompactText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const CompactText& a, const char* b) { return a.view() == b; }
  friend auto operator<=>(const CompactText& a, const CompactText& b) { return a.view() <=> b.view(); }
  friend std::string operator+(const CompactText& a, std::string_view b) { return a.str().append(b); }
  friend std::string operator+(std::string a, const CompactText& b) { return a.append(b.view()); }
  friend std::ostream& operator<<(std::ostream& out, const CompactText& t) { return out << t.view(); }

  // The size of the encoded block of a text of n bytes (its length prefix and its bytes).
  static size_t EncodedSize(size_t n);
  // Writes the encoded block of `text` to `to` (EncodedSize(text.size()) bytes).
  static void Encode(std::string_view text, char* to);

 private:
  static constexpr uintptr_t kBorrowed = 1;
  void AssignOwned(std::string_view text);
  void Release();
  const char* Block() const { return reinterpret_cast<const char*>(block_ & ~kBorrowed); }

  // The block's address, with kBorrowed set when the block belongs to an arena; 0 when empty.
  uintptr_t block_ = 0;
};

}  // namespace velmor::engine
