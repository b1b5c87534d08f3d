// Switching the interface language at run time: the toolbar's captions follow in both
// directions, and Qt's own texts (message box buttons, file dialogs) come from Qt's catalogue
// of the same language.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/forms/app_message_box.h"
#include "gui/gui_fixtures.h"

using namespace velmor;
using namespace velmor::test;

namespace {

// The captions the toolbar's buttons show, left to right.
std::vector<std::string> ToolbarCaptions(QToolBar* bar) {
  std::vector<std::string> captions;
  for (QAction* action : bar->actions()) {
    if (action->isSeparator()) continue;
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
      captions.push_back(button->text().toStdString());
    }
  }
  return captions;
}

const std::vector<std::string> kKoreanToolbar{"압축풀기", "새로압축", "압축열기", "파일추가", "폴더", "보기", "끝내기"};

// The Yes button's text of the next question the window asks, answered with No.
std::string YesButtonOfNextQuestion(QWidget* owner) {
  std::string yes;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    yes = box->button(QMessageBox::Yes)->text().toStdString();
    timer.stop();
    box->button(QMessageBox::No)->click();
  });
  timer.start();
  forms::AppMessageBox(owner, QStringLiteral("?"));
  return yes;
}

// The texts of a file dialog's "file name" label, made now (Qt's widget dialog).
std::string FileDialogNameLabel() {
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* label = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
  return label ? label->text().toStdString() : std::string("<none>");
}

}  // namespace

TEST_F(MainWindowTest, ToolbarCaptionsFollowEveryLanguageSwitch) {
  ShowWindow();
  auto* bar = Find<QToolBar>("ToolBar1");
  ASSERT_EQ(ToolbarCaptions(bar), kKoreanToolbar);

  Find<QAction>("mnuLang_en-US")->trigger();
  const std::vector<std::string> english = ToolbarCaptions(bar);
  EXPECT_EQ(english.front(), "Extract");
  EXPECT_EQ(english[2], "Open");

  // Back and forth again: each direction shows the language chosen, nothing stays behind.
  for (int round = 0; round < 2; ++round) {
    Find<QAction>("mnuLang_ko-KR")->trigger();
    EXPECT_EQ(ToolbarCaptions(bar), kKoreanToolbar) << round;
    EXPECT_EQ(Find<QAction>("tbtnExtract")->toolTip().toStdString(), "압축풀기") << round;
    Find<QAction>("mnuLang_en-US")->trigger();
    EXPECT_EQ(ToolbarCaptions(bar), english) << round;
  }

  // A window started in English switches to Korean too.
  RestartSession();
  ShowWindow();
  ASSERT_EQ(ToolbarCaptions(Find<QToolBar>("ToolBar1")), english);
  Find<QAction>("mnuLang_ko-KR")->trigger();
  EXPECT_EQ(ToolbarCaptions(Find<QToolBar>("ToolBar1")), kKoreanToolbar);
}

TEST_F(MainWindowTest, QtOwnTextsFollowTheInterfaceLanguage) {
  ShowWindow();
  // Korean: Qt's Korean catalogue names the buttons and the file dialog's fields.
  EXPECT_EQ(YesButtonOfNextQuestion(window.get()), "예(&Y)");
  const std::string koreanLabel = FileDialogNameLabel();
  EXPECT_NE(koreanLabel, "File &name:");
  EXPECT_NE(koreanLabel, "<none>");

  Find<QAction>("mnuLang_en-US")->trigger();
  EXPECT_EQ(YesButtonOfNextQuestion(window.get()), "&Yes");
  EXPECT_EQ(FileDialogNameLabel(), "File &name:");

  Find<QAction>("mnuLang_ko-KR")->trigger();
  EXPECT_EQ(YesButtonOfNextQuestion(window.get()), "예(&Y)");
  EXPECT_EQ(FileDialogNameLabel(), koreanLabel);
}
