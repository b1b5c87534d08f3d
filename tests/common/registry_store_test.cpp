// The registry store: values by key path, the merged classes view, and files that are
// damaged, empty, links, written with CR LF or not writable.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/registry_store.h"
#include "support/test_support.h"

namespace velmor::common {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

struct Files {
  fs::path dir = test::MakeTempDir("reg");
  RegistryFiles paths{dir / "user" / "HKCU.reg", dir / "machine" / "HKLM.reg"};
};

TEST(RegistryStore, ValuesSurviveAFileRoundTripAndIgnoreCase) {
  Files f;
  {
    RegistryStore store(f.paths);
    ASSERT_TRUE(store.WriteValue(RegistryRoot::CurrentUser, "Software\\Classes\\.ZIP", "", "Velmor.ZIP"));
    ASSERT_TRUE(store.WriteValue(RegistryRoot::CurrentUser, "Software\\Classes\\.ZIP", "VelmorBackup", "say \"hi\"\\\nnext"));
    ASSERT_TRUE(store.OpenKey(RegistryRoot::CurrentUser, "Software\\Empty"));
    ASSERT_TRUE(store.Commit());
    EXPECT_TRUE(store.Problems().empty());
  }
  RegistryStore again(f.paths);
  EXPECT_EQ(again.ReadValue(RegistryRoot::CurrentUser, "software\\CLASSES\\.zip", ""), "Velmor.ZIP");
  EXPECT_EQ(again.ReadValue(RegistryRoot::CurrentUser, "Software\\Classes\\.ZIP\\", "velmorbackup"), "say \"hi\"\\\nnext");
  EXPECT_TRUE(again.KeyExists(RegistryRoot::CurrentUser, "\\Software\\\\Empty"));
  EXPECT_TRUE(again.KeyExists(RegistryRoot::CurrentUser, "Software"));  // keys above are created
  EXPECT_FALSE(again.ReadValue(RegistryRoot::CurrentUser, "Software\\Classes\\.ZIP", "Missing"));
  EXPECT_FALSE(again.ReadValue(RegistryRoot::LocalMachine, "Software\\Classes\\.ZIP", ""));
  EXPECT_FALSE(fs::exists(f.paths.localMachine));  // nothing changed there, nothing written
}

TEST(RegistryStore, DeletingAKeyTakesItsSubtreeButNotItsNeighbours) {
  Files f;
  RegistryStore store(f.paths);
  for (const char* key : {"A\\B", "A\\B\\C\\D", "A\\B-x", "A\\BC", "A\\b0"}) {
    ASSERT_TRUE(store.WriteValue(RegistryRoot::CurrentUser, key, "", key));
  }
  EXPECT_TRUE(store.DeleteKey(RegistryRoot::CurrentUser, "a\\b"));
  EXPECT_FALSE(store.KeyExists(RegistryRoot::CurrentUser, "A\\B\\C\\D"));
  EXPECT_FALSE(store.KeyExists(RegistryRoot::CurrentUser, "A\\B\\C"));
  EXPECT_EQ(store.SubKeyNames(RegistryRoot::CurrentUser, "A"), (std::vector<std::string>{"B-x", "b0", "BC"}));
  EXPECT_FALSE(store.DeleteKey(RegistryRoot::CurrentUser, "A\\B"));
  EXPECT_TRUE(store.DeleteValue(RegistryRoot::CurrentUser, "A\\BC", ""));
  EXPECT_FALSE(store.DeleteValue(RegistryRoot::CurrentUser, "A\\BC", ""));
}

TEST(RegistryStore, ClassesRootShowsTheUsersKeysOverTheMachines) {
  Files f;
  WriteFile(f.paths.localMachine,
            "[Software\\Classes\\.zip]\n@=\"Machine.Zip\"\n\"VelmorBackup\"=\"Old\"\n"
            "[Software\\Classes\\.rar]\n@=\"Machine.Rar\"\n[Software\\Classes\\Velmor.ZIP]\n");
  const std::string machineBefore = ReadFile(f.paths.localMachine);
  RegistryStore store(f.paths);
  EXPECT_EQ(store.ReadValue(RegistryRoot::ClassesRoot, ".ZIP", ""), "Machine.Zip");

  // Writing through the merged view lands in the user's classes, keeping the machine's values visible.
  ASSERT_TRUE(store.WriteValue(RegistryRoot::ClassesRoot, ".zip", "", "Old"));
  EXPECT_EQ(store.ReadValue(RegistryRoot::ClassesRoot, ".zip", ""), "Old");
  EXPECT_EQ(store.ReadValue(RegistryRoot::ClassesRoot, ".zip", "VelmorBackup"), "Old");
  EXPECT_EQ(store.ReadValue(RegistryRoot::CurrentUser, "Software\\Classes\\.zip", ""), "Old");
  EXPECT_EQ(store.ReadValue(RegistryRoot::LocalMachine, "Software\\Classes\\.zip", ""), "Machine.Zip");
  EXPECT_EQ(store.ReadValue(RegistryRoot::ClassesRoot, ".rar", ""), "Machine.Rar");

  // Deleting through it removes the key from both roots.
  EXPECT_TRUE(store.DeleteKey(RegistryRoot::ClassesRoot, "Velmor.ZIP"));
  EXPECT_FALSE(store.KeyExists(RegistryRoot::ClassesRoot, "Velmor.ZIP"));
  ASSERT_TRUE(store.Commit());
  EXPECT_NE(ReadFile(f.paths.localMachine), machineBefore);
  EXPECT_FALSE(RegistryStore(f.paths).KeyExists(RegistryRoot::LocalMachine, "Software\\Classes\\Velmor.ZIP"));
}

TEST(RegistryStore, HostileFilesNeverLoseWhatTheyHold) {
  Files f;
  const fs::path user = f.paths.currentUser;

  // Damaged: the good lines count, the bad ones are reported and kept aside before the rewrite.
  const std::string damaged = "[Software\\A]\r\n@=\"one\"\r\n\x01\xff garbage\r\n\"x\"=unquoted\r\n[Software\\B]\n\"n\"=\"two\"";
  WriteFile(user, damaged);
  {
    RegistryStore store(f.paths);
    EXPECT_EQ(store.ReadValue(RegistryRoot::CurrentUser, "Software\\A", ""), "one");
    EXPECT_EQ(store.ReadValue(RegistryRoot::CurrentUser, "Software\\B", "n"), "two");
    ASSERT_EQ(store.Problems().size(), 1u);
    EXPECT_NE(store.Problems()[0].find("line 3"), std::string::npos);
    ASSERT_TRUE(store.WriteValue(RegistryRoot::CurrentUser, "Software\\C", "", "three"));
    ASSERT_TRUE(store.Commit());
  }
  EXPECT_EQ(ReadFile(user.string() + ".damaged"), damaged);
  EXPECT_EQ(RegistryStore(f.paths).ReadValue(RegistryRoot::CurrentUser, "Software\\B", "n"), "two");
  EXPECT_TRUE(RegistryStore(f.paths).Problems().empty());

  // Empty: an empty store.
  WriteFile(user, "");
  EXPECT_TRUE(RegistryStore(f.paths).Problems().empty());

  // A link to a file: read through it, and written through it; the link stays a link.
  const fs::path real = f.dir / "dotfiles" / "HKCU.reg";
  WriteFile(real, "[K]\n@=\"linked\"\n");
  fs::remove(user);
  fs::create_symlink(real, user);
  {
    RegistryStore store(f.paths);
    EXPECT_EQ(store.ReadValue(RegistryRoot::CurrentUser, "K", ""), "linked");
    ASSERT_TRUE(store.WriteValue(RegistryRoot::CurrentUser, "K", "v", "new"));
    ASSERT_TRUE(store.Commit());
  }
  EXPECT_TRUE(fs::is_symlink(user));
  EXPECT_NE(ReadFile(real).find("\"v\"=\"new\""), std::string::npos);

  // A link to nothing, or a folder in the file's place: the root is unavailable, writes are
  // refused, the reason is given, and nothing is replaced.
  for (const bool folder : {false, true}) {
    fs::remove_all(user);
    if (folder) {
      fs::create_directories(user);
    } else {
      fs::create_symlink(f.dir / "nowhere", user);
    }
    RegistryStore store(f.paths);
    EXPECT_FALSE(store.WriteValue(RegistryRoot::CurrentUser, "K", "", "x"));
    EXPECT_FALSE(store.WriteValue(RegistryRoot::ClassesRoot, ".zip", "", "x"));
    EXPECT_TRUE(store.Commit());
    ASSERT_EQ(store.Problems().size(), 1u);
    EXPECT_NE(store.Problems()[0].find(user.string()), std::string::npos);
    EXPECT_EQ(fs::is_directory(fs::symlink_status(user)), folder);
    EXPECT_EQ(fs::is_symlink(user), !folder);
  }

  // A folder that cannot be made (a file stands in the way): Commit says so.
  fs::remove_all(user);
  const fs::path blocked = f.dir / "blocked";
  WriteFile(blocked, "a file");
  RegistryStore store({blocked / "HKCU.reg", f.paths.localMachine});
  ASSERT_TRUE(store.WriteValue(RegistryRoot::CurrentUser, "K", "", "x"));
  EXPECT_FALSE(store.Commit());
  ASSERT_FALSE(store.Problems().empty());
  EXPECT_NE(store.Problems().back().find("HKCU.reg"), std::string::npos);
}

}  // namespace
}  // namespace velmor::common
