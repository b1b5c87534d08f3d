#pragma once
// Translation of a window's texts. Windows are built with their Korean texts (the message
// ids); TranslateComponent records each text as its source in a dynamic property of the
// object and shows the translation, so that RetranslateComponent can translate from the
// Korean source again after the language changed.
//
// Translated: window titles, tool tips, status and "what's this" texts of every widget; label
// and button texts; group-box, menu and tab titles; action texts (and their tool tips and icon
// texts where set apart from the text); header labels of tree widgets; place-holder texts.
// Untouched: texts the person types, item texts of views, and any object marked with
// KeepUntranslated (data such as file names and language names).
#include <QObject>
#include <QString>
#include <string_view>

class QWidget;

namespace velmor::forms {

// The object name of the marker child that TranslateComponent gives a window; the language
// switch retranslates every open window that carries one.
inline constexpr const char* kTranslationMarkerName = "GNUgettextMarker";

// _T as a QString.
QString TrText(std::string_view msgid);

// Translates every text of form and its children, records the Korean sources, gives form the
// system's message font and the marker. Called once by each window at creation.
void TranslateComponent(QWidget* form);

// Translates form again from the recorded sources (objects added since are recorded now),
// gives it the message font again and sends it a QEvent::LanguageChange so that it can redo
// the texts it composes itself (counts, file names).
void RetranslateComponent(QWidget* form);

// True when form carries the marker.
bool HasTranslationMarker(const QWidget* form);

// RetranslateComponent for every open top-level window that carries the marker.
void RetranslateOpenForms();

// Marks an object whose texts are data, never message ids.
void KeepUntranslated(QObject* object);

// Sets a text property from a Korean source after creation: records the source and shows
// its translation ("text", "title", "toolTip", "windowTitle", ...).
void SetSourceText(QObject* object, const char* property, std::string_view korean);

}  // namespace velmor::forms
