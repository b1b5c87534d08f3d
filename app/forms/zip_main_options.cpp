// The main window's options dialog and about box: each made for one use, shown modally, freed.
#include "app/forms/Zip_About_Unit.h"
#include "app/forms/Zip_Option_Unit.h"
#include "app/forms/zip_main_Unit.h"
#include "app/session/zip_dm_unit.h"

namespace velmor::forms {

void Tzip_main_Form::OptionsCommand() {
  TZip_Option_Form dialog(this, {}, session_.Language());
  dialog.exec();
}

void Tzip_main_Form::AboutCommand() {
  TZip_About_Form dialog(this);
  dialog.exec();
}

}  // namespace velmor::forms
