#pragma once
// Qt's own texts (the buttons of message boxes, the file dialogs, the file picker's column
// headers) in the interface language: Qt's "qtbase" catalogue from its translations folder,
// installed as a QTranslator and swapped whenever the interface language changes.
#include <QString>
#include <string>

namespace velmor::forms {

// Installs the qtbase catalogue of the language code ("ko-KR", "en-US"; "_" counts as "-")
// in place of the one installed before. English, or a language without a catalogue, leaves
// Qt's built-in English texts. Returns the file loaded, empty when none.
QString UseQtCatalogue(const std::string& languageCode);

// The folder Qt's catalogues are read from: QLibraryInfo's translations path.
QString QtCatalogueFolder();

}  // namespace velmor::forms
