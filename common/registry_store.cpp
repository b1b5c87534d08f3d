/*
 * Keeps two registry-like hives, the user's and the machine's, each read from a text file into a
 * map keyed by lower-cased key path. Each key holds its spelled path and values keyed by
 * lower-cased name. LocalMachine works on the machine hive and other plain roots on the user hive.
 * ClassesRoot means the Software\Classes subtree: it is read from the user hive when that has the
 * key, otherwise from the machine hive, and new keys are created in the user hive. Changes only
 * mark a hive dirty; Commit rewrites each dirty hive's file, and problems_ collects what could not
 * be read or written.
 */
#include "common/registry_store.h"

#include <algorithm>
#include <cstdio>

#include "common/platform_folders.h"
#include "common/text_utf.h"
#include "common/user_file.h"

namespace velmor::common {
namespace {

constexpr std::string_view kHeader = "; Velmor registry store: [key path], then @ (the default value) or \"name\" = \"text\"\n";
constexpr std::string_view kClasses = "Software\\Classes";

// Key paths with any byte below 0x20 are refused, since a newline or similar byte inside a [path]
// line could not be read back.
bool HasControlChar(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (u < 0x20) {
      // Other control bytes become \xHH, so a tab is written \x09; Unquote reverses each of these
      // escapes.
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else out += c;
  }
  return out + "\"";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted string at s[*pos]; advances *pos past the closing quote.
bool Unquote(std::string_view s, size_t* pos, std::string* out) {
  if (*pos >= s.size() || s[*pos] != '"') return false;
  out->clear();
  for (size_t i = *pos + 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      *pos = i + 1;
      return true;
    }
    if (c != '\\') {
      *out += c;
      continue;
    }
    if (++i >= s.size()) return false;
    switch (s[i]) {
      case '\\': *out += '\\'; break;
      case '"': *out += '"'; break;
      case 'n': *out += '\n'; break;
      case 'r': *out += '\r'; break;
      case 'x': {
        // Both hex digits must lie inside s, so "\x4" at the end of a line fails.
        if (i + 2 >= s.size()) return false;
        const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        *out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  // Reaching the end of s without a closing quote fails.
  return false;
}

void SkipSpaces(std::string_view s, size_t* pos) {
  while (*pos < s.size() && (s[*pos] == ' ' || s[*pos] == '\t')) ++*pos;
}

// Parses `@ = "text"` or `"name" = "text"`.
bool ParseValueLine(std::string_view line, std::string* name, std::string* text) {
  size_t pos = 0;
  SkipSpaces(line, &pos);
  if (pos < line.size() && line[pos] == '@') {
    name->clear();
    ++pos;
  } else if (!Unquote(line, &pos, name)) {
    return false;
  }
  SkipSpaces(line, &pos);
  if (pos >= line.size() || line[pos] != '=') return false;
  ++pos;
  SkipSpaces(line, &pos);
  if (!Unquote(line, &pos, text)) return false;
  SkipSpaces(line, &pos);
  // Anything after the value other than spaces or tabs makes the line invalid.
  return pos == line.size();
}

std::string ParentPath(const std::string& path) {
  const size_t cut = path.rfind('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string ClassesPath(std::string_view key) {
  const std::string normal = NormalKeyPath(key);
  return normal.empty() ? std::string(kClasses) : std::string(kClasses) + "\\" + normal;
}

}  // namespace

// Empty parts are dropped, so leading, trailing or doubled backslashes vanish: "\A\\B\" gives
// "A\B".
std::string NormalKeyPath(std::string_view key) {
  std::string out;
  size_t i = 0;
  while (i < key.size()) {
    const size_t next = key.find('\\', i);
    const std::string_view part = key.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i);
    if (!part.empty()) {
      if (!out.empty()) out += '\\';
      out += part;
    }
    if (next == std::string_view::npos) break;
    i = next + 1;
  }
  return out;
}

RegistryFiles DefaultRegistryFiles() {
  return {AppDataDir() / "Kestrune" / "registry" / "HKCU.reg",
          ProgramFilesDir() / "Kestrune" / "registry" / "HKLM.reg"};
}

RegistryStore::RegistryStore(RegistryFiles files) {
  user_.file = std::move(files.currentUser);
  machine_.file = std::move(files.localMachine);
  Load(user_);
  Load(machine_);
}

void RegistryStore::Load(Hive& hive) {
  const UserFileRead read = ReadUserFile(hive.file);
  // An unreadable file makes the hive unavailable: OpenKey, WriteValue, DeleteValue, DeleteKey and
  // Commit then leave it alone, and reads find it empty.
  if (!read.ok) {
    hive.available = false;
    problems_.push_back(read.problem + "; its registry keys were not used or changed");
    return;
  }
  // The bytes are kept so that Commit can save them aside if the file proves damaged.
  hive.originalBytes = read.bytes;
  Key* current = nullptr;
  size_t start = 0;
  int lineNumber = 0;
  while (start < read.bytes.size()) {
    size_t end = read.bytes.find('\n', start);
    if (end == std::string::npos) end = read.bytes.size();
    std::string_view line(read.bytes.data() + start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == ';') continue;
    // A header needs at least one character between the brackets; one whose path is empty after
    // normalising, or that holds a control byte, is counted as damaged like any other unreadable
    // line.
    if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
      const std::string path = NormalKeyPath(line.substr(1, line.size() - 2));
      if (!path.empty() && !HasControlChar(path)) {
        Create(hive, path);
        current = &hive.keys[AsciiLower(path)];
        continue;
      }
    } else if (current) {
      std::string name, text;
      if (ParseValueLine(line, &name, &text)) {
        current->values[AsciiLower(name)] = Value{name, text};
        continue;
      }
    }
    // Only the first bad line is reported, but every bad line is skipped.
    if (!hive.damaged) {
      problems_.push_back(hive.file.string() + ": line " + std::to_string(lineNumber) +
                          " (and any further damaged line) cannot be understood and was skipped");
    }
    hive.damaged = true;
  }
}

void RegistryStore::Create(Hive& hive, const std::string& path) {
  // Walks from the key up through its parents, adding each missing one. It stops at the first key
  // that already exists, since every key in the map already has all its parents; for example,
  // "A\B\C" adds "a\b\c", "a\b" and "a" to an empty map.
  for (std::string p = path; !p.empty(); p = ParentPath(p)) {
    auto [it, inserted] = hive.keys.try_emplace(AsciiLower(p));
    if (!inserted) break;
    it->second.path = p;
  }
}

bool RegistryStore::Erase(Hive& hive, const std::string& path) {
  const std::string lower = AsciiLower(path);
  auto it = hive.keys.lower_bound(lower);
  bool erased = false;
  // Removes the key and the descendants that directly follow it; the run stops at a name like
  // "a-x", since '-' sorts before the backslash.
  while (it != hive.keys.end() &&
         (it->first == lower || (it->first.size() > lower.size() && it->first.compare(0, lower.size(), lower) == 0 &&
                                 it->first[lower.size()] == '\\'))) {
    it = hive.keys.erase(it);
    erased = true;
  }
  // Keys below sort after "path\", which may come after names such as "path-x": look there too.
  const std::string below = lower + "\\";
  // For example, with keys "a", "a-x" and "a\b", the first loop removes only "a", and this loop
  // removes "a\b".
  for (auto jt = hive.keys.lower_bound(below); jt != hive.keys.end() && jt->first.compare(0, below.size(), below) == 0;) {
    jt = hive.keys.erase(jt);
    erased = true;
  }
  if (erased) hive.dirty = true;
  return erased;
}

RegistryStore::Hive& RegistryStore::HiveOf(RegistryRoot root) {
  return root == RegistryRoot::LocalMachine ? machine_ : user_;
}

const RegistryStore::Hive* RegistryStore::ReadHive(RegistryRoot root, std::string_view key, std::string* path) const {
  if (root != RegistryRoot::ClassesRoot) {
    *path = NormalKeyPath(key);
    return root == RegistryRoot::LocalMachine ? &machine_ : &user_;
  }
  *path = ClassesPath(key);
  // The user's key hides the machine's whole key, values included; without it, the machine hive is
  // read even when it lacks the key as well.
  if (user_.keys.count(AsciiLower(*path))) return &user_;
  return &machine_;
}

bool RegistryStore::KeyExists(RegistryRoot root, std::string_view key) const {
  std::string path;
  const Hive* hive = ReadHive(root, key, &path);
  // An empty path, such as key "" under a root other than ClassesRoot, never exists.
  return !path.empty() && hive->keys.count(AsciiLower(path)) > 0;
}

bool RegistryStore::OpenKey(RegistryRoot root, std::string_view key) {
  const std::string path = root == RegistryRoot::ClassesRoot ? ClassesPath(key) : NormalKeyPath(key);
  Hive& hive = HiveOf(root);
  // For ClassesRoot, HiveOf gives the user hive, so the key is made there even when only the
  // machine hive has it.
  if (path.empty() || HasControlChar(path) || !hive.available) return false;
  const std::string lower = AsciiLower(path);
  if (!hive.keys.count(lower)) {
    Create(hive, path);
    hive.dirty = true;
    // A classes key known only to the machine is copied up with its values, so that the
    // user's new key, which hides it in the merged view, shows the same.
    if (root == RegistryRoot::ClassesRoot) {
      const auto machineKey = machine_.keys.find(lower);
      if (machineKey != machine_.keys.end()) hive.keys[lower].values = machineKey->second.values;
    }
  }
  return true;
}

std::optional<std::string> RegistryStore::ReadValue(RegistryRoot root, std::string_view key, std::string_view name) const {
  std::string path;
  const Hive* hive = ReadHive(root, key, &path);
  const auto k = hive->keys.find(AsciiLower(path));
  if (k == hive->keys.end()) return std::nullopt;
  const auto v = k->second.values.find(AsciiLower(name));
  if (v == k->second.values.end()) return std::nullopt;
  return v->second.text;
}

bool RegistryStore::WriteValue(RegistryRoot root, std::string_view key, std::string_view name, std::string_view value) {
  if (!OpenKey(root, key)) return false;
  const std::string path = root == RegistryRoot::ClassesRoot ? ClassesPath(key) : NormalKeyPath(key);
  Hive& hive = HiveOf(root);
  Value& v = hive.keys[AsciiLower(path)].values[AsciiLower(name)];
  // A value already present keeps its first spelling; only its text is replaced.
  if (v.name.empty()) v.name = std::string(name);
  v.text = std::string(value);
  hive.dirty = true;
  return true;
}

bool RegistryStore::DeleteValue(RegistryRoot root, std::string_view key, std::string_view name) {
  bool deleted = false;
  const std::string path = root == RegistryRoot::ClassesRoot ? ClassesPath(key) : NormalKeyPath(key);
  std::vector<Hive*> hives;
  if (root == RegistryRoot::ClassesRoot) {
    hives = {&user_, &machine_};
  } else {
    hives = {&HiveOf(root)};
  }
  for (Hive* hive : hives) {
    if (!hive->available) continue;
    const auto k = hive->keys.find(AsciiLower(path));
    if (k == hive->keys.end()) continue;
    if (k->second.values.erase(AsciiLower(name)) > 0) {
      hive->dirty = true;
      deleted = true;
      if (root == RegistryRoot::ClassesRoot) break;  // the merged view shows the user's first
    }
  }
  return deleted;
}

bool RegistryStore::DeleteKey(RegistryRoot root, std::string_view key) {
  const std::string path = root == RegistryRoot::ClassesRoot ? ClassesPath(key) : NormalKeyPath(key);
  if (path.empty()) return false;
  bool deleted = false;
  if (root == RegistryRoot::ClassesRoot) {
    // ClassesRoot removes the key from both hives, so it vanishes from the merged view; the result
    // is true when either hive had it.
    for (Hive* hive : {&user_, &machine_}) {
      if (hive->available && Erase(*hive, path)) deleted = true;
    }
  } else {
    Hive& hive = HiveOf(root);
    if (hive.available) deleted = Erase(hive, path);
  }
  return deleted;
}

std::vector<std::string> RegistryStore::SubKeyNames(RegistryRoot root, std::string_view key) const {
  std::map<std::string, std::string> names;  // lower-cased -> spelling
  const auto collect = [&names](const Hive& hive, const std::string& path) {
    // An empty path gives an empty prefix, so the top-level keys are listed.
    const std::string prefix = path.empty() ? std::string() : AsciiLower(path) + "\\";
    for (auto it = hive.keys.lower_bound(prefix); it != hive.keys.end(); ++it) {
      if (it->first.compare(0, prefix.size(), prefix) != 0) break;
      const std::string rest = it->second.path.substr(prefix.size());
      // try_emplace keeps the first spelling it meets, and the user hive is collected first, so
      // its spelling wins; names come out sorted by their lower-case form.
      if (!rest.empty() && rest.find('\\') == std::string::npos) names.try_emplace(AsciiLower(rest), rest);
    }
  };
  if (root == RegistryRoot::ClassesRoot) {
    const std::string path = ClassesPath(key);
    collect(user_, path);
    collect(machine_, path);
  } else {
    collect(root == RegistryRoot::LocalMachine ? machine_ : user_, NormalKeyPath(key));
  }
  std::vector<std::string> out;
  for (auto& [lower, name] : names) out.push_back(name);
  return out;
}

bool RegistryStore::Commit() {
  bool ok = true;
  for (Hive* hive : {&user_, &machine_}) {
    // A hive that failed to load is never written, so its unreadable file is not overwritten.
    if (!hive->dirty || !hive->available) continue;
    std::string problem;
    if (hive->damaged) {
      // Keep what could not be understood, once, before it is replaced.
      WriteUserFile(hive->file.string() + ".damaged", hive->originalBytes, &problem);
      // Cleared at once, so the copy is made only once even if the main write below fails.
      hive->damaged = false;
    }
    std::string text(kHeader);
    // Keys come out sorted by lower-cased path, so a parent always precedes its children; values
    // follow the same order by lower-cased name, with the default value, whose name is empty,
    // first.
    for (const auto& [lower, key] : hive->keys) {
      text += "[" + key.path + "]\n";
      for (const auto& [lowerName, value] : key.values) {
        text += (value.name.empty() ? std::string("@") : Quote(value.name)) + "=" + Quote(value.text) + "\n";
      }
    }
    if (WriteUserFile(hive->file, text, &problem)) {
      hive->dirty = false;
      hive->originalBytes = text;
    } else {
      problems_.push_back(problem);
      ok = false;
    }
  }
  return ok;
}

}  // namespace velmor::common
