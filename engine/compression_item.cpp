/*
 * Copies entries in full and makes each entry's side block only on demand. The copy constructor
 * gives the copy its own side block when the source has one, so two entries never share one. Copy
 * assignment builds a copy and then uses the defaulted move. The setters below leave the block
 * unmade for an empty or zero value.
 */
#include "engine/compression_item.h"

namespace velmor::engine {

TJclCompressionItem::TJclCompressionItem(const TJclCompressionItem& other)
    : PackedName(other.PackedName),
      FileName(other.FileName),
      FileSize(other.FileSize),
      PackedSize(other.PackedSize),
      LastWriteTime(other.LastWriteTime),
      Attributes(other.Attributes),
      CRC(other.CRC),
      Index(other.Index),
      PosixAttributes(other.PosixAttributes),
      OperationSuccess(other.OperationSuccess),
      Kind(other.Kind),
      HasCRC(other.HasCRC),
      Encrypted(other.Encrypted),
      Selected(other.Selected),
      IsSymLink(other.IsSymLink),
      SizeKnown(other.SizeKnown),
      RootEntry(other.RootEntry),
      rare_(other.rare_ ? std::make_unique<RareFields>(*other.rare_) : nullptr) {}

TJclCompressionItem& TJclCompressionItem::operator=(const TJclCompressionItem& other) {
  // The copy is built completely before the move, so if it throws (out of memory), *this is left
  // unchanged.
  if (this != &other) *this = TJclCompressionItem(other);
  return *this;
}

const std::string& TJclCompressionItem::EmptyText() {
  // The accessors return a reference even when there is no side block, so the empty text must be
  // static to stay alive.
  static const std::string empty;
  return empty;
}

TJclCompressionItem::RareFields& TJclCompressionItem::Rare() {
  if (!rare_) rare_ = std::make_unique<RareFields>();
  return *rare_;
}

// An empty or zero value needs no side block when there is none yet.
void TJclCompressionItem::SetSymLink(std::string target) {
  // Once a block exists, an empty target is stored too, so that it clears an earlier link.
  if (rare_ || !target.empty()) Rare().symLink = std::move(target);
}

void TJclCompressionItem::SetHardLink(std::string target) {
  if (rare_ || !target.empty()) Rare().hardLink = std::move(target);
}

void TJclCompressionItem::SetPackedExtension(std::string extension) {
  if (rare_ || !extension.empty()) Rare().packedExtension = std::move(extension);
}

void TJclCompressionItem::SetCreationTime(FileTime time) {
  // With no block, a time of 0 would read back as 0 anyway; with a block, 0 overwrites an earlier
  // time.
  if (rare_ || time != 0) Rare().creationTime = time;
}

void TJclCompressionItem::SetLastAccessTime(FileTime time) {
  if (rare_ || time != 0) Rare().lastAccessTime = time;
}

}  // namespace velmor::engine
