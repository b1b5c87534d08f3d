/*
 * Provides the find bar above the list. It holds a name pattern field, a whole-archive checkbox
 * and a close button, and emits Changed whenever the effective filter may differ. It starts hidden
 * and counts as having no pattern while hidden. Escape in the field or checkbox closes it, and
 * closing clears the pattern.
 */
#include "app/forms/list_filter_bar.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include "app/browser/name_filter.h"

namespace velmor::forms {

TListFilterBar::TListFilterBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("filterBar"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* label = new QLabel(QStringLiteral("찾기:"), this);
  label->setObjectName(QStringLiteral("lblFilter"));
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("edtFilter"));
  edit_->setPlaceholderText(QStringLiteral("이름 (* 와 ? 사용 가능)"));
  edit_->setClearButtonEnabled(true);
  label->setBuddy(edit_);
  wholeArchive_ = new QCheckBox(QStringLiteral("압축파일 전체에서(&W)"), this);
  wholeArchive_->setObjectName(QStringLiteral("chkFilterWhole"));
  close_ = new QToolButton(this);
  close_->setObjectName(QStringLiteral("btnFilterClose"));
  close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  close_->setAutoRaise(true);
  close_->setToolTip(QStringLiteral("닫기"));
  layout->addWidget(label);
  layout->addWidget(edit_, 1);
  layout->addWidget(wholeArchive_);
  layout->addWidget(close_);

  // Both focusable children are filtered so that Escape closes the bar from either.
  edit_->installEventFilter(this);
  wholeArchive_->installEventFilter(this);
  connect(edit_, &QLineEdit::textChanged, this, &TListFilterBar::Changed);
  connect(wholeArchive_, &QCheckBox::toggled, this, [this] {
    // Toggling the scope with an empty pattern changes nothing shown, so no signal is sent.
    if (!Pattern().empty()) emit Changed();
  });
  connect(close_, &QToolButton::clicked, this, &TListFilterBar::Close);
  hide();
}

void TListFilterBar::Open() {
  show();
  edit_->setFocus(Qt::ShortcutFocusReason);
  edit_->selectAll();
}

void TListFilterBar::Clear() {
  // Blocking signals stops textChanged from emitting Changed, so callers decide whether to emit
  // it.
  const QSignalBlocker quiet(edit_);
  edit_->clear();
}

void TListFilterBar::Close() {
  // This is read before the clear, because afterwards the pattern is always empty.
  const bool narrowed = Filtering();
  Clear();
  hide();
  // Emitted after hide, so listeners reading Pattern() see the bar as empty.
  if (narrowed) emit Changed();
}

// While the bar is hidden the pattern is empty, even if the field still holds text.
std::string TListFilterBar::Pattern() const { return isVisibleTo(parentWidget()) ? edit_->text().toStdString() : std::string(); }

bool TListFilterBar::WholeArchive() const { return wholeArchive_->isChecked(); }

// True when the current pattern yields a non-empty TNameFilter.
bool TListFilterBar::Filtering() const { return !browser::TNameFilter(Pattern()).Empty(); }

bool TListFilterBar::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == edit_ || watched == wholeArchive_) && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    Close();
    // Consuming the key keeps Escape from also reaching the window.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace velmor::forms
