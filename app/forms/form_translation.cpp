#include "app/forms/form_translation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

#include "app/forms/message_font.h"
#include "app/settings/translation.h"

namespace velmor::forms {

namespace {

constexpr const char* kNoTranslateProperty = "velmorNoTranslate";

QByteArray SourcePropertyName(const char* property) { return QByteArray("velmorSource_") + property; }

QString Translate(const QString& source) {
  // An empty id would give the catalogue's header.
  if (source.isEmpty()) return source;
  return TrText(source.toStdString());
}

// The source of a property: the recorded one, or else the current value, which is recorded.
QString SourceOf(QObject* object, const char* property, const QString& current) {
  const QByteArray name = SourcePropertyName(property);
  const QVariant recorded = object->property(name.constData());
  if (recorded.isValid()) return recorded.toString();
  object->setProperty(name.constData(), current);
  return current;
}

void TranslateProperty(QObject* object, const char* property) {
  const QVariant value = object->property(property);
  if (!value.isValid()) return;
  const QString source = SourceOf(object, property, value.toString());
  if (source.isEmpty()) return;
  object->setProperty(property, Translate(source));
}

// The text Qt derives for an action's tool tip and icon text when none was set: the text
// without its "&" marks and a trailing "...".
QString StrippedActionText(QString text) {
  text.remove(QStringLiteral("..."));
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      if (i + 1 < text.size() && text[i + 1] == u'&') out += u'&';
      ++i;
      if (i < text.size() && text[i] != u'&') out += text[i];
      continue;
    }
    out += text[i];
  }
  return out.trimmed();
}

// Tool tips and icon texts that Qt derives from the text follow the text by themselves;
// translating them would freeze them. Only texts set apart from the text are translated.
// derived: what Qt derives from the text the action shows now (in whatever language that
// is), so a derived text is recognised after any number of switches.
void TranslateDerivedActionText(QAction* action, const char* property, const QString& derived) {
  const QByteArray name = SourcePropertyName(property);
  if (!action->property(name.constData()).isValid()) {
    const QString current = action->property(property).toString();
    if (current == derived) return;
  }
  TranslateProperty(action, property);
}

void TranslateAction(QAction* action) {
  if (action->property(kNoTranslateProperty).toBool()) return;
  // Work out the derived texts before the text itself changes.
  const QString derived = StrippedActionText(action->text());
  TranslateDerivedActionText(action, "toolTip", derived);
  TranslateDerivedActionText(action, "iconText", derived);
  TranslateProperty(action, "text");
  TranslateProperty(action, "statusTip");
  TranslateProperty(action, "whatsThis");
}

void TranslateTabs(QTabWidget* tabs) {
  const QByteArray name = SourcePropertyName("tabs");
  QStringList sources = tabs->property(name.constData()).toStringList();
  for (int i = static_cast<int>(sources.size()); i < tabs->count(); ++i) sources << tabs->tabText(i);
  tabs->setProperty(name.constData(), sources);
  for (int i = 0; i < tabs->count(); ++i) tabs->setTabText(i, Translate(sources[i]));
}

void TranslateTreeHeader(QTreeWidget* tree) {
  QTreeWidgetItem* header = tree->headerItem();
  if (!header) return;
  const QByteArray name = SourcePropertyName("header");
  QStringList sources = tree->property(name.constData()).toStringList();
  for (int i = static_cast<int>(sources.size()); i < header->columnCount(); ++i) sources << header->text(i);
  tree->setProperty(name.constData(), sources);
  for (int i = 0; i < header->columnCount(); ++i) header->setText(i, Translate(sources[i]));
}

void TranslateWidget(QWidget* widget) {
  if (widget->property(kNoTranslateProperty).toBool()) return;
  for (const char* property : {"windowTitle", "toolTip", "statusTip", "whatsThis"}) {
    TranslateProperty(widget, property);
  }
  if (qobject_cast<QLabel*>(widget)) {
    TranslateProperty(widget, "text");
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    // A tool button that shows an action takes its texts from the action.
    auto* toolButton = qobject_cast<QToolButton*>(button);
    if (!toolButton || !toolButton->defaultAction()) TranslateProperty(widget, "text");
  } else if (qobject_cast<QGroupBox*>(widget) || qobject_cast<QMenu*>(widget)) {
    TranslateProperty(widget, "title");
  } else if (qobject_cast<QLineEdit*>(widget)) {
    TranslateProperty(widget, "placeholderText");
  }
  if (auto* tabs = qobject_cast<QTabWidget*>(widget)) TranslateTabs(tabs);
  if (auto* tree = qobject_cast<QTreeWidget*>(widget)) TranslateTreeHeader(tree);
}

// Views over models of our own translate their header labels when asked for them; telling the
// views that the labels changed is enough.
void RefreshModelHeaders(QAbstractItemView* view) {
  QAbstractItemModel* model = view->model();
  if (!model || qobject_cast<QTreeWidget*>(view)) return;
  const int columns = model->columnCount();
  if (columns > 0) emit model->headerDataChanged(Qt::Horizontal, 0, columns - 1);
}

void TranslateTree(QWidget* form) {
  const QFont font = MessageFont();
  form->setFont(font);
  TranslateWidget(form);
  for (QWidget* child : form->findChildren<QWidget*>()) {
    TranslateWidget(child);
    // Menus are windows of their own and do not inherit the form's font.
    if (qobject_cast<QMenu*>(child)) child->setFont(font);
    if (auto* view = qobject_cast<QAbstractItemView*>(child)) RefreshModelHeaders(view);
  }
  // A menu's own action carries the menu's title, which the menu translates.
  QSet<QAction*> menuActions;
  for (QMenu* menu : form->findChildren<QMenu*>()) menuActions.insert(menu->menuAction());
  for (QAction* action : form->findChildren<QAction*>()) {
    if (!menuActions.contains(action)) TranslateAction(action);
  }
}

}  // namespace

QString TrText(std::string_view msgid) { return QString::fromStdString(velmor::_T(msgid)); }

void TranslateComponent(QWidget* form) {
  if (!form) return;
  if (!HasTranslationMarker(form)) {
    auto* marker = new QObject(form);  // a child: the form owns and frees it
    marker->setObjectName(QString::fromLatin1(kTranslationMarkerName));
  }
  TranslateTree(form);
}

void RetranslateComponent(QWidget* form) {
  if (!form) return;
  TranslateTree(form);
  QEvent changed(QEvent::LanguageChange);
  QCoreApplication::sendEvent(form, &changed);
}

bool HasTranslationMarker(const QWidget* form) {
  return form && form->findChild<QObject*>(QString::fromLatin1(kTranslationMarkerName), Qt::FindDirectChildrenOnly);
}

void RetranslateOpenForms() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (HasTranslationMarker(window)) RetranslateComponent(window);
  }
}

void KeepUntranslated(QObject* object) {
  if (object) object->setProperty(kNoTranslateProperty, true);
}

void SetSourceText(QObject* object, const char* property, std::string_view korean) {
  const QString source = QString::fromStdString(std::string(korean));
  object->setProperty(SourcePropertyName(property).constData(), source);
  object->setProperty(property, Translate(source));
}

}  // namespace velmor::forms
