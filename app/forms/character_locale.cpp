/*
 * Puts the character-type category back to the classic "C" locale.
 */
#include "app/forms/character_locale.h"

#include <clocale>

namespace velmor::forms {

void UseClassicCharacterLocale() { std::setlocale(LC_CTYPE, "C"); }

}  // namespace velmor::forms
