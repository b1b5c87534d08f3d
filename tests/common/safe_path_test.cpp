// The path-safety check's verdicts on stored names, the depth limits included.
#include <gtest/gtest.h>

#include "common/safe_path.h"

using velmor::common::PathVerdict;
using velmor::common::SplitEntryPath;

namespace {

std::string Repeat(const std::string& part, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += part;
  return out;
}

}  // namespace

TEST(SafePath, DepthAndLengthLimits) {
  const std::string name200(200, 'n');
  struct Case {
    std::string stored;
    PathVerdict verdict;
  } cases[] = {
      {Repeat("a/", 1023) + "f", PathVerdict::Ok},               // 1,024 components
      {Repeat("a/", 1024) + "f", PathVerdict::TooDeep},          // 1,025
      {Repeat("./a/", 1023) + "f", PathVerdict::Ok},             // "." does not count
      {Repeat("a//", 1023) + "f", PathVerdict::Ok},              // nor do doubled separators
      {std::string(4096, 'x'), PathVerdict::Ok},                 // one name of 4,096 bytes
      {Repeat(name200 + "/", 20) + std::string(75, 'f'), PathVerdict::Ok},   // 4,095 bytes
      {Repeat(name200 + "/", 20) + std::string(76, 'f'), PathVerdict::Ok},   // 4,096
      {Repeat(name200 + "/", 20) + std::string(77, 'f'), PathVerdict::TooDeep},
      {Repeat("a/", 30000) + "f", PathVerdict::TooDeep},
      {Repeat("a/", 30000) + "../f", PathVerdict::TooDeep},      // refused at the limit, before the ".."
  };
  for (const auto& c : cases) {
    std::string relative = "left over";
    EXPECT_EQ(SplitEntryPath(c.stored, &relative), c.verdict) << c.stored.size();
    if (c.verdict == PathVerdict::Ok) {
      EXPECT_LE(relative.size(), velmor::common::kMaxEntryPathBytes);
    } else {
      EXPECT_TRUE(relative.empty());
    }
  }
}
