// The session and its settings file: the window's session tells the person (and standard
// error) when the file could not be read whole and leaves it as it is; velmor-cli's session
// only reads it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/session/zip_dm_unit.h"
#include "session/scripted_ui.h"
#include "support/file_stamp.h"
#include "support/test_support.h"

using namespace velmor;
using namespace velmor::test;

TEST(SessionSettings, AFileNotReadWholeIsLeftAsItIsAndTheWindowsSessionSaysSo) {
  const std::string readable = "[config]\r\nlanguage=ko-KR\r\n; mine\r\n";
  // A recent archive's name in a legacy code page: not UTF-8, so it could not be kept as read.
  const std::string legacy = readable + "[recent]\r\nfile1=/home/\xB0\xA1.zip\r\n";
  const struct {
    const char* name;
    std::string bytes;
    settings::SettingsAccess access;
    bool warned;
    bool written;  // after the language changed
  } cases[] = {
      {"window, not read whole", legacy, settings::SettingsAccess::kReadWrite, true, false},
      {"velmor-cli, not read whole", legacy, settings::SettingsAccess::kReadOnly, false, false},
      {"window, read whole", readable, settings::SettingsAccess::kReadWrite, false, true},
      {"velmor-cli, read whole", readable, settings::SettingsAccess::kReadOnly, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = MakeTempDir() / "Velmor.ini";
    WriteFile(file, c.bytes);
    AgeFile(file);
    const FileStamp before = StampOf(file);
    ScriptedUI ui;
    testing::internal::CaptureStderr();
    {
      app::Tzip_dm session(ui, app::SessionOptions{{}, file, {}, c.access});
      EXPECT_EQ(session.Language(), "ko-KR");
      session.SetLanguage("en-US");
    }
    const std::string errorOutput = testing::internal::GetCapturedStderr();
    if (c.warned) {
      ASSERT_EQ(ui.errors.size(), 1u);
      EXPECT_EQ(ui.errors[0], "설정 파일을 끝까지 읽지 못해서 그대로 둡니다. 지금 바꾸는 설정은 저장되지 않습니다.\n" +
                                  file.string());
      EXPECT_NE(errorOutput.find(file.string()), std::string::npos) << errorOutput;
      EXPECT_NE(errorOutput.find("left as it is"), std::string::npos) << errorOutput;
    } else {
      EXPECT_TRUE(ui.errors.empty());
      EXPECT_EQ(errorOutput.find("velmor:"), std::string::npos) << errorOutput;
    }
    if (c.written) {
      EXPECT_EQ(ReadFile(file), "[config]\r\nlanguage=en-US\r\n; mine\r\n")
          << "the window's session keeps its settings, in the file's own encoding";
    } else {
      EXPECT_EQ(StampOf(file), before);
      EXPECT_EQ(ReadFile(file), c.bytes);
    }
  }
}
