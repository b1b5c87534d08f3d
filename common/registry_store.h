#pragma once
// A small registry of Velmor's own: keys by path ("Software\Classes\.ZIP"), named string
// values and the unnamed default value (name ""). Key paths and value names compare without
// regard to ASCII case, as the Windows registry does; their spelling is kept.
//
// Three roots:
//   CurrentUser  - persisted in $XDG_CONFIG_HOME/Kestrune/registry/HKCU.reg
//   LocalMachine - persisted under the program-files folder, Kestrune/registry/HKLM.reg
//   ClassesRoot  - the merged view of CurrentUser\Software\Classes over
//                  LocalMachine\Software\Classes: a key found for the user hides the machine's
//                  key of the same path; writes go to the user's part (a key that only the
//                  machine has is first copied there with its values); deletion removes the
//                  key from both.
//
// The store reads its files when made and writes the changed ones on Commit(), each file
// replaced atomically. A file that exists but cannot be read makes its root unavailable:
// reads find nothing and writes are refused, so nothing in that file is lost. Lines of a file
// that cannot be understood are skipped; before such a file is replaced, its old contents are
// kept beside it as "<name>.damaged". Every problem is collected as a sentence in Problems().
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::common {

enum class RegistryRoot { CurrentUser, LocalMachine, ClassesRoot };

struct RegistryFiles {
  std::filesystem::path currentUser;
  std::filesystem::path localMachine;
};

// The files of the user's and the machine's roots, from the environment.
RegistryFiles DefaultRegistryFiles();

class RegistryStore {
 public:
  explicit RegistryStore(RegistryFiles files = DefaultRegistryFiles());

  // True when the key exists (OpenKey without creating).
  bool KeyExists(RegistryRoot root, std::string_view key) const;
  // Opens a key for writing, creating it and the keys above it when missing. False when the
  // root cannot be written.
  bool OpenKey(RegistryRoot root, std::string_view key);

  // The value's text; nothing when the key or the value is missing. name "" is the default.
  std::optional<std::string> ReadValue(RegistryRoot root, std::string_view key, std::string_view name) const;
  // Creates the key when missing. False when the root cannot be written.
  bool WriteValue(RegistryRoot root, std::string_view key, std::string_view name, std::string_view value);
  // True when the value existed and is gone.
  bool DeleteValue(RegistryRoot root, std::string_view key, std::string_view name);
  // Deletes the key with everything below it. True when something was deleted.
  bool DeleteKey(RegistryRoot root, std::string_view key);

  // The names of the keys directly below a key, in sorted order (ASCII case ignored).
  std::vector<std::string> SubKeyNames(RegistryRoot root, std::string_view key) const;

  // Writes the roots that changed. False when some could not be written (see Problems()).
  bool Commit();

  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  struct Value {
    std::string name;
    std::string text;
  };
  struct Key {
    std::string path;                    // as first spelt
    std::map<std::string, Value> values; // by lower-cased name
  };
  struct Hive {
    std::filesystem::path file;
    std::map<std::string, Key> keys;     // by lower-cased path; parents always present
    bool available = true;
    bool dirty = false;
    bool damaged = false;
    std::string originalBytes;
  };

  void Load(Hive& hive);
  Hive& HiveOf(RegistryRoot root);
  const Hive* ReadHive(RegistryRoot root, std::string_view key, std::string* path) const;
  static bool Erase(Hive& hive, const std::string& path);
  static void Create(Hive& hive, const std::string& path);

  Hive user_;
  Hive machine_;
  std::vector<std::string> problems_;
};

// "a\\b\\\\c\\" -> "a\\b\\c": separators collapsed, no leading or trailing separator.
std::string NormalKeyPath(std::string_view key);

}  // namespace velmor::common
