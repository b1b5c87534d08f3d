#pragma once
// The caller's choice of entries: a list of entry paths separated by carriage returns
// (line feeds are accepted too), with '*' and '?' as wildcards and either separator; an
// empty list or "*" means every entry. Names compare without regard to ASCII case, as
// on the system the format comes from.
#include <string>
#include <string_view>
#include <vector>

namespace velmor::ace {

class NameSelection {
 public:
  NameSelection(const char* include, const char* exclude);
  bool Matches(std::string_view path) const;
  bool everything() const { return everything_; }

 private:
  static std::vector<std::string> Split(const char* list);
  std::vector<std::string> include_;
  std::vector<std::string> exclude_;
  bool everything_ = false;
};

}  // namespace velmor::ace
