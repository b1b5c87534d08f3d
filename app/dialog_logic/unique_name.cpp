/*
 * Finds a free file name by putting "(n)" before the extension. Each candidate is tested in turn,
 * either by looking on disk or by asking the caller's predicate.
 */
#include "app/dialog_logic/unique_name.h"

#include <filesystem>
#include <system_error>

namespace velmor::app {
namespace {

bool Exists(const std::string& p) {
  std::error_code ec;
  // symlink_status makes a dangling link count as taken. The error_code overload avoids throwing.
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

std::string Numbered(const std::string& path, int n) {
  const std::filesystem::path p(path);
  const std::string name = p.filename().string();
  const size_t dot = name.find_last_of('.');
  // A name whose only dot is its first character has no extension, so ".bashrc" becomes
  // ".bashrc(2)".
  const std::string base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
  return (p.parent_path() / (base + "(" + std::to_string(n) + ")" + ext)).string();
}

}  // namespace

std::string ProposedNewName(const std::string& path) {
  std::string candidate = path;
  // n is incremented before use, so the first numbered candidate is (2). After 999999 tries the
  // loop stops and returns the last candidate unchecked.
  for (int n = 1; Exists(candidate) && n < 1000000; ) candidate = Numbered(path, ++n);
  return candidate;
}

// This is the same search as ProposedNewName.
std::string UniqueName(const std::string& path) { return ProposedNewName(path); }

std::string UniqueName(const std::string& path, const std::function<bool(const std::string&)>& taken) {
  std::string candidate = path;
  for (int n = 1; taken(candidate) && n < 1000000;) candidate = Numbered(path, ++n);
  return candidate;
}

}  // namespace velmor::app
