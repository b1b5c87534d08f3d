#pragma once
// The session's entry list as the browser sees it: entries sorted by path (UTF-16 code-unit
// order), owned by the open archive object. A position in this list is an entry's index.
#include <span>

#include "engine/compression_item.h"

namespace velmor::browser {

using EntryList = std::span<const engine::TJclCompressionItem* const>;

// The value of a list row's data for rows that stand for no entry ("..", implicit folders).
inline constexpr int32_t kNoEntry = -1;

}  // namespace velmor::browser
