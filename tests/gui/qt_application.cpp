// One QApplication for the whole test process, created after the test main has pointed HOME,
// XDG_CONFIG_HOME and TMPDIR into the sandbox.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "app/forms/app_message_box.h"
#include "app/forms/character_locale.h"

namespace {

class QtApplicationEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    application_ = std::make_unique<QApplication>(argc_, argv_);
    velmor::forms::UseClassicCharacterLocale();  // as the program does
    QApplication::setApplicationName(QString::fromLatin1(velmor::forms::kApplicationTitle));
    QApplication::setOrganizationName(QStringLiteral("Kestrune"));
  }
  void TearDown() override { application_.reset(); }

 private:
  int argc_ = 1;
  char name_[10] = "gui_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] testing::Environment* const kQtEnvironment =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);  // gtest owns it

}  // namespace
