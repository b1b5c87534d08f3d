// The program's start as a process: without 7z.so beside it, and without a display.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

using namespace velmor::test;

TEST(Startup, EndsWithStatusOneAndAMessageWhenItCannotStart) {
  // A copy of the program in a folder of its own, where no 7z.so lies.
  const auto alone = MakeTempDir("alone");
  std::filesystem::copy_file(BinPath("Velmor"), alone / "Velmor");
  ASSERT_FALSE(std::filesystem::exists(alone / "7z.so"));

  const struct {
    const char* what;
    std::string command;
    const char* expected;
  } cases[] = {
      {"no 7z.so", "env QT_QPA_PLATFORM=offscreen VELMOR_TEST_AUTOCLOSE_MESSAGES=1 " + ShellQuote((alone / "Velmor").string()),
       "프로그램 구성요소가 없습니다. 프로그램을 종료합니다."},
      {"no display configured",
       "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + ShellQuote(BinPath("Velmor").string()),
       "needs a graphical display"},
      {"a display that cannot be opened",
       "env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb DISPLAY=:9731 " + ShellQuote(BinPath("Velmor").string()),
       "needs a graphical display"},
  };
  for (const auto& c : cases) {
    std::string output;
    EXPECT_EQ(RunCommand(c.command, &output), 1) << c.what << "\n" << output;
    EXPECT_NE(output.find(c.expected), std::string::npos) << c.what << "\n" << output;
  }
}
