// The archive-wide facts that only the properties window asks for: solid, method, comment,
// and an entry's method. Read from the library on demand, so that listing stays lean.
#include <set>

#include "engine/compression_archive.h"
#include "engine/prop_variant.h"

namespace velmor::engine {

namespace {

// At most this many distinct entry methods are named; more are summed up by "...".
constexpr std::size_t kMethodsNamed = 4;

}  // namespace

ArchiveInfo TJclCompressionArchive::ReadArchiveInfo() {
  ArchiveInfo info;
  if (!reader_) return info;
  try {
    PropVariant v;
    if (reader_->GetArchiveProperty(kpidSolid, v.Receive()) == S_OK) info.solid = v.AsBool();
    if (reader_->GetArchiveProperty(kpidComment, v.Receive()) == S_OK) info.comment = v.AsUtf8().value_or("");
    if (reader_->GetArchiveProperty(kpidMethod, v.Receive()) == S_OK) info.method = v.AsUtf8().value_or("");
    if (info.method.empty()) {
      std::set<std::string> methods;
      bool more = false;
      for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].Directory()) continue;
        std::string method = ItemMethod(i);
        if (method.empty()) continue;
        if (methods.size() < kMethodsNamed) {
          methods.insert(std::move(method));
        } else if (!methods.count(method)) {
          more = true;
          break;
        }
      }
      for (const std::string& method : methods) info.method += (info.method.empty() ? "" : ", ") + method;
      if (more) info.method += ", ...";
    }
  } catch (...) {
    // What could be read stays; the window shows the rest as unknown.
  }
  return info;
}

std::string TJclCompressionArchive::ItemMethod(size_t i) {
  if (!reader_ || i >= items_.size()) return {};
  try {
    PropVariant v;
    if (reader_->GetProperty(items_[i].Index, kpidMethod, v.Receive()) == S_OK) return v.AsUtf8().value_or("");
  } catch (...) {
  }
  return {};
}

}  // namespace velmor::engine
