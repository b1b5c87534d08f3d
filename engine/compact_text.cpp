#include "engine/compact_text.h"

#include <cstring>

namespace velmor::engine {
namespace {

// Lengths below 255 take one byte; longer texts have 255 followed by an 8-byte length.
constexpr unsigned char kLongLength = 0xFF;
constexpr size_t kChunkBytes = size_t{64} << 10;
// A text larger than this gets a chunk of its own, so a chunk wastes little at its end.
constexpr size_t kOwnChunkFrom = kChunkBytes / 4;

}  // namespace

size_t CompactText::EncodedSize(size_t n) { return (n < kLongLength ? 1 : 1 + sizeof(uint64_t)) + n; }

void CompactText::Encode(std::string_view text, char* to) {
  if (text.size() < kLongLength) {
    *to++ = static_cast<char>(text.size());
  } else {
    *to++ = static_cast<char>(kLongLength);
    const uint64_t n = text.size();
    std::memcpy(to, &n, sizeof n);
    to += sizeof n;
  }
  std::memcpy(to, text.data(), text.size());
}

std::string_view CompactText::view() const {
  const char* block = Block();
  if (!block) return {};
  const auto first = static_cast<unsigned char>(block[0]);
  if (first != kLongLength) return {block + 1, first};
  uint64_t n = 0;
  std::memcpy(&n, block + 1, sizeof n);
  return {block + 1 + sizeof n, static_cast<size_t>(n)};
}

void CompactText::AssignOwned(std::string_view text) {
  // Encoded before the old block is released: text may point into it.
  char* block = nullptr;
  if (!text.empty()) {
    block = new char[EncodedSize(text.size())];
    Encode(text, block);
  }
  Release();
  block_ = reinterpret_cast<uintptr_t>(block);
}

void CompactText::AssignIn(TextArena& arena, std::string_view text) {
  const char* block = text.empty() ? nullptr : arena.Store(text);
  Release();
  block_ = block ? reinterpret_cast<uintptr_t>(block) | kBorrowed : 0;
}

void CompactText::Release() {
  if (block_ != 0 && !(block_ & kBorrowed)) delete[] reinterpret_cast<char*>(block_);
  block_ = 0;
}

const char* TextArena::Store(std::string_view text) {
  char* block = Allocate(CompactText::EncodedSize(text.size()));
  CompactText::Encode(text, block);
  return block;
}

char* TextArena::Allocate(size_t bytes) {
  bytes += bytes & 1;  // keeps every block on an even address
  if (bytes >= kOwnChunkFrom) {
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
    reserved_ += bytes;
    return chunks_.back().get();
  }
  if (bytes > left_) {
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunkBytes));
    reserved_ += kChunkBytes;
    next_ = chunks_.back().get();
    left_ = kChunkBytes;
  }
  char* block = next_;
  next_ += bytes;
  left_ -= bytes;
  return block;
}

void TextArena::Clear() {
  chunks_.clear();
  chunks_.shrink_to_fit();
  next_ = nullptr;
  left_ = 0;
  reserved_ = 0;
}

}  // namespace velmor::engine
