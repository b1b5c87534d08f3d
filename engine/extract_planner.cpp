/*
 * Turns an entry's stored name into its place under the destination, then lets the question
 * rename, replace, skip or cancel it. Resolve applies the path rules. Plan calls Resolve, asks
 * once, and checks that any renamed target still lies inside the destination.
 */
#include "engine/extract_planner.h"

#include "common/safe_path.h"

namespace velmor::engine {

using OS = TJclCompressionOperationSuccess;

namespace {

std::filesystem::path WithoutTrailingSeparator(std::filesystem::path p) {
  // Strips a trailing separator so that "out/" and "out" give the same destination and the same
  // refused text.
  if (p.has_parent_path() && p.filename().empty()) p = p.parent_path();
  return p;
}

}  // namespace

ExtractPlanner::ExtractPlanner(std::filesystem::path destination, bool keepPaths)
    : destination_(WithoutTrailingSeparator(std::move(destination))),
      normalDestination_(destination_.lexically_normal()),
      keepPaths_(keepPaths) {}

bool ExtractPlanner::Resolve(std::string_view stored, std::filesystem::path* target, std::string* rowName) const {
  std::string name(stored);
  if (!keepPaths_) {
    std::string relative;
    // Without kept paths only the last component survives: "dir/sub/a.txt" becomes "a.txt". A name
    // that fails the split goes on unchanged.
    if (common::SplitEntryPath(name, &relative) == common::PathVerdict::Ok) {
      name = std::filesystem::path(relative).filename().string();
    }
  }
  if (common::ResolveEntryTarget(destination_, name, target) == common::PathVerdict::Ok) return true;
  *rowName = destination_.string() + "/" + name;
  return false;
}

EntryPlan ExtractPlanner::Plan(const EntryFacts& entry, TargetQuestion& question) const {
  EntryPlan plan;
  std::filesystem::path offered;
  std::string refused;
  if (!Resolve(entry.stored, &offered, &refused)) {
    plan.target = refused;
    plan.outcome = OS::osUnsafePath;
    return plan;
  }
  plan.target = offered;

  std::string fileName = offered.string();
  ComPtr<ISequentialOutStream> stream;
  question.Ask(fileName, stream);
  // A stream from the answer takes the data itself, ahead of any cancel or decided outcome.
  if (stream) {
    plan.action = PlanAction::Replace;
    plan.stream = std::move(stream);
    return plan;
  }
  if (question.Cancelled()) {
    plan.action = PlanAction::Cancel;
    return plan;
  }
  if (question.Decided() != OS::osNoOperation) {
    plan.outcome = question.Decided();  // skipped by the answer
    return plan;
  }

  // The answer may have renamed the target; it must still lie inside the destination. A folder
  // entry flattened into the destination itself is the one target that may be the destination.
  const std::filesystem::path target = std::filesystem::path(fileName).lexically_normal();
  const std::filesystem::path rel = target.lexically_relative(normalDestination_);
  // With destination /d, an answer of /d/x/.. normalizes to /d and gives "."; an answer of /e/f
  // gives "../e/f".
  const bool destinationItself = rel.empty() || rel == ".";
  if (destinationItself || *rel.begin() == "..") {
    if (!(entry.isFolder && destinationItself && !keepPaths_)) {
      plan.outcome = OS::osUnsafePath;
      return plan;
    }
  }
  plan.action = PlanAction::Write;
  plan.target = target;
  return plan;
}

}  // namespace velmor::engine
