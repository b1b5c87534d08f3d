#pragma once
// A desktop in the test's sandbox: the user's folders are the sandbox's (test_main), the
// desktop is the generic freedesktop one (no XDG_CURRENT_DESKTOP), the system's MIME database
// is the machine's (read only) while no application of the machine's is seen, and two
// applications are installed for the user:
// velmor.desktop, whose program records what it was asked to open, and an earlier archive
// program, other-archiver.desktop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "integration/desktop_integration.h"

namespace velmor::test {

class DesktopSandbox : public testing::Test {
 protected:
  void SetUp() override;

  // The setup of a DesktopIntegration for a program installed in the sandbox.
  integration::DesktopIntegrationSetup Setup() const;

  std::filesystem::path MimeApps() const;
  std::filesystem::path Applications() const;
  std::filesystem::path OpenedRecord() const;  // what velmor.desktop's program was given

  // `xdg-mime query default TYPE`, trimmed.
  static std::string XdgDefault(const std::string& mimeType);

  std::filesystem::path program_;
};

}  // namespace velmor::test
