#pragma once
// The properties window of the archive or of one entry: a table of labels and values (the
// values selectable, to copy a name or a CRC) and a close button.
#include <QDialog>
#include <vector>

#include "app/session/archive_properties.h"

class QTreeWidget;

namespace velmor::forms {

class TZip_Properties_Form : public QDialog {
  Q_OBJECT

 public:
  // title: the Korean source of the window's title.
  TZip_Properties_Form(QWidget* parent, const char* title, const std::vector<app::TPropertyLine>& lines);

  // The value shown beside a label (translated), or an empty text when there is none.
  QString ValueOf(const QString& label) const;

 private:
  QTreeWidget* table_ = nullptr;
};

}  // namespace velmor::forms
