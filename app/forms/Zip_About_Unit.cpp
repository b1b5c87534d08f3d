/*
 * Builds the frameless about box. A boxed frame covers the whole fixed-size dialog, with the icon
 * and bold version line centred above the notice and the button. The frame and the labels pass
 * their mouse presses to the dialog's event filter, and presses on the dialog itself reach
 * mousePressEvent, so a click almost anywhere accepts it. btnOK is not filtered and keeps its
 * ordinary click.
 */
#include "app/forms/Zip_About_Unit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "app/forms/dialog_buttons.h"
#include "app/forms/dialog_placement.h"
#include "app/forms/form_translation.h"
#include "app/forms/message_font.h"
#include "common/program_version.h"

namespace velmor::forms {

namespace {

// The dialog is fixed at this size, and the frame is given the same rectangle by hand, so its box
// outlines the window edge outside any layout.
constexpr QSize kSize(415, 174);

}  // namespace

QString ProgramVersion() { return QString::fromLatin1(common::ProgramVersion()); }

TZip_About_Form::TZip_About_Form(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Zip_About_Form"));
  setFont(MessageFont());
  setFixedSize(kSize);

  auto* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("Shape1"));
  frame->setFrameShape(QFrame::Box);
  frame->setGeometry(0, 0, kSize.width(), kSize.height());

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  // The application's window icon is preferred, and the icon theme's entry is the fallback. With
  // neither, the label stays empty but keeps its 48 by 48 space.
  const QIcon icon = QApplication::windowIcon().isNull() ? QIcon::fromTheme(QStringLiteral("velmor")) : QApplication::windowIcon();
  if (!icon.isNull()) Image1->setPixmap(icon.pixmap(48, 48));
  Image1->setFixedSize(48, 48);

  lbVersion = new QLabel(this);
  lbVersion->setObjectName(QStringLiteral("lbVersion"));
  KeepUntranslated(lbVersion);
  QFont big = font();
  big.setBold(true);
  lbVersion->setFont(big);

  Label1 = new QLabel(QStringLiteral("Copyright (c) Kestrune. All rights reserved."), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  KeepUntranslated(Label1);
  Label1->setAlignment(Qt::AlignHCenter);

  btnOK = NewDialogButton(this, "btnOK", "확인");
  btnOK->setDefault(true);

  // The icon and the version as one centred group; the notice and the button each centred.
  auto* top = new QHBoxLayout;
  top->addStretch();
  top->addWidget(Image1);
  top->addSpacing(12);
  top->addWidget(lbVersion);
  top->addStretch();
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(btnOK);
  bottom->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->addLayout(top);
  layout->addWidget(Label1);
  layout->addLayout(bottom);

  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  for (QWidget* w : {static_cast<QWidget*>(frame), static_cast<QWidget*>(Image1), static_cast<QWidget*>(lbVersion),
                     static_cast<QWidget*>(Label1)}) {
    w->installEventFilter(this);
  }

  // TranslateComponent runs before the version text is set, and lbVersion is kept untranslated. So
  // only the program name goes through TrText, and ProgramVersion is appended as it is returned.
  TranslateComponent(this);
  lbVersion->setText(TrText("Velmor") + QStringLiteral(" Version ") + ProgramVersion());
  CentreOnMainWindowWhenShown(this);
}

void TZip_About_Form::mousePressEvent(QMouseEvent* event) {
  event->accept();
  accept();
}

bool TZip_About_Form::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace velmor::forms
