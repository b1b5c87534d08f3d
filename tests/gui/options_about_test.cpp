// The options dialog over a sandboxed desktop (real mimeapps.list, real xdg-mime), the about
// box, and their menu items.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <map>

#include "app/forms/Zip_About_Unit.h"
#include "app/forms/Zip_Option_Unit.h"
#include "common/platform_folders.h"
#include "common/program_version.h"
#include "gui/gui_fixtures.h"
#include "gui/modal_script.h"
#include "integration/desktop_sandbox.h"
#include "support/test_support.h"

namespace velmor::test {
namespace {

namespace fs = std::filesystem;

// The sandbox holds a desktop file without a group header, plus a mimeapps.list in which zip opens
// with another program and 7z with that broken entry; the dialog runs in Korean.
class OptionsDialog : public DesktopSandbox {
 protected:
  void SetUp() override {
    DesktopSandbox::SetUp();
    WriteFile(Applications() / "broken.desktop", "Name=no group\nExec=true\n");
    // Kept so that undoing can be checked to restore the file byte for byte, comment line
    // included.
    original_ =
        "# mine\n[Default Applications]\napplication/zip=other-archiver.desktop;\n"
        "application/x-7z-compressed=broken.desktop\n";
    WriteFile(MimeApps(), original_);
    dialog_ = std::make_unique<forms::TZip_Option_Form>(nullptr, program_, "ko-KR");
    dialog_->show();
    list_ = dialog_->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    ASSERT_TRUE(list_);
  }

  // Caption -> "current default" cell of every row.
  std::map<std::string, std::string> Defaults() const {
    std::map<std::string, std::string> out;
    // Only the first top-level group is read; each of its children is one extension row, and
    // column 2 holds the current default.
    const QTreeWidgetItem* group = list_->topLevelItem(0);
    for (int i = 0; i < group->childCount(); ++i) {
      out[group->child(i)->text(0).toStdString()] = group->child(i)->text(2).toStdString();
    }
    return out;
  }
  // Matches the caption exactly at any depth and returns null unless there is exactly one match.
  QTreeWidgetItem* Row(const char* caption) const {
    const auto found = list_->findItems(QString::fromLatin1(caption), Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.size() == 1 ? found.front() : nullptr;
  }
  void ClickRow(const char* caption) {
    QTreeWidgetItem* row = Row(caption);
    ASSERT_TRUE(row) << caption;
    // The row is scrolled into view first, so that the centre of its visual rect lies inside the
    // viewport where the click lands.
    list_->scrollToItem(row);
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, list_->visualItemRect(row).center());
  }

  std::string original_;
  std::unique_ptr<forms::TZip_Option_Form> dialog_;
  QTreeWidget* list_ = nullptr;
};

TEST_F(OptionsDialog, ListsTheExtensionsWithTheirProgramsAndAClickTogglesOne) {
  ASSERT_EQ(list_->topLevelItemCount(), 1);
  EXPECT_EQ(list_->topLevelItem(0)->text(0), QStringLiteral("확장명"));
  std::map<std::string, std::string> defaults = Defaults();
  ASSERT_EQ(defaults.size(), 37u);  // no icon library beside the program: the fixed list
  EXPECT_EQ(defaults[".ZIP"], "Other Archiver");
  EXPECT_FALSE(Row(".ZIP")->text(1).isEmpty());  // the MIME database's description
  EXPECT_EQ(defaults[".7Z"], "");                // its program's entry is malformed
  EXPECT_EQ(defaults[".001"], "");               // nothing opens it

  // Each click toggles the row: the first makes the program the default in both the row and
  // xdg-mime, and the second restores the other program and leaves the file equal to original_.
  ClickRow(".ZIP");
  EXPECT_EQ(Row(".ZIP")->text(2), QStringLiteral("Velmor"));
  EXPECT_EQ(XdgDefault("application/zip"), "velmor.desktop");
  ClickRow(".ZIP");
  EXPECT_EQ(Row(".ZIP")->text(2), QStringLiteral("Other Archiver"));
  EXPECT_EQ(ReadFile(MimeApps()), original_);

  // An extension the desktop has no type for is toggled in the registry record alone.
  ClickRow(".001");
  EXPECT_EQ(Row(".001")->text(2), QStringLiteral("Velmor"));
  ClickRow(".001");
  EXPECT_EQ(Row(".001")->text(2), QStringLiteral(""));
}

TEST_F(OptionsDialog, AllButtonsTakeEverythingOverAndGiveItAllBack) {
  // Button1 takes every extension over; Button2 gives them all back, after which the file must
  // equal original_ again.
  dialog_->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
  for (const auto& [extension, program] : Defaults()) EXPECT_EQ(program, "Velmor") << extension;
  EXPECT_EQ(XdgDefault("application/x-7z-compressed"), "velmor.desktop");
  dialog_->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
  EXPECT_EQ(ReadFile(MimeApps()), original_);
  EXPECT_EQ(Defaults()[".ZIP"], "Other Archiver");
}

TEST_F(OptionsDialog, WhatCouldNotBeDoneIsShownInAMessageBox) {
  // With a directory where mimeapps.list should be, the write fails; the box names that path and
  // the directory is left as it was.
  fs::remove(MimeApps());
  fs::create_directories(MimeApps());
  TMessageBoxAnswer answer(QMessageBox::Ok);
  ClickRow(".ZIP");
  ASSERT_TRUE(answer.Answered());
  EXPECT_TRUE(answer.Text.contains(QString::fromStdString(MimeApps().string()))) << answer.Text.toStdString();
  EXPECT_TRUE(fs::is_directory(MimeApps()));
}

TEST(AboutBox, ShowsTheBuildsVersionAndAnyClickClosesIt) {
  // A fresh dialog for each target shows that a click on the label, the image or the button each
  // closes it as Accepted.
  for (const char* target : {"Label1", "Image1", "btnOK"}) {
    forms::TZip_About_Form about;
    about.show();
    // The box has a fixed size of 415x174.
    EXPECT_EQ(about.size(), QSize(415, 174));
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("lbVersion"))->text(),
              QStringLiteral("Velmor Version ") + QString::fromLatin1(velmor::common::ProgramVersion()));
    QTest::mouseClick(about.findChild<QWidget*>(QString::fromLatin1(target)), Qt::LeftButton);
    EXPECT_FALSE(about.isVisible()) << target;
    EXPECT_EQ(about.result(), QDialog::Accepted);
  }
}

TEST_F(MainWindowTest, OptionsAndAboutAreOnTheMenus) {
  forms::Tzip_main_Form& w = ShowWindow();
  QAction* options = w.findChild<QAction*>(QStringLiteral("mnuOptions"));
  QAction* about = w.findChild<QAction*>(QStringLiteral("mnuAbout"));
  ASSERT_TRUE(options && about);
  EXPECT_TRUE(options->isVisible());
  EXPECT_TRUE(about->isVisible());
  TModalScript script;
  script.Then("Zip_About_Form", [](QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click(); });
  // Steps run in order, so about must be triggered before options; Button3 closes the options
  // dialog.
  script.Then("Zip_Option_Form", [](QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("Button3"))->click(); });
  about->trigger();
  options->trigger();
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(script.Unexpected.empty());
}

}  // namespace
}  // namespace velmor::test
