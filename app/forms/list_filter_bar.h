#pragma once
// The search field above the main window's list: a pattern typed here narrows the list as it
// is typed, to the shown folder or, with the box ticked, to every entry of the archive.
// Escape in the bar, or its close button, empties the field and hides the bar.
#include <QWidget>
#include <string>

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace velmor::forms {

class TListFilterBar : public QWidget {
  Q_OBJECT

 public:
  explicit TListFilterBar(QWidget* parent = nullptr);

  // Shows the bar and puts the cursor in the field with its text selected.
  void Open();
  // Empties the field (without a change signal) and hides the bar.
  void Close();
  // Empties the field without a change signal.
  void Clear();

  // The pattern while the bar is shown; empty otherwise.
  std::string Pattern() const;
  // True when the pattern is matched against every entry of the archive.
  bool WholeArchive() const;
  // True when the bar is shown with a pattern that narrows the list.
  bool Filtering() const;

 signals:
  // The pattern, the scope or the bar's visibility changed.
  void Changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* edit_ = nullptr;
  QCheckBox* wholeArchive_ = nullptr;
  QToolButton* close_ = nullptr;
};

}  // namespace velmor::forms
